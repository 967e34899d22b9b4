// Opening a project of 200 pages and 2000 resource files through its
// working copy (copy of the saved folder, version peek, project file load),
// against `cp -r` of the same folder measured in the same run.
#include "BenchProject.h"
#include "fw/files/FolderTree.h"

#include <benchmark/benchmark.h>

namespace {

using namespace benchproject;

void BM_OpenProjectAgainstCopy(benchmark::State& state)
{
    SavedProject project;
    if (!project.made) {
        state.SkipWithError("the project could not be made");
        return;
    }
    CProjectManager& p = theApp.m_projectManager;
    const QString& saved = project.saved;
    double openTime = 0;
    double copyTime = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const int opened = p.OpenWorkingCopy(saved + QStringLiteral("/Bench.vz9"));
        const auto end = Clock::now();
        if (!opened || p.GetPageList().size() != kPages) {
            state.SkipWithError("the project did not open");
            return;
        }
        state.SetIterationTime(seconds(start, end));
        openTime += seconds(start, end);
        p.DeleteWorkingCopy();
        p.Reset();

        bool copied = false;
        copyTime += timeCopyCommand(saved, &copied);
        if (!copied) {
            state.SkipWithError("cp -r failed");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = openTime / n * 1e3;
    state.counters["cp_r_ms"] = copyTime / n * 1e3;
    state.counters["ratio"] = openTime / copyTime;
}

// The folder copy alone, for the share of the open it takes.
void BM_FolderCopyOnly(benchmark::State& state)
{
    SavedProject project;
    if (!project.made) {
        state.SkipWithError("the project could not be made");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        fw::CopyFolder(project.saved, project.location + "copy");
        state.SetIterationTime(seconds(start, Clock::now()));
        QDir(project.location + "copy").removeRecursively();
    }
}

} // namespace

BENCHMARK(BM_OpenProjectAgainstCopy)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderCopyOnly)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
