// Selecting a Touch Key in a project of 30 000 16-bit VPs: the pane shows
// the key's grid filled from the key (its call's VP list and its enable
// VP list, each of every 16-bit VP, sorted, each once; the grid's view
// rebuilt), against a reference that fills one QComboBox model with the
// same strings, in the same run, interleaved.
//
// Counters: ours_ms, reference_ms and ratio (ours / reference); the
// second reference (one_list_ms, ratio_one_list) fills a QComboBox with
// one of the two lists only. Floor: ratio <= 2 and ours_ms < 50.
#include "BenchVps.h"
#include "app/core/CCorvaneApp.h"
#include "fw/ui/PropertyGridView.h"
#include "page/CPageElement.h"
#include "page/ElementType.h"
#include "properties/CPropertiesWnd.h"

#include <QComboBox>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using benchvps::kVps;

double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ShowTouchKeyAgainstComboBoxFill(benchmark::State& state)
{
    benchvps::MakeN16Vps();
    CProjectManager& project = theApp.m_projectManager;
    CPropertiesWnd pane(QStringLiteral("Properties"));
    benchvps::SetUpPane(pane);
    CPageElement key;
    key.m_elementType = kTypeTouchKey;
    key.m_rect = CRect(10, 10, 110, 60);
    key.m_strCallKey = QStringLiteral("VP := VP + Value");
    key.m_strDateFormat = QStringLiteral("Signed");
    key.m_strAddress = project.GetVpN16List()[kVps / 2]->GetName();
    key.m_strAddressEnableVP = project.GetVpN16List()[kVps / 3]->GetName();
    const QStringList one = benchvps::N16VpNames();
    const QStringList both = QStringList{QStringLiteral("None")} + one + QStringList{QStringLiteral("None")} + one;
    double ours = 0, reference = 0, single = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        pane.ShowElementProperties(0, nullptr);
        pane.ShowElementProperties(kTypeTouchKey, &key);
        benchmark::DoNotOptimize(pane.GetGridView()->topLevelItemCount());
        ours += since(start);

        start = std::chrono::steady_clock::now();
        {
            QComboBox combo;
            combo.addItems(both);
            benchmark::DoNotOptimize(combo.count());
        }
        reference += since(start);

        start = std::chrono::steady_clock::now();
        {
            QComboBox combo;
            combo.addItem(QStringLiteral("None"));
            combo.addItems(one);
            benchmark::DoNotOptimize(combo.count());
        }
        single += since(start);
    }
    CMFCPropertyGridProperty* vp = pane.m_wndPropListTouchKey.GetProperty(4)->GetSubItem(0);
    CMFCPropertyGridProperty* enable = pane.m_wndPropListTouchKey.GetProperty(6)->GetSubItem(0);
    if (vp->GetOptionCount() != kVps + 1 || enable->GetOptionCount() != kVps + 1 ||
        vp->GetValue().toString() != key.m_strAddress)
        state.SkipWithError("the grid does not hold every VP once");
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["reference_ms"] = reference / n;
    state.counters["ratio"] = ours / reference;
    state.counters["one_list_ms"] = single / n;
    state.counters["ratio_one_list"] = ours / single;
    state.SetLabel("floor: ratio <= 2, ours < 50 ms");
}

BENCHMARK(BM_ShowTouchKeyAgainstComboBoxFill)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
