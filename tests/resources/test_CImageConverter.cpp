/*
 * Writes small pictures to a temporary folder, runs CImageConverter or RotateRgb565 on them and
 * compares the resulting bytes with literal values or with a second calculation. Pixels come out
 * as 16-bit words, blue in the top five bits, green in the middle six and red in the bottom five,
 * low byte first. The plain route just drops low bits; with m_bBackOptimization set,
 * ConvertPicture applies the gain tables and then diffuses the rounding error, which
 * referenceDithering repeats in floats as a yardstick. Settings must be on a converter before the
 * call that uses them, and several tests feed files left by one step to the next.
 */
#include "resources/CImageConverter.h"

#include "app/core/CCorvaneApp.h"

#include "BitmapFixtures.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace c_image_converter_test {

using fixtures::bmpFile;
using fixtures::BmpFields;
using testsupport::hex;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Runs one bitmap through WriteRawFrame in a folder of its own. The output is read into the
// returned array before dir goes out of scope; pass result to get the converter's return code as
// well.
QByteArray convertRaw(const QByteArray& bitmap, int* result = nullptr)
{
    TempFolder dir;
    writeFile(dir.file("a.bmp"), bitmap);
    CImageConverter c;
    const int r = c.WriteRawFrame(dir.file("a.bmp"), dir.file("a.bin"));
    if (result)
        *result = r;
    return readFile(dir.file("a.bin"));
}

} // namespace

TEST(CImageConverter, PlainRoutePacksBlueHighRedLowLittleEndianTopDown)
{
    struct Case {
        const char* what;
        int w, h, bits;
        std::vector<uint32_t> px;
        const char* expected;
    };
    // For (8,4,8) the channels shrink to 1 each: 8 >> 3, 4 >> 2 and 8 >> 3. The word is 1 << 11 |
    // 1 << 5 | 1 = 0x0821, stored as 21 08. Pixels are listed top row first, and the expected
    // bytes keep that order.
    const Case cases[] = {
        {"white", 1, 1, 24, {0xFFFFFF}, "FFFF"},
        {"(8,4,8) and blue alone", 2, 1, 24, {0x080408, 0x0000FF}, "2108 00F8"},
        {"red and green alone", 2, 1, 24, {0xFF0000, 0x00FF00}, "1F00 E007"},
        // Rows of 3 pixels are 12 bytes, 4 pixels 12, 5 pixels 16: the
        // last pixel of each row is distinct, so a wrong row length shows.
        {"3 wide", 3, 2, 24, {0, 0, 0xFF0000, 0, 0, 0x0000FF}, "0000 0000 1F00 0000 0000 00F8"},
        {"4 wide", 4, 2, 24, {0, 0, 0, 0xFF0000, 0, 0, 0, 0x0000FF}, "0000 0000 0000 1F00 0000 0000 0000 00F8"},
        {"5 wide", 5, 2, 24, {0, 0, 0, 0, 0xFF0000, 0, 0, 0, 0, 0x0000FF},
         "0000 0000 0000 0000 1F00 0000 0000 0000 0000 00F8"},
        // 32-bit rows: the fourth byte is dropped, also at an alpha edge.
        {"32-bit alpha edge", 3, 1, 32, {0x00FF0000, 0x80FF0000, 0xFF0000FF}, "1F00 1F00 00F8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int r = 0;
        EXPECT_EQ(convertRaw(bmpFile(c.w, c.h, c.bits, c.px), &r), hex(c.expected));
        EXPECT_EQ(r, 1);
    }
}

TEST(CImageConverter, IconHeaderHoldsBigEndianSizeAndFrameCount)
{
    TempFolder dir;
    // 3 × 5 with a gradient of blue down the rows.
    std::vector<uint32_t> px;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            px.push_back(uint32_t(y * 64) | uint32_t(x * 100) << 16);
    writeFile(dir.file("i.bmp"), bmpFile(3, 5, 24, px));
    struct Case {
        uint8_t frames;
        const char* header;
    };
    // A count of 0 is stored as 1, so a still picture needs no special value from the caller. The
    // 300 is cut to eight bits before the call: 300 - 256 = 44, which is 0x2C.
    const Case cases[] = {{0, "0003 0005 00 01"}, {1, "0003 0005 00 01"}, {2, "0003 0005 00 02"},
                          {uint8_t(300), "0003 0005 00 2C"}};
    for (const Case& c : cases) {
        CImageConverter conv;
        ASSERT_EQ(conv.WriteIconFile(dir.file("i.bmp"), dir.file("i.bin"), c.frames), 1);
        // The header is big-endian but the pixels after it are little-endian. For the middle pixel
        // of row 1, blue 64 gives 8 and red 100 gives 12, so the word is 8 << 11 | 12 = 0x400C,
        // stored as 0C 40.
        const QByteArray out = readFile(dir.file("i.bin"));
        ASSERT_EQ(out.size(), 6 + 3 * 5 * 2);
        EXPECT_EQ(out.left(6), hex(c.header));
        // Row 1 (second from the top), middle pixel: blue 64, red 100.
        EXPECT_EQ(out.mid(6 + (1 * 3 + 1) * 2, 2), hex("0C40"));
    }
    // A 1 × 1 icon.
    writeFile(dir.file("one.bmp"), bmpFile(1, 1, 32, {0xFF102030}));
    CImageConverter conv;
    ASSERT_EQ(conv.WriteIconFile(dir.file("one.bmp"), dir.file("one.bin"), 0), 1);
    // Red 0x10, green 0x20 and blue 0x30 become 2, 8 and 6, making 0x3102 and the bytes 02 31; the
    // alpha byte 0xFF leaves no trace.
    EXPECT_EQ(readFile(dir.file("one.bin")), hex("0001 0001 00 01 0231"));
}

TEST(CImageConverter, DitheringFollowsTheErrorDiffusion)
{
    TempFolder dir;
    // Flat grey 254: the 5-bit channels quantize to 30 and their error
    // spreads, so that the middle pixel reaches 31.
    writeFile(dir.file("g.bmp"), bmpFile(3, 2, 24, std::vector<uint32_t>(6, 0xFEFEFE)));
    // A 3 × 5 gradient with every channel moving.
    std::vector<uint32_t> px;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint32_t b = uint32_t((x * 60 + y * 13) % 256);
            const uint32_t g = uint32_t((x * 37 + y * 51 + 7) % 256);
            const uint32_t r = uint32_t((255 - x * 40 - y * 20) % 256);
            px.push_back(r << 16 | g << 8 | b);
        }
    writeFile(dir.file("grad.bmp"), bmpFile(3, 5, 24, px));
    writeFile(dir.file("grad32.bmp"), bmpFile(3, 5, 32, px));

    struct Case {
        const char* file;
        float red, green, blue;
        const char* expected;
    };
    // In the grey picture the first blue value 254 × 0.12156863 = 30.9 is cut to level 30, which
    // stands for 30 * 255 / 31 = 246 and leaves an error of 8. The neighbour receives 7/16 of
    // that, 3.5, reaching 257 after truncation and so level 31. The 24-bit and 32-bit gradients
    // share one expected string because only the row layout differs.
    const Case cases[] = {
        {"g.bmp", 1, 1, 1, "DEF7 FFFF DEF7 FFFF FFFF FFFF"},
        {"grad.bmp", 1, 1, 1, "3F00 7A39 9572 DC09 F84A 3284 7A1B 9554 B195 F724 3366 4E9F 9536 B077 ECA8"},
        {"grad32.bmp", 1, 1, 1, "3F00 7A39 9572 DC09 F84A 3284 7A1B 9554 B195 F724 3366 4E9F 9536 B077 ECA8"},
        {"grad.bmp", 0.8f, 1.2f, 1.5f, "7E00 D959 139B 5C22 966B 90A4 D93B 137D EEAD 5645 718E 4BB7 B35E CE97 49C1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CImageConverter conv;
        conv.m_bBackOptimization = true;
        conv.m_fGainRed = c.red;
        conv.m_fGainGreen = c.green;
        conv.m_fGainBlue = c.blue;
        ASSERT_EQ(conv.ConvertPicture(dir.file(c.file), dir.file("out.bin")), 1);
        EXPECT_EQ(readFile(dir.file("out.bin")), hex(c.expected));
    }
    // Without the optimisation the same picture takes the plain route.
    CImageConverter plain;
    // The gain is set to show that the plain route ignores it: 254 >> 3 is 31 and 254 >> 2 is 63,
    // so every word is FFFF. Halving red would have lowered the bottom five bits.
    plain.m_fGainRed = 0.5f;
    ASSERT_EQ(plain.ConvertPicture(dir.file("g.bmp"), dir.file("plain.bin")), 1);
    EXPECT_EQ(readFile(dir.file("plain.bin")), hex("FFFF FFFF FFFF FFFF FFFF FFFF"));
}

namespace {

// The optimised page-picture conversion as its definition states it, in
// single-precision floats: the gamma tables applied to a copy of the
// pixels, then the error diffusion with float accumulators.
QByteArray referenceDithering(const std::vector<uint32_t>& topDown, int w, int h, float gr, float gg, float gb)
{
    // The tables come from the converter itself, so a comparison with this function checks the
    // diffusion and not the table values; the GammaTables test pins those. The gains go in as
    // reciprocals.
    CImageConverter tables;
    tables.BuildGammaTables(1.0f / gr, 1.0f / gg, 1.0f / gb);
    std::vector<uint8_t> bgr;
    for (const uint32_t px : topDown) {
        bgr.push_back(uint8_t(px));
        bgr.push_back(uint8_t(px >> 8));
        bgr.push_back(uint8_t(px >> 16));
    }
    tables.ApplyGammaTables(bgr.data(), qsizetype(topDown.size()));
    // One error row holds w + 2 columns of three channels, and pixel x lives in column x + 1. The
    // spare column at each end takes the error that falls left of the first pixel or right of the
    // last, so the inner loop needs no border checks.
    std::vector<float> current(size_t(w + 2) * 3, 0.0f), next(size_t(w + 2) * 3, 0.0f);
    QByteArray out;
    for (int y = 0; y < h; ++y) {
        // Only the first two columns need clearing, though next still holds an older row after the
        // swap. Each later column is first assigned, at x + 2, before the two following pixels add
        // to it.
        next[0] = next[1] = next[2] = next[3] = next[4] = next[5] = 0.0f;
        float left[3] = {0, 0, 0};
        for (int x = 0; x < w; ++x) {
            int q[3];
            for (int k = 0; k < 3; ++k) {
                const int top = k == 1 ? 63 : 31;
                const float s = float(bgr[(size_t(y) * w + x) * 3 + k]);
                // The error waiting for this pixel is a sum of sixteenths: 7 from the left
                // neighbour and 1, 5 and 3 from the row above. The conversion to int cuts towards
                // zero, also for negative sums, and that rounding is part of the expected bytes.
                const int v = int(s + (left[k] + current[size_t(x + 1) * 3 + k]) / 16.0f);
                const float t = float(v) * (k == 1 ? 0.24705882f : 0.12156863f);
                q[k] = t <= 0.0f ? 0 : (t >= float(top) ? top : int(t));
                // The error is measured against the level after clamping, so it can be large: a
                // value of 300 gives level 31 and an error of 300 - 255 = 45. The level's value
                // uses integer division, as in 30 * 255 / 31 = 246.
                const float e = float(v - q[k] * 255 / top);
                // This must assign, not add, because it is the first write to that column for the
                // row; the two lines below it may then accumulate.
                next[size_t(x + 2) * 3 + k] = e;
                next[size_t(x) * 3 + k] += 3.0f * e;
                next[size_t(x + 1) * 3 + k] += 5.0f * e;
                left[k] = 7.0f * e;
            }
            // Index 0 is blue, since the bytes were pushed in blue, green, red order, so blue
            // lands in the top bits.
            const uint16_t pixel = uint16_t(q[0] << 11 | q[1] << 5 | q[2]);
            out.append(char(pixel & 0xFF));
            out.append(char(pixel >> 8));
        }
        // What this row pushed downwards becomes the incoming error of the next one.
        std::swap(current, next);
    }
    return out;
}

} // namespace

TEST(CImageConverter, IntegerDitheringGivesTheBytesOfTheFloatDefinition)
{
    TempFolder dir;
    // The sizes include the narrow extremes. In the 1 × 7 picture error can only travel straight
    // down, as there are no side neighbours; in the 5 × 1 picture only the share passed to the
    // right is ever used.
    struct Case {
        int w, h, bits;
        float red, green, blue;
    };
    // Strong gains push the values far outside 0 to 255, so that large
    // errors and clamped levels are reached.
    const Case cases[] = {
        {1, 7, 24, 1, 1, 1},        {61, 37, 24, 0.9f, 1.0f, 1.1f}, {64, 33, 32, 0.25f, 4.0f, 1.0f},
        {97, 41, 24, 3.0f, 0.3f, 2.0f}, {5, 1, 32, 1.7f, 0.6f, 0.45f},
    };
    // A fixed seed makes the pictures the same on each run. It sits outside the loop, so every
    // case continues the sequence and adding or resizing a case changes the pictures of those
    // after it.
    uint32_t noise = 99;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bits);
        std::vector<uint32_t> px;
        for (int i = 0; i < c.w * c.h; ++i) {
            // The unsigned product wraps, which is well defined. The lowest eight bits are shifted
            // away below because they repeat with a short period in such a generator.
            noise = noise * 1103515245u + 12345u;
            // Runs of extremes beside noise.
            px.push_back(i % 11 < 3 ? (i % 2 ? 0xFFFFFF : 0x000000) : (noise >> 8) & 0xFFFFFF);
        }
        writeFile(dir.file("n.bmp"), bmpFile(c.w, c.h, c.bits, px));
        CImageConverter conv;
        conv.m_bBackOptimization = true;
        conv.m_fGainRed = c.red;
        conv.m_fGainGreen = c.green;
        conv.m_fGainBlue = c.blue;
        ASSERT_EQ(conv.ConvertPicture(dir.file("n.bmp"), dir.file("n.bin")), 1);
        EXPECT_EQ(readFile(dir.file("n.bin")), referenceDithering(px, c.w, c.h, c.red, c.green, c.blue));
    }
}

TEST(CImageConverter, GammaTables)
{
    CImageConverter c;
    EXPECT_EQ(c.m_redTable[200], 0); // zero after construction
    // The arguments are exponents, the reciprocals of the gains 1, 0.5 and 1.5. The expected
    // entries fit ((n + 0.5) / 256) ^ p × 256 - 0.5, cut to a whole number: for green, p is 2 and
    // n = 128 gives 0.252 × 256 - 0.5 = 64. The half steps explain why green ends at 254 and blue
    // starts at 3.
    c.BuildGammaTables(1.0f, 1.0f / 0.5f, 1.0f / 1.5f);
    for (int n = 0; n < 256; ++n)
        ASSERT_EQ(c.m_redTable[n], n) << n; // gain 1: identity
    EXPECT_EQ(c.m_greenTable[0], 0);
    EXPECT_EQ(c.m_greenTable[128], 64);
    EXPECT_EQ(c.m_greenTable[255], 254);
    EXPECT_EQ(c.m_blueTable[0], 3);
    EXPECT_EQ(c.m_blueTable[3], 14);
    EXPECT_EQ(c.m_blueTable[128], 161);
    EXPECT_EQ(c.m_blueTable[255], 255);
    uint8_t px[6] = {128, 128, 128, 255, 255, 255};
    // The count is in pixels, not bytes, and the bytes lie in blue, green, red order: 128 becomes
    // A1 from the blue table, 40 from the green one and 80 from the red one.
    c.ApplyGammaTables(px, 2);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(px), 6), hex("A1 40 80 FF FE FF"));
}

TEST(CImageConverter, MalformedBitmapsAreRefusedWithoutWriting)
{
    TempFolder dir;
    struct Case {
        const char* what;
        QByteArray file;
    };
    BmpFields zeroWide;
    zeroWide.width = 0;
    zeroWide.height = 4;
    BmpFields upsideDown;
    upsideDown.width = 2;
    upsideDown.height = -2;
    BmpFields huge;
    // 70000 does not fit the two-byte sizes of the icon header, whose limit is 65535, and 70000 ×
    // 70000 is 4.9 billion, more than 32 bits can count.
    huge.width = 70000;
    huge.height = 70000;
    BmpFields shortBlock;
    shortBlock.width = 4;
    shortBlock.height = 4;
    BmpFields eightBit;
    eightBit.width = 2;
    eightBit.height = 2;
    eightBit.bitCount = 8;
    BmpFields rle;
    rle.width = 2;
    rle.height = 2;
    rle.compression = 1;
    const Case cases[] = {
        {"zero width", bmpFile(zeroWide, {})},
        {"negative height, a row short", bmpFile(upsideDown, {1, 2, 3, 4}, 1)},
        {"larger than 16-bit sizes", bmpFile(huge, {}, 0)},
        {"pixel block short by a row", bmpFile(shortBlock, std::vector<uint32_t>(16, 0x123456), 3)},
        {"8 bits a pixel", bmpFile(eightBit, {1, 2, 3, 4})},
        {"compressed", bmpFile(rle, {1, 2, 3, 4})},
        {"only a header", hex("424D")},
        {"empty", QByteArray()},
    };
    // The three entry points differ in what success returns, 1 or a byte count, but share 0 for
    // failure. A new converter each round keeps an earlier round's error text from satisfying the
    // LastError check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir.file("bad.bmp"), c.file);
        CImageConverter conv;
        EXPECT_EQ(conv.WriteRawFrame(dir.file("bad.bmp"), dir.file("bad.bin")), 0);
        EXPECT_EQ(conv.ConvertPicture(dir.file("bad.bmp"), dir.file("bad.bin")), 0);
        EXPECT_EQ(conv.ConvertFileToRgb565(dir.file("bad.bmp"), dir.file("bad.bin")), 0);
        EXPECT_FALSE(conv.LastError().isEmpty());
        EXPECT_FALSE(QFile::exists(dir.file("bad.bin")));
    }
    CImageConverter conv;
    EXPECT_EQ(conv.WriteRawFrame(QString(), dir.file("x.bin")), 0);
    EXPECT_EQ(conv.WriteRawFrame(dir.file("missing.bmp"), dir.file("x.bin")), 0);
}

TEST(CImageConverter, IconOfAnotherFormFallsBackToItsJpegCompanion)
{
    TempFolder dir;
    // 8 bits a pixel and a colour table of more entries than the indices
    // reach, which the decoder does not take.
    BmpFields eightBit;
    // The indices of an 8-bit picture reach 256 entries, so a table of 1000 makes the file one
    // that the decoder refuses. That leaves the JPEG companion as the only way to success.
    eightBit.width = 2;
    eightBit.height = 2;
    eightBit.bitCount = 8;
    eightBit.colours = 1000;
    const QString icon = dir.file("DI0012-arrow.bmp");
    writeFile(icon, bmpFile(eightBit, {1, 2, 3, 4}));
    CImageConverter conv;
    conv.m_strIconsDir = dir.path();
    // No companion exists yet, so the first attempt has to fail and leave no output. The same call
    // succeeds below once DI0012.jpg, named without the "-arrow" part, lies in the icons folder.
    EXPECT_EQ(conv.WriteIconFile(icon, dir.file("DI0012.bin"), 0), 0);
    EXPECT_FALSE(QFile::exists(dir.file("DI0012.bin")));

    QImage jpeg(4, 3, QImage::Format_RGB32);
    jpeg.fill(QColor(255, 255, 255));
    ASSERT_TRUE(jpeg.save(dir.file("DI0012.jpg"), "JPEG", 100));
    ASSERT_EQ(conv.WriteIconFile(icon, dir.file("DI0012.bin"), 0), 1);
    // The size in the header is that of the 4 × 3 JPEG, not the 2 × 2 of the bitmap, which shows
    // where the pixels came from. The icon file is rewritten too: bytes 28 and 29 of a bitmap hold
    // its bits per pixel, and 0x18 is 24.
    const QByteArray out = readFile(dir.file("DI0012.bin"));
    EXPECT_EQ(out.left(6), hex("0004 0003 00 01"));
    EXPECT_EQ(out.size(), 6 + 4 * 3 * 2);
    // The bitmap itself is now of the accepted form.
    EXPECT_EQ(readFile(icon).mid(28, 2), hex("1800"));
    // A companion in another case, as a project from a system whose names
    // ignore case holds it, is found all the same.
    const QString other = dir.file("DI0013-arrow.bmp");
    writeFile(other, bmpFile(eightBit, {1, 2, 3, 4}));
    ASSERT_TRUE(QFile::copy(dir.file("DI0012.jpg"), dir.file("DI0013.JPG")));
    EXPECT_EQ(conv.WriteIconFile(other, dir.file("DI0013.bin"), 0), 1) << conv.LastError().toStdString();
    // Page pictures never take that road.
    writeFile(dir.file("DP0001-x.bmp"), bmpFile(eightBit, {1, 2, 3, 4}));
    // The companion is present and readable here, so the refusal below comes from ConvertPicture
    // not looking for one.
    writeFile(dir.file("DP0001.jpg"), readFile(dir.file("DI0012.jpg")));
    EXPECT_EQ(conv.ConvertPicture(dir.file("DP0001-x.bmp"), dir.file("DP0001.bin")), 0);
}

TEST(CImageConverter, AnyPictureToModulePixelsAndRgba)
{
    TempFolder dir;
    // A 3 × 5 PNG with a hard alpha edge: the left column transparent.
    QImage png(3, 5, QImage::Format_ARGB32);
    // The transparent column is stored as white on purpose: it has to come out as zeros, so a
    // converter that merely dropped alpha would give FFFF instead.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            png.setPixel(x, y, x == 0 ? qRgba(255, 255, 255, 0) : qRgba(y * 60, 255 - y * 60, x * 100, 255));
    ASSERT_TRUE(png.save(dir.file("p.png")));
    CImageConverter conv;
    ASSERT_EQ(conv.ConvertFileToRgb565(dir.file("p.png"), dir.file("p.bin")), 3 * 5 * 2);
    // In row 0 the second pixel is (0,255,100): green 63 and blue 12 make 12 << 11 | 63 << 5 =
    // 0x67E0, stored as E0 67. Row 4 starts at byte 4 × 3 × 2 = 24.
    const QByteArray rgb565 = readFile(dir.file("p.bin"));
    ASSERT_EQ(rgb565.size(), 30);
    EXPECT_EQ(rgb565.left(6), hex("0000 E067 E0CF")); // row 0: transparent, then (0,255,100), (0,255,200)
    EXPECT_EQ(rgb565.mid(24, 6), hex("0000 7E60 7EC8")); // row 4: (240,15,100), (240,15,200)

    ASSERT_EQ(conv.ConvertImageToRgba8888(dir.file("p.png"), dir.file("p.rgba")), 3 * 5 * 4);
    const QByteArray rgba = readFile(dir.file("p.rgba"));
    EXPECT_EQ(rgba.left(12), hex("00000000 00FF64FF 00FFC8FF"));

    // A ".bmp" goes the plain route; any other spelling goes through the
    // picture decoder, with the same pixels.
    writeFile(dir.file("b.bmp"), bmpFile(2, 1, 24, {0xFF0000, 0x0000FF}));
    EXPECT_EQ(conv.ConvertFileToRgb565(dir.file("b.bmp"), dir.file("b.bin")), 4);
    EXPECT_EQ(readFile(dir.file("b.bin")), hex("1F00 00F8"));
    // The copy's result is not checked: where file names ignore case, B.BMP already exists and the
    // copy fails, yet the name still opens the same picture.
    QFile::copy(dir.file("b.bmp"), dir.file("B.BMP"));
    EXPECT_EQ(conv.ConvertFileToRgb565(dir.file("B.BMP"), dir.file("B.bin")), 4);
    EXPECT_EQ(readFile(dir.file("B.bin")), hex("1F00 00F8"));

    // Redrawn and saved by extension.
    ASSERT_EQ(conv.RedrawImageFile(dir.file("p.png"), dir.file("r.bmp"), ".bmp"), 1);
    EXPECT_EQ(readFile(dir.file("r.bmp")).left(2), "BM");
    ASSERT_EQ(conv.RedrawImageFile(dir.file("p.png"), dir.file("r.jpg"), ".jpg"), 1);
    EXPECT_EQ(readFile(dir.file("r.jpg")).left(2), hex("FFD8"));
    // The extension argument picks the format, not the destination's name, and ".gif" ends up as
    // PNG. The letters are looked for from byte 1 because a PNG signature starts with 0x89.
    ASSERT_EQ(conv.RedrawImageFile(dir.file("p.png"), dir.file("r.x"), ".gif"), 1);
    EXPECT_EQ(readFile(dir.file("r.x")).mid(1, 3), "PNG");
    EXPECT_EQ(conv.RedrawImageFile(dir.file("none.png"), dir.file("r2.png"), ".png"), 0);

    EXPECT_EQ(conv.CopyFileRaw(dir.file("p.png"), dir.file("copy")), int(readFile(dir.file("p.png")).size()));
    EXPECT_EQ(readFile(dir.file("copy")), readFile(dir.file("p.png")));
}

TEST(CImageConverter, ByteCountConvertersReportADestinationThatCannotBeWritten)
{
    // theApp is shared by the whole test program, so the language stays set for tests that run
    // later.
    theApp.m_Multilingual.SetLanguage(0); // the reasons in English
    TempFolder dir;
    writeFile(dir.file("b.bmp"), bmpFile(2, 1, 24, {0xFF0000, 0x0000FF}));
    // Opening a file for writing does not create missing parent folders, so this path fails while
    // the source stays valid, and each 0 points to the destination.
    const QString nowhere = dir.file("no/such/folder/out.bin");
    CImageConverter conv;
    EXPECT_EQ(conv.ConvertFileToRgb565(dir.file("b.bmp"), nowhere), 0);
    EXPECT_EQ(conv.ConvertImageToRgb565(dir.file("b.bmp"), nowhere), 0);
    EXPECT_EQ(conv.ConvertImageToRgba8888(dir.file("b.bmp"), nowhere), 0);
    EXPECT_EQ(conv.CopyFileRaw(dir.file("b.bmp"), nowhere), 0);
    EXPECT_EQ(conv.WriteIconFile(dir.file("b.bmp"), nowhere, 0), 0);
    EXPECT_EQ(conv.ConvertPicture(dir.file("b.bmp"), nowhere), 0);
    EXPECT_TRUE(conv.LastError().contains("cannot be written"));
}

TEST(CImageConverter, JoinAndAppendFrameFiles)
{
    TempFolder dir;
    writeFile(dir.file("f0"), "AAAA");
    writeFile(dir.file("f2"), "CC");
    // A destination longer than the joined frames is replaced whole.
    writeFile(dir.file("ani.bin"), "stale bytes that must not stay");
    CImageConverter conv;
    // The missing middle frame is skipped without a gap.
    EXPECT_EQ(conv.JoinFrameFiles(dir.file("ani.bin"), {dir.file("f0"), dir.file("f1"), dir.file("f2")}), 0);
    // Joining returns 0 for success and -1 for failure, unlike the 1 and 0 of the converters.
    // Success also consumes the frames: those that were joined are deleted.
    EXPECT_EQ(readFile(dir.file("ani.bin")), "AAAACC");
    EXPECT_FALSE(QFile::exists(dir.file("f0")));
    EXPECT_FALSE(QFile::exists(dir.file("f2")));

    // An empty frame fails; nothing is written and no frame is lost.
    writeFile(dir.file("g0"), "XX");
    // An empty frame file is treated differently from a missing one: it fails the whole join. The
    // old content of ani.bin survives, so a frame must be found bad before the destination is
    // replaced.
    writeFile(dir.file("g1"), "");
    EXPECT_EQ(conv.JoinFrameFiles(dir.file("ani.bin"), {dir.file("g0"), dir.file("g1")}), -1);
    EXPECT_EQ(readFile(dir.file("ani.bin")), "AAAACC");
    EXPECT_TRUE(QFile::exists(dir.file("g0")));
    EXPECT_EQ(conv.JoinFrameFiles(QString(), {dir.file("g0")}), -1);
    EXPECT_EQ(conv.JoinFrameFiles(dir.file("ani.bin"), {}), -1);

    // Uses the g0 that the failed joins above left in place. Appending adds its two bytes after
    // the existing six and deletes it, but needs a destination that already exists, as the
    // missing.bin case shows.
    EXPECT_EQ(conv.AppendFrameFiles(dir.file("ani.bin"), {dir.file("g0")}), 0);
    EXPECT_EQ(readFile(dir.file("ani.bin")), "AAAACCXX");
    EXPECT_FALSE(QFile::exists(dir.file("g0")));
    writeFile(dir.file("h0"), "YY");
    EXPECT_EQ(conv.AppendFrameFiles(dir.file("missing.bin"), {dir.file("h0")}), -1);
    EXPECT_FALSE(QFile::exists(dir.file("missing.bin")));
    EXPECT_TRUE(QFile::exists(dir.file("h0")));
}

TEST(CImageConverter, RotateRgb565)
{
    // 3 × 2 pixels numbered 1 to 6 top-down.
    auto picture = [] {
        // Each pixel's number sits in its low byte with a zero high byte, so taking every second
        // byte later gives the pixel order, and a turn that swapped or split bytes would show.
        QByteArray b;
        for (int i = 1; i <= 6; ++i) {
            b.append(char(i));
            b.append('\0');
        }
        return b;
    };
    struct Case {
        int angle;
        const char* expected; // pixel numbers in the turned picture
    };
    const Case cases[] = {
        {0, "010203040506"},
        {270, "040105020603"}, // clockwise: 2 wide, 3 high
        {180, "060504030201"},
        {90, "030602050104"}, // counter-clockwise
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        QByteArray b = picture();
        // The turn happens in place, and the width and height are those of the picture before it.
        // Rows 1 2 3 and 4 5 6 turned by 270 become 4 1, 5 2 and 6 3.
        ASSERT_EQ(RotateRgb565(reinterpret_cast<uint8_t*>(b.data()), b.size(), 3, 2, c.angle), 1);
        QByteArray numbers;
        for (int i = 0; i < 6; ++i)
            numbers.append(b[i * 2]);
        EXPECT_EQ(numbers, hex(c.expected));
    }
    QByteArray b = picture();
    const QByteArray before = b;
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    EXPECT_EQ(RotateRgb565(p, b.size(), 3, 2, 180), 1);
    EXPECT_EQ(RotateRgb565(p, b.size(), 3, 2, 180), 1);
    EXPECT_EQ(b, before);
    EXPECT_EQ(RotateRgb565(p, b.size(), 3, 2, 90), 1);
    // After a quarter turn the caller has to swap the sizes itself: the buffer is now 2 wide and 3
    // high, and 270 undoes the 90.
    EXPECT_EQ(RotateRgb565(p, b.size(), 2, 3, 270), 1);
    EXPECT_EQ(b, before);
    // Refused, and the picture left as it was.
    EXPECT_EQ(RotateRgb565(nullptr, 12, 3, 2, 90), 0);
    EXPECT_EQ(RotateRgb565(p, b.size(), 0, 2, 90), 0);
    // A 3 × 2 picture needs 3 × 2 × 2 = 12 bytes, so 11 is one too few.
    EXPECT_EQ(RotateRgb565(p, b.size() - 1, 3, 2, 90), 0);
    EXPECT_EQ(RotateRgb565(p, b.size(), 3, 2, 45), 0);
    EXPECT_EQ(b, before);
}

} // namespace c_image_converter_test
