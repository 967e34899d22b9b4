// The memory of a project of 200 pages on a 1024 x 600 screen (20 touch
// keys and a background picture of its own each) with every page open in
// the main window, against the same project with only the pages open that
// are shown when all 200 are (the windows not covered whole by others).
// Each figure is a whole process as the user runs it: this program run
// again with --open-pages, its resident memory once the windows have
// painted, nothing given back to the system beforehand. Goal: at most 1.2
// times.
//
//   bench_app [benchmark flags]
//   bench_app --make-project FOLDER   makes the project in FOLDER
//   bench_app --open-pages N FOLDER   opens the project in FOLDER with its
//                                     first N pages; prints the resident
//                                     memory in KiB, the pages shown and
//                                     the page pictures held
#include "bench/BenchReport.h"
#include "bench/project/BenchProject.h"

#include "app/CMainFrame.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "fw/ui/DialogHook.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int kPages = 200;
const QSize kScreen(1024, 600);

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (t.elapsed() < ms);
}

long residentKiB()
{
    long kib = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
                break;
        std::fclose(f);
    }
    return kib;
}

// The child: the main window with the project and its first `pages` pages
// open, each page window placed as the main window places it.
int openPages(int pages, const QString& folder)
{
    fw::SetDialogHook([](const fw::DialogRequest&) {
        fw::DialogAnswer a;
        a.result = IDCANCEL;
        return a;
    });
    fw::SetProgramFolder(folder);
    CMainFrame frame;
    if (!frame.LoadFrame()) {
        std::fprintf(stderr, "the main window was not made\n");
        return 1;
    }
    frame.resize(1600, 1000);
    frame.show();
    settle(50);
    frame.OpenProjectFile(folder + QStringLiteral("Bench/Bench.vz9"));
    if (!theApp.m_projectManager.m_bLoaded) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }
    theApp.m_projectManager.ClosePageDocuments();
    settle(50);
    for (int i = 0; i < pages; ++i) {
        const QString name = QStringLiteral("PG%1").arg(i, 4, 10, QLatin1Char('0'));
        QString why;
        if (!OpenPageDocumentFile(theApp.m_projectManager.GetPagesDir() + name, &why)) {
            std::fprintf(stderr, "page %s did not open: %s\n", qPrintable(name), qPrintable(why));
            return 1;
        }
        settle(0);
    }
    settle(300);
    int shown = 0, pictures = 0;
    for (CPageDocumentLink* d : theApp.GetPageDocuments()) {
        auto* doc = dynamic_cast<CorvaneDoc*>(d);
        if (!doc || !doc->View())
            continue;
        shown += doc->View()->Canvas()->visibleRegion().isEmpty() ? 0 : 1;
        pictures += doc->m_area.PageImage().isNull() ? 0 : 1;
    }
    // Beside the resident memory: what the allocator hands out now and what
    // it holds in its heaps (in use or free), in KiB.
    const struct mallinfo2 heap = mallinfo2();
    std::printf("%ld %d %d %zu %zu\n", residentKiB(), shown, pictures, (heap.uordblks + heap.hblkhd) / 1024,
                (heap.arena + heap.hblkhd) / 1024);
    std::fflush(stdout);
    // The figures are out; the windows need no tidy end, the working copy
    // goes so that the next run opens the project the same way.
    theApp.m_projectManager.DeleteWorkingCopy();
    _exit(0);
}

struct Child {
    long kib = -1;
    int shown = 0;
    int pictures = 0;
    double inUseKiB = 0;  // handed out by the allocator
    double heldKiB = 0;   // held by the allocator, in use or free
};

Child runChild(const QString& folder, int pages)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {"--open-pages", QString::number(pages), folder});
    Child c;
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return c;
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() == 5) {
        c.kib = parts[0].toLong();
        c.shown = parts[1].toInt();
        c.pictures = parts[2].toInt();
        c.inUseKiB = parts[3].toDouble();
        c.heldKiB = parts[4].toDouble();
    }
    return c;
}

void BM_MemoryOfAllPagesOpen(benchmark::State& state)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QLatin1Char('/');
    fw::SetProgramFolder(folder);
    if (!benchproject::makeProject(theApp.m_projectManager, folder, kScreen, benchproject::kPages,
                                   benchproject::kResourceFiles, true)) {
        state.SkipWithError("the project could not be made");
        return;
    }
    double all = 0, shownOnly = 0, inUse[2] = {}, held[2] = {};
    Child last, lastShown;
    for (auto _ : state) {
        last = runChild(folder, kPages);
        lastShown = last.shown > 0 ? runChild(folder, last.shown) : Child();
        if (last.kib <= 0 || lastShown.kib <= 0) {
            state.SkipWithError("a child did not open the project");
            return;
        }
        all += double(last.kib);
        shownOnly += double(lastShown.kib);
        inUse[0] += last.inUseKiB;
        inUse[1] += lastShown.inUseKiB;
        held[0] += last.heldKiB;
        held[1] += lastShown.heldKiB;
    }
    const double n = double(state.iterations());
    state.counters["all_open_MiB"] = all / n / 1024;
    state.counters["per_hidden_page_KiB"] =
        last.shown < kPages ? (all - shownOnly) / n / double(kPages - last.shown) : 0;
    state.counters["shown_open_MiB"] = shownOnly / n / 1024;
    state.counters["ratio"] = all / shownOnly;
    state.counters["goal"] = 1.2;
    state.counters["all_heap_in_use_MiB"] = inUse[0] / n / 1024;
    state.counters["shown_heap_in_use_MiB"] = inUse[1] / n / 1024;
    state.counters["all_heap_held_MiB"] = held[0] / n / 1024;
    state.counters["shown_heap_held_MiB"] = held[1] / n / 1024;
    state.counters["shown"] = last.shown;
    state.counters["pictures_all"] = last.pictures;
    state.counters["pictures_shown"] = lastShown.pictures;
    state.counters["load"] = benchreport::LoadAverage();
    state.SetLabel("ref: the project with the shown pages alone open | floor: the same");
}
BENCHMARK(BM_MemoryOfAllPagesOpen)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const bool child = argc == 4 && std::strcmp(argv[1], "--open-pages") == 0;
    // The editor's settings go to a folder of this run, never the user's.
    QTemporaryDir config;
    if (!child) {
        setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
        setenv("HOME", config.path().toLocal8Bit().constData(), 1);
    }
    QApplication app(argc, argv);
    if (child)
        return openPages(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--make-project") == 0) {
        const QString folder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/');
        fw::SetProgramFolder(folder);
        return benchproject::makeProject(theApp.m_projectManager, folder, kScreen, benchproject::kPages,
                                         benchproject::kResourceFiles, true)
                   ? 0
                   : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
