// What a BMP file's headers say: size and orientation, bits, layout, masks,
// whether the fourth byte of a 32-bit pixel is its alpha, and where a file
// ends too early; fixtures laid out from the format's tables.
#include "fw/gfx/BmpHeader.h"

#include "../resources/BitmapFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace bmpheader_test {

using fixtures::BmpFields;
using fixtures::bmpFile;
using Fault = fw::gfx::BmpHeader::Fault;

namespace {

const std::vector<uint32_t> kRgbMasks{0x00FF0000u, 0x0000FF00u, 0x000000FFu};

BmpFields fields(uint32_t headerSize, int width, int height, int bits, uint32_t compression = 0,
                 std::vector<uint32_t> masks = {}, uint32_t alphaMask = 0)
{
    BmpFields f;
    f.headerSize = headerSize;
    f.width = width;
    f.height = height;
    f.bitCount = uint16_t(bits);
    f.compression = compression;
    f.masks = std::move(masks);
    f.alphaMask = alphaMask;
    return f;
}

QByteArray withSize(QByteArray b, int at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((value >> (8 * i)) & 0xFF);
    return b;
}

} // namespace

TEST(BmpHeader, WhatTheHeadersSay)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QSize size;
        bool topDown;
        int bits;
        bool plain;
        bool fourthByteIsAlpha;
        qint64 pixelsAt;
    };
    const Case cases[] = {
        {"core header, 24 bits", bmpFile(fields(12, 5, 3, 24), {}), {5, 3}, false, 24, false, false, 26},
        {"40 bytes, 24 bits", bmpFile(fields(40, 5, 3, 24), {}), {5, 3}, false, 24, true, false, 54},
        {"40 bytes, 24 bits, top-down", bmpFile(fields(40, 5, -3, 24), {}), {5, 3}, true, 24, false, false, 54},
        {"40 bytes, 32 bits", bmpFile(fields(40, 5, 3, 32), {}), {5, 3}, false, 32, true, true, 54},
        {"40 bytes, bit fields after it", bmpFile(fields(40, 5, 3, 32, 3, kRgbMasks), {}), {5, 3}, false, 32, false,
         true, 66},
        {"108 bytes, 24 bits", bmpFile(fields(108, 5, 3, 24), {}), {5, 3}, false, 24, false, false, 122},
        {"108 bytes, bit fields, empty alpha mask", bmpFile(fields(108, 5, 3, 32, 3, kRgbMasks), {}), {5, 3}, false,
         32, false, true, 122},
        {"108 bytes, bit fields and an alpha mask", bmpFile(fields(108, 5, 3, 32, 3, kRgbMasks, 0xFF000000u), {}),
         {5, 3}, false, 32, false, false, 122},
        {"124 bytes, bit fields, empty alpha mask, top-down", bmpFile(fields(124, 5, -3, 32, 3, kRgbMasks), {}),
         {5, 3}, true, 32, false, true, 138},
        {"124 bytes, red in the fourth byte", bmpFile(fields(124, 5, 3, 32, 3, {0xFF000000u, 0xFF0000u, 0xFF00u}), {}),
         {5, 3}, false, 32, false, false, 138},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fw::gfx::BmpHeader h = fw::gfx::ReadBmpHeader(c.bytes);
        ASSERT_TRUE(h.isBmp);
        EXPECT_EQ(h.fault, Fault::None) << h.Reason().toStdString();
        EXPECT_EQ(h.Size(), c.size);
        EXPECT_EQ(h.topDown, c.topDown);
        EXPECT_EQ(h.bitsPerPixel, c.bits);
        EXPECT_EQ(h.IsPlainForm(), c.plain);
        EXPECT_EQ(h.FourthByteIsAlpha(), c.fourthByteIsAlpha);
        EXPECT_EQ(h.pixelsAt, c.pixelsAt);
        EXPECT_TRUE(h.judged);
    }
    const fw::gfx::BmpHeader masks = fw::gfx::ReadBmpHeader(bmpFile(fields(108, 5, 3, 32, 3, kRgbMasks, 0xFF000000u), {}));
    EXPECT_EQ(masks.redMask, 0x00FF0000u);
    EXPECT_EQ(masks.blueMask, 0x000000FFu);
    EXPECT_EQ(masks.alphaMask, 0xFF000000u);
    EXPECT_FALSE(fw::gfx::ReadBmpHeader(QByteArray("GIF89a")).isBmp);
    EXPECT_FALSE(fw::gfx::ReadBmpHeader(bmpFile(fields(40, 5, 3, 8, 1), {})).judged) << "RLE is not judged";
}

TEST(BmpHeader, FilesThatEndTooEarlyOrStateNoPictureAreRefusedWithTheirReason)
{
    const QByteArray whole = bmpFile(fields(40, 5, 3, 24), {});
    const QByteArray bitFields = bmpFile(fields(40, 5, 3, 32, 3, kRgbMasks), {});
    const QByteArray v5 = bmpFile(fields(124, 5, 3, 32, 3, kRgbMasks), {});
    struct Case {
        const char* what;
        QByteArray bytes;
        Fault fault;
        const char* reason;
    };
    const Case cases[] = {
        {"the two bytes \"BM\"", QByteArray("BM"), Fault::CutInHeaders, "it ends within its headers"},
        {"the file header alone", whole.left(14), Fault::CutInHeaders, "it ends within its headers"},
        {"a 40-byte header cut at 30 bytes", whole.left(30), Fault::CutInHeaders, "it ends within its headers"},
        {"a 124-byte header cut at 100 bytes", v5.left(100), Fault::CutInHeaders, "it ends within its headers"},
        {"the masks after a 40-byte header cut", bitFields.left(60), Fault::CutInHeaders,
         "it ends within its headers"},
        {"one byte of the pixels short", whole.chopped(1), Fault::CutInPixels,
         "it ends before the last row of its pixels"},
        {"no pixels", whole.left(54), Fault::CutInPixels, "it ends before the last row of its pixels"},
        {"a top-down file short of a row", bmpFile(fields(124, 5, -3, 32, 3, kRgbMasks), {}, 2), Fault::CutInPixels,
         "it ends before the last row of its pixels"},
        {"a core header short of a row", bmpFile(fields(12, 5, 3, 24), {}, 2), Fault::CutInPixels,
         "it ends before the last row of its pixels"},
        {"a width of 0", bmpFile(fields(40, 0, 3, 24), {}), Fault::SizeOutOfRange, "its size 0x3 is out of range"},
        {"a height of 0x80000000", withSize(whole, 22, 0x80000000u), Fault::SizeOutOfRange,
         "its size 5x2147483648 is out of range"},
        // The size is read first: a stated size no picture has is the reason
        // however short the file is.
        {"40000 wide in 28 bytes", withSize(whole, 18, 40000).left(28), Fault::SizeOutOfRange,
         "its size 40000x3 is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fw::gfx::BmpHeader h = fw::gfx::ReadBmpHeader(c.bytes);
        EXPECT_EQ(h.fault, c.fault);
        EXPECT_EQ(h.Reason(), c.reason);
        EXPECT_EQ(h.Refusal("/p/DI0001-x.bmp"), QString("\"/p/DI0001-x.bmp\" does not load: ") + c.reason);
        EXPECT_EQ(h.IsCut(), c.fault != Fault::SizeOutOfRange);
    }
    // Read from a file, only its first bytes are taken, and its length.
    testsupport::TempFolder dir;
    ASSERT_TRUE(testsupport::writeFile(dir.file("p.bmp"), v5.chopped(3)));
    EXPECT_EQ(fw::gfx::ReadBmpHeader(dir.file("p.bmp")).fault, Fault::CutInPixels);
    ASSERT_TRUE(testsupport::writeFile(dir.file("p.bmp"), v5));
    EXPECT_EQ(fw::gfx::ReadBmpHeader(dir.file("p.bmp")).fault, Fault::None);
    EXPECT_FALSE(fw::gfx::ReadBmpHeader(dir.file("missing.bmp")).isBmp);
}

} // namespace bmpheader_test
