/*
 * Checks a 32-bit picture buffer whose row 0 is the bottom line: loading bitmap files into it,
 * cropping, replacing a key colour, drawing through a painter, and a cache of decoded files. The
 * expected pictures are mostly written top-down, as one reads them, so two helpers turn the row
 * order round on the way into a buffer and on the way out. The operations return 1 or 0, and the
 * tests check the failing inputs along with the good ones. The cache outlives a single test, so
 * its test clears it at both ends.
 */
#include "resources/Image32Buffer.h"

#include "BitmapFixtures.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace image32_buffer_test {

using fixtures::bmpFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// A buffer from top-down pixels (stored bottom-up).
Image32Buffer buffer(int w, int h, const std::vector<uint32_t>& topDown)
{
    Image32Buffer b;
    b.Allocate(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row(h - 1 - y)[x] = topDown[size_t(y * w + x)];
    return b;
}

// Pixels numbered 1.. in top-down order.
std::vector<uint32_t> numbered(int w, int h)
{
    // Widening w first makes the product a size_t. Numbering from 1 keeps 0 free to mean "not
    // covered by the source" in the crop cases.
    std::vector<uint32_t> v(size_t(w) * h);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint32_t(i + 1);
    return v;
}

// The inverse of buffer(): it reads the rows from the last to the first, so a buffer built from a
// list gives the same list back.
std::vector<uint32_t> topDown(const Image32Buffer& b)
{
    std::vector<uint32_t> v;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            v.push_back(b.Row(b.height - 1 - y)[x]);
    return v;
}

} // namespace

TEST(Image32Buffer, LoadBitmap32KeepsRowsBottomUp)
{
    TempFolder dir;
    writeFile(dir.file("24.bmp"), bmpFile(3, 2, 24, {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203}));
    writeFile(dir.file("32.bmp"), bmpFile(2, 1, 32, {0x80112233, 0x00445566}));
    Image32Buffer b;
    ASSERT_EQ(LoadBitmap32(dir.file("24.bmp"), b), 1);
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.height, 2);
    EXPECT_EQ(b.stride, 12);
    // Row 0 is the bottom row; 24-bit pixels get a zero fourth byte.
    EXPECT_EQ(b.pixels, (std::vector<uint32_t>{0xAABBCC, 0xDDEEFF, 0x010203, 0x112233, 0x445566, 0x778899}));
    // The same buffer is loaded a second time, so the 2 × 1 picture must replace the 3 × 2 one
    // completely. The fourth byte of a 32-bit file is kept, here 0x80.
    ASSERT_EQ(LoadBitmap32(dir.file("32.bmp"), b), 1);
    EXPECT_EQ(b.pixels, (std::vector<uint32_t>{0x80112233, 0x00445566}));

    fixtures::BmpFields shortOne;
    shortOne.width = 4;
    shortOne.height = 4;
    writeFile(dir.file("short.bmp"), bmpFile(shortOne, std::vector<uint32_t>(16, 1), 2));
    // The buffer still holds the 2 × 1 picture here, so the checks below show that a failed load
    // empties its target instead of leaving the earlier picture in it.
    EXPECT_EQ(LoadBitmap32(dir.file("short.bmp"), b), 0);
    EXPECT_FALSE(b.HasPixels());
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(LoadBitmap32(dir.file("missing.bmp"), b), 0);

    // Expand24To32 takes the low 16 bits of the sizes.
    const uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 0, 0};
    uint32_t out[2] = {};
    // 0x10002 and 0x10001 are cut to 2 and 1, which is all that out has room for. The first byte
    // of a pixel becomes the lowest: 1, 2, 3 give 0x030201. The last two bytes of the row are
    // padding.
    EXPECT_EQ(Expand24To32(rows, out, 0x10002, 0x10001), 1);
    EXPECT_EQ(out[0], 0x030201u);
    EXPECT_EQ(out[1], 0x060504u);
    EXPECT_EQ(Expand24To32(nullptr, out, 2, 1), 0);
}

TEST(Image32Buffer, CropClipsAgainstTheScreen)
{
    // A 4 × 3 screen picture numbered 1 to 12 top-down.
    const Image32Buffer screen = buffer(4, 3, numbered(4, 3));
    struct Case {
        const char* what;
        CRect rect;
        std::vector<uint32_t> expected; // top-down
    };
    // Rectangles are in top-down coordinates with right and bottom excluded. For "partly above",
    // lines -1 and 0 are asked for: the first lies off the screen and gives 0, 0, the second gives
    // pixels 1, 2.
    const Case cases[] = {
        {"inside", CRect(1, 1, 3, 3), {6, 7, 10, 11}},
        {"partly above", CRect(0, -1, 2, 1), {0, 0, 1, 2}},
        {"partly left", CRect(-1, 0, 1, 2), {0, 1, 0, 5}},
        {"past right and bottom", CRect(3, 2, 5, 4), {12, 0, 0, 0}},
        {"all around", CRect(-1, -1, 5, 4),
         {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0}},
        {"outside", CRect(10, 10, 12, 11), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image32Buffer out;
        // A rectangle wholly outside still succeeds: the result has the full size asked for,
        // filled with zeros.
        ASSERT_EQ(CropImage32(screen, out, c.rect), 1);
        EXPECT_EQ(out.width, c.rect.Width());
        EXPECT_EQ(out.height, c.rect.Height());
        EXPECT_EQ(out.stride, c.rect.Width() * 4);
        EXPECT_EQ(topDown(out), c.expected);
    }
    Image32Buffer out;
    EXPECT_EQ(CropImage32(Image32Buffer(), out, CRect(0, 0, 2, 2)), 0);
    // Right lies left of left here, a width of -1, which is refused like the empty source above.
    EXPECT_EQ(CropImage32(screen, out, CRect(2, 2, 1, 3)), 0);
    EXPECT_FALSE(out.HasPixels());
}

TEST(Image32Buffer, ReplaceKeyColor)
{
    const uint32_t key = 0x00FF00FF; // magenta as 0x00BBGGRR
    const uint32_t keyPixel = 0x00FF00FF;
    Image32Buffer target = buffer(3, 1, {keyPixel, 0x7FFF00FF, 0x00123456});
    const Image32Buffer second = buffer(3, 1, {0xAA000001, 0xAA000002, 0xAA000003});
    // Flag 0: the second buffer shows through; the fourth byte is not compared.
    ASSERT_EQ(ReplaceKeyColor32(second, target, key, 0, 0), 1);
    // A matching pixel takes the second buffer's whole value, fourth byte 0xAA included, while
    // 0x00123456 stays as it was.
    EXPECT_EQ(target.pixels, (std::vector<uint32_t>{0xAA000001, 0xAA000002, 0x00123456}));

    // Flag set: the replacement colour (0x00BBGGRR 0x00332211) with a zero fourth byte.
    target = buffer(2, 1, {0xFFFF00FF, 0x00010203});
    // With the flag set an empty second buffer is accepted, since the colour comes from the
    // argument. Its red and blue bytes change places on the way into a pixel: 0x00332211 is stored
    // as 0x00112233.
    ASSERT_EQ(ReplaceKeyColor32(Image32Buffer(), target, key, 0x00332211, 1), 1);
    EXPECT_EQ(target.pixels, (std::vector<uint32_t>{0x00112233, 0x00010203}));

    // A second buffer shorter than the target: indexes beyond it are kept.
    target = buffer(3, 1, {keyPixel, keyPixel, keyPixel});
    const Image32Buffer small = buffer(2, 1, {5, 6});
    ASSERT_EQ(ReplaceKeyColor32(small, target, key, 0, 0), 1);
    EXPECT_EQ(target.pixels, (std::vector<uint32_t>{5, 6, keyPixel}));

    Image32Buffer empty;
    EXPECT_EQ(ReplaceKeyColor32(second, empty, key, 0, 1), 0);
    // The same empty second buffer fails with flag 0, where its pixels would be needed.
    EXPECT_EQ(ReplaceKeyColor32(Image32Buffer(), target, key, 0, 0), 0);
}

TEST(Image32Buffer, DrawPutsRowZeroAtTheBottom)
{
    const Image32Buffer b = buffer(2, 2, {0x00FF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF});
    QImage canvas(4, 4, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        // The inner block ends the painter before the canvas is read back below.
        QPainter painter(&canvas);
        ASSERT_EQ(DrawImage32(&painter, b, 1, 2), 1);
        EXPECT_EQ(DrawImage32(nullptr, b, 0, 0), 0);
        EXPECT_EQ(DrawImage32(&painter, Image32Buffer(), 0, 0), 0);
    }
    EXPECT_EQ(canvas.pixel(1, 2), qRgb(255, 0, 0));
    // The source pixel is 0x8000FF00 and comes out as full green: the fourth byte does not act as
    // transparency. The blue pixel, whose fourth byte is 0, shows the same.
    EXPECT_EQ(canvas.pixel(2, 2), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(1, 3), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(2, 3), qRgb(255, 255, 255));
    // The neighbours to the left of and above the target position (1, 2) stay black.
    EXPECT_EQ(canvas.pixel(0, 2), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(0, 0, 0));
}

TEST(Image32Buffer, CachedBitmapsAreDecodedOncePerStateOfTheFile)
{
    ClearBitmap32Cache();
    testsupport::TempFolder dir;
    const QString path = dir.file("needle.bmp");
    ASSERT_TRUE(testsupport::writeFile(path, fixtures::bmpFile(2, 2, 24, {0x112233, 0x445566, 0x778899, 0xAABBCC})));
    // A baseline: the checks below compare differences, so decodes made earlier in the same
    // process do not matter.
    const long long decodes = Bitmap32CacheDecodes();
    std::shared_ptr<const Image32Buffer> first = CachedBitmap32(path);
    ASSERT_TRUE(first);
    // Comparing the shared pointers compares addresses, so this asks for the very same buffer and
    // not just equal pixels.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CachedBitmap32(path), first);
    EXPECT_EQ(Bitmap32CacheDecodes() - decodes, 1);
    // The bottom row is row 0, as LoadBitmap32 gives it.
    EXPECT_EQ(first->Row(0)[0] & 0xFFFFFFu, 0x778899u);
    // Another picture under the name is decoded again; the old copy stays
    // whole for whoever still holds it.
    ASSERT_TRUE(testsupport::writeFile(path, fixtures::bmpFile(1, 1, 24, {0x010203})));
    std::shared_ptr<const Image32Buffer> second = CachedBitmap32(path);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->width, 1);
    EXPECT_EQ(first->width, 2);
    EXPECT_EQ(Bitmap32CacheDecodes() - decodes, 2);
    // A file that is no bitmap, and one that is gone: nothing.
    ASSERT_TRUE(testsupport::writeFile(path, QByteArray("BMnothing")));
    // The earlier picture under this path must not be handed out once the file's contents no
    // longer decode.
    EXPECT_FALSE(CachedBitmap32(path));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(CachedBitmap32(path));
    ClearBitmap32Cache();
}

} // namespace image32_buffer_test
