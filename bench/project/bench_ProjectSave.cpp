// Saving a project of 200 pages and 2000 resource files (and of 800 and
// 8000, to see how it grows; the project file,
// then the mirror ".bak" and the saved folder brought up to date, durable
// and crash-safe), with nothing changed and with every file changed,
// beside `cp -r` of the saved folder followed by `sync -f` of the copy (the
// same files made durable by one flush) and beside plain `cp -r`, measured
// in the same run. The files a save replaces are deleted after it on a
// thread of their own: that deletion is not in the save's figure and is
// given apart (replaced_deletion_ms). The time of each phase of the two
// synchronisations is given beside them. Goal with every file changed: at
// most 2.0 times `cp -r` + `sync -f`; the floor of the design is about 1.9
// times (the copy made durable, plus the mirror's second names, the
// comparisons of both sides and the renames and flushes of two whole-state
// moves). BM_SaveAnsweredNoAgainstTheSameSave: a save answered "No" over
// page files another program changed, beside the same save without them.
#include "BenchProject.h"
#include "bench/BenchReport.h"

#include <QDirIterator>

#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

using namespace benchproject;

// Each file of `folder` (and below it, with `below`) gets other bytes of
// the same length, its first byte `mark`.
bool changeFiles(const QString& folder, int mark, bool below)
{
    QDirIterator it(folder, QDir::Files, below ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadWrite))
            return false;
        QByteArray bytes = f.readAll();
        if (bytes.isEmpty())
            continue;
        bytes[0] = static_cast<char>(mark);
        f.seek(0);
        if (f.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// Every file of the working copy's pages and resource folders gets other
// bytes of the same length.
bool changeEveryFile(CProjectManager& p, int round)
{
    QStringList folders = resourceFolders(p);
    folders << p.GetPagesDir();
    for (const QString& folder : folders)
        if (!changeFiles(folder, round, true))
            return false;
    return true;
}

// The time a save spends in each phase of its two synchronisations (the
// mirror, then the saved folder), taken from the steps they report.
struct Phases {
    enum { Compare, Copy, StageSync, Journal, Apply, FolderSync, JournalRemoval, Count };
    // The files are staged on threads before the first step is told, so
    // "compare_stage" holds the listings, the comparisons and the staging
    // copies (and "stage_copy" what is left of that after the first step).
    static constexpr const char* kNames[Count] = {"compare_stage", "stage_copy", "stage_sync", "journal",
                                                  "renames", "folder_sync", "journal_rm"};
    double total[Count] = {};
    Clock::time_point mark;
    CProjectFileSync::Step last = CProjectFileSync::Step::JournalRemoved;

    void start() { mark = Clock::now(); last = CProjectFileSync::Step::JournalRemoved; }
    void record(CProjectFileSync::Step s)
    {
        using Step = CProjectFileSync::Step;
        const auto now = Clock::now();
        int phase = Compare;
        switch (s) {
        case Step::Staged: phase = last == Step::Staged ? Copy : Compare; break;
        case Step::StagingDone: phase = last == Step::Staged ? StageSync : Compare; break;
        case Step::JournalWritten: phase = Journal; break;
        case Step::Renamed:
        case Step::Deleted: phase = Apply; break;
        case Step::Applied: phase = FolderSync; break;
        case Step::JournalRemoved: phase = JournalRemoval; break;
        }
        total[phase] += seconds(mark, now);
        mark = now;
        last = s;
    }
};

// Opens the project's working copy and saves it once, which makes the
// mirror (from then on both sides are equal); false, with the benchmark
// skipped for its reason, when a step fails.
bool openAndSaveOnce(benchmark::State& state, const SavedProject& project, CProjectManager& p, CProjectFileSync& sync)
{
    if (!project.made) {
        state.SkipWithError("the project could not be made");
        return false;
    }
    if (!p.OpenWorkingCopy(project.saved + QStringLiteral("/Bench.vz9"))) {
        state.SkipWithError("the project did not open");
        return false;
    }
    if (!p.SaveProjectFile() || !sync.SaveToSavedFolder(0)) {
        state.SkipWithError("the first save failed");
        return false;
    }
    return true;
}

void saveAgainstCopy(benchmark::State& state, bool changeAll)
{
    // 10 resource files a page, as the 200 pages' 2000.
    const int pages = static_cast<int>(state.range(0));
    SavedProject project(pages, 10 * pages);
    CProjectManager& p = theApp.m_projectManager;
    CProjectFileSync sync(&p);
    if (!openAndSaveOnce(state, project, p, sync))
        return;
    Phases phases;
    sync.m_stepHook = [&phases](CProjectFileSync::Step s, int) {
        phases.record(s);
        return true;
    };
    double saveTime = 0;
    double projectFileTime = 0;
    double copyTime = 0;
    double durableCopyTime = 0;
    double trashTime = 0;
    int round = 1;
    for (auto _ : state) {
        if (changeAll && !changeEveryFile(p, round++)) {
            state.SkipWithError("the files could not be changed");
            return;
        }
        // What the changes left unwritten is not the save's to write.
        ::sync();
        const auto start = Clock::now();
        const bool projectFileSaved = p.SaveProjectFile();
        const auto projectFileDone = Clock::now();
        phases.start();
        const bool saved = projectFileSaved && sync.SaveToSavedFolder(0);
        const double t = seconds(start, Clock::now());
        if (!saved) {
            state.SkipWithError("the save failed");
            return;
        }
        state.SetIterationTime(t);
        saveTime += t;
        projectFileTime += seconds(start, projectFileDone);
        // The files the save replaced are deleted after it on a thread of
        // the synchroniser; the copies below wait for that to end.
        const auto saveEnd = Clock::now();
        sync.WaitForReplacedFiles();
        trashTime += seconds(saveEnd, Clock::now());
        bool copied = false;
        ::sync();
        copyTime += timeCopyCommand(project.saved, &copied);
        bool durableCopied = false;
        ::sync();
        durableCopyTime += timeCopyCommand(project.saved, &durableCopied, true);
        if (!copied || !durableCopied) {
            state.SkipWithError("cp -r failed");
            return;
        }
    }
    p.DeleteWorkingCopy();
    p.Reset();
    benchreport::Pair pair;
    pair.Add(saveTime, durableCopyTime);
    benchreport::Report(state, pair, "cp -r + sync -f of the saved folder",
                        changeAll ? "about 1.9x cp -r + sync -f (the copy made durable, the mirror's second names, "
                                    "both sides compared, the renames and flushes of two whole-state moves)"
                                  : "listing and comparing both sides (nothing is written)",
                        changeAll ? 2.0 : 0);
    const double n = static_cast<double>(state.iterations());
    state.counters["cp_r_ms"] = copyTime / n * 1e3;
    state.counters["ratio_cp_r"] = saveTime / copyTime;
    state.counters["project_file_ms"] = projectFileTime / n * 1e3;
    state.counters["replaced_deletion_ms"] = trashTime / n * 1e3;
    for (int i = 0; i < Phases::Count; ++i)
        state.counters[Phases::kNames[i] + std::string("_ms")] = phases.total[i] / n * 1e3;
}

void BM_SaveNothingChangedAgainstCopy(benchmark::State& state) { saveAgainstCopy(state, false); }
void BM_SaveEveryFileChangedAgainstCopy(benchmark::State& state) { saveAgainstCopy(state, true); }

// A save of every file changed right after one that replaced every file,
// while the deletion of what that one replaced still runs, beside the same
// save once that deletion has ended, in the same run; at 100 and 200 pages
// (10 resource files a page). Goal: the next save does not wait for the
// deletion, 1.0 times the save without one pending (floor: the deletion's
// share of the disk and the processors, which it then shares with the save).
void BM_SaveRightAfterASave(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    SavedProject project(pages, 10 * pages);
    CProjectManager& p = theApp.m_projectManager;
    CProjectFileSync sync(&p);
    if (!openAndSaveOnce(state, project, p, sync))
        return;
    sync.WaitForReplacedFiles();
    int round = 1;
    const auto save = [&](double* t) {
        if (!changeEveryFile(p, round++))
            return false;
        ::sync();
        const auto start = Clock::now();
        const bool ok = p.SaveProjectFile() && sync.SaveToSavedFolder(0);
        *t = seconds(start, Clock::now());
        return ok;
    };
    double afterSave = 0, afterDeletion = 0, pendingAtStart = 0, firstTime = 0;
    for (auto _ : state) {
        double t = 0;
        // Right after a save: its deletion is still running.
        if (!save(&firstTime)) {
            state.SkipWithError("a save failed");
            return;
        }
        pendingAtStart += sync.IsDeletingReplacedFiles() ? 1 : 0;
        if (!save(&t)) {
            state.SkipWithError("a save failed");
            return;
        }
        afterSave += t;
        state.SetIterationTime(t);
        // The reference: the same save with no deletion pending.
        sync.WaitForReplacedFiles();
        if (!save(&firstTime)) {
            state.SkipWithError("a save failed");
            return;
        }
        sync.WaitForReplacedFiles();
        if (!save(&t)) {
            state.SkipWithError("a save failed");
            return;
        }
        afterDeletion += t;
        sync.WaitForReplacedFiles();
    }
    p.DeleteWorkingCopy();
    p.Reset();
    benchreport::Pair pair;
    pair.Add(afterSave, afterDeletion);
    benchreport::Report(state, pair, "the same save with no deletion pending",
                        "1.0x (the deletion shares the disk and the processors with the save, but is not waited for)",
                        1.2);
    state.counters["pending_at_next_save"] = pendingAtStart / static_cast<double>(state.iterations());
}

// A save over 800 page files that another program changed in the saved
// folder while the editor changed them too: the save that finds them
// changed, then the save answered "No" (the editor's versions saved, each
// of theirs kept beside the saved folder), beside the same save of the
// editor's changes with nothing changed outside, in the same run. Goal: at
// most 1.2 times (floor: the kept copies' own bytes, written and made
// durable with the save's).
void BM_SaveAnsweredNoAgainstTheSameSave(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    SavedProject project(pages, pages);
    CProjectManager& p = theApp.m_projectManager;
    CProjectFileSync sync(&p);
    if (!openAndSaveOnce(state, project, p, sync))
        return;
    sync.WaitForReplacedFiles();
    const QString savedPages = project.saved + QLatin1Char('/') + p.GetPagesDir().mid(p.GetProjectDir().size());
    const QString kept = CProjectFileSync::KeptFolder(project.saved);
    double answeredNo = 0, plain = 0, keptFiles = 0, found = 0;
    int round = 1;
    for (auto _ : state) {
        // Theirs and the editor's.
        if (!changeFiles(p.GetPagesDir(), round++, false) || !changeFiles(savedPages, 200 + round % 50, false)) {
            state.SkipWithError("the files could not be changed");
            return;
        }
        ::sync();
        auto start = Clock::now();
        const bool stopped = p.SaveProjectFile() && !sync.SaveToSavedFolder(0) && sync.SavedFolderChangedByOtherProgram();
        found += seconds(start, Clock::now());
        const bool saved = stopped && sync.SaveKeepingChangedFiles(0);
        const double t = seconds(start, Clock::now());
        if (!saved) {
            state.SkipWithError("the save answered No failed");
            return;
        }
        answeredNo += t;
        state.SetIterationTime(t);
        sync.WaitForReplacedFiles();
        QDirIterator count(kept, QDir::Files, QDirIterator::Subdirectories);
        while (count.hasNext()) {
            count.next();
            keptFiles += 1;
        }
        QDir(kept).removeRecursively();
        // The editor's changes alone.
        if (!changeFiles(p.GetPagesDir(), round++, false)) {
            state.SkipWithError("the files could not be changed");
            return;
        }
        ::sync();
        start = Clock::now();
        if (!p.SaveProjectFile() || !sync.SaveToSavedFolder(0)) {
            state.SkipWithError("the plain save failed");
            return;
        }
        plain += seconds(start, Clock::now());
        sync.WaitForReplacedFiles();
    }
    p.DeleteWorkingCopy();
    p.Reset();
    benchreport::Pair pair;
    pair.Add(answeredNo, plain);
    benchreport::Report(state, pair, "the same save with nothing changed outside",
                        "the kept copies' bytes, written and made durable with the save's", 1.2);
    state.counters["kept_files"] = keptFiles / static_cast<double>(state.iterations());
    // Of ours: the save that finds the changed files and stops.
    state.counters["of_which_finding_ms"] = found / static_cast<double>(state.iterations()) * 1e3;
}

} // namespace

BENCHMARK(BM_SaveAnsweredNoAgainstTheSameSave)->Arg(800)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveNothingChangedAgainstCopy)->Arg(200)->Arg(800)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEveryFileChangedAgainstCopy)->Arg(200)->Arg(800)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRightAfterASave)->Arg(100)->Arg(200)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
