// What a BMP file's headers say: size and orientation, bits, layout, masks,
// whether the fourth byte of a 32-bit pixel is its alpha, and where a file
// ends too early; fixtures laid out from the format's tables.
#include "fw/gfx/BmpHeader.h"

#include "../resources/BitmapFixtures.h"
#include "TestSupport.h"

#include <QtEndian>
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

// A file on disk is read as its bytes in memory are: the masks that follow
// a 64-byte header (past the first 70 bytes) are read, so bit fields that
// put red in the fourth byte leave it no alpha, on the page, the compile
// and the converter alike.
TEST(BmpHeader, AFileIsReadAsItsBytesAreWhateverItsHeadersLength)
{
    testsupport::TempFolder dir;
    const std::vector<uint32_t> high{0xFF000000u, 0x00FF0000u, 0x0000FF00u};
    struct Case {
        const char* what;
        QByteArray bytes;
        uint32_t red;
        bool fourthByteIsAlpha;
    };
    const Case cases[] = {
        {"a 64-byte header, red in the fourth byte", bmpFile(fields(64, 4, 4, 32, 3, high), {}), 0xFF000000u, false},
        {"a 64-byte header, the usual masks", bmpFile(fields(64, 4, 4, 32, 3, kRgbMasks), {}), 0x00FF0000u, true},
        {"a 40-byte header, red in the fourth byte", bmpFile(fields(40, 4, 4, 32, 3, high), {}), 0xFF000000u, false},
        {"a 124-byte header, red in the fourth byte", bmpFile(fields(124, 4, 4, 32, 3, high), {}), 0xFF000000u,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.file("p.bmp");
        ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
        const fw::gfx::BmpHeader whole = fw::gfx::ReadBmpHeader(c.bytes);
        const fw::gfx::BmpHeader file = fw::gfx::ReadBmpHeader(path);
        EXPECT_EQ(whole.fault, Fault::None) << whole.Reason().toStdString();
        EXPECT_EQ(file.fault, whole.fault);
        EXPECT_EQ(whole.redMask, c.red);
        EXPECT_EQ(file.redMask, c.red);
        EXPECT_EQ(file.greenMask, whole.greenMask);
        EXPECT_EQ(file.blueMask, whole.blueMask);
        EXPECT_EQ(whole.FourthByteIsAlpha(), c.fourthByteIsAlpha);
        EXPECT_EQ(file.FourthByteIsAlpha(), c.fourthByteIsAlpha);
        EXPECT_EQ(file.pixelsAt, whole.pixelsAt);
    }
}

// Headers the decoder cannot take, and rows stated where no rows are, are
// refused for what they state, before anything is decoded.
TEST(BmpHeader, HeadersTheDecoderCannotTakeAreRefusedForWhatTheyState)
{
    const QByteArray whole = bmpFile(fields(40, 5, 3, 24), {});
    const auto withOffset = [](QByteArray b, uint32_t offset) { return withSize(std::move(b), 10, offset); };
    struct Case {
        const char* what;
        QByteArray bytes;
        Fault fault;
        const char* reason;
    };
    BmpFields table = fields(40, 5, 3, 24);
    table.colours = 256;
    BmpFields palette = fields(40, 5, 3, 8);
    palette.colours = 16;
    BmpFields fullPalette = fields(40, 5, 3, 4); // 16 entries, none counted
    fullPalette.table = std::vector<uint32_t>(16, 0x808080);
    const Case cases[] = {
        {"a 66-byte header", bmpFile(fields(66, 5, 3, 24), {}), Fault::HeaderForm,
         "its information header of 66 bytes is of no form that is read (12, 16, 40, 52, 56, 64, 108 or more)"},
        {"a 100-byte header", bmpFile(fields(100, 5, 3, 24), {}), Fault::HeaderForm,
         "its information header of 100 bytes is of no form that is read (12, 16, 40, 52, 56, 64, 108 or more)"},
        {"a 48-byte header", bmpFile(fields(48, 5, 3, 24), {}), Fault::HeaderForm,
         "its information header of 48 bytes is of no form that is read (12, 16, 40, 52, 56, 64, 108 or more)"},
        {"7 bits a pixel", bmpFile(fields(40, 5, 3, 7), {}), Fault::BitCount,
         "it states 7 bits a pixel (1, 4, 8, 16, 24 or 32 are read)"},
        {"PNG compression", bmpFile(fields(40, 5, 3, 24, 5), {}), Fault::Compression,
         "its compression 5 is of no form that is read (0 to 3)"},
        {"alpha bit fields", bmpFile(fields(40, 5, 3, 32, 6, {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u}), {}),
         Fault::Compression, "its compression 6 is of no form that is read (0 to 3)"},
        {"rows at byte 1", withOffset(whole, 1), Fault::PixelsInHeaders,
         "its pixels are stated to start at byte 1, within its headers (54 bytes)"},
        {"rows within a colour table of 16", withOffset(bmpFile(palette, {}), 58), Fault::PixelsInColourTable,
         "its pixels are stated to start at byte 58, within its colour table (bytes 54 to 117)"},
        {"rows at a colour table's last entry", withOffset(bmpFile(palette, {}), 114), Fault::PixelsInColourTable,
         "its pixels are stated to start at byte 114, within its colour table (bytes 54 to 117)"},
        {"rows within the 16 entries 4 bits index", withOffset(bmpFile(fullPalette, {}), 54),
         Fault::PixelsInColourTable,
         "its pixels are stated to start at byte 54, within its colour table (bytes 54 to 117)"},
        {"rows on the masks", withOffset(bmpFile(fields(40, 5, 3, 32, 3, kRgbMasks), {}), 60), Fault::PixelsInHeaders,
         "its pixels are stated to start at byte 60, within its headers (66 bytes)"},
        {"rows past the end", withOffset(whole, 100000), Fault::PixelsPastEnd,
         "its pixels are stated to start at byte 100000, past its end (102 bytes)"},
        {"rows after a colour table, one byte short", bmpFile(table, {}).chopped(1), Fault::CutInPixels,
         "it ends before the last row of its pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fw::gfx::BmpHeader h = fw::gfx::ReadBmpHeader(c.bytes);
        EXPECT_EQ(h.fault, c.fault);
        EXPECT_EQ(h.Reason(), c.reason);
        EXPECT_EQ(h.Refusal("/p/x.bmp"), QString("\"/p/x.bmp\" does not load: ") + c.reason);
        EXPECT_FALSE(h.IsCut() && c.fault != Fault::CutInPixels);
    }
    // The rows of a 24-bit file with a colour table start where it says.
    const fw::gfx::BmpHeader h = fw::gfx::ReadBmpHeader(bmpFile(table, {}));
    EXPECT_EQ(h.fault, Fault::None);
    EXPECT_EQ(h.pixelsAt, 54 + 1024);
    EXPECT_TRUE(h.IsPlainForm());
}

// What every decoder takes though the headers say otherwise: planes are
// not judged, rows stated at byte 0 are those after the headers and the
// colour table, the 52- and 56-byte headers hold the masks as the first
// fields of the 108-byte one. Each file is given to the decoder as its
// headers state.
TEST(BmpHeader, PlanesRowsAtZeroAndTheMaskHeadersAreReadAsTheyStand)
{
    const auto withOffset = [](QByteArray b, uint32_t offset) { return withSize(std::move(b), 10, offset); };
    BmpFields planes0 = fields(40, 5, 3, 24);
    planes0.planes = 0;
    BmpFields planes30000 = fields(40, 5, 3, 24);
    planes30000.planes = 30000;
    BmpFields corePlanes = fields(12, 5, 3, 24);
    corePlanes.planes = 2;
    BmpFields table = fields(40, 5, 3, 24);
    table.colours = 256;
    BmpFields palette = fields(40, 5, 3, 8);
    palette.table = std::vector<uint32_t>(256, 0x808080); // 256, none counted
    BmpFields corePalette = fields(12, 5, 3, 4);
    corePalette.table = std::vector<uint32_t>(16, 0x808080);
    // A core header states no table size: 252 entries of 3 bytes end at
    // byte 782, where its rows are stated to start.
    BmpFields core252 = fields(12, 5, 3, 8);
    core252.table = std::vector<uint32_t>(252, 0x808080);
    struct Case {
        const char* what;
        QByteArray bytes;
        quint16 planes;
        qint64 pixelsAt;
        quint32 alphaMask = 0;
    };
    const Case cases[] = {
        {"0 planes", bmpFile(planes0, {}), 0, 54},
        {"30000 planes", bmpFile(planes30000, {}), 30000, 54},
        {"a core header of 2 planes", bmpFile(corePlanes, {}), 2, 26},
        {"rows at 0, 24 bits", withOffset(bmpFile(fields(40, 5, 3, 24), {}), 0), 1, 54},
        {"rows at 0, a core header", withOffset(bmpFile(fields(12, 5, 3, 24), {}), 0), 1, 26},
        {"rows at 0 after bit fields", withOffset(bmpFile(fields(40, 5, 3, 32, 3, kRgbMasks), {}), 0), 1, 66},
        {"rows at 0 after a colour table of 256", withOffset(bmpFile(table, {}), 0), 1, 54 + 1024},
        {"rows at 0 after the 256 entries 8 bits index", withOffset(bmpFile(palette, {}), 0), 1, 54 + 1024},
        {"rows at 0 after a core header's 16 entries of 3 bytes", withOffset(bmpFile(corePalette, {}), 0), 1,
         26 + 48},
        {"a core header's table of 252 entries at 8 bits", bmpFile(core252, {}), 1, 26 + 252 * 3},
        {"a 124-byte header, rows at 0", withOffset(bmpFile(fields(124, 5, 3, 32, 3, kRgbMasks), {}), 0), 1, 138},
        {"a 52-byte header, bit fields", bmpFile(fields(52, 5, 3, 32, 3, kRgbMasks), {}), 1, 66},
        {"a 56-byte header, bit fields and an alpha mask",
         bmpFile(fields(56, 5, 3, 32, 3, kRgbMasks, 0xFF000000u), {}), 1, 70, 0xFF000000u},
        {"a 56-byte header, 16 bits, 5-6-5", bmpFile(fields(56, 5, 3, 16, 3, {0xF800u, 0x07E0u, 0x001Fu}), {}), 1,
         70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fw::gfx::BmpHeader h = fw::gfx::ReadBmpHeader(c.bytes);
        ASSERT_EQ(h.fault, Fault::None) << h.Reason().toStdString();
        EXPECT_EQ(h.planes, c.planes);
        EXPECT_EQ(h.pixelsAt, c.pixelsAt);
        EXPECT_EQ(h.alphaMask, c.alphaMask);
        EXPECT_TRUE(h.DecoderMisreads());
        // The decoder's bytes: one plane, the rows' offset where they are,
        // a 108-byte header holding the masks; nothing to misread in them.
        const QByteArray decoded = fw::gfx::AsTheDecoderReadsIt(c.bytes, h);
        const fw::gfx::BmpHeader d = fw::gfx::ReadBmpHeader(decoded);
        ASSERT_EQ(d.fault, Fault::None) << d.Reason().toStdString();
        EXPECT_FALSE(d.DecoderMisreads());
        EXPECT_EQ(d.planes, 1);
        EXPECT_EQ(d.Size(), h.Size());
        EXPECT_EQ(d.redMask, h.redMask);
        EXPECT_EQ(d.alphaMask, h.alphaMask);
        EXPECT_EQ(decoded.mid(d.pixelsAt), c.bytes.mid(h.pixelsAt)) << "the same rows";
    }
    // The forms it reads as they are go to the decoder unchanged.
    const QByteArray plain = bmpFile(fields(108, 5, 3, 32, 3, kRgbMasks, 0xFF000000u), {});
    EXPECT_FALSE(fw::gfx::ReadBmpHeader(plain).DecoderMisreads());
    EXPECT_EQ(fw::gfx::AsTheDecoderReadsIt(plain, fw::gfx::ReadBmpHeader(plain)), plain);
}

// A header shorter than 40 bytes and not the core one (the OS/2 2.x form
// of 16 bytes, say) is left to the decoder: its fields are not read, and
// the file goes to the decoder as it stands, however short.
TEST(BmpHeader, AHeaderLeftToTheDecoderGoesToItAsItStands)
{
    const QByteArray whole = bmpFile(fields(40, 5, 3, 24), {});
    for (const uint32_t headerSize : {0u, 1u, 20u, 39u})
        for (int length = 18; length <= 30; ++length) {
            SCOPED_TRACE(std::to_string(headerSize) + "-byte header, " + std::to_string(length) + " bytes");
            const QByteArray file = withSize(whole, 14, headerSize).left(length);
            const fw::gfx::BmpHeader h = fw::gfx::ReadBmpHeader(file);
            EXPECT_EQ(h.fault, Fault::None);
            EXPECT_FALSE(h.DecoderMisreads());
            EXPECT_EQ(fw::gfx::AsTheDecoderReadsIt(file, h), file);
        }
}

// Bit fields with a mask wider than 8 bits, which the decoder reads as 0:
// the decoder is given 32-bit pixels whose each such channel is scaled to
// 8 bits, as other readers scale it; a narrower channel keeps its value
// and its width, for the decoder and the widening after it.
TEST(BmpHeader, MasksWiderThanEightBitsAreGivenToTheDecoderScaled)
{
    struct Case {
        const char* what;
        int bits;
        std::vector<uint32_t> masks;
        std::vector<uint32_t> pixels; // stored values
        std::vector<uint32_t> masksGiven;
        std::vector<uint32_t> pixelsGiven;
    };
    const Case cases[] = {
        {"16 bits, each mask all 16", 16, {0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0x8000, 0x0101, 0},
         {0xFF0000, 0xFF00, 0xFF}, {0xFFFFFF, 0x808080, 0x010101, 0}},
        {"32 bits, 11-11-10", 32, {0xFFE00000u, 0x001FFC00u, 0x000003FFu},
         {0xFFFFFFFFu, 1605u << 21 | 321u << 10 | 40u, 80u << 21 | 321u << 10 | 802u, 0},
         {0xFF0000, 0xFF00, 0xFF}, {0xFFFFFF, 0xC8280A, 0x0A28C8, 0}},
        {"16 bits, 5-bit red and green, 16-bit blue", 16, {0x7C00, 0x03E0, 0xFFFF}, {0x7FFF, 0x0000, 0x4210, 0x8000},
         {0x1F0000, 0x1F00, 0xFF}, {0x1F1F7F, 0x000000, 0x101042, 0x000080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpFields f = fields(40, 2, -2, c.bits, 3, c.masks);
        const QByteArray file = bmpFile(f, c.pixels);
        const fw::gfx::BmpHeader h = fw::gfx::ReadBmpHeader(file);
        ASSERT_EQ(h.fault, Fault::None);
        EXPECT_TRUE(h.HasWideChannel());
        EXPECT_TRUE(h.DecoderMisreads());
        const QByteArray given = fw::gfx::AsTheDecoderReadsIt(file, h);
        const fw::gfx::BmpHeader d = fw::gfx::ReadBmpHeader(given);
        ASSERT_EQ(d.fault, Fault::None) << d.Reason().toStdString();
        EXPECT_FALSE(d.DecoderMisreads());
        EXPECT_EQ(d.headerSize, fw::gfx::BmpHeader::kV4Header);
        EXPECT_EQ(d.bitsPerPixel, 32);
        EXPECT_EQ(d.Size(), h.Size());
        EXPECT_TRUE(d.topDown);
        EXPECT_EQ((std::vector<uint32_t>{d.redMask, d.greenMask, d.blueMask}), c.masksGiven);
        EXPECT_EQ(d.alphaMask, 0u);
        std::vector<uint32_t> pixels;
        for (int i = 0; i < 4; ++i)
            pixels.push_back(qFromLittleEndian<quint32>(given.constData() + d.pixelsAt + 4 * i));
        EXPECT_EQ(pixels, c.pixelsGiven);
        EXPECT_EQ(given.size(), d.pixelsAt + 16);
    }
}

} // namespace bmpheader_test
