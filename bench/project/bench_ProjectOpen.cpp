// Opening a project of 200 pages and 2000 resource files (and of 800 pages
// and 8000 files, to see how it grows) through its working copy (copy of the saved folder made durable, version peek,
// project file load), beside `cp -r` of the same folder followed by
// `sync -f` of the copy (the same copy made durable the same way, one
// flush of its file system: the floor of an open), and beside plain
// `cp -r`, all measured in the same run. Goal: at most 1.2 times
// `cp -r` + `sync -f`.
#include "BenchProject.h"
#include "bench/BenchReport.h"
#include "fw/files/FolderTree.h"

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

using namespace benchproject;

constexpr double kGoal = 1.2;
const char* const kReference = "cp -r + sync -f of the saved folder";
const char* const kFloor = "cp -r + sync -f (the copy made durable by one flush)";

// ref_ms and ratio are against `cp -r` + `sync -f`; cp_r_ms and
// ratio_cp_r against plain `cp -r`.
void reportAgainstCopies(benchmark::State& state, double ours, double copy, double durableCopy)
{
    benchreport::Pair pair;
    pair.Add(ours, durableCopy);
    benchreport::Report(state, pair, kReference, kFloor, kGoal);
    const double n = static_cast<double>(state.iterations());
    state.counters["cp_r_ms"] = copy / n * 1e3;
    state.counters["ratio_cp_r"] = ours / copy;
}

void BM_OpenProjectAgainstCopy(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    SavedProject project(pages, pages * kResourceFiles / kPages);
    if (!project.made) {
        state.SkipWithError("the project could not be made");
        return;
    }
    CProjectManager& p = theApp.m_projectManager;
    const QString& saved = project.saved;
    double openTime = 0;
    double copyTime = 0;
    double durableCopyTime = 0;
    for (auto _ : state) {
        // What earlier work left unwritten is no part of what follows.
        ::sync();
        const auto start = Clock::now();
        const int opened = p.OpenWorkingCopy(saved + QStringLiteral("/Bench.vz9"));
        const auto end = Clock::now();
        if (!opened || p.GetPageList().size() != pages) {
            state.SkipWithError("the project did not open");
            return;
        }
        state.SetIterationTime(seconds(start, end));
        openTime += seconds(start, end);
        p.DeleteWorkingCopy();
        p.Reset();

        bool copied = false;
        ::sync();
        copyTime += timeCopyCommand(saved, &copied);
        bool durable = false;
        ::sync();
        durableCopyTime += timeCopyCommand(saved, &durable, true);
        if (!copied || !durable) {
            state.SkipWithError("cp -r failed");
            return;
        }
    }
    reportAgainstCopies(state, openTime, copyTime, durableCopyTime);
}

// The folder copy of the open alone (into a new folder, made durable and
// put in place), beside the same references: the share of the open it
// takes.
void BM_FolderCopyAgainstCopy(benchmark::State& state)
{
    SavedProject project;
    if (!project.made) {
        state.SkipWithError("the project could not be made");
        return;
    }
    double ours = 0;
    double copyTime = 0;
    double durableCopyTime = 0;
    for (auto _ : state) {
        ::sync();
        const auto start = Clock::now();
        const bool made = fw::CopyFolder(project.saved, project.location + "copy").ok;
        const double t = seconds(start, Clock::now());
        QDir(project.location + "copy").removeRecursively();
        if (!made) {
            state.SkipWithError("the copy failed");
            return;
        }
        state.SetIterationTime(t);
        ours += t;
        bool copied = false;
        ::sync();
        copyTime += timeCopyCommand(project.saved, &copied);
        bool durable = false;
        ::sync();
        durableCopyTime += timeCopyCommand(project.saved, &durable, true);
        if (!copied || !durable) {
            state.SkipWithError("cp -r failed");
            return;
        }
    }
    reportAgainstCopies(state, ours, copyTime, durableCopyTime);
}

} // namespace

BENCHMARK(BM_OpenProjectAgainstCopy)
    ->Arg(kPages)
    ->Arg(4 * kPages)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderCopyAgainstCopy)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
