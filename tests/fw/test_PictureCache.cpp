// The picture cache: a file's status read once per paint pass, and a file
// changed on disk (rewritten with the same size and time, replaced,
// removed, appeared) seen at the next pass.
#include "fw/gfx/PictureCache.h"

#include "../resources/BitmapFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>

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
    // read nothing more.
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
    EXPECT_EQ(fw::gfx::PictureCacheStatusReads() - reads, 2);
    EXPECT_EQ(fw::gfx::PictureCacheDecodes() - decodes, 1);

    reads = fw::gfx::PictureCacheStatusReads();
    for (int i = 0; i < 3; ++i)
        fw::gfx::CachedPicture(path);
    EXPECT_EQ(fw::gfx::PictureCacheStatusReads() - reads, 3);
    EXPECT_EQ(fw::gfx::PictureCacheDecodes() - decodes, 1);
}

TEST(PictureCache, AFileChangedOnDiskIsSeenAtTheNextPass)
{
    struct Case {
        const char* name;
        bool existsBefore;
        std::function<void(const QString&, const QString&)> change; // (path, spare path)
        bool changed;
        uint32_t after; // 0 for no picture
    };
    const Case cases[] = {
        {"untouched", true, [](const QString&, const QString&) {}, false, 0xFF0000},
        {"rewritten with the same size and time", true,
         [](const QString& path, const QString&) {
             const QDateTime modified = QFileInfo(path).lastModified();
             ASSERT_TRUE(testsupport::writeFile(path, solidBmp(0x0000FF)));
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
         },
         true, 0x0000FF},
        {"replaced by another file", true,
         [](const QString& path, const QString& spare) {
             ASSERT_TRUE(testsupport::writeFile(spare, solidBmp(0x00FF00)));
             ASSERT_EQ(std::rename(QFile::encodeName(spare).constData(), QFile::encodeName(path).constData()), 0);
         },
         true, 0x00FF00},
        {"removed", true, [](const QString& path, const QString&) { ASSERT_TRUE(QFile::remove(path)); }, true, 0},
        {"appeared", false,
         [](const QString& path, const QString&) { ASSERT_TRUE(testsupport::writeFile(path, solidBmp(0x00FF00))); },
         true, 0x00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheReset reset;
        testsupport::TempFolder dir;
        const QString path = dir.file("a.bmp");
        if (c.existsBefore)
            ASSERT_TRUE(testsupport::writeFile(path, solidBmp(0xFF0000)));
        {
            const fw::gfx::PictureCachePass pass;
            EXPECT_EQ(fw::gfx::CachedPicture(path).isNull(), !c.existsBefore);
        }
        c.change(path, dir.file("b.bmp"));
        const fw::gfx::PictureCachePass pass;
        EXPECT_EQ(pass.FilesChanged(), c.changed);
        const long long decodes = fw::gfx::PictureCacheDecodes();
        for (int i = 0; i < 2; ++i) {
            const QImage picture = fw::gfx::CachedPicture(path);
            if (c.after == 0)
                EXPECT_TRUE(picture.isNull());
            else
                EXPECT_EQ(picture.pixel(1, 1), 0xFF000000u | c.after);
        }
        // A changed picture is decoded once again, an unchanged one not.
        EXPECT_EQ(fw::gfx::PictureCacheDecodes() - decodes, c.changed && c.after != 0 ? 1 : 0);
    }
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
