// The program the save kill test runs and kills: it makes a saved project
// with something in every table, opens it, changes every table and saves
// it (stopping itself with SIGKILL at a given step of the synchronisation),
// or opens the saved project as a fresh editor would.
//   SaveKillHelper make <location>
//   SaveKillHelper save <location> <kill step, 0 for none>
//   SaveKillHelper open <location>
//   SaveKillHelper kills <base location> <runs folder> <plan file>
// The last runs a whole plan of kills without starting a program for each:
// per line "<index> <step> <delay us>" of the plan it copies the base into
// "<runs folder><index>/", forks a child that opens, changes and saves it
// (killed at that step, or by this process after that delay when the step
// is 0), then forks a second child that opens it as a fresh editor would,
// and prints "R <index> <killed 0/1> <exit code of the open>".
// Exit codes: 0 done, 2 wrong use, 3 a step failed.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "fw/files/AtomicFile.h"
#include "fw/sys/ProgramFolder.h"
#include "fw/ui/DialogHook.h"
#include "page/ElementType.h"
#include "project/CProjectFileSync.h"
#include "project/CProjectManager.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <QElapsedTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

CProjectManager& project() { return theApp.m_projectManager; }

QByteArray bytesOf(int seed, int size)
{
    std::mt19937 random(static_cast<unsigned>(seed));
    QByteArray b(size, '\0');
    for (char& c : b)
        c = static_cast<char>(random());
    return b;
}

bool put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    return fw::WriteFileAtomic(path, bytes);
}

bool storePage(const QString& folder, const QString& name, int elements)
{
    CWorkArea area;
    area.ResetPage();
    area.m_strPageName = name;
    for (int e = 0; e < elements; ++e) {
        auto* key = new CPageElement;
        key->m_elementType = kTypeTouchKey;
        key->m_rect = CRect(2 * e, 2, 2 * e + 10, 12);
        area.m_elementTable.GetElementList().append(key);
    }
    return StorePageFile(folder + name.left(6), project().m_config.m_nProjectVersion, area);
}

QString picture(const QString& location, int seed, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    std::mt19937 random(static_cast<unsigned>(seed));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, random() & 0xFFFFFF);
    const QString path = location + QStringLiteral("in%1.png").arg(seed);
    image.save(path);
    return path;
}

// Resource files of the tables whose entries are plain files.
bool writeFiles(int round, int count)
{
    CProjectManager& p = project();
    const QString folders[] = {p.GetUserBinDir(), p.GetWaveDir(), p.GetFontDir(), p.GetIconsDir(),
                               p.GetBkgImagesDir()};
    for (int i = 0; i < count; ++i) {
        const QString& folder = folders[i % 5];
        if (!put(folder + QStringLiteral("F%1.bin").arg(i), bytesOf(round * 1000 + i, 512 + 97 * i)))
            return false;
    }
    return true;
}

// What the Save command writes into the working copy, then the save into
// the saved folder.
bool saveAll(CProjectFileSync& sync)
{
    CProjectManager& p = project();
    const QString tree = p.GetProjectDir() + p.m_strProjectName + QStringLiteral(".xml");
    QByteArray xml = "<Project><TNode name=\"" + p.m_strProjectName.toUtf8() + "\" type=\"0\"/>";
    for (const CUnit* page : p.GetPageList())
        xml += "<TNode name=\"" + page->GetFileName().toUtf8() + "\"/>";
    xml += "</Project>";
    return put(tree, xml) && p.SaveProjectFile() && p.m_usrBinTable.SaveUsrBinIndex() &&
           p.m_luaScriptTable.SaveLuaIndex() && sync.SaveToSavedFolder(0);
}

// Changes every table of the open project.
bool changeEverything(const QString& location, int round)
{
    CProjectManager& p = project();
    const int page = p.NewPage();
    const int global = p.NewGlobalPage();
    if (page < 0 || global < 0)
        return false;
    for (const CUnit* entry : p.GetPageList())
        if (!storePage(p.GetPagesDir(), entry->GetFileName(), round + entry->GetFileName().right(1).toInt() % 3))
            return false;
    for (const CUnit* entry : p.GetGlobalPageList())
        if (!storePage(p.GetGlobalPagesDir(), entry->GetFileName(), round))
            return false;
    p.NewVpN16();
    p.NewVpN32();
    p.NewVpString();
    if (p.AddBkgImage(picture(location, 100 + round, 64, 40)) <= 0 && p.GetBkgImageList().isEmpty())
        return false;
    p.AddIcon(picture(location, 200 + round, 8, 8));
    const int animation = p.NewAnimation();
    const int library = p.NewIconLibrary();
    if (animation < 0 || library < 0)
        return false;
    for (int f = 0; f < 3; ++f) {
        if (!put(p.GetAnimationsDir() + QStringLiteral("ANI%1/F%2.bmp").arg(animation, 3, 10, QLatin1Char('0')).arg(f),
                 bytesOf(300 + round * 10 + f, 700)) ||
            !put(p.GetIconLibraryDir() + QStringLiteral("ICO%1/I%2.bmp").arg(library, 3, 10, QLatin1Char('0')).arg(f),
                 bytesOf(400 + round * 10 + f, 300)))
            return false;
    }
    // Files of the other tables: changed, added and (every fourth) deleted.
    if (!writeFiles(round, 20 + 10 * round))
        return false;
    for (int i = 0; i < 20; i += 4)
        QFile::remove(p.GetUserBinDir() + QStringLiteral("F%1.bin").arg(i));
    p.m_bModified = 1;
    return true;
}

int make(const QString& location)
{
    CProjectManager& p = project();
    p.Reset();
    p.m_strLocation = location;
    p.m_strProjectName = QStringLiteral("Demo");
    p.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
    p.m_nScreenWidth = 64;
    p.m_nScreenHeight = 40;
    if (!p.CreateProjectFolders())
        return 3;
    p.AdoptWorkingCopy(location + QStringLiteral("Demo_0.tmp"));
    CProjectFileSync sync(&p);
    // Two saves, so that the mirror holds a state of its own.
    for (int round = 1; round <= 2; ++round)
        if (!changeEverything(location, round) || !saveAll(sync))
            return 3;
    p.DeleteWorkingCopy();
    return 0;
}

int open(const QString& location, bool save, int killStep)
{
    QElapsedTimer clock;
    clock.start();
    // A copy left by a killed save is set aside, never opened.
    fw::SetDialogHook([](const fw::DialogRequest&) { return fw::DialogAnswer{IDNO, {}, {}}; });
    CProjectManager& p = project();
    if (!p.OpenWorkingCopy(location + QStringLiteral("Demo/Demo.vz9")) || p.m_strProjectName != QStringLiteral("Demo"))
        return 3;
    if (save) {
        if (!changeEverything(location, 3))
            return 3;
        CProjectFileSync sync(&p);
        int steps = 0;
        sync.m_stepHook = [&](CProjectFileSync::Step what, int) {
            if (++steps == killStep)
                std::raise(SIGKILL);
            // A whole run lists its steps by kind, for a plan of kills at
            // steps of one kind.
            if (killStep == 0)
                std::printf("T %d %d\n", steps, int(what));
            return true;
        };
        std::fputs("S\n", stdout);
        std::fflush(stdout);
        if (!saveAll(sync))
            return 3;
        // The steps of the synchronisation, and the length of the whole
        // run from the open on, which the timed kills are drawn from.
        std::printf("E %d %lld\n", steps, static_cast<long long>(clock.nsecsElapsed() / 1000));
        std::fflush(stdout);
    }
    p.DeleteWorkingCopy();
    return 0;
}

// Threads of this process: a fork copies only the calling one, so the plan
// runs only while there is no other.
int threadCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A child that runs `work` with its output thrown away; its process id.
template <class Work>
pid_t forkChild(Work work)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        _exit(work());
    }
    return pid;
}

// The exit code of a child, or -1 when a signal ended it.
int waitChild(pid_t pid, bool* killed)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    *killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int kills(const QString& base, const QString& runs, const QString& planFile)
{
    QFile plan(planFile);
    if (!plan.open(QIODevice::ReadOnly) || threadCount() != 1)
        return 3;
    while (!plan.atEnd()) {
        const QList<QByteArray> f = plan.readLine().simplified().split(' ');
        if (f.size() != 3)
            continue;
        const int index = f[0].toInt(), step = f[1].toInt(), delayUs = f[2].toInt();
        const QString run = runs + QString::number(index) + QLatin1Char('/');
        QDir(run).removeRecursively();
        bool copyKilled = false;
        const QByteArray from = base.toLocal8Bit(), to = run.toLocal8Bit();
        const pid_t copy = forkChild([&] {
            execlp("cp", "cp", "-a", from.constData(), to.constData(), static_cast<char*>(nullptr));
            return 127;
        });
        if (waitChild(copy, &copyKilled) != 0 || threadCount() != 1)
            return 3;
        const pid_t save = forkChild([&] { return open(run, true, step); });
        if (step == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            ::kill(save, SIGKILL);
        }
        bool killed = false, openKilled = false;
        const int saved = waitChild(save, &killed);
        const pid_t reopen = forkChild([&] { return open(run, false, 0); });
        const int opened = waitChild(reopen, &openKilled);
        std::printf("R %d %d %d %d\n", index, killed ? 1 : 0, saved, opened);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString location = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + QLatin1Char('/');
    fw::SetProgramFolder(location);
    theApp.m_editorState.m_nLanguage = 0;
    theApp.m_Multilingual.SetLanguage(0);
    if (mode == QLatin1String("make"))
        return make(location);
    if (mode == QLatin1String("open"))
        return open(location, false, 0);
    if (mode == QLatin1String("save") && argc > 3)
        return open(location, true, std::atoi(argv[3]));
    if (mode == QLatin1String("kills") && argc > 4)
        return kills(location, QDir(QString::fromLocal8Bit(argv[3])).absolutePath() + QLatin1Char('/'),
                     QString::fromLocal8Bit(argv[4]));
    return 2;
}

// Killed on purpose: what it still held at the kill is no leak.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
