// Selecting element after element of different kinds, each with VP cells
// (a Number Variable, a Touch Key, an Indexed, a Decimal and a Bit Icon
// and a Tachometer), in a project of 2 000 and of 30 000 16-bit VPs: the
// pane switches to the kind's grid, loads the element (each VP cell
// offered every VP of its kind, sorted, each once) and rebuilds its view.
// The reference clears a QTreeWidget and fills it with the same rows,
// names and shown values, nested and expanded as the grid has them, for
// each element of the round, in the same run, interleaved.
//
// Counters: ours_ms and ref_ms per round of the six elements, ratio (ours /
// reference), their processor times, the rows of a round and the load.
// Goal: ratio <= 2 at both sizes.
#include "BenchVps.h"
#include "../BenchReport.h"
#include "app/core/CCorvaneApp.h"
#include "fw/ui/PropertyGridView.h"
#include "page/CPageElement.h"
#include "page/ElementType.h"
#include "properties/CPropertiesWnd.h"

#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Row {
    QString name, value;
    bool expanded = false;
    std::vector<Row> children;
};

std::vector<Row> rowsOf(const fw::CMFCPropertyGridProperty* p)
{
    std::vector<Row> out;
    for (int i = 0; i < p->GetSubItemsCount(); ++i) {
        const fw::CMFCPropertyGridProperty* c = p->GetSubItem(i);
        if (c->IsVisible())
            out.push_back({c->GetName(), c->FormatProperty(), c->IsExpanded(), rowsOf(c)});
    }
    return out;
}

// The rows the grid shows.
std::vector<Row> rowsOf(const fw::CMFCPropertyGridCtrl& grid)
{
    std::vector<Row> out;
    for (int i = 0; i < grid.GetPropertyCount(); ++i) {
        const fw::CMFCPropertyGridProperty* p = grid.GetProperty(i);
        if (p->IsVisible())
            out.push_back({p->GetName(), p->FormatProperty(), p->IsExpanded(), rowsOf(p)});
    }
    return out;
}

int count(const std::vector<Row>& rows)
{
    int n = 0;
    for (const Row& r : rows)
        n += 1 + count(r.children);
    return n;
}

void fill(QTreeWidgetItem* parent, const std::vector<Row>& rows)
{
    for (const Row& r : rows) {
        auto* item = new QTreeWidgetItem(parent, QStringList{r.name, r.value});
        fill(item, r.children);
        if (r.expanded && !r.children.empty())
            item->setExpanded(true);
    }
}

void fill(QTreeWidget& tree, const std::vector<Row>& rows)
{
    tree.clear();
    for (const Row& r : rows) {
        auto* item = new QTreeWidgetItem(&tree, QStringList{r.name, r.value});
        fill(item, r.children);
        if (r.expanded && !r.children.empty())
            item->setExpanded(true);
    }
}

std::unique_ptr<CPageElement> element(int kind, const QString& vp, const QString& other)
{
    auto e = std::make_unique<CPageElement>();
    e->m_elementType = kind;
    e->m_rect = CRect(20, 20, 120, 70);
    e->m_strAddress = vp;
    e->m_strAddressType = QStringLiteral("VP_N16");
    e->m_strAddressEnableVP = other;
    e->m_strIcon = e->m_strTitle = e->m_strIconLibrary = QStringLiteral("None");
    e->m_strAlign = QStringLiteral("Left");
    e->m_strNumberInteger = QStringLiteral("3");
    e->m_strNumberDecimal = QStringLiteral("0");
    e->m_strDateFormat = QStringLiteral("Signed");
    switch (kind) {
    case kTypeTouchKey: e->m_strCallKey = QStringLiteral("VP := VP + Value"); break;
    case kTypeTachometer: e->m_strMask = QStringLiteral("Icon Center"); break;
    case kTypeIndexedIcon: e->m_iMaxValue = 9; break;
    default: break;
    }
    return e;
}

void BM_SwitchBetweenKindsAgainstTreeWidget(benchmark::State& state)
{
    const int vps = int(state.range(0));
    benchvps::SetN16Vps(vps);
    CProjectManager& project = theApp.m_projectManager;
    CPropertiesWnd pane(QStringLiteral("Properties"));
    benchvps::SetUpPane(pane);
    const QList<CAddress*>& n16 = project.GetVpN16List();
    std::vector<std::unique_ptr<CPageElement>> elements;
    int n = 0;
    for (int kind : {kTypeNumberVariable, kTypeTouchKey, kTypeIndexedIcon, kTypeDecimalIcon, kTypeBitIcon,
                     kTypeTachometer}) {
        elements.push_back(element(kind, n16[(vps / 7) * (n + 1)]->GetName(), n16[vps / 2 + n]->GetName()));
        ++n;
    }
    // The rows of each grid as the element shows it.
    std::vector<std::vector<Row>> rows;
    int rowCount = 0;
    for (const auto& e : elements) {
        pane.ShowElementProperties(e->m_elementType, e.get());
        rows.push_back(rowsOf(*pane.GridOfKind(e->m_elementType)));
        rowCount += count(rows.back());
    }
    QTreeWidget tree;
    tree.setColumnCount(2);
    tree.resize(300, 800);
    benchreport::Pair pair;
    benchreport::Stopwatch watch;
    for (auto _ : state) {
        watch.Restart();
        for (const auto& e : elements) {
            pane.ShowElementProperties(e->m_elementType, e.get());
            benchmark::DoNotOptimize(pane.GetGridView()->topLevelItemCount());
        }
        const benchreport::Lap ours = watch.Next();
        for (const auto& r : rows) {
            fill(tree, r);
            benchmark::DoNotOptimize(tree.topLevelItemCount());
        }
        pair.Add(ours, watch.Next());
    }
    // The Number Variable's VP cell offers every VP once.
    pane.ShowElementProperties(kTypeNumberVariable, elements[0].get());
    const fw::CMFCPropertyGridProperty* vp = pane.m_wndPropListNumberVariable.GetProperty(3)->GetSubItem(1);
    if (vp->GetOptionCount() < vps || vp->GetValue().toString() != elements[0]->m_strAddress)
        state.SkipWithError("the grid does not hold every VP");
    state.counters["rows"] = rowCount;
    benchreport::Report(state, pair, "QTreeWidget cleared and filled with the same rows",
                        "ratio <= 2 at 2 000 and 30 000 VPs", 2);
}

BENCHMARK(BM_SwitchBetweenKindsAgainstTreeWidget)
    ->Arg(2000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);

} // namespace
