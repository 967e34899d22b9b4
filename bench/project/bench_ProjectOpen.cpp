// Opening a project of 200 pages and 2000 resource files (and of 800 pages
// and 8000 files, to see how it grows) through its working copy (copy of the saved folder made durable, version peek,
// project file load), beside `cp -r` of the same folder followed by
// `sync -f` of the copy (the same copy made durable the same way, one
// flush of its file system: the floor of an open), and beside plain
// `cp -r`, all measured in the same run. Goal: at most 1.2 times
// `cp -r` + `sync -f`. The same open of a project whose names are all in
// another case than it records, against the same floor: goal 1.1.
#include "BenchProject.h"
#include "bench/BenchReport.h"
#include "fw/files/FolderTree.h"

#include <QFileInfo>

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

// Gives every entry below `folder` (not the folder itself) but `keep` its
// name with the case of each letter turned, deepest first.
bool turnCaseBelow(const QString& folder, const QString& keep)
{
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !turnCaseBelow(entry.filePath(), keep))
            return false;
        QString turned = entry.fileName();
        for (QChar& c : turned)
            c = c.isUpper() ? c.toLower() : c.toUpper();
        if (entry.fileName() != keep && turned != entry.fileName() &&
            !QDir().rename(entry.filePath(), entry.path() + QLatin1Char('/') + turned))
            return false;
    }
    return true;
}

// The open of the same project with every name below its folder in the
// other case (as a project from a system whose names ignore case comes;
// the project file as it is), against the floor of BM_OpenProjectAgainstCopy,
// `cp -r` + `sync -f` of the same folder in the same run: a name found in
// another case costs no listing of its folder of its own. exact_ms and
// ratio_exact: the open of the project with its names as recorded, in the
// same run. Goal: 1.1.
void BM_OpenProjectNamesInAnotherCase(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    SavedProject project(pages, pages * kResourceFiles / kPages);
    SavedProject exact(pages, pages * kResourceFiles / kPages);
    if (!project.made || !exact.made || !turnCaseBelow(project.saved, QStringLiteral("Bench.vz9"))) {
        state.SkipWithError("the project could not be made");
        return;
    }
    CProjectManager& p = theApp.m_projectManager;
    const auto open = [&](const QString& saved, double* time) {
        ::sync();
        const auto start = Clock::now();
        const int opened = p.OpenWorkingCopy(saved + QStringLiteral("/Bench.vz9"));
        const auto end = Clock::now();
        const bool whole = opened && p.GetPageList().size() == pages;
        *time += seconds(start, end);
        p.DeleteWorkingCopy();
        p.Reset();
        return whole;
    };
    double openTime = 0;
    double exactTime = 0;
    double durableCopyTime = 0;
    benchreport::Pair pair;
    bool otherFirst = true;
    for (auto _ : state) {
        // Each first in turn: neither gains from what the other left.
        double t = 0;
        const bool opened = otherFirst ? open(project.saved, &t) && open(exact.saved, &exactTime)
                                       : open(exact.saved, &exactTime) && open(project.saved, &t);
        otherFirst = !otherFirst;
        if (!opened) {
            state.SkipWithError("the project did not open");
            return;
        }
        state.SetIterationTime(t);
        openTime += t;
        bool durable = false;
        ::sync();
        const double copy = timeCopyCommand(project.saved, &durable, true);
        if (!durable) {
            state.SkipWithError("cp -r failed");
            return;
        }
        durableCopyTime += copy;
    }
    pair.Add(openTime, durableCopyTime);
    benchreport::Report(state, pair, kReference, kFloor, 1.1);
    state.counters["exact_ms"] = exactTime / static_cast<double>(state.iterations()) * 1e3;
    state.counters["ratio_exact"] = openTime / exactTime;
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
BENCHMARK(BM_OpenProjectNamesInAnotherCase)
    ->Arg(kPages)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderCopyAgainstCopy)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
