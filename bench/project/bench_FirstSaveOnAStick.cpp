// The first save after an open of a project copied onto a stick just
// before (200 pages, 2000 resource files, `cp -r` onto the stick and opened
// at once), with one resource file changed: the save's time. The stick is
// the folder VELQUIN_BENCH_STICK names (an exFAT disk through FUSE, which
// the benchmark cannot mount itself); without it the benchmark is skipped.
// Each run times one save, so that runs of two builds can be alternated.
// Where VELQUIN_BENCH_MARK is set, the save is bracketed by two failed
// opens of "<mark>/save-start" and "<mark>/save-end", by which a trace of
// the run's openat calls tells those of the save.
#include "BenchProject.h"

#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

using namespace benchproject;

void mark(const char* what)
{
    const QByteArray folder = qgetenv("VELQUIN_BENCH_MARK");
    if (folder.isEmpty())
        return;
    const int fd = ::open((folder + '/' + what).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

void BM_FirstSaveAfterAFreshCopyOnAStick(benchmark::State& state)
{
    const QString stick = QString::fromLocal8Bit(qgetenv("VELQUIN_BENCH_STICK"));
    if (stick.isEmpty()) {
        state.SkipWithError("VELQUIN_BENCH_STICK names no stick");
        return;
    }
    SavedProject project(kPages, kResourceFiles);
    if (!project.made) {
        state.SkipWithError("the project could not be made");
        return;
    }
    CProjectManager& p = theApp.m_projectManager;
    CProjectFileSync sync(&p);
    const QString onStick = stick + QStringLiteral("/Bench");
    for (auto _ : state) {
        QDir(onStick).removeRecursively();
        QDir(onStick + QStringLiteral(".bak")).removeRecursively();
        ::sync();
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), project.saved, onStick}) != 0) {
            state.SkipWithError("cp -r onto the stick failed");
            return;
        }
        if (!p.OpenWorkingCopy(onStick + QStringLiteral("/Bench.vz9"))) {
            state.SkipWithError("the project did not open");
            return;
        }
        // One resource file of the working copy gets other bytes.
        QFile f(p.GetUserBinDir() + QStringLiteral("R3.bin"));
        if (!f.open(QIODevice::ReadWrite)) {
            state.SkipWithError("the resource file could not be changed");
            return;
        }
        QByteArray bytes = f.readAll();
        bytes[0] = char(~bytes[0]);
        f.seek(0);
        f.write(bytes);
        f.close();
        p.m_bModified = 1;
        mark("save-start");
        const auto start = Clock::now();
        const bool saved = p.SaveProjectFile() && sync.SaveToSavedFolder(0);
        const double t = seconds(start, Clock::now());
        mark("save-end");
        if (!saved) {
            state.SkipWithError("the save failed");
            return;
        }
        state.SetIterationTime(t);
        sync.WaitForReplacedFiles();
        p.DeleteWorkingCopy();
        p.Reset();
    }
    QDir(onStick).removeRecursively();
    QDir(onStick + QStringLiteral(".bak")).removeRecursively();
}

} // namespace

BENCHMARK(BM_FirstSaveAfterAFreshCopyOnAStick)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
