#include "fw/gfx/ImageIO.h"
#include "fw/gfx/PictureEnd.h"
#include "fw/gfx/PictureCache.h"

#include "../resources/BitmapFixtures.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <cerrno>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

namespace imageio_test {

using testsupport::haveProgram;
using testsupport::readFile;
using testsupport::run;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

QImage picture()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixel(2, 1, qRgb(250, 5, 128));
    return image;
}

// BITMAPFILEHEADER (type, file size, two reserved words, pixel offset) and
// the 12-byte BITMAPCOREHEADER (size, 16-bit width and height, planes, bits
// a pixel), then `pixelBytes` bytes of rows.
QByteArray coreBitmap(int width, int height, int bits, int pixelBytes)
{
    QByteArray b;
    const auto u16 = [&b](int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto u32 = [&u16](int v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    b.append("BM");
    u32(26 + pixelBytes);
    u16(0);
    u16(0);
    u32(26);
    u32(12);
    u16(width);
    u16(height);
    u16(1);
    u16(bits);
    return b + QByteArray(pixelBytes, '\x7f');
}

} // namespace

// Each format lands as a file that a reader no one here wrote takes for
// that format and size, and leaves no temporary file behind.
TEST(ImageIO, SavedFilesAreWhatTheirFormatSays)
{
    if (!haveProgram("identify"))
        GTEST_SKIP() << "ImageMagick's identify is missing";
    struct Case {
        fw::gfx::SaveFormat format;
        const char* name;
        const char* magick;
    };
    const Case cases[] = {
        {fw::gfx::SaveFormat::Bmp, "p.bmp", "BMP3"}, // the 40-byte information header
        {fw::gfx::SaveFormat::Jpeg, "p.jpg", "JPEG"},
        {fw::gfx::SaveFormat::Png, "p.png", "PNG"},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        QString error;
        ASSERT_TRUE(fw::gfx::SaveImage(picture(), dir.file(c.name), c.format, &error)) << error.toStdString();
        const auto r = run("identify", {"-format", "%m %wx%h", dir.file(c.name)});
        EXPECT_EQ(r.exitCode, 0) << c.name;
        EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QString::fromLatin1(c.magick) + " 3x2") << c.name;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// A picture file without write permission stays as it is, as every other
// file the editor replaces does.
TEST(ImageIO, AReadOnlyPictureIsNotReplaced)
{
    TempFolder dir;
    const QString path = dir.file("old.bmp");
    ASSERT_TRUE(writeFile(path, "old bytes"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    for (fw::gfx::SaveFormat format : {fw::gfx::SaveFormat::Bmp, fw::gfx::SaveFormat::Png}) {
        QString error;
        EXPECT_FALSE(fw::gfx::SaveImage(picture(), path, format, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readFile(path), QByteArray("old bytes"));
    }
}

// A picture whose header states a size beyond the limits is refused when it
// is opened, before a frame is decoded: also a GIF with version bytes other
// than "87a" and "89a", which the decoder takes all the same (a file of a
// hundred bytes would otherwise make it fill a 65535 × 511 screen).
TEST(ImageIO, TooLargeAStatedSizeIsRefusedOnOpening)
{
    // Header, logical screen (width, height, no colour table), one 1 × 1
    // image with a 2-bit code size: clear, pixel 0, end.
    const auto gif = [](const char* signature, uint16_t width, uint16_t height) {
        QByteArray g(signature, 6);
        g += char(width & 0xFF);
        g += char(width >> 8);
        g += char(height & 0xFF);
        g += char(height >> 8);
        g += QByteArray("\x00\x00\x00", 3);
        g += QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        g += QByteArray("\x02\x02\x44\x01\x00\x3B", 6);
        return g;
    };
    struct Case {
        const char* signature;
        uint16_t width, height;
    };
    const Case cases[] = {{"GIF89a", 40000, 10}, {"GIF8\xff\xff", 65535, 511}, {"GIF87a", 1, 65535}};
    TempFolder dir;
    for (const Case& c : cases) {
        const QString path = dir.file("big.gif");
        ASSERT_TRUE(writeFile(path, gif(c.signature, c.width, c.height)));
        const fw::gfx::ImageFrameReader reader(path);
        EXPECT_FALSE(reader.IsOk()) << c.width << " x " << c.height;
        EXPECT_TRUE(reader.Error().contains(QStringLiteral("is too large (%1 x %2 pixels)").arg(c.width).arg(c.height)))
            << reader.Error().toStdString();
        QString error;
        EXPECT_TRUE(fw::gfx::LoadImageFrame(path, 0, &error).isNull());
        EXPECT_TRUE(error.contains(QStringLiteral("is too large"))) << error.toStdString();
    }
    // Within the limits the same file is read.
    const QString small = dir.file("small.gif");
    ASSERT_TRUE(writeFile(small, gif("GIF8\xff\xff", 4, 3)));
    EXPECT_TRUE(fw::gfx::ImageFrameReader(small).IsOk());
}

// A bitmap with the 12-byte core header states its size in 16-bit fields:
// that is the size checked on opening, and the size read.
TEST(ImageIO, ACoreHeaderStatesItsSizeInSixteenBitFields)
{
    TempFolder dir;
    const QString path = dir.file("core.bmp");
    // Rows of 3 pixels of 24 bits take 12 bytes.
    ASSERT_TRUE(writeFile(path, coreBitmap(3, 2, 24, 24)));
    const fw::gfx::ImageFrameReader reader(path);
    EXPECT_TRUE(reader.IsOk()) << reader.Error().toStdString();
    EXPECT_EQ(reader.Size(), QSize(3, 2));
    QString error;
    EXPECT_EQ(fw::gfx::LoadImageFrame(path, 0, &error).size(), QSize(3, 2)) << error.toStdString();
    ASSERT_TRUE(writeFile(path, coreBitmap(2305, 1195, 24, 2)));
    EXPECT_EQ(fw::gfx::ImageFrameReader(path).Size(), QSize(2305, 1195));
}

// A bitmap whose file ends before the rows its header states is told from
// a whole one; layouts whose size the header does not fix are never called
// cut short.
TEST(ImageIO, ABitmapCutShortIsToldFromAWholeOne)
{
    // BITMAPFILEHEADER and BITMAPINFOHEADER of a width x height picture,
    // then `pixelBytes` bytes of rows.
    const auto bitmap = [](int width, int height, int bits, int compression, int pixelBytes, int infoSize = 40) {
        QByteArray b;
        const auto u16 = [&b](int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
        const auto u32 = [&b](qint64 v) {
            for (int i = 0; i < 4; ++i)
                b.append(char((v >> (8 * i)) & 0xFF));
        };
        b.append("BM");
        u32(14 + infoSize + pixelBytes);
        u32(0);
        u32(14 + infoSize);
        u32(infoSize);
        u32(width);
        u32(height);
        u16(1);
        u16(bits);
        u32(compression);
        while (b.size() < 14 + infoSize)
            b.append('\0');
        return b + QByteArray(pixelBytes, '\x7f');
    };
    const auto core = coreBitmap;
    const auto withOffset = [](QByteArray b, int offset) {
        b[10] = char(offset);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        bool cutShort;
    };
    // 24-bit rows of 3 pixels take 12 bytes; 1-bit rows of 9 pixels 4.
    const Case cases[] = {
        {"whole 24-bit", bitmap(3, 2, 24, 0, 24), false},
        {"one byte short", bitmap(3, 2, 24, 0, 23), true},
        {"no rows", bitmap(3, 2, 24, 0, 0), true},
        {"bottom-up or top-down alike", bitmap(3, -2, 24, 0, 12), true},
        {"whole 1-bit", bitmap(9, 2, 1, 0, 8), false},
        {"bit fields, short", withOffset(bitmap(2, 2, 32, 3, 15), 66), true},
        {"RLE is not judged", bitmap(3, 2, 8, 1, 0), false},
        {"a core header of no rows, as its 16-bit fields read", bitmap(3, 2, 24, 0, 0, 12), false},
        {"whole core header picture", core(3, 2, 24, 24), false},
        {"core header picture one byte short", core(3, 2, 24, 23), true},
        {"core header and two bytes of 2305 x 1195 pixels", core(2305, 1195, 24, 2), true},
        {"core header, top-down", core(3, 0x10000 - 2, 24, 12), true},
        {"information header cut at 28 bytes", bitmap(2305, 1195, 24, 0, 0).left(28), true},
        {"information header cut at 33 bytes", bitmap(3, 2, 24, 0, 24).left(33), true},
        {"information header cut at 53 bytes", bitmap(3, 2, 24, 0, 0).left(53), true},
        {"file header alone", bitmap(3, 2, 24, 0, 24).left(14), true},
        {"two bytes", QByteArray("BM"), true},
        // Refused for the offset instead, whether whole or not (below).
        {"pixels stated inside the header, short", withOffset(bitmap(3, 2, 24, 0, 23), 1), false},
        {"whole, its offset inside the header", withOffset(bitmap(3, 2, 24, 0, 24), 1), false},
        // Stated at 0: the rows after the headers.
        {"pixels stated at 0, short", withOffset(bitmap(3, 2, 24, 0, 23), 0), true},
        {"whole, its pixels stated at 0", withOffset(bitmap(3, 2, 24, 0, 24), 0), false},
        {"no bitmap", QByteArray("GIF89a............................"), false},
        {"no bitmap, short", QByteArray("GIF89a"), false},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        const QString path = dir.file("picture.bmp");
        ASSERT_TRUE(writeFile(path, c.bytes));
        EXPECT_EQ(fw::gfx::IsCutShortBitmap(path), c.cutShort) << c.what;
    }
    EXPECT_FALSE(fw::gfx::IsCutShortBitmap(dir.file("missing.bmp")));
    // A file whose rows are stated to start inside its headers is no
    // picture, whole or not: the decoder would take other bytes for them.
    for (int pixelBytes : {23, 24}) {
        const QString path = dir.file("offset.bmp");
        ASSERT_TRUE(writeFile(path, withOffset(bitmap(3, 2, 24, 0, pixelBytes), 1)));
        QString why;
        EXPECT_TRUE(fw::gfx::LoadImageFrame(path, 0, &why).isNull());
        EXPECT_EQ(why, "\"" + path + "\" does not load: its pixels are stated to start at byte 1, within its headers "
                       "(54 bytes)");
    }
}

// A cut bitmap is no picture to the frame loader nor to the pages' picture
// cache (and so to the compile's converter and the canvas), which the
// decoder would otherwise hand a picture of made-up pixels.
TEST(ImageIO, NoReaderTakesACutBitmapForAPicture)
{
    TempFolder dir;
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"28 bytes stating 2305 x 1195 pixels", coreBitmap(2305, 1195, 24, 2)},
        {"one byte of its rows short", coreBitmap(3, 2, 24, 23)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.file(QStringLiteral("cut%1.bmp").arg(c.bytes.size()));
        ASSERT_TRUE(writeFile(path, c.bytes));
        QString error;
        EXPECT_TRUE(fw::gfx::LoadImageFrame(path, 0, &error).isNull());
        EXPECT_EQ(error, "\"" + path + "\" does not load: it ends before the last row of its pixels");
        EXPECT_TRUE(fw::gfx::CachedPicture(path).isNull());
        EXPECT_TRUE(fw::gfx::CachedPictureSize(path).isEmpty());
    }
    const QString whole = dir.file("whole.bmp");
    ASSERT_TRUE(writeFile(whole, coreBitmap(3, 2, 24, 24)));
    EXPECT_EQ(fw::gfx::LoadImageFrame(whole).size(), QSize(3, 2));
}

// The bitmap decoder drops the fourth bytes of 32-bit pixels. They are the
// picture's alpha where no mask takes them: uncompressed, or bit fields
// without an alpha mask (a 40-byte header has no room for one; a 108- or
// 124-byte header's may be empty) whose colour masks leave them free.
TEST(ImageIO, TheFourthBytesOfA32BitBitmapAreItsAlpha)
{
    // Top-down 0xAARRGGBB: opaque red, clear green, half blue.
    const std::vector<uint32_t> pixels{0xFFFF0000u, 0x0000FF00u, 0x800000FFu};
    const std::vector<uint32_t> rgbMasks{0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    struct Case {
        const char* what;
        uint32_t headerSize;
        uint32_t compression;
        std::vector<uint32_t> masks;
        std::vector<uint32_t> pixels;
        bool alpha;
    };
    const Case cases[] = {
        {"uncompressed", 40, 0, {}, pixels, true},
        {"bit fields of 8 bits a colour", 40, 3, rgbMasks, pixels, true},
        {"bit fields of 8 bits a colour, every fourth byte 0", 40, 3, rgbMasks,
         {0x00FF0000u, 0x0000FF00u, 0x000000FFu}, false},
        // Red in the fourth byte, green and blue below it, the lowest unused.
        {"bit fields that take the fourth byte", 40, 3, {0xFF000000u, 0x00FF0000u, 0x0000FF00u},
         {0x00FF0000u, 0x0000FF00u, 0xFF0000FFu}, false},
        {"a 108-byte header, uncompressed", 108, 0, {}, pixels, true},
        {"a 108-byte header, bit fields with an empty alpha mask", 108, 3, rgbMasks, pixels, true},
        {"a 124-byte header, bit fields with an empty alpha mask", 124, 3, rgbMasks, pixels, true},
        {"a 124-byte header, bit fields that take the fourth byte", 124, 3,
         {0xFF000000u, 0x00FF0000u, 0x0000FF00u}, {0x00FF0000u, 0x0000FF00u, 0xFF0000FFu}, false},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::BmpFields f;
        f.headerSize = c.headerSize;
        f.width = 3;
        f.height = 1;
        f.bitCount = 32;
        f.compression = c.compression;
        f.masks = c.masks;
        const QString path = dir.file("p.bmp");
        ASSERT_TRUE(writeFile(path, fixtures::bmpFile(f, c.pixels)));
        QImage image = fw::gfx::LoadImageFrame(path);
        ASSERT_EQ(image.size(), QSize(3, 1));
        const QImage decoded = image;
        EXPECT_EQ(fw::gfx::ApplyStoredBitmapAlpha(path, image), c.alpha);
        if (!c.alpha) {
            EXPECT_EQ(image, decoded);
            continue;
        }
        ASSERT_TRUE(image.hasAlphaChannel());
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.pixel(x, 0), QRgb(pixels[size_t(x)])) << x;
    }
}

namespace {

// Whether any page of the `bytes` from `address` is mapped.
bool mapped(const void* address, size_t bytes)
{
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = uintptr_t(address) & ~(page - 1);
    std::vector<unsigned char> resident((uintptr_t(address) + bytes - start + page - 1) / page);
    return mincore(reinterpret_cast<void*>(start), uintptr_t(address) + bytes - start, resident.data()) == 0 ||
           errno != ENOMEM;
}

} // namespace

// A picture of a page's size has its memory back in the system as soon as
// its last copy goes; small ones are plain pictures. Either way the pixels
// are what they were.
// A 16-bit bitmap's pixels come with each channel widened as other
// readers read them (white is 255, 255, 255), from a file or its bytes, top-
// down or not, rows padded or not, into a fresh picture or one read into
// before: the very pixels and resolution the decoder's reading widened
// afterwards gives. Masks it does not read itself (alpha, wider than 8
// bits, overlapping) are the decoder's as before.
TEST(ImageIO, SixteenBitBitmapsComeWidenedAsTheDecoderAndTheWideningGiveThem)
{
    TempFolder dir;
    struct Case {
        const char* what;
        uint32_t headerSize;
        int width, height;
        uint32_t compression;
        std::vector<uint32_t> masks;
        uint32_t alphaMask;
    };
    const Case cases[] = {
        {"5-5-5, uncompressed", 40, 5, 3, 0, {}, 0},
        {"5-5-5, top-down", 40, 4, -3, 0, {}, 0},
        {"5-6-5 bit fields after the header", 40, 7, 2, 3, {0xF800, 0x07E0, 0x001F}, 0},
        {"5-6-5 bit fields in a 108-byte header", 108, 6, 4, 3, {0xF800, 0x07E0, 0x001F}, 0},
        {"4-4-4 bit fields, blue first", 40, 3, 3, 3, {0x000F, 0x00F0, 0x0F00}, 0},
        {"8-bit red, 4-bit green and blue", 124, 2, 5, 3, {0xFF00, 0x00F0, 0x000F}, 0},
        {"4-4-4-4 with alpha", 124, 3, 2, 3, {0x0F00, 0x00F0, 0x000F}, 0xF000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::BmpFields f;
        f.headerSize = c.headerSize;
        f.width = c.width;
        f.height = c.height;
        f.bitCount = 16;
        f.compression = c.compression;
        f.masks = c.masks;
        f.alphaMask = c.alphaMask;
        std::vector<uint32_t> pixels;
        for (int i = 0; i < c.width * std::abs(c.height); ++i)
            pixels.push_back(i == 0 ? 0xFFFF : uint32_t(i * 2654435761u >> 16));
        const QByteArray file = fixtures::bmpFile(f, pixels);
        const QString path = dir.file(QString::asprintf("p%d.bmp", int(&c - cases)));
        ASSERT_TRUE(writeFile(path, file));

        QImage expected;
        {
            QImageReader reader(path, "bmp");
            ASSERT_TRUE(reader.read(&expected));
            fw::gfx::WidenBitmapChannels(fw::gfx::ReadBmpHeader(file), expected);
        }
        const auto same = [&](const QImage& image) {
            ASSERT_EQ(image.size(), expected.size());
            EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
            EXPECT_EQ(image.hasAlphaChannel(), expected.hasAlphaChannel());
            EXPECT_EQ(image.dotsPerMeterX(), expected.dotsPerMeterX());
            EXPECT_EQ(image.dotsPerMeterY(), expected.dotsPerMeterY());
        };
        same(fw::gfx::LoadImageFrame(path));
        if (c.alphaMask == 0)
            EXPECT_EQ(fw::gfx::LoadImageFrame(path).pixel(0, 0), 0xFFFFFFFFu) << "white";
        QImage reused(expected.size(), QImage::Format_RGB32);
        reused.fill(Qt::red);
        fw::gfx::PictureDecoder fromBytes(file);
        ASSERT_TRUE(fromBytes.Read(&reused));
        same(reused);
        EXPECT_FALSE(fromBytes.Read(&reused)) << "one frame";
    }
}

TEST(ImageIO, LargePicturesGiveTheirMemoryBackOnceTheyGo)
{
    struct Case {
        QSize size;
        QImage::Format format;
        bool ownMapping;
    };
    const Case cases[] = {
        {{1024, 600}, QImage::Format_RGB32, true},
        {{800, 480}, QImage::Format_ARGB32, true},
        {{1023, 1100}, QImage::Format_RGB888, true}, // rows padded to whole words
        {{2000, 600}, QImage::Format_Indexed8, true},
        {{100, 60}, QImage::Format_RGB32, false},
    };
    for (const Case& c : cases) {
        QImage made = fw::gfx::NewReleasableImage(c.size, c.format);
        ASSERT_EQ(made.size(), c.size);
        ASSERT_EQ(made.format(), c.format);
        const uchar* zeros = made.constBits();
        EXPECT_TRUE(std::all_of(zeros, zeros + made.sizeInBytes(), [](uchar b) { return b == 0; }));
        // Rows that start at a page's start are copied at a tenth of the
        // speed to a heap picture, whose rows start 16 bytes into a page.
        const uintptr_t within = uintptr_t(made.constBits()) % 4096;
        if (c.ownMapping)
            EXPECT_TRUE(within >= 256 && within <= 4096 - 256) << within;

        QImage source(c.size, c.format);
        if (c.format == QImage::Format_Indexed8) {
            source.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50)});
            source.fill(1);
            source.setPixel(5, 7, 0);
        } else {
            source.fill(QColor(10, 200, 30));
            source.setPixel(5, 7, qRgb(250, 5, 128));
        }
        QImage copy = fw::gfx::ReleasableCopy(source);
        EXPECT_EQ(copy, source);
        EXPECT_EQ(copy.constBits() != source.constBits(), c.ownMapping);

        // The copy is painted on in place and shared like any picture.
        copy.setPixel(0, 0, c.format == QImage::Format_Indexed8 ? 0 : qRgb(1, 1, 1));
        QImage shared = copy;
        const uchar* pixels = copy.constBits();
        const size_t bytes = size_t(copy.sizeInBytes());
        copy = QImage();
        made = QImage();
        EXPECT_TRUE(mapped(pixels, bytes));
        EXPECT_EQ(shared.constBits(), pixels);
        if (c.ownMapping) {
            shared = QImage();
            EXPECT_FALSE(mapped(pixels, bytes)) << c.size.width();
        }
    }
}

// Where a JPEG's markers end, from the format's marker table: a segment's
// length counts its own two bytes; a scan's data runs to the next marker
// other than a stuffed zero (FF 00) or a restart marker (FF D0 to FF D7).
TEST(PictureEnd, AJpegEndsEarlyWhereItsMarkersOrItsScanRunPastTheFile)
{
    const QByteArray soi = QByteArray::fromHex("FFD8");
    const QByteArray app0 = QByteArray::fromHex("FFE000104A46494600010100000100010000");
    // A start of scan of one component, then scan data with a stuffed zero
    // and a restart marker in it.
    const QByteArray sos = QByteArray::fromHex("FFDA0008010100003F00");
    const QByteArray data = QByteArray::fromHex("1234FF0056FFD07890");
    const QByteArray eoi = QByteArray::fromHex("FFD9");
    const struct {
        const char* what;
        QByteArray bytes;
        bool early;
    } cases[] = {
        {"no JPEG", QByteArray("BM\x00\x00"), false},
        {"an empty file", QByteArray(), false},
        {"a whole one", soi + app0 + sos + data + eoi, false},
        {"fill bytes before a marker", soi + QByteArray::fromHex("FFFF") + app0 + sos + data + eoi, false},
        {"bytes after its end", soi + app0 + sos + data + eoi + QByteArray(8, 'x'), false},
        {"a second scan", soi + app0 + sos + data + sos + data + eoi, false},
        {"only its start", soi, true},
        {"cut in a segment's length", soi + app0.left(3), true},
        {"cut in a segment", soi + app0.left(10), true},
        {"cut in the scan's header", soi + app0 + sos.left(6), true},
        {"cut in the scan's data", soi + app0 + sos + data.left(4), true},
        {"cut after a stuffed byte's FF", soi + app0 + sos + data.left(3), true},
        {"cut before its end marker", soi + app0 + sos + data, true},
        {"cut within its end marker", soi + app0 + sos + data + eoi.left(1), true},
        {"no marker where one must be", soi + QByteArray("xyz"), false},
        {"a length below two", soi + QByteArray::fromHex("FFE00001"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fw::gfx::JpegEndsEarly(c.bytes), c.early) << c.what;
    TempFolder dir;
    const QString cut = dir.file("cut.jpg");
    ASSERT_TRUE(writeFile(cut, soi + app0 + sos + data));
    EXPECT_TRUE(fw::gfx::PictureEndsEarly(cut));
    EXPECT_TRUE(fw::gfx::IsCutShortPicture(cut));
    EXPECT_FALSE(fw::gfx::IsCutShortBitmap(cut));
    EXPECT_FALSE(fw::gfx::PictureEndsEarly(dir.file("missing.jpg")));
}

// Where a GIF's blocks end, from the format's block table: the header and
// screen descriptor, a colour table of 3 × 2^(n + 1) bytes where the flags
// set their top bit, extensions and images of data sub-blocks ending in a
// length 0, and the trailer ';'.
TEST(PictureEnd, AGifEndsEarlyWhereItsBlocksRunPastTheFile)
{
    // 2 × 1 pixels, a global table of two colours (flags 0x80: 3 × 2 bytes).
    const QByteArray header = QByteArray("GIF89a") + QByteArray::fromHex("02000100800000") +
                              QByteArray::fromHex("000000FFFFFF");
    const QByteArray control = QByteArray::fromHex("21F904000A000000");
    // The descriptor (no local table), the LZW code size, one sub-block.
    const QByteArray image = QByteArray::fromHex("2C000000000200010000") + QByteArray::fromHex("02") +
                             QByteArray::fromHex("024401") + QByteArray::fromHex("00");
    const QByteArray trailer(";");
    const struct {
        const char* what;
        QByteArray bytes;
        bool early;
    } cases[] = {
        {"no GIF", QByteArray("GIF"), false},
        {"a whole one", header + control + image + trailer, false},
        {"two images", header + image + control + image + trailer, false},
        {"without the trailer", header + control + image, false},
        {"bytes after the trailer", header + image + trailer + QByteArray(4, 'x'), false},
        {"cut in the screen descriptor", header.left(9), true},
        {"cut in the colour table", header.left(16), true},
        {"cut in an extension", header + control.left(5), true},
        {"cut in an image's descriptor", header + image.left(6), true},
        {"cut in an image's data", header + image.left(12), true},
        {"cut before an image's last sub-block", header + image.chopped(1), true},
        {"a block the decoder judges", header + QByteArray("?"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fw::gfx::GifEndsEarly(c.bytes), c.early) << c.what;
        EXPECT_EQ(fw::gfx::PictureEndsEarly(c.bytes), c.early) << c.what;
    }
}

namespace {

// A PNG of 8 x 8 pixels of 16-bit RGB samples, laid out from the format's
// tables: the signature, IHDR (width, height, bit depth 16, colour type 2,
// compression 0, filter 0, interlace 0 or 1), a tRNS chunk naming the
// transparent colour's three samples where one is given, the rows (each
// after a filter byte 0, samples big-endian; interlaced, the seven passes
// of Adam7 one after the other) deflated in one IDAT, and IEND.
constexpr int kPngSide = 8;
using Rgb16 = std::array<quint16, 3>;

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    const auto be32 = [&chunk](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char(v >> shift & 0xFF));
    };
    be32(quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    chunk += typed;
    be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
    return chunk;
}

QByteArray sixteenBitPng(const std::vector<Rgb16>& pixels, bool interlaced, const std::optional<Rgb16>& key)
{
    const auto be16 = [](QByteArray& b, quint16 v) {
        b.append(char(v >> 8));
        b.append(char(v & 0xFF));
    };
    QByteArray header;
    for (int i = 0; i < 2; ++i)
        header += QByteArray::fromHex("00000008");
    header += QByteArray::fromHex("1002000000");
    header[12] = char(interlaced ? 1 : 0);
    struct Pass {
        int x, y, dx, dy;
    };
    const std::vector<Pass> passes = interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                                : std::vector<Pass>{{0, 0, 1, 1}};
    QByteArray raw;
    for (const Pass& pass : passes)
        for (int y = pass.y; y < kPngSide; y += pass.dy) {
            raw.append('\0');
            for (int x = pass.x; x < kPngSide; x += pass.dx)
                for (const quint16 sample : pixels[size_t(y * kPngSide + x)])
                    be16(raw, sample);
        }
    uLongf packedSize = compressBound(uLong(raw.size()));
    QByteArray packed(int(packedSize), '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
              uLong(raw.size()), 9);
    packed.resize(int(packedSize));
    QByteArray png("\x89PNG\r\n\x1a\n");
    png += pngChunk("IHDR", header);
    if (key) {
        QByteArray trns;
        for (const quint16 sample : *key)
            be16(trns, sample);
        png += pngChunk("tRNS", trns);
    }
    png += pngChunk("IDAT", packed);
    png += pngChunk("IEND", {});
    return png;
}

// The picture ImageMagick reads from a file: 16-bit samples, red, green,
// blue, alpha, big-endian.
std::vector<QRgba64> magickPixels16(const QString& path, int count)
{
    const auto r = run("convert", {path, "-depth", "16", "-endian", "MSB", "rgba:-"});
    if (r.exitCode != 0 || r.out.size() != count * 8)
        return {};
    std::vector<QRgba64> pixels;
    const auto* p = reinterpret_cast<const uchar*>(r.out.constData());
    for (int i = 0; i < count; ++i, p += 8)
        pixels.push_back(QRgba64::fromRgba64(quint16(p[0] << 8 | p[1]), quint16(p[2] << 8 | p[3]),
                                             quint16(p[4] << 8 | p[5]), quint16(p[6] << 8 | p[7])));
    return pixels;
}

// Each path's picture of a file: the frame loader, the frame reader and the
// pages' picture cache.
std::vector<std::pair<const char*, QImage>> everyPath(const QString& path)
{
    fw::gfx::ImageFrameReader reader(path);
    return {{"the frame loader", fw::gfx::LoadImageFrame(path, 0)},
            {"the frame reader", reader.Next()},
            {"the picture cache", fw::gfx::CachedPicture(path)}};
}

// Pixels against ImageMagick's at 16 bits: alpha alike, and the colour
// alike where the pixel is not clear. The first that differs, or empty.
std::string firstDifference(const QImage& image, const std::vector<QRgba64>& magick, int shift = 0)
{
    if (magick.empty())
        return "ImageMagick read nothing";
    if (image.isNull() || image.width() * image.height() != int(magick.size()))
        return "no picture of that size";
    const QImage wide = image.convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgba64 ours = reinterpret_cast<const QRgba64*>(wide.constScanLine(y))[x];
            const QRgba64 theirs = magick[size_t(y * image.width() + x)];
            const auto at = [shift](quint16 v) { return v >> shift; };
            if (at(ours.alpha()) != at(theirs.alpha()) ||
                (theirs.alpha() != 0 && (at(ours.red()) != at(theirs.red()) ||
                                         at(ours.green()) != at(theirs.green()) ||
                                         at(ours.blue()) != at(theirs.blue()))))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ") ours " +
                       QString::number(ours.toArgb32(), 16).toStdString() + ", ImageMagick's " +
                       QString::number(theirs.toArgb32(), 16).toStdString();
        }
    return {};
}

} // namespace

// A PNG of 16-bit RGB samples with a transparent colour, interlaced or not,
// comes with that colour clear on every path, as ImageMagick reads it: told
// at 16 bits (a colour of the same high bytes stays), every other pixel
// with its own colour.
TEST(ImageIO, ASixteenBitPngWithATransparentColourHasItClear)
{
    if (!haveProgram("convert"))
        GTEST_SKIP() << "ImageMagick's convert is missing";
    const Rgb16 key{0x1234, 0x5678, 0x9ABC};
    std::vector<Rgb16> pixels;
    for (int y = 0; y < kPngSide; ++y)
        for (int x = 0; x < kPngSide; ++x)
            pixels.push_back((x + y) % 3 == 0   ? key
                             : (x + y) % 3 == 1 ? Rgb16{0x1235, 0x5678, 0x9ABC}
                                                : Rgb16{quint16(0x2000 * x + 0x11), quint16(0x1F00 * y + 0x7), 0xFEDC});
    TempFolder dir;
    for (const bool interlaced : {false, true})
        for (const bool keyed : {true, false}) {
            const std::string what = std::string(interlaced ? "interlaced" : "not interlaced") +
                                     (keyed ? ", a transparent colour" : ", no transparent colour");
            const QString path = dir.file(QStringLiteral("p%1%2.png").arg(interlaced).arg(keyed));
            ASSERT_TRUE(writeFile(path, sixteenBitPng(pixels, interlaced, keyed ? std::optional(key) : std::nullopt)));
            const std::vector<QRgba64> magick = magickPixels16(path, kPngSide * kPngSide);
            ASSERT_FALSE(magick.empty()) << what;
            int clear = 0;
            for (const QRgba64& p : magick)
                clear += p.alpha() == 0;
            EXPECT_EQ(clear, keyed ? int(std::count(pixels.begin(), pixels.end(), key)) : 0) << what;
            for (const auto& [name, image] : everyPath(path))
                EXPECT_EQ(firstDifference(image, magick), "") << what << ", " << name;
        }
    fw::gfx::ClearPictureCache();
}

// What ffmpeg reads from a picture file: 16-bit samples as
// magickPixels16 gives them (8-bit ones widened).
std::vector<QRgba64> ffmpegPixels16(const QString& path, int count)
{
    const auto r = run("ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    if (r.exitCode != 0 || r.out.size() != count * 4)
        return {};
    std::vector<QRgba64> pixels;
    const auto* p = reinterpret_cast<const uchar*>(r.out.constData());
    for (int i = 0; i < count; ++i, p += 4)
        pixels.push_back(QRgba64::fromRgba(p[0], p[1], p[2], p[3]));
    return pixels;
}

// An OS/2 2.x bitmap of 8 bits, with its 64-byte header or its 16-byte
// form (size, 32-bit width and height, planes, bits), then its colour
// table, is read on every path as an outside reader reads it: ImageMagick
// where the table's entries are of 3 bytes after the 64-byte header, and
// of 4 after the 16-byte one; ffmpeg where they are of 4 after the 64-byte
// one (ImageMagick takes them for entries of 3 all the same).
TEST(ImageIO, AnOs2BitmapIsReadAsOutsideReadersReadIt)
{
    constexpr int kWidth = 5, kHeight = 3;
    // The file header, then the OS/2 header's fields: cbFix, cx, cy,
    // cPlanes, cBitCount; in the 64-byte form also ulCompression, cbImage,
    // cxResolution, cyResolution, cclrUsed, cclrImportant, usUnits,
    // usReserved, usRecording, usRendering, cSize1, cSize2,
    // ulColorEncoding, ulIdentifier. Then 256 entries (blue, green, red,
    // and a fourth byte 0 in entries of 4), the first six black, and the
    // rows, bottom-up, each padded to 4 bytes.
    const auto os2Bitmap = [](int headerSize, int entryBytes) {
        QByteArray b;
        const auto u16 = [&b](int v) { b.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); };
        const auto u32 = [&u16](qint64 v) {
            u16(int(v & 0xFFFF));
            u16(int(v >> 16 & 0xFFFF));
        };
        const int rowBytes = (kWidth + 3) / 4 * 4;
        const int offBits = 14 + headerSize + 256 * entryBytes;
        b.append("BM");
        u32(offBits + rowBytes * kHeight); // bfSize
        u32(0);                            // bfReserved1, bfReserved2
        u32(offBits);                      // bfOffBits
        u32(headerSize);                   // cbFix
        u32(kWidth);                       // cx
        u32(kHeight);                      // cy
        u16(1);                            // cPlanes
        u16(8);                            // cBitCount
        if (headerSize == 64) {
            u32(0);                  // ulCompression: none
            u32(rowBytes * kHeight); // cbImage
            u32(2835);               // cxResolution
            u32(2835);               // cyResolution
            u32(256);                // cclrUsed
            u32(0);                  // cclrImportant
            u16(0);                  // usUnits: pixels a metre
            u16(0);                  // usReserved
            u16(0);                  // usRecording: bottom-up
            u16(0);                  // usRendering: none
            u32(0);                  // cSize1
            u32(0);                  // cSize2
            u32(0);                  // ulColorEncoding: RGB
            u32(0);                  // ulIdentifier
        }
        for (int i = 0; i < 256; ++i) {
            const bool black = i < 6;
            b.append(char(black ? 0 : i * 3));       // blue
            b.append(char(black ? 0 : 255 - i));     // green
            b.append(char(black ? 0 : i * 7 % 256)); // red
            if (entryBytes == 4)
                b.append('\0');
        }
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < rowBytes; ++x)
                b.append(char(x < kWidth ? (y * kWidth + x) * 17 % 256 : 0));
        return b;
    };
    const struct {
        int headerSize, entryBytes;
        const char* reader;
    } cases[] = {{64, 3, "convert"}, {16, 4, "convert"}, {64, 4, "ffmpeg"}};
    TempFolder dir;
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.headerSize) + "-byte header, entries of " +
                                 std::to_string(c.entryBytes) + " bytes, against " + c.reader;
        if (!haveProgram(c.reader)) {
            ADD_FAILURE() << what << ": " << c.reader << " is missing";
            continue;
        }
        const QString path = dir.file(QStringLiteral("os2-%1-%2.bmp").arg(c.headerSize).arg(c.entryBytes));
        ASSERT_TRUE(writeFile(path, os2Bitmap(c.headerSize, c.entryBytes)));
        const std::vector<QRgba64> theirs = QString::fromLatin1(c.reader) == "ffmpeg"
                                                ? ffmpegPixels16(path, kWidth * kHeight)
                                                : magickPixels16(path, kWidth * kHeight);
        ASSERT_FALSE(theirs.empty()) << what;
        QString why;
        EXPECT_FALSE(fw::gfx::LoadImageFrame(path, 0, &why).isNull()) << what << ": " << why.toStdString();
        for (const auto& [name, image] : everyPath(path))
            EXPECT_EQ(firstDifference(image, theirs, 8), "") << what << ", " << name;
    }
    fw::gfx::ClearPictureCache();
}

// A PNG cut short is refused as a cut bitmap or JPEG is, for ending before
// its last row, on every path.
TEST(ImageIO, ACutPngSaysItEndsBeforeItsLastRow)
{
    std::vector<Rgb16> pixels(kPngSide * kPngSide, Rgb16{0x1000, 0x2000, 0x3000});
    const QByteArray whole = sixteenBitPng(pixels, false, std::nullopt);
    const qsizetype idat = whole.indexOf("IDAT") - 4;
    TempFolder dir;
    for (const qsizetype length : {idat + 20, idat + 6, whole.size() - 12, whole.size() - 6}) {
        SCOPED_TRACE(std::to_string(length) + " of " + std::to_string(whole.size()) + " bytes");
        const QString path = dir.file(QStringLiteral("cut%1.png").arg(length));
        ASSERT_TRUE(writeFile(path, whole.left(length)));
        const QString cut = "\"" + path + "\" does not load: it ends before the last row of its pixels";
        QString error;
        EXPECT_TRUE(fw::gfx::LoadImageFrame(path, 0, &error).isNull());
        EXPECT_EQ(error, cut);
        fw::gfx::ImageFrameReader reader(path);
        EXPECT_TRUE(reader.Next().isNull());
        EXPECT_EQ(reader.Error(), cut);
        EXPECT_TRUE(fw::gfx::CachedPicture(path).isNull());
    }
    // Whole, or cut in the CRC of IEND (no rows lost), it is read.
    for (const qsizetype length : {whole.size(), whole.size() - 1}) {
        const QString path = dir.file(QStringLiteral("whole%1.png").arg(length));
        ASSERT_TRUE(writeFile(path, whole.left(length)));
        QString error;
        EXPECT_EQ(fw::gfx::LoadImageFrame(path, 0, &error).size(), QSize(kPngSide, kPngSide)) << error.toStdString();
    }
    fw::gfx::ClearPictureCache();
}

TEST(PictureEnd, APngEndsEarlyWhereItsChunksRunPastTheFile)
{
    const QByteArray signature("\x89PNG\r\n\x1a\n");
    const QByteArray ihdr = pngChunk("IHDR", QByteArray::fromHex("00000001000000010802000000"));
    const QByteArray idat = pngChunk("IDAT", QByteArray::fromHex("789c63f8cfc0000003010100"));
    const QByteArray iend = pngChunk("IEND", {});
    const struct {
        const char* what;
        QByteArray bytes;
        bool early;
    } cases[] = {
        {"no PNG", QByteArray("\x89PNG"), false},
        {"a whole one", signature + ihdr + idat + iend, false},
        {"bytes after IEND", signature + ihdr + idat + iend + "xyz", false},
        {"the signature alone", signature, true},
        {"cut in a chunk's length", signature + ihdr.left(3), true},
        {"cut in a chunk's data", signature + ihdr + idat.left(14), true},
        {"cut in a chunk's CRC", signature + ihdr + idat.chopped(2), true},
        {"without IEND", signature + ihdr + idat, true},
        {"cut in IEND's type", signature + ihdr + idat + iend.left(6), true},
        {"cut in IEND's CRC, which follows no data", signature + ihdr + idat + iend.left(10), false},
        {"a length no PNG states", signature + QByteArray::fromHex("80000000") + "IHDR", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fw::gfx::PngEndsEarly(c.bytes), c.early) << c.what;
        EXPECT_EQ(fw::gfx::PictureEndsEarly(c.bytes), c.early) << c.what;
    }
}

} // namespace imageio_test
