// The picture cache: a file's status read once per paint pass, and a file
// changed on disk (rewritten with the same size and time, replaced,
// removed, appeared) seen at the next pass.
#include "fw/gfx/PictureCache.h"

#include "fw/files/FileChangeWatch.h"

#include "../resources/BitmapFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace picture_cache_test {

namespace {

QByteArray solidBmp(uint32_t colour) { return fixtures::bmpFile(4, 3, 24, std::vector<uint32_t>(12, colour)); }

struct CacheReset {
    CacheReset() { fw::gfx::ClearPictureCache(); }
    ~CacheReset() { fw::gfx::ClearPictureCache(); }
};

} // namespace

TEST(PictureCache, StatusIsReadOncePerPassAndAtEveryUseOutsideOne)
{
    CacheReset reset;
    testsupport::TempFolder dir;
    const QString path = dir.file("a.bmp");
    ASSERT_TRUE(testsupport::writeFile(path, solidBmp(0xFF0000)));
    const QString missing = dir.file("missing.bmp");

    const long long decodes = fw::gfx::PictureCacheDecodes();
    long long reads = fw::gfx::PictureCacheStatusReads();
    {
        const fw::gfx::PictureCachePass pass;
        EXPECT_FALSE(pass.FilesChanged());
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(fw::gfx::CachedPicture(path).pixel(0, 0), 0xFFFF0000u);
            bool isFile = true;
            EXPECT_TRUE(fw::gfx::CachedPicture(missing, &isFile).isNull());
            EXPECT_FALSE(isFile);
        }
    }
    EXPECT_EQ(fw::gfx::PictureCacheStatusReads() - reads, 2);
    EXPECT_EQ(fw::gfx::PictureCacheDecodes() - decodes, 1);

    // The next pass reads each known file once when it opens, nested passes
    // read nothing more; on a disk whose changes the kernel tells, it reads
    // none of them, unchanged.
    const bool told = fw::FileChangeWatch().Watch(path);
    reads = fw::gfx::PictureCacheStatusReads();
    {
        const fw::gfx::PictureCachePass pass;
        const fw::gfx::PictureCachePass inner;
        EXPECT_FALSE(pass.FilesChanged());
        for (int i = 0; i < 5; ++i) {
            fw::gfx::CachedPicture(path);
            fw::gfx::CachedPicture(missing);
        }
    }
    EXPECT_EQ(fw::gfx::PictureCacheStatusReads() - reads, told ? 0 : 2);
    EXPECT_EQ(fw::gfx::PictureCacheDecodes() - decodes, 1);

    reads = fw::gfx::PictureCacheStatusReads();
    for (int i = 0; i < 3; ++i)
        fw::gfx::CachedPicture(path);
    EXPECT_EQ(fw::gfx::PictureCacheStatusReads() - reads, 3);
    EXPECT_EQ(fw::gfx::PictureCacheDecodes() - decodes, 1);
}

// Renames `from` to `to`, as another program would.
void renamePath(const QString& from, const QString& to)
{
    ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0)
        << qPrintable(to);
}

// Returns once the clock the kernel stamps files from has moved past the
// file's change time (a few milliseconds at most), so that a change of its
// rights now moves it.
void waitPastChangeTime(const QString& path)
{
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    for (int i = 0; i < 5000; ++i) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > st.st_ctim.tv_sec || (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec))
            return;
        QThread::msleep(1);
    }
}

// Rewrites the file in place with another picture of the same size, and
// its modification time set back.
void rewriteKeepingTime(const QString& path, uint32_t colour)
{
    const QDateTime modified = QFileInfo(path).lastModified();
    ASSERT_TRUE(testsupport::writeFile(path, solidBmp(colour)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

TEST(PictureCache, AFileChangedOnDiskIsSeenAtTheNextPass)
{
    // The picture is <folder>/above/icons/a.bmp; `spare` is <folder>/b.bmp.
    struct Case {
        const char* name;
        bool existsBefore;
        std::function<void(const QString&, const QString&)> change; // (path, spare path)
        bool changed;
        uint32_t after; // 0 for no picture
        // Changed only where the file's status moved (its change time
        // keeps the kernel's clock tick, or coarser on some disks).
        bool asStatusSays = false;
    };
    const auto folderOf = [](const QString& path) { return QFileInfo(path).path(); };
    const Case cases[] = {
        {"untouched", true, [](const QString&, const QString&) {}, false, 0xFF0000},
        {"another file of its folder written", true,
         [](const QString& path, const QString&) {
             ASSERT_TRUE(testsupport::writeFile(QFileInfo(path).path() + QStringLiteral("/c.bmp"), solidBmp(0x00FF00)));
         },
         false, 0xFF0000},
        {"rewritten with the same size and time", true,
         [](const QString& path, const QString&) { rewriteKeepingTime(path, 0x0000FF); }, true, 0x0000FF},
        {"its time set", true,
         [](const QString& path, const QString&) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(
                 file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-3), QFileDevice::FileModificationTime));
         },
         true, 0xFF0000},
        {"its rights set", true,
         [](const QString& path, const QString&) {
             waitPastChangeTime(path);
             ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
         },
         true, 0xFF0000, true},
        {"replaced by another file", true,
         [](const QString& path, const QString& spare) {
             ASSERT_TRUE(testsupport::writeFile(spare, solidBmp(0x00FF00)));
             renamePath(spare, path);
         },
         true, 0x00FF00},
        {"removed", true, [](const QString& path, const QString&) { ASSERT_TRUE(QFile::remove(path)); }, true, 0},
        {"appeared", false,
         [](const QString& path, const QString&) { ASSERT_TRUE(testsupport::writeFile(path, solidBmp(0x00FF00))); },
         true, 0x00FF00},
        {"its folder renamed away", true,
         [&](const QString& path, const QString&) {
             renamePath(folderOf(path), folderOf(path) + QStringLiteral("-gone"));
         },
         true, 0},
        {"another folder renamed into its folder's place", true,
         [&](const QString& path, const QString& spare) {
             const QString other = folderOf(spare) + QStringLiteral("/other");
             ASSERT_TRUE(QDir().mkpath(other));
             ASSERT_TRUE(testsupport::writeFile(other + QStringLiteral("/a.bmp"), solidBmp(0x0000FF)));
             renamePath(folderOf(path), folderOf(path) + QStringLiteral("-gone"));
             renamePath(other, folderOf(path));
         },
         true, 0x0000FF},
        {"a folder above renamed and another put in its place", true,
         [&](const QString& path, const QString& spare) {
             const QString above = folderOf(folderOf(path));
             const QString other = folderOf(spare) + QStringLiteral("/new");
             ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/icons")));
             ASSERT_TRUE(testsupport::writeFile(other + QStringLiteral("/icons/a.bmp"), solidBmp(0x0000FF)));
             renamePath(above, above + QStringLiteral("-gone"));
             renamePath(other, above);
         },
         true, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheReset reset;
        testsupport::TempFolder dir;
        ASSERT_TRUE(QDir().mkpath(dir.file("above/icons")));
        const QString path = dir.file("above/icons/a.bmp");
        if (c.existsBefore)
            ASSERT_TRUE(testsupport::writeFile(path, solidBmp(0xFF0000)));
        {
            const fw::gfx::PictureCachePass pass;
            EXPECT_EQ(fw::gfx::CachedPicture(path).isNull(), !c.existsBefore);
        }
        // Passes with nothing changed between them tell nothing.
        {
            const fw::gfx::PictureCachePass pass;
            EXPECT_FALSE(pass.FilesChanged());
        }
        const fw::gfx::FileStamp before = fw::gfx::ReadFileStamp(path);
        c.change(path, dir.file("b.bmp"));
        const bool changed = c.asStatusSays ? !(fw::gfx::ReadFileStamp(path) == before) : c.changed;
        {
            const fw::gfx::PictureCachePass pass;
            EXPECT_EQ(pass.FilesChanged(), changed);
            const long long decodes = fw::gfx::PictureCacheDecodes();
            for (int i = 0; i < 2; ++i) {
                const QImage picture = fw::gfx::CachedPicture(path);
                if (c.after == 0)
                    EXPECT_TRUE(picture.isNull());
                else
                    EXPECT_EQ(picture.pixel(1, 1), 0xFF000000u | c.after);
            }
            // A changed picture is decoded once again, an unchanged one not.
            EXPECT_EQ(fw::gfx::PictureCacheDecodes() - decodes, changed && c.after != 0 ? 1 : 0);
        }
        // The watch goes on after the change: the next one is seen too.
        if (c.after != 0) {
            rewriteKeepingTime(path, 0x123456);
            const fw::gfx::PictureCachePass next;
            EXPECT_TRUE(next.FilesChanged());
            EXPECT_EQ(fw::gfx::CachedPicture(path).pixel(1, 1), 0xFF123456u);
        }
    }
}

// A file whose changes may be made elsewhere than in its folder: through a
// link to it, through another of its names.
TEST(PictureCache, AFileChangedThroughAnotherNameIsSeenAtTheNextPass)
{
    struct Case {
        const char* name;
        // Makes `path` (and what it needs at `other`), a red picture.
        std::function<void(const QString& path, const QString& other)> make;
    };
    const Case cases[] = {
        {"a link to a picture in another folder",
         [](const QString& path, const QString& other) {
             ASSERT_TRUE(testsupport::writeFile(other, solidBmp(0xFF0000)));
             ASSERT_TRUE(QFile::link(other, path));
         }},
        {"a picture with a second name in another folder",
         [](const QString& path, const QString& other) {
             ASSERT_TRUE(testsupport::writeFile(path, solidBmp(0xFF0000)));
             ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheReset reset;
        testsupport::TempFolder dir;
        ASSERT_TRUE(QDir().mkpath(dir.file("icons")));
        ASSERT_TRUE(QDir().mkpath(dir.file("elsewhere")));
        const QString path = dir.file("icons/a.bmp");
        const QString other = dir.file("elsewhere/a.bmp");
        c.make(path, other);
        {
            const fw::gfx::PictureCachePass pass;
            EXPECT_EQ(fw::gfx::CachedPicture(path).pixel(1, 1), 0xFFFF0000u);
        }
        // Written in place through the other name, its time set back.
        rewriteKeepingTime(other, 0x0000FF);
        const fw::gfx::PictureCachePass pass;
        EXPECT_TRUE(pass.FilesChanged());
        EXPECT_EQ(fw::gfx::CachedPicture(path).pixel(1, 1), 0xFF0000FFu);
    }
}

// A picture given a second name after it was first shown (in another
// folder or in its own, as a linking or backup tool gives it), then
// rewritten in place through that name, its time set back: the change
// shows at the next pass, and so does the one after it.
TEST(PictureCache, AFileGivenASecondNameOnceShownIsSeenWhenChangedThroughIt)
{
    for (const char* const other : {"elsewhere/copy.bmp", "icons/copy.bmp"}) {
        SCOPED_TRACE(other);
        CacheReset reset;
        testsupport::TempFolder dir;
        ASSERT_TRUE(QDir().mkpath(dir.file("icons")));
        ASSERT_TRUE(QDir().mkpath(dir.file("elsewhere")));
        const QString path = dir.file("icons/a.bmp");
        const QString second = dir.file(other);
        ASSERT_TRUE(testsupport::writeFile(path, solidBmp(0xFF0000)));
        for (int i = 0; i < 2; ++i) {
            const fw::gfx::PictureCachePass pass;
            EXPECT_EQ(fw::gfx::CachedPicture(path).pixel(1, 1), 0xFFFF0000u);
        }
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
        {
            const fw::gfx::PictureCachePass pass;
            EXPECT_EQ(fw::gfx::CachedPicture(path).pixel(1, 1), 0xFFFF0000u);
        }
        for (const uint32_t colour : {0x0000FFu, 0x00FF00u}) {
            // Past the change time the last pass read, so that the rewrite
            // moves it: the status then tells the change.
            waitPastChangeTime(second);
            rewriteKeepingTime(second, colour);
            const fw::gfx::PictureCachePass pass;
            EXPECT_TRUE(pass.FilesChanged());
            EXPECT_EQ(fw::gfx::CachedPicture(path).pixel(1, 1), 0xFF000000u | colour);
        }
    }
}

// A folder whose pictures the cache let go keeps its watch a while; a
// picture of it taken again after the folder was replaced (renamed away,
// another put in its place) is the new folder's, and a change of it later
// shows at the next pass.
TEST(PictureCache, AFolderReplacedWhileNoneOfItsPicturesIsHeldIsWatchedAnewWhenOneIsTaken)
{
    CacheReset reset;
    testsupport::TempFolder dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("icons")));
    ASSERT_TRUE(QDir().mkpath(dir.file("new")));
    const QString path = dir.file("icons/a.bmp");
    ASSERT_TRUE(testsupport::writeFile(path, solidBmp(0xFF0000)));
    ASSERT_TRUE(testsupport::writeFile(dir.file("new/a.bmp"), solidBmp(0x00FF00)));
    {
        const fw::gfx::PictureCachePass pass;
        EXPECT_EQ(fw::gfx::CachedPicture(path).pixel(1, 1), 0xFFFF0000u);
    }
    fw::gfx::ForgetCachedPicture(path);
    renamePath(dir.file("icons"), dir.file("gone"));
    renamePath(dir.file("new"), dir.file("icons"));
    {
        const fw::gfx::PictureCachePass pass;
        EXPECT_EQ(fw::gfx::CachedPicture(path).pixel(1, 1), 0xFF00FF00u);
    }
    // The old folder's file changes: nothing of the picture's.
    rewriteKeepingTime(dir.file("gone/a.bmp"), 0x0000FF);
    {
        const fw::gfx::PictureCachePass pass;
        EXPECT_EQ(fw::gfx::CachedPicture(path).pixel(1, 1), 0xFF00FF00u);
    }
    waitPastChangeTime(path);
    rewriteKeepingTime(path, 0x123456);
    const fw::gfx::PictureCachePass pass;
    EXPECT_TRUE(pass.FilesChanged());
    EXPECT_EQ(fw::gfx::CachedPicture(path).pixel(1, 1), 0xFF123456u);
}

// More folders left without watched files than are kept watched: those
// whose last file went first lose their watch, the others keep it, and a
// file of either, watched again, is told of its changes.
TEST(PictureCache, AFolderPastTheBoundOfThoseKeptWithoutFilesIsWatchedAnewWhenAFileOfItIs)
{
    testsupport::TempFolder dir;
    fw::FileChangeWatch watch;
    QStringList paths;
    for (int i = 0; i < 1100; ++i) {
        const QString folder = dir.file(QStringLiteral("library%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(folder));
        paths << folder + QStringLiteral("/a.bmp");
        ASSERT_TRUE(testsupport::writeFile(paths.back(), solidBmp(0xFF0000)));
    }
    if (!watch.Watch(paths.front()))
        GTEST_SKIP() << "the temporary folder's disk does not tell its changes";
    for (const QString& path : paths)
        watch.Watch(path);
    for (const QString& path : paths)
        watch.Forget(path);
    for (const QString& path : {paths.front(), paths.back()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(watch.Watch(path));
        watch.Look();
        EXPECT_FALSE(watch.MayHaveChanged(path));
        ASSERT_TRUE(testsupport::writeFile(path, solidBmp(0x0000FF)));
        watch.Look();
        EXPECT_TRUE(watch.MayHaveChanged(path));
        watch.Look();
        EXPECT_FALSE(watch.MayHaveChanged(path));
    }
}

// More changes than the kernel keeps for a watch: the one that matters is
// among those lost, and is seen all the same.
TEST(PictureCache, AChangeAmongMoreThanTheKernelKeepsIsSeenAtTheNextPass)
{
    QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    const int limit = limitFile.open(QIODevice::ReadOnly) ? limitFile.readAll().trimmed().toInt() : 0;
    if (limit <= 0 || limit > 200000)
        GTEST_SKIP() << "the kernel's queue of changes is " << limit << " long";
    CacheReset reset;
    testsupport::TempFolder dir;
    const QString path = dir.file("a.bmp");
    ASSERT_TRUE(testsupport::writeFile(path, solidBmp(0xFF0000)));
    {
        const fw::gfx::PictureCachePass pass;
        EXPECT_EQ(fw::gfx::CachedPicture(path).pixel(1, 1), 0xFFFF0000u);
    }
    // Each write of one byte to one of two other files of the folder, in
    // turn, is one change (the kernel makes one of a change repeated).
    QFile one(dir.file("busy1"));
    QFile two(dir.file("busy2"));
    ASSERT_TRUE(one.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_TRUE(two.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    for (int i = 0; i < limit / 2 + 16; ++i) {
        ASSERT_EQ(one.write("x", 1), 1);
        ASSERT_EQ(two.write("x", 1), 1);
    }
    one.close();
    two.close();
    rewriteKeepingTime(path, 0x0000FF);
    const fw::gfx::PictureCachePass pass;
    EXPECT_TRUE(pass.FilesChanged());
    EXPECT_EQ(fw::gfx::CachedPicture(path).pixel(1, 1), 0xFF0000FFu);
}

TEST(PictureCache, SizesAreReadOncePerStateOfTheFile)
{
    CacheReset reset;
    testsupport::TempFolder dir;
    const QString path = dir.file("size.bmp");
    ASSERT_TRUE(testsupport::writeFile(path, fixtures::bmpFile(7, 5, 24, std::vector<uint32_t>(35, 0xFF0000))));
    const long long reads = fw::gfx::PictureSizeReads();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fw::gfx::CachedPictureSize(path), QSize(7, 5));
    EXPECT_EQ(fw::gfx::PictureSizeReads() - reads, 1);
    // Replaced by a picture of another size: read again.
    ASSERT_TRUE(testsupport::writeFile(path, fixtures::bmpFile(3, 9, 24, std::vector<uint32_t>(27, 0xFF0000))));
    EXPECT_EQ(fw::gfx::CachedPictureSize(path), QSize(3, 9));
    EXPECT_EQ(fw::gfx::PictureSizeReads() - reads, 2);
    // Gone, or no picture at all: no size.
    ASSERT_TRUE(testsupport::writeFile(path, QByteArray("not a picture")));
    EXPECT_TRUE(fw::gfx::CachedPictureSize(path).isEmpty());
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(fw::gfx::CachedPictureSize(path).isEmpty());
    EXPECT_TRUE(fw::gfx::CachedPictureSize(dir.path()).isEmpty());
}

TEST(PictureCache, ThePicturesAskedForLongestAgoGoFirstOnceTheyHoldMoreThanAFewPagesOfThem)
{
    CacheReset reset;
    testsupport::TempFolder dir;
    // Page backgrounds of 1024 x 600: 2.4 MB each decoded; a few pages'
    // worth stay (12 MiB: five of them).
    std::vector<QString> paths;
    const QByteArray bmp = fixtures::bmpFile(1024, 600, 24, std::vector<uint32_t>(1024 * 600, 0x336699));
    for (int i = 0; i < 7; ++i) {
        paths.push_back(dir.file(QStringLiteral("bg%1.bmp").arg(i)));
        ASSERT_TRUE(testsupport::writeFile(paths.back(), bmp));
    }
    const auto decodesOf = [](const QString& path) {
        const long long before = fw::gfx::PictureCacheDecodes();
        EXPECT_FALSE(fw::gfx::CachedPicture(path).isNull());
        return fw::gfx::PictureCacheDecodes() - before;
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(decodesOf(paths[size_t(i)]), 1) << i;
    EXPECT_EQ(decodesOf(paths[0]), 0); // asked for again: the newest now
    EXPECT_EQ(decodesOf(paths[5]), 1);
    EXPECT_EQ(decodesOf(paths[6]), 1);
    // Kept: the last ones asked for, 0 among them; gone: those asked for
    // longest ago.
    EXPECT_EQ(decodesOf(paths[6]), 0);
    EXPECT_EQ(decodesOf(paths[0]), 0);
    EXPECT_EQ(decodesOf(paths[3]), 0);
    EXPECT_EQ(decodesOf(paths[1]), 1);
    // One forgotten is decoded again at its next use, the others stay.
    fw::gfx::ForgetCachedPicture(paths[6]);
    EXPECT_EQ(decodesOf(paths[0]), 0);
    EXPECT_EQ(decodesOf(paths[6]), 1);
}

} // namespace picture_cache_test
