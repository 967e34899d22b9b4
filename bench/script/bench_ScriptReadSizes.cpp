// Reading a "Script.xml" of 10 000 and of 30 000 objects (half map objects,
// half logic objects in the global section and 10 page sections) as the
// editor loads it: the project's VPs and pages listed, the document parsed,
// every object checked and the model filled, against QXmlStreamReader
// alone parsing the same bytes (every element and its attributes) in the
// same run. The ratio is the goal's figure (at most 2); the time per object
// at both sizes shows the growth (the same at both when it is linear). A
// second pair fills the model with the same objects through the model's
// list operations, against appending the same records to plain lists.
#include "bench/BenchReport.h"
#include "bench/BenchScript.h"

#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

namespace {

constexpr double kReadGoal = 2.0;

struct SizedScript {
    ScriptProjectData project;
    QByteArray bytes;
    int maps = 0;
    int logic = 0;
};

SizedScript sizedScript(int objects)
{
    SizedScript s;
    s.maps = objects / 2;
    s.logic = objects - s.maps;
    s.project = benchscript::ProjectFor(s.maps);
    CScriptModel m;
    if (benchscript::FillScript(m, s.project, s.maps, s.logic))
        s.bytes = m.ScriptXmlBytes();
    return s;
}

// The reference: the bytes parsed, every element's attributes taken; the
// number of elements, -1 on a parse error.
qsizetype parseOnly(const QByteArray& bytes)
{
    QXmlStreamReader r(bytes);
    qsizetype elements = 0;
    qsizetype attributes = 0;
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement) {
            ++elements;
            attributes += r.attributes().size();
        }
    benchmark::DoNotOptimize(attributes);
    return r.hasError() ? -1 : elements;
}

void BM_ReadScriptXmlAgainstQXmlStreamReader(benchmark::State& state)
{
    const SizedScript s = sizedScript(int(state.range(0)));
    if (s.bytes.isEmpty()) {
        state.SkipWithError("the script could not be made");
        return;
    }
    benchreport::Pair pair;
    benchreport::Stopwatch watch;
    for (auto _ : state) {
        watch.Restart();
        CScriptModel m;
        m.LoadProjectVps(s.project);
        m.LoadProjectPages(s.project);
        ScriptReadReport report;
        const bool read = m.ReadScriptBytes(s.bytes, &report);
        const benchreport::Lap ours = watch.Next();
        if (!read || report.failed || m.m_mapObjects.size() != s.maps || m.m_logicObjects.size() != s.logic) {
            state.SkipWithError("the script did not read back whole");
            return;
        }
        const qsizetype elements = parseOnly(s.bytes);
        const benchreport::Lap reference = watch.Next();
        if (elements < s.maps + s.logic) {
            state.SkipWithError("the reference did not parse");
            return;
        }
        pair.Add(ours, reference);
        state.SetIterationTime(ours.wall);
    }
    benchreport::Report(state, pair, "QXmlStreamReader parsing the same bytes",
                        "parsing alone; the model adds checks and records", kReadGoal);
    const double n = double(state.iterations()) * double(state.range(0));
    state.counters["ours_us_per_object"] = pair.ours / n * 1e6;
    state.counters["ref_us_per_object"] = pair.reference / n * 1e6;
}

void BM_FillTheModelAgainstPlainLists(benchmark::State& state)
{
    const SizedScript s = sizedScript(int(state.range(0)));
    CScriptModel source;
    if (!benchscript::FillScript(source, s.project, s.maps, s.logic)) {
        state.SkipWithError("the script could not be made");
        return;
    }
    benchreport::Pair pair;
    benchreport::Stopwatch watch;
    for (auto _ : state) {
        watch.Restart();
        CScriptModel m;
        m.LoadProjectVps(s.project);
        m.LoadProjectPages(s.project);
        m.AddMapObjects(source.m_mapObjects);
        for (const _tScriptLgcObj& e : source.m_usedPages)
            m.UsePage(e.page);
        for (_tScriptLgcObj o : source.m_logicObjects)
            m.AddLogicObject(-1, o);
        const benchreport::Lap ours = watch.Next();
        if (m.m_mapObjects.size() != s.maps || m.m_logicObjects.size() != s.logic) {
            state.SkipWithError("the model was not filled");
            return;
        }
        QList<_tScriptMapObj> maps;
        QList<_tScriptLgcObj> logic;
        for (const _tScriptMapObj& o : source.m_mapObjects)
            maps.append(o);
        for (const _tScriptLgcObj& o : source.m_logicObjects)
            logic.append(o);
        benchmark::DoNotOptimize(maps.data());
        benchmark::DoNotOptimize(logic.data());
        pair.Add(ours, watch.Next());
        state.SetIterationTime(ours.wall);
    }
    benchreport::Report(state, pair, "appending the same records to plain lists",
                        "copying the records; the model also lists the project and keeps its free VPs");
    const double n = double(state.iterations()) * double(state.range(0));
    state.counters["ours_us_per_object"] = pair.ours / n * 1e6;
}

} // namespace

BENCHMARK(BM_ReadScriptXmlAgainstQXmlStreamReader)
    ->Arg(10000)
    ->Arg(30000)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTheModelAgainstPlainLists)
    ->Arg(10000)
    ->Arg(30000)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
