// Transparent pictures flattened onto a key colour no pixel has at the
// module's 5-6-5 precision, with the key recorded in the bitmap header.
#include "app/core/CCorvaneApp.h"
#include "project/CProjectManager.h"

#include "../resources/BitmapFixtures.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

namespace flatten_transparent_image_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

struct Flatten {
    // Writes the picture, flattens it and returns the file's bytes.
    QByteArray operator()(const QByteArray& picture, const char* name = "p.bmp")
    {
        path = tmp.file(QString::fromLatin1(name));
        EXPECT_TRUE(writeFile(path, picture));
        theApp.m_projectManager.FlattenTransparentImage(path);
        return readFile(path);
    }
    TempFolder tmp;
    QString path;
};

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kClearBlack = 0x00000000u;

} // namespace

TEST(FlattenTransparentImage, PicturesWithoutFullyTransparentPixelsStayAsTheyAre)
{
    struct Case {
        const char* what;
        QByteArray picture;
    };
    const Case cases[] = {
        {"32 bits, every alpha 255", fixtures::bmpFile(3, 2, 32, std::vector<uint32_t>(6, 0xFF123456u))},
        {"32 bits, one alpha 128 and none 0",
         fixtures::bmpFile(3, 2, 32, {0xFF123456u, 0x80FF0000u, kBlack, kBlack, kBlack, kBlack})},
        {"24 bits", fixtures::bmpFile(3, 2, 24, std::vector<uint32_t>(6, kClearBlack))},
        // Alpha bytes that are all 0 are unused: such a bitmap is opaque.
        {"32 bits, every alpha 0", fixtures::bmpFile(3, 2, 32, std::vector<uint32_t>(6, 0x00FF0000u))},
        {"not a picture", QByteArray("BM but nothing more")},
    };
    for (const Case& c : cases) {
        Flatten flatten;
        EXPECT_EQ(flatten(c.picture), c.picture) << c.what;
    }
    Flatten missing;
    theApp.m_projectManager.FlattenTransparentImage(missing.tmp.file("none.bmp"));
    EXPECT_FALSE(QFile::exists(missing.tmp.file("none.bmp")));
}

TEST(FlattenTransparentImage, BlackPictureGetsTheKeyColourRedEight)
{
    Flatten flatten;
    const QByteArray out = flatten(fixtures::bmpFile(2, 2, 32, {kClearBlack, kBlack, kBlack, kClearBlack}));
    ASSERT_GE(out.size(), 54);
    // Reserved bytes 6 to 9: green, blue, 1, red of the key.
    EXPECT_EQ(out.mid(6, 4), QByteArray::fromHex("00000108"));
    EXPECT_EQ(uint8_t(out[28]), 32) << "still 32 bits a pixel";
    const QImage result(flatten.path);
    ASSERT_EQ(result.size(), QSize(2, 2));
    EXPECT_EQ(result.pixel(0, 0) & 0xFFFFFF, 0x080000u) << "transparent: the key";
    EXPECT_EQ(result.pixel(1, 1) & 0xFFFFFF, 0x080000u);
    EXPECT_EQ(result.pixel(1, 0) & 0xFFFFFF, 0x000000u) << "opaque: its own colour";
    // Every alpha byte in the file is 255 now.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(uint8_t(out[54 + i * 4 + 3]), 255) << i;
}

// A 32-bit bitmap of bit fields after a 40-byte header (which has no alpha
// mask) keeps its alpha in the fourth bytes, as an uncompressed one does.
TEST(FlattenTransparentImage, ABitFieldsBitmapsFourthBytesAreItsAlpha)
{
    fixtures::BmpFields f;
    f.width = 2;
    f.height = 1;
    f.bitCount = 32;
    f.compression = 3; // BI_BITFIELDS
    f.masks = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    Flatten flatten;
    const QByteArray out = flatten(fixtures::bmpFile(f, {kClearBlack, 0xFF0000FFu}));
    ASSERT_GE(out.size(), 54);
    EXPECT_EQ(out.mid(6, 4), QByteArray::fromHex("00000108")) << "the key: red 8, code 1";
    const QImage result(flatten.path);
    ASSERT_EQ(result.size(), QSize(2, 1));
    EXPECT_EQ(result.pixel(0, 0) & 0xFFFFFF, 0x080000u) << "transparent: the key";
    EXPECT_EQ(result.pixel(1, 0) & 0xFFFFFF, 0x0000FFu) << "opaque: its own colour";
}

TEST(FlattenTransparentImage, KeyIsTheLowestCodeNoPixelHas)
{
    // Codes 0 (black), 1 (red 8) and 3 (red 24) are taken; a partly
    // transparent pixel counts with its colour and becomes transparent.
    Flatten flatten;
    const QByteArray out =
        flatten(fixtures::bmpFile(4, 1, 32, {kClearBlack, 0xFF080000u, 0x7F180000u, 0xFF0C0000u}));
    // 0x0C is code 1 as well: only the top five bits of red count. Key code
    // 2 is red 16.
    EXPECT_EQ(out.mid(6, 4), QByteArray::fromHex("00000110"));
    const QImage result(flatten.path);
    EXPECT_EQ(result.pixel(2, 0) & 0xFFFFFF, 0x100000u) << "alpha 127 became transparent";
    EXPECT_EQ(result.pixel(3, 0) & 0xFFFFFF, 0x0C0000u);

    // Green and blue codes: blue in the top five bits, green in the middle.
    Flatten other;
    const QByteArray greenKey = other(fixtures::bmpFile(33, 1, 32, [] {
        std::vector<uint32_t> px{kClearBlack};
        for (uint32_t r = 1; r < 32; ++r)
            px.push_back(0xFF000000u | (r << 3) << 16);
        px.push_back(0xFF000000u | 0x08 << 0); // blue 8: code 0x800
        return px;
    }()));
    // Every red-only code 0 to 31 is taken: the key is code 32, green 4.
    EXPECT_EQ(greenKey.mid(6, 4), QByteArray::fromHex("04000100"));
}

TEST(FlattenTransparentImage, PicturesWithAnAlphaChannelOfOtherFormats)
{
    QImage png(2, 1, QImage::Format_ARGB32);
    png.setPixel(0, 0, qRgba(0, 0, 0, 0));
    png.setPixel(1, 0, qRgba(255, 255, 255, 255));
    Flatten flatten;
    ASSERT_TRUE(png.save(flatten.tmp.file("p.png")));
    flatten.path = flatten.tmp.file("p.png");
    theApp.m_projectManager.FlattenTransparentImage(flatten.path);
    const QImage result(flatten.path);
    ASSERT_FALSE(result.isNull()) << "still a PNG file";
    EXPECT_EQ(result.pixel(0, 0), qRgba(8, 0, 0, 255));
    EXPECT_EQ(result.pixel(1, 0), qRgba(255, 255, 255, 255));
}

} // namespace flatten_transparent_image_test
