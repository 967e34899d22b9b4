// Saving a project of 200 pages and 2000 resource files (the project file,
// then the mirror ".bak" and the saved folder brought up to date, durable
// and crash-safe), with nothing changed and with every file changed,
// against `cp -r` of the saved folder measured in the same run, and against
// `cp -r` made durable as the save is (`sync -f` of the copy). The time of
// each phase of the synchronisations is given beside them.
#include "BenchProject.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QThread>

#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

using namespace benchproject;

// Every file of the working copy's pages and resource folders gets other
// bytes of the same length.
bool changeEveryFile(CProjectManager& p, int round)
{
    QStringList folders = resourceFolders(p);
    folders << p.GetPagesDir();
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadWrite))
                return false;
            QByteArray bytes = f.readAll();
            if (bytes.isEmpty())
                continue;
            bytes[0] = static_cast<char>(round);
            f.seek(0);
            if (f.write(bytes) != bytes.size())
                return false;
        }
    }
    return true;
}

// The time a save spends in each phase of its two synchronisations (the
// mirror, then the saved folder), taken from the steps they report.
struct Phases {
    enum { Compare, Copy, StageSync, Journal, Apply, FolderSync, JournalRemoval, Count };
    static constexpr const char* kNames[Count] = {"compare", "stage_copy", "stage_sync", "journal",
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

void saveAgainstCopy(benchmark::State& state, bool changeAll)
{
    SavedProject project;
    if (!project.made) {
        state.SkipWithError("the project could not be made");
        return;
    }
    CProjectManager& p = theApp.m_projectManager;
    if (!p.OpenWorkingCopy(project.saved + QStringLiteral("/Bench.vz9"))) {
        state.SkipWithError("the project did not open");
        return;
    }
    CProjectFileSync sync(&p);
    // The first save makes the mirror; from then on both sides are equal.
    if (!p.SaveProjectFile() || !sync.SaveToSavedFolder(0)) {
        state.SkipWithError("the first save failed");
        return;
    }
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
        while (QFileInfo::exists(project.saved + QStringLiteral("/.velquin-trash")) ||
               QFileInfo::exists(project.saved + QStringLiteral(".bak/.velquin-trash")))
            QThread::msleep(1);
        trashTime += seconds(saveEnd, Clock::now());
        bool copied = false;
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
    const double n = static_cast<double>(state.iterations());
    state.counters["save_ms"] = saveTime / n * 1e3;
    state.counters["cp_r_ms"] = copyTime / n * 1e3;
    state.counters["cp_r_sync_ms"] = durableCopyTime / n * 1e3;
    state.counters["ratio"] = saveTime / copyTime;
    state.counters["ratio_durable"] = saveTime / durableCopyTime;
    state.counters["project_file_ms"] = projectFileTime / n * 1e3;
    state.counters["after_save_removal_ms"] = trashTime / n * 1e3;
    for (int i = 0; i < Phases::Count; ++i)
        state.counters[Phases::kNames[i] + std::string("_ms")] = phases.total[i] / n * 1e3;
}

void BM_SaveNothingChangedAgainstCopy(benchmark::State& state) { saveAgainstCopy(state, false); }
void BM_SaveEveryFileChangedAgainstCopy(benchmark::State& state) { saveAgainstCopy(state, true); }

} // namespace

BENCHMARK(BM_SaveNothingChangedAgainstCopy)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEveryFileChangedAgainstCopy)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
