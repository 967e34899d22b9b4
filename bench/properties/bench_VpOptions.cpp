// Filling the VP option list of a grid for a project of 30 000 16-bit VPs
// and showing the grid, as the property sets do it (the project's VPs
// sorted by address, each added once, the grid's view rebuilt), against a
// reference that fills one QComboBox model with the same strings in the
// same run. A second figure adds opening the cell's drop-down list, which
// is a QComboBox holding every option.
//
//   bench_properties [benchmark flags]
#include "BenchVps.h"
#include "app/core/CCorvaneApp.h"
#include "fw/ui/PropertyGridView.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using benchvps::kVps;

CPropertiesWnd& pane()
{
    static CPropertiesWnd* p = new CPropertiesWnd(QStringLiteral("Properties"));
    return *p;
}

void fillAndShow(benchmark::State& state, bool openList)
{
    benchvps::MakeN16Vps();
    CPropertiesWnd& p = pane();
    fw::CMFCPropertyGridCtrl& grid = p.m_wndPropListNumberVariable;
    fw::CPropertyGridView view;
    view.resize(300, 600);
    const QString address = theApp.m_projectManager.GetVpN16List()[kVps / 2]->GetName();
    for (auto _ : state) {
        grid.RemoveAll();
        auto* group = new fw::CMFCPropertyGridProperty(QStringLiteral("Content"));
        auto* vp = new CMyComboGridProperty(QStringLiteral("VP Address"), QStringLiteral("None"));
        vp->AddOption(QStringLiteral("None"));
        group->AddSubItem(vp);
        grid.AddProperty(group);
        p.FillN16VpOptions(vp, address);
        view.SetGrid(&grid);
        if (openList)
            benchmark::DoNotOptimize(view.BeginEdit(vp));
        benchmark::DoNotOptimize(vp->GetOptionCount());
        view.SetGrid(nullptr);
        // The closed editor goes now, as the reference's combo box does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (grid.GetProperty(0)->GetSubItem(0)->GetOptionCount() != kVps + 1)
        state.SkipWithError("the list does not hold every VP once");
}

void BM_FillVpOptionsAndShowGrid(benchmark::State& state) { fillAndShow(state, false); }
void BM_FillVpOptionsShowGridAndOpenList(benchmark::State& state) { fillAndShow(state, true); }

void BM_ReferenceComboBoxFill(benchmark::State& state)
{
    benchvps::MakeN16Vps();
    const QStringList strings = benchvps::N16VpNames();
    for (auto _ : state) {
        QComboBox combo;
        combo.addItem(QStringLiteral("None"));
        combo.addItems(strings);
        benchmark::DoNotOptimize(combo.count());
    }
}

BENCHMARK(BM_FillVpOptionsAndShowGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillVpOptionsShowGridAndOpenList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceComboBoxFill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
