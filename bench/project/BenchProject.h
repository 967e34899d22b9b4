#pragma once
// The project the project benchmarks work on: 200 pages and 2000 resource
// files, saved in a temporary folder.
#include "bench/BenchEmptyProject.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "fw/sys/ProgramFolder.h"
#include "page/ElementType.h"
#include "project/CProjectFileSync.h"
#include "project/CProjectManager.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>

#include <chrono>
#include <random>

namespace benchproject {

constexpr int kPages = 200;
constexpr int kResourceFiles = 2000;
constexpr int kElementsPerPage = 20;

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The resource folders the files are spread over.
inline QStringList resourceFolders(CProjectManager& p)
{
    return {p.GetIconsDir(), p.GetBkgImagesDir(), p.GetAnimationsDir(), p.GetUserBinDir()};
}

// A 24-bit picture of the size with gradients, different for every seed.
inline QImage backgroundPicture(QSize size, int seed)
{
    QImage picture(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            row[3 * x] = uchar(x + seed * 7);
            row[3 * x + 1] = uchar(y * 3 + seed);
            row[3 * x + 2] = uchar((x ^ y) + seed * 13);
        }
    }
    return picture;
}

// Adds `files` resource files of 1 to 16 KB of random bytes, spread over
// the resource folders, saves the project into its saved folder and
// closes it.
inline bool addResourceFilesAndSave(CProjectManager& p, int files)
{
    const QStringList folders = resourceFolders(p);
    std::mt19937 random(7);
    for (int i = 0; i < files; ++i) {
        QByteArray bytes(1024 * (1 + static_cast<int>(random() % 16)), '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        QFile f(folders[i % 4] + QStringLiteral("R%1.bin").arg(i));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    CProjectFileSync sync(&p);
    const bool ok = p.SaveProjectFile() && sync.SyncResourceTree(0);
    p.DeleteWorkingCopy();
    p.Reset();
    return ok;
}

// The saved project "<folder>/Bench": pages with touch keys, resource files
// of 1 to 16 KB spread over the resource folders; its screen 800 x 480
// unless given. With `backgrounds` every page shows a background picture
// of its own, of the screen's size.
inline bool makeProject(CProjectManager& p, const QString& location, QSize screen = QSize(800, 480),
                        int pages = kPages, int resourceFiles = kResourceFiles, bool backgrounds = false)
{
    if (!CreateEmptyProject(p, location))
        return false;
    p.m_nScreenWidth = screen.width();
    p.m_nScreenHeight = screen.height();
    p.AdoptWorkingCopy(location + QStringLiteral("Bench_0.tmp"));
    const QString picture = location + QStringLiteral("background.bmp");
    for (int i = 0; i < pages; ++i) {
        p.NewPage();
        CWorkArea area;
        area.ResetPage();
        area.m_strPageName = QStringLiteral("PG%1").arg(i, 4, 10, QLatin1Char('0'));
        if (backgrounds) {
            if (!backgroundPicture(screen, i).save(picture, "BMP") || p.AddBkgImage(picture) < 0)
                return false;
            area.m_strBkgImage = p.GetBkgImageList().back()->GetName();
            area.m_bShowImage = 1;
        }
        for (int e = 0; e < kElementsPerPage; ++e) {
            auto* key = new CPageElement;
            key->m_elementType = kTypeTouchKey;
            key->m_rect = CRect(10 * e, 10, 10 * e + 30, 40);
            area.m_elementTable.GetElementList().append(key);
        }
        if (!StorePageFile(p.GetPagesDir() + area.m_strPageName, p.m_config.m_nProjectVersion, area))
            return false;
    }
    return addResourceFilesAndSave(p, resourceFiles);
}

// The saved project in a temporary folder, for one benchmark.
struct SavedProject {
    explicit SavedProject(int pages = kPages, int resourceFiles = kResourceFiles)
    {
        // No keyboard pictures are looked for beside the benchmark.
        fw::SetProgramFolder(location);
        made = makeProject(theApp.m_projectManager, location, QSize(800, 480), pages, resourceFiles);
    }
    ~SavedProject() { fw::SetProgramFolder(QString()); }
    QTemporaryDir tmp;
    QString location = tmp.path() + QLatin1Char('/');
    QString saved = location + QStringLiteral("Bench");
    bool made = false;
};

// `cp -r` of the folder to a new one beside it, removed again: its time.
// With `durable` set the copy is then made durable as a save's files are,
// by `sync -f` on it (one flush of its file system, which also waits for
// the copied files' bytes and entries to reach the disk).
inline double timeCopyCommand(const QString& folder, bool* ok, bool durable = false)
{
    const QString copy = folder + QStringLiteral(".cp");
    const auto start = Clock::now();
    *ok = QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), folder, copy}) == 0;
    if (*ok && durable)
        *ok = QProcess::execute(QStringLiteral("sync"), {QStringLiteral("-f"), copy}) == 0;
    const double t = seconds(start, Clock::now());
    QDir(copy).removeRecursively();
    return t;
}

} // namespace benchproject
