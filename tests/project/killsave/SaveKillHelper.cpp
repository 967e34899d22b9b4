// The program the save kill test runs and kills: it makes a saved project
// with something in every table, opens it, changes every table and saves
// it (stopping itself with SIGKILL at a given step of the synchronisation),
// or opens the saved project as a fresh editor would.
//   SaveKillHelper make <location>
//   SaveKillHelper save <location> <kill step, 0 for none>
//   SaveKillHelper open <location>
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

#include <csignal>
#include <cstdio>
#include <random>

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
        sync.m_stepHook = [&](CProjectFileSync::Step, int) {
            if (++steps == killStep)
                std::raise(SIGKILL);
            return true;
        };
        std::fputs("S\n", stdout);
        std::fflush(stdout);
        if (!saveAll(sync))
            return 3;
        std::printf("E %d\n", steps);
        std::fflush(stdout);
    }
    p.DeleteWorkingCopy();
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
    return 2;
}

// Killed on purpose: what it still held at the kill is no leak.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
