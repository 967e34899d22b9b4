// Opening the script editor on a script of 2 000 objects (1 000 map
// objects, 1 000 logic objects in the global section and 10 page sections)
// in a project of 2 000 number VPs: the window made, "Script.xml" read and
// checked, the tree built and expanded and the first grid shown, against a
// QTreeWidget filled with the same item texts in the same shape, expanded
// and shown, in the same run. A second reference reads the same file with
// QXmlStreamReader first, as the editor must.
//
//   bench_scripteditor [benchmark flags]
#include "bench/BenchEmptyProject.h"
#include "bench/BenchScript.h"

#include "app/core/CCorvaneApp.h"
#include "script/editor/CDlgScriptEditor.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using benchscript::kLogicObjects;
using benchscript::kMapObjects;
using benchscript::kPages;

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The project's script file, written through the model.
bool writeScript(CProjectManager& p)
{
    CScriptModel m;
    return benchscript::FillScript(m, ScriptProjectDataOf(p)) &&
           m.SaveScriptXml(p.GetResourceDir() + QStringLiteral("Script.xml"));
}

// The reference: the same texts in a QTreeWidget of the same shape.
void fillReference(QTreeWidget& tree, const CScriptDocument& doc)
{
    const std::function<void(QTreeWidgetItem*, const QStandardItem*)> copy = [&](QTreeWidgetItem* to,
                                                                                 const QStandardItem* from) {
        QList<QTreeWidgetItem*> children;
        children.reserve(from->rowCount());
        for (int i = 0; i < from->rowCount(); ++i) {
            auto* child = new QTreeWidgetItem(QStringList{from->child(i)->text()});
            copy(child, from->child(i));
            children.append(child);
        }
        to->addChildren(children);
    };
    auto* root = new QTreeWidgetItem(QStringList{doc.RootItem()->text()});
    copy(root, doc.RootItem());
    tree.addTopLevelItem(root);
}

void BM_OpenTheEditorAgainstAFilledTreeWidget(benchmark::State& state)
{
    QTemporaryDir dir;
    CProjectManager& p = theApp.m_projectManager;
    if (!benchproject::CreateEmptyProject(p, dir.path() + QLatin1Char('/'))) {
        state.SkipWithError("the project could not be made");
        return;
    }
    for (int i = 0; i < 2 * kMapObjects; ++i)
        p.NewVpN16();
    for (int i = 0; i < kPages; ++i)
        p.NewPage();
    if (!writeScript(p)) {
        state.SkipWithError("the script could not be written");
        return;
    }
    double ours = 0, reference = 0, readReference = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto* editor = new CDlgScriptEditor;
        editor->show();
        QApplication::processEvents();
        auto t1 = Clock::now();
        if (editor->m_doc.m_mapObjects.size() != kMapObjects || editor->m_doc.m_logicObjects.size() != kLogicObjects) {
            state.SkipWithError("the script was not read whole");
            return;
        }
        state.SetIterationTime(seconds(t0, t1));
        ours += seconds(t0, t1);

        t0 = Clock::now();
        QTreeWidget tree;
        tree.resize(editor->m_tree->size());
        tree.setHeaderHidden(true);
        tree.setUniformRowHeights(true);
        fillReference(tree, editor->m_doc);
        tree.expandAll();
        tree.show();
        QApplication::processEvents();
        t1 = Clock::now();
        reference += seconds(t0, t1);
        // The file read by Qt's stream reader, every element's attributes
        // taken.
        t0 = Clock::now();
        QFile file(p.GetResourceDir() + QStringLiteral("Script.xml"));
        int attributes = 0;
        if (file.open(QIODevice::ReadOnly)) {
            QXmlStreamReader xml(file.readAll());
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::StartElement)
                    for (const QXmlStreamAttribute& a : xml.attributes())
                        attributes += int(a.value().toString().size() > 0);
        }
        readReference += seconds(t0, Clock::now());
        benchmark::DoNotOptimize(attributes);
        delete editor;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["reference_ms"] = reference / n * 1e3;
    state.counters["ratio"] = ours / reference;
    state.counters["read_and_fill_ms"] = (readReference + reference) / n * 1e3;
    state.counters["ratio_read_and_fill"] = ours / (readReference + reference);
    p.Reset();
}

} // namespace

BENCHMARK(BM_OpenTheEditorAgainstAFilledTreeWidget)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
