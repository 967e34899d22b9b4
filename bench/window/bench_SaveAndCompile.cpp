// Ctrl+S and F7 in the main window as the user runs them, each a whole
// process: the window opens a project of N pages (20 touch keys and two
// resource files a page), then four times a resource file of the working copy changes
// and Ctrl+S saves it, then F7 compiles the project twice. Prints the median
// milliseconds of the saves and of the compiles. Meant to be run in turn
// with another build's program on the same project, so that the two are
// measured in the same runs.
//
//   bench_window --make-project FOLDER PAGES   makes the project in FOLDER
//   bench_window --run FOLDER                  prints "save_ms N compile_ms N"
#include "bench/project/BenchProject.h"

#include "app/CMainFrame.h"
#include "app/COutputWnd.h"
#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"
#include "tree/CFileView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    do
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (t.elapsed() < ms);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The saved project "<folder>/Bench" of `pages` pages on an 800 x 480
// screen, each with 20 touch keys side by side in four rows (none overlaps
// another, so that the compile has nothing to warn about), and two
// resource files a page of 1 to 16 KB.
bool makeProject(const QString& folder, int pages)
{
    CProjectManager& p = theApp.m_projectManager;
    if (!benchproject::CreateEmptyProject(p, folder))
        return false;
    p.m_nScreenWidth = 800;
    p.m_nScreenHeight = 480;
    p.AdoptWorkingCopy(folder + QStringLiteral("Bench_0.tmp"));
    for (int i = 0; i < pages; ++i) {
        p.NewPage();
        CWorkArea area;
        area.ResetPage();
        area.m_strPageName = QStringLiteral("PG%1").arg(i, 4, 10, QLatin1Char('0'));
        for (int e = 0; e < 20; ++e) {
            auto* key = new CPageElement;
            key->m_elementType = kTypeTouchKey;
            key->m_elementID = e;
            const int x = 20 + (e % 5) * 150, y = 20 + (e / 5) * 110;
            key->m_rect = CRect(x, y, x + 120, y + 80);
            area.m_elementTable.GetElementList().append(key);
        }
        if (!StorePageFile(p.GetPagesDir() + area.m_strPageName, p.m_config.m_nProjectVersion, area))
            return false;
    }
    return benchproject::addResourceFilesAndSave(p, 2 * pages);
}

// Other bytes in a resource file of the working copy, as a tool that
// rewrites it leaves it: the save brings it to the saved folder.
bool changeResource(CProjectManager& p, int round)
{
    QFile f(p.GetIconsDir() + QStringLiteral("R0.bin"));
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return false;
    bytes[0] = static_cast<char>(round);
    f.seek(0);
    return f.write(bytes) == bytes.size();
}

int run(const QString& folder)
{
    fw::SetDialogHook([](const fw::DialogRequest&) {
        fw::DialogAnswer a;
        a.result = IDNO;
        return a;
    });
    fw::SetProgramFolder(QStringLiteral(VELQUIN_BIN_DIR "/"));
    EditorStateData& settings = theApp.m_editorState;
    CMainFrame frame;
    if (!frame.LoadFrame()) {
        std::fprintf(stderr, "the main window was not made\n");
        return 1;
    }
    settings.m_bSaveBeforeCompile = 0;
    settings.m_bOpenOutputFolder = 0;
    settings.m_bOutputImageFile = 0;
    frame.resize(1280, 860);
    frame.show();
    settle(50);
    CProjectManager& p = theApp.m_projectManager;
    frame.OpenProjectFile(folder + QStringLiteral("Bench/Bench.vz9"));
    if (!p.m_bLoaded) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }
    settle(100);
    std::vector<double> saves, compiles;
    for (int round = 1; round <= 4; ++round) {
        if (!changeResource(p, round)) {
            std::fprintf(stderr, "the resource file could not be changed\n");
            p.DeleteWorkingCopy();
            return 1;
        }
        p.m_bModified = 1;
        ::sync();
        settle(20);
        QElapsedTimer t;
        t.start();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::sendEvent(frame.m_wndFileView->Tree(), &key);
        saves.push_back(double(t.nsecsElapsed()) / 1e6);
        if (p.m_bModified) {
            std::fprintf(stderr, "the save did not end\n");
            p.DeleteWorkingCopy();
            return 1;
        }
    }
    for (int round = 0; round < 2; ++round) {
        ::sync();
        settle(20);
        QElapsedTimer t;
        t.start();
        frame.Router().Route(33058);
        compiles.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!QFileInfo::exists(p.GetModuleOutputDir() + QStringLiteral("PAGES.BIN"))) {
            std::fprintf(stderr, "the compile made no PAGES.BIN\n");
            for (int i = 0; i < frame.m_wndOutput->List()->count(); ++i)
                std::fprintf(stderr, "%s\n", qPrintable(frame.m_wndOutput->List()->item(i)->text()));
            p.DeleteWorkingCopy();
            return 1;
        }
    }
    std::printf("save_ms %.1f compile_ms %.1f\n", median(saves), median(compiles));
    std::fflush(stdout);
    // The working copy goes so that the next run opens the project the same
    // way; the windows need no tidy end.
    p.DeleteWorkingCopy();
    _exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The editor's settings go to a folder of this run, never the user's.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    setenv("HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--make-project") == 0) {
        const QString folder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/');
        const int pages = std::atoi(argv[3]);
        fw::SetProgramFolder(folder);
        return makeProject(folder, pages) ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--run") == 0)
        return run(QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/'));
    std::fprintf(stderr, "usage: %s --make-project FOLDER PAGES | --run FOLDER\n", argv[0]);
    return 2;
}
