// Saving a project of 200 pages and 2000 resource files (the project file,
// then the mirror ".bak" and the saved folder brought up to date, durable
// and crash-safe), with nothing changed and with every file changed,
// against `cp -r` of the saved folder measured in the same run.
#include "BenchProject.h"

#include <QDirIterator>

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
    double saveTime = 0;
    double copyTime = 0;
    int round = 1;
    for (auto _ : state) {
        if (changeAll && !changeEveryFile(p, round++)) {
            state.SkipWithError("the files could not be changed");
            return;
        }
        const auto start = Clock::now();
        const bool saved = p.SaveProjectFile() && sync.SaveToSavedFolder(0);
        const double t = seconds(start, Clock::now());
        if (!saved) {
            state.SkipWithError("the save failed");
            return;
        }
        state.SetIterationTime(t);
        saveTime += t;
        bool copied = false;
        copyTime += timeCopyCommand(project.saved, &copied);
        if (!copied) {
            state.SkipWithError("cp -r failed");
            return;
        }
    }
    p.DeleteWorkingCopy();
    p.Reset();
    const double n = static_cast<double>(state.iterations());
    state.counters["save_ms"] = saveTime / n * 1e3;
    state.counters["cp_r_ms"] = copyTime / n * 1e3;
    state.counters["ratio"] = saveTime / copyTime;
}

void BM_SaveNothingChangedAgainstCopy(benchmark::State& state) { saveAgainstCopy(state, false); }
void BM_SaveEveryFileChangedAgainstCopy(benchmark::State& state) { saveAgainstCopy(state, true); }

} // namespace

BENCHMARK(BM_SaveNothingChangedAgainstCopy)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEveryFileChangedAgainstCopy)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
