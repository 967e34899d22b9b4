// One table of BMP files, laid out from the format's tables (12-, 40-, 52-,
// 56-, 64-, 108- and 124-byte headers, 4, 8, 16, 24 and 32 bits, colour
// tables, bit fields with and without an alpha mask, rows top-down, rows
// stated at 0 or within the colour table, planes other than 1, damaged
// headers, files cut in their headers and in their pixels), and a JPEG of
// 12-bit samples, through every path that takes a picture: the page's
// picture cache, the preview pane, the icon-library thumbnails, the three
// imports (the project's icons, an icon library, an animation's frames),
// the compile's module picture converter (icons, page pictures, icon
// library pictures), and the resolution converter as a picture and as a
// frame. Each path takes the same files at the same size with the same
// alpha and the colours an outside reader reads, the compile writes what
// the page shows, and each path refuses the same files for the same reason,
// saying it in one wording.
#include "../dialogs/DialogTestSupport.h"
#include "../resources/BitmapFixtures.h"
#include "TestSupport.h"

#include "app/CImageViewDockable.h"
#include "app/core/CCorvaneApp.h"
#include "dialogs/CAniProperty.h"
#include "dialogs/CLibIconSetDlg.h"
#include "dialogs/CResolutionConverter.h"
#include "dialogs/CThumbnailLoader.h"
#include "project/BitmapKeyMark.h"
#include "resources/CAnimationTable.h"
#include "resources/CImagesTable.h"
#include "resources/ClibIconTable.h"
#include "fw/gfx/ImageIO.h"
#include "fw/gfx/PictureCache.h"
#include "project/ProjectStamp.h"
#include "resources/ResourceTexts.h"
#include "resources/CImageConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace picture_paths_test {

using fixtures::BmpFields;
using fixtures::bmpFile;
using testsupport::haveProgram;
using testsupport::readFile;
using testsupport::run;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

constexpr int kWidth = 8, kHeight = 4;
// The left half (200, 40, 10) and opaque; the right half (10, 40, 200),
// its fourth byte 0: clear where that byte is the picture's alpha.
constexpr uint32_t kLeft = 0xFFC8280Au, kRight = 0x000A28C8u;
const QRgb kLeftColour = qRgb(200, 40, 10), kRightColour = qRgb(10, 40, 200);
// The preview's checkerboard at (6, 1): its light grey square.
const QRgb kBoard = qRgb(204, 204, 204);
const std::vector<uint32_t> kRgbMasks{0x00FF0000u, 0x0000FF00u, 0x000000FFu};

std::vector<uint32_t> halves(bool fourthBytesZero = false)
{
    std::vector<uint32_t> px(size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            px[size_t(y * kWidth + x)] = (x < kWidth / 2 ? kLeft : kRight) & (fourthBytesZero ? 0x00FFFFFFu : ~0u);
    return px;
}

BmpFields fieldsOf(uint32_t headerSize, bool topDown, int bits, uint32_t compression = 0, uint32_t alphaMask = 0)
{
    BmpFields f;
    f.headerSize = headerSize;
    f.width = kWidth;
    f.height = topDown ? -kHeight : kHeight;
    f.bitCount = uint16_t(bits);
    f.compression = compression;
    if (compression == 3)
        f.masks = kRgbMasks;
    f.alphaMask = alphaMask;
    return f;
}

QByteArray bmp(uint32_t headerSize, bool topDown, int bits, uint32_t compression = 0, uint32_t alphaMask = 0,
               bool fourthBytesZero = false, int rowsPresent = -1)
{
    return bmpFile(fieldsOf(headerSize, topDown, bits, compression, alphaMask), halves(fourthBytesZero), rowsPresent);
}

// A bitmap of the fields changed by `change`.
template <class Change>
QByteArray bmpWith(uint32_t headerSize, int bits, Change change, int rowsPresent = -1)
{
    BmpFields f = fieldsOf(headerSize, false, bits);
    change(f);
    return bmpFile(f, halves(), rowsPresent);
}

// Bit fields that put red in the fourth byte, green in the third and blue
// in the second: those fourth bytes are colour, not alpha.
const std::vector<uint32_t> kHighMasks{0xFF000000u, 0x00FF0000u, 0x0000FF00u};

QByteArray highMasks(uint32_t headerSize)
{
    BmpFields f = fieldsOf(headerSize, false, 32, 3);
    f.masks = kHighMasks;
    std::vector<uint32_t> px = halves();
    for (uint32_t& p : px)
        p = (p & 0x00FFFFFFu) << 8;
    return bmpFile(f, px);
}

QByteArray withField(QByteArray b, int at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((value >> (8 * i)) & 0xFF);
    return b;
}

void put16(QByteArray& b, uint32_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8 & 0xFF));
}

void put32(QByteArray& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A bitmap of 8 bits a pixel: a colour table of 256 entries (1 the left
// colour, 2 the right one, the others grey), rows of indices; or of 16 bits
// a pixel, uncompressed (5-5-5: x, then red, green and blue of 5 bits each).
// Both as a painting program writes them into a project's folder.
QByteArray deeperBitmap(int bits)
{
    const int rowBytes = (kWidth * bits / 8 + 3) / 4 * 4;
    const uint32_t colours = bits == 8 ? 256 : 0;
    const uint32_t offBits = 54 + 4 * colours;
    QByteArray b("BM");
    put32(b, offBits + uint32_t(rowBytes * kHeight)); // bfSize
    put32(b, 0);                                      // bfReserved1, bfReserved2
    put32(b, offBits);                                // bfOffBits
    put32(b, 40);                                     // biSize
    put32(b, kWidth);                                 // biWidth
    put32(b, kHeight);                                // biHeight
    put16(b, 1);                                      // biPlanes
    put16(b, uint32_t(bits));                         // biBitCount
    put32(b, 0);                                      // biCompression: BI_RGB
    put32(b, uint32_t(rowBytes * kHeight));           // biSizeImage
    put32(b, 2835);                                   // biXPelsPerMeter
    put32(b, 2835);                                   // biYPelsPerMeter
    put32(b, colours);                                // biClrUsed
    put32(b, 0);                                      // biClrImportant
    for (uint32_t i = 0; i < colours; ++i)
        put32(b, i == 1 ? (kLeft & 0xFFFFFF) : i == 2 ? (kRight & 0xFFFFFF) : 0x808080); // blue, green, red, 0
    const auto five = [](uint32_t rgb) {
        return uint32_t((rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31));
    };
    for (int r = 0; r < kHeight; ++r) {
        QByteArray row;
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t colour = x < kWidth / 2 ? kLeft : kRight;
            if (bits == 8)
                row.append(char(x < kWidth / 2 ? 1 : 2));
            else
                put16(row, five(colour));
        }
        b += row + QByteArray(rowBytes - row.size(), '\0');
    }
    return b;
}

// The 5-5-5 colours of the two halves, each 5-bit value widened by
// repeating its high bits.
const QRgb kLeft555 = qRgb(206, 41, 8), kRight555 = qRgb(8, 41, 206);

// A bitmap of 16 bits a pixel: the left half stores `left`, the right half
// `right`; 5-5-5 without masks, else the bit fields given (after a 40-byte
// header, or in a 52-, 56-, 108- or 124-byte one).
QByteArray bmp16(uint32_t headerSize, const std::vector<uint32_t>& masks, uint16_t left, uint16_t right)
{
    BmpFields f = fieldsOf(headerSize, false, 16, masks.empty() ? 0 : 3);
    f.masks = masks;
    std::vector<uint32_t> px(size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            px[size_t(y * kWidth + x)] = x < kWidth / 2 ? left : right;
    return bmpFile(f, px);
}

const std::vector<uint32_t> k565{0xF800u, 0x07E0u, 0x001Fu}, k555{0x7C00u, 0x03E0u, 0x001Fu};
// White, and the grey of 15 of 31 (31 of 63 green): 123 (125) where each
// channel is widened by repeating its high bits.
constexpr uint16_t kWhite565 = 0xFFFF, kGrey565 = 15 << 11 | 31 << 5 | 15;
constexpr uint16_t kWhite555 = 0x7FFF, kGrey555 = 15 << 10 | 15 << 5 | 15;
const QRgb kWhite = qRgb(255, 255, 255), kGrey565Colour = qRgb(123, 125, 123), kGrey555Colour = qRgb(123, 123, 123);

// A bitmap of 4 bits a pixel, its colour table of 16 entries (1 the left
// colour, 2 the right one, the others grey), none counted in its header.
QByteArray bmp4()
{
    BmpFields f = fieldsOf(40, false, 4);
    f.table = std::vector<uint32_t>(16, 0x808080);
    f.table[1] = kLeft & 0xFFFFFF;
    f.table[2] = kRight & 0xFFFFFF;
    std::vector<uint32_t> px(size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            px[size_t(y * kWidth + x)] = x < kWidth / 2 ? 1 : 2;
    return bmpFile(f, px);
}

// A bitmap of a core header, 8 bits a pixel, a colour table of 252 entries,
// fewer than its indices (the left colour at the left half's index, the
// right one at the right half's, the others grey), its rows stated to start
// where the table ends (byte 782): a core header counts no entries.
QByteArray core252()
{
    BmpFields f = fieldsOf(12, false, 8);
    f.table = std::vector<uint32_t>(252, 0x808080);
    f.table[kLeft & 0xFF] = kLeft & 0xFFFFFF;
    f.table[kRight & 0xFF] = kRight & 0xFFFFFF;
    return bmpFile(f, halves());
}

// A bitmap of 32 bits a pixel, bit fields of 11, 11 and 10 bits: the left
// half's values scale to the left colour, the right half's to the right.
QByteArray wideMasks32()
{
    BmpFields f = fieldsOf(40, false, 32, 3);
    f.masks = {0xFFE00000u, 0x001FFC00u, 0x000003FFu};
    std::vector<uint32_t> px(size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            px[size_t(y * kWidth + x)] = x < kWidth / 2 ? 1605u << 21 | 321u << 10 | 40u : 80u << 21 | 321u << 10 | 802u;
    return bmpFile(f, px);
}

// Three 16-bit masks over the same bits: white, and the grey of 0x8000.
const std::vector<uint32_t> kAll16{0xFFFFu, 0xFFFFu, 0xFFFFu};
const QRgb kGrey8000 = qRgb(128, 128, 128);

// A JPEG of 8 x 4 pixels of 12-bit samples, from the format's tables: the
// start of image; a quantisation table of 16-bit entries, all 1; the frame
// header of extended sequential coding (SOF1) with a precision of 12, one
// component; a DC and an AC Huffman table of one code each (the 1-bit code
// 0 for difference category 0, and for the end of block); the scan header;
// one block of those two codes (bits 00, padded with 1s); the end of image.
QByteArray twelveBitJpeg()
{
    QByteArray j = QByteArray::fromHex("FFD8");
    j += QByteArray::fromHex("FFDB008310");
    for (int i = 0; i < 64; ++i)
        j += QByteArray::fromHex("0001");
    j += QByteArray::fromHex("FFC1000B0C0004000801011100");
    j += QByteArray::fromHex("FFC4001400") + QByteArray::fromHex("01") + QByteArray(15, '\0') + QByteArray(1, '\0');
    j += QByteArray::fromHex("FFC4001410") + QByteArray::fromHex("01") + QByteArray(15, '\0') + QByteArray(1, '\0');
    j += QByteArray::fromHex("FFDA0008010100003F00");
    j += QByteArray::fromHex("3F");
    j += QByteArray::fromHex("FFD9");
    return j;
}

struct Case {
    const char* what;
    QByteArray bytes;
    bool alpha;         // the right half is clear
    const char* reason; // null: a whole picture
    QRgb left = kLeftColour, right = kRightColour;
    // What an outside reader reads of the file: null, the colours above;
    // empty where it reads no such form.
    const char* outside = nullptr;
    // The file the outside reader reads in its place, where it refuses a
    // field every other decoder passes over (planes, rows stated at 0):
    // the same picture with that field put right. Empty: the file itself.
    QByteArray outsideReads = {};
    const char* extension = "bmp";
};

const QByteArray kPlain24 = bmp(40, false, 24);

const Case kCases[] = {
    {"a core header, 24 bits", bmp(12, false, 24), false, nullptr},
    {"a 40-byte header, 24 bits", kPlain24, false, nullptr},
    {"a 40-byte header, 24 bits, top-down", bmp(40, true, 24), false, nullptr},
    {"a 40-byte header, 24 bits, a colour table of 256 (rows at 1078)",
     bmpWith(40, 24, [](BmpFields& f) { f.colours = 256; }), false, nullptr},
    {"a 40-byte header, 24 bits, a colour table of 300 (rows at 1254)",
     bmpWith(40, 24, [](BmpFields& f) { f.colours = 300; }), false, nullptr},
    {"a 40-byte header, 24 bits, a gap before the rows",
     bmpWith(40, 24, [](BmpFields& f) { f.offBits = 200; }), false, nullptr},
    {"a 40-byte header, 32 bits", bmp(40, false, 32), true, nullptr},
    {"a 40-byte header, 32 bits, a colour table of 256",
     bmpWith(40, 32, [](BmpFields& f) { f.colours = 256; }), true, nullptr},
    {"a 40-byte header, 32 bits, every fourth byte 0", bmp(40, false, 32, 0, 0, true), false, nullptr},
    {"a 40-byte header, 32 bits, top-down", bmp(40, true, 32), true, nullptr},
    {"a 40-byte header, bit fields", bmp(40, false, 32, 3), true, nullptr},
    {"a 64-byte header, 24 bits", bmp(64, false, 24), false, nullptr},
    // ImageMagick reads no bit fields after a 64-byte header.
    {"a 64-byte header, bit fields", bmp(64, false, 32, 3), true, nullptr, kLeftColour, kRightColour, ""},
    {"a 64-byte header, bit fields, red in the fourth byte", highMasks(64), false, nullptr, kLeftColour,
     kRightColour, ""},
    {"a 108-byte header, 24 bits", bmp(108, false, 24), false, nullptr},
    {"a 108-byte header, 32 bits", bmp(108, false, 32), true, nullptr},
    {"a 108-byte header, bit fields, an empty alpha mask", bmp(108, false, 32, 3), true, nullptr},
    {"a 108-byte header, bit fields and an alpha mask", bmp(108, false, 32, 3, 0xFF000000u), true, nullptr},
    {"a 124-byte header, 24 bits", bmp(124, false, 24), false, nullptr},
    {"a 124-byte header, 32 bits", bmp(124, false, 32), true, nullptr},
    {"a 124-byte header, bit fields, an empty alpha mask", bmp(124, false, 32, 3), true, nullptr},
    {"a 124-byte header, bit fields, an empty alpha mask, top-down", bmp(124, true, 32, 3), true, nullptr},
    {"a 124-byte header, bit fields and an alpha mask", bmp(124, false, 32, 3, 0xFF000000u), true, nullptr},
    {"a 124-byte header, bit fields and an alpha mask, top-down", bmp(124, true, 32, 3, 0xFF000000u), true, nullptr},
    {"a 124-byte header, bit fields, red in the fourth byte", highMasks(124), false, nullptr},
    {"8 bits a pixel, a colour table", deeperBitmap(8), false, nullptr},
    {"4 bits a pixel, 16 entries none counted", bmp4(), false, nullptr},
    // 16 bits: each channel widened by repeating its high bits.
    {"16 bits a pixel", deeperBitmap(16), false, nullptr, kLeft555, kRight555},
    {"16 bits, 5-5-5: white and mid-grey", bmp16(40, {}, kWhite555, kGrey555), false, nullptr, kWhite,
     kGrey555Colour},
    {"16 bits, 5-5-5 bit fields: white and mid-grey", bmp16(40, k555, kWhite555, kGrey555), false, nullptr, kWhite,
     kGrey555Colour},
    {"16 bits, 5-6-5 bit fields: white and mid-grey", bmp16(40, k565, kWhite565, kGrey565), false, nullptr, kWhite,
     kGrey565Colour},
    {"16 bits, 5-6-5 in a 56-byte header", bmp16(56, k565, kWhite565, kGrey565), false, nullptr, kWhite,
     kGrey565Colour},
    {"16 bits, 5-6-5 in a 108-byte header", bmp16(108, k565, kWhite565, kGrey565), false, nullptr, kWhite,
     kGrey565Colour},
    {"16 bits, 5-6-5 in a 124-byte header: grey and white", bmp16(124, k565, kGrey565, kWhite565), false, nullptr,
     kGrey565Colour, kWhite},
    // A mask wider than 8 bits: its channel scaled to 8 bits.
    {"16 bits, the three masks all 16 bits: white and grey", bmp16(40, kAll16, 0xFFFF, 0x8000), false, nullptr,
     kWhite, kGrey8000},
    {"32 bits, bit fields of 11, 11 and 10 bits", wideMasks32(), false, nullptr},
    // A core header's colour table ends where its rows start.
    {"a core header, 8 bits, 252 colours, rows at 782", core252(), false, nullptr},
    // The OS/2 2.x header of 16 bytes, cut: refused for that.
    {"a 16-byte header, 23 bytes", withField(kPlain24, 14, 16).left(23), false, "it ends within its headers"},
    {"a 16-byte header, 24 bytes", withField(kPlain24, 14, 16).left(24), false, "it ends within its headers"},
    // The masks in the header's own fields, as the 108-byte one holds them.
    {"a 56-byte header, bit fields and an alpha mask", bmp(56, false, 32, 3, 0xFF000000u), true, nullptr},
    {"a 56-byte header, bit fields and an alpha mask, top-down", bmp(56, true, 32, 3, 0xFF000000u), true, nullptr},
    {"a 56-byte header, bit fields, an empty alpha mask", bmp(56, false, 32, 3), true, nullptr},
    {"a 56-byte header, 32 bits", bmp(56, false, 32), true, nullptr},
    {"a 56-byte header, 24 bits", bmp(56, false, 24), false, nullptr},
    {"a 52-byte header, bit fields", bmp(52, false, 32, 3), true, nullptr},
    // Planes are passed over; rows stated at 0 are those after the headers
    // and the colour table.
    {"0 planes", bmpWith(40, 24, [](BmpFields& f) { f.planes = 0; }), false, nullptr, kLeftColour, kRightColour,
     nullptr, kPlain24},
    {"2 planes", bmpWith(40, 24, [](BmpFields& f) { f.planes = 2; }), false, nullptr, kLeftColour, kRightColour,
     nullptr, kPlain24},
    {"30 000 planes", bmpWith(40, 24, [](BmpFields& f) { f.planes = 30000; }), false, nullptr, kLeftColour,
     kRightColour, nullptr, kPlain24},
    {"a 32-bit file of 0 planes", bmpWith(40, 32, [](BmpFields& f) { f.planes = 0; }), true, nullptr, kLeftColour,
     kRightColour, nullptr, bmp(40, false, 32)},
    {"a core header of 2 planes", bmpWith(12, 24, [](BmpFields& f) { f.planes = 2; }), false, nullptr, kLeftColour,
     kRightColour, nullptr, bmp(12, false, 24)},
    {"24 bits, rows stated at 0", withField(kPlain24, 10, 0), false, nullptr, kLeftColour, kRightColour, nullptr,
     kPlain24},
    {"a core header, rows stated at 0", withField(bmp(12, false, 24), 10, 0), false, nullptr, kLeftColour,
     kRightColour, nullptr, bmp(12, false, 24)},
    {"24 bits, a colour table of 256, rows stated at 0",
     withField(bmpWith(40, 24, [](BmpFields& f) { f.colours = 256; }), 10, 0), false, nullptr, kLeftColour,
     kRightColour, nullptr, bmpWith(40, 24, [](BmpFields& f) { f.colours = 256; })},
    {"bit fields after a 40-byte header, rows stated at 0", withField(bmp(40, false, 32, 3), 10, 0), true, nullptr,
     kLeftColour, kRightColour, nullptr, bmp(40, false, 32, 3)},
    {"a 124-byte header, rows stated at 0", withField(bmp(124, false, 32, 3, 0xFF000000u), 10, 0), true, nullptr,
     kLeftColour, kRightColour, nullptr, bmp(124, false, 32, 3, 0xFF000000u)},
    {"8 bits, a colour table, rows stated at 0", withField(deeperBitmap(8), 10, 0), false, nullptr, kLeftColour,
     kRightColour, nullptr, deeperBitmap(8)},
    {"4 bits, 16 entries none counted, rows stated at 0", withField(bmp4(), 10, 0), false, nullptr, kLeftColour,
     kRightColour, nullptr, bmp4()},
    {"a 40-byte header cut at 40 bytes", kPlain24.left(40), false, "it ends within its headers"},
    {"a 108-byte header cut at 100 bytes", bmp(108, false, 32, 3).left(100), false, "it ends within its headers"},
    {"the masks after a 40-byte header cut", bmp(40, false, 32, 3).left(60), false, "it ends within its headers"},
    {"the masks after a 64-byte header cut", bmp(64, false, 32, 3).left(84), false, "it ends within its headers"},
    {"a core header, cut in its headers", bmp(12, false, 24).left(20), false, "it ends within its headers"},
    {"a 24-bit file one byte short", kPlain24.chopped(1), false, "it ends before the last row of its pixels"},
    {"a colour table's file one byte short", bmpWith(40, 24, [](BmpFields& f) { f.colours = 256; }).chopped(1),
     false, "it ends before the last row of its pixels"},
    {"a 124-byte header, bit fields, a row short", bmp(124, false, 32, 3, 0, false, 3), false,
     "it ends before the last row of its pixels"},
    {"a top-down file a row short", bmp(40, true, 32, 0, 0, false, 3), false,
     "it ends before the last row of its pixels"},
    {"a core header, a row short", bmp(12, false, 24, 0, 0, false, 3), false,
     "it ends before the last row of its pixels"},
    {"a 66-byte header", bmp(66, false, 24), false,
     "its information header of 66 bytes is of no form that is read (12, 16, 40, 52, 56, 64, 108 or more)"},
    {"a 60-byte header", bmp(60, false, 32, 3), false,
     "its information header of 60 bytes is of no form that is read (12, 16, 40, 52, 56, 64, 108 or more)"},
    {"a width of -127", bmpWith(40, 24, [](BmpFields& f) { f.width = -127; }), false,
     "its size -127x4 is out of range"},
    {"3 000 000 x 2 000 000", bmpWith(40, 24, [](BmpFields& f) { f.width = 3000000; f.height = 2000000; }, 0),
     false, "its size 3000000x2000000 is out of range"},
    {"7 bits a pixel", bmpWith(40, 7, [](BmpFields&) {}, 0), false,
     "it states 7 bits a pixel (1, 4, 8, 16, 24 or 32 are read)"},
    {"JPEG compression", bmpWith(40, 24, [](BmpFields& f) { f.compression = 4; }), false,
     "its compression 4 is of no form that is read (0 to 3)"},
    {"the rows stated within the headers", bmpWith(40, 24, [](BmpFields& f) { f.offBits = 30; }), false,
     "its pixels are stated to start at byte 30, within its headers (54 bytes)"},
    {"the rows stated on the masks after a 40-byte header", bmpWith(40, 32, [](BmpFields& f) {
         f.compression = 3;
         f.masks = kRgbMasks;
         f.offBits = 54;
     }),
     false, "its pixels are stated to start at byte 54, within its headers (66 bytes)"},
    {"the rows stated past the end", withField(kPlain24, 10, 5000), false,
     "its pixels are stated to start at byte 5000, past its end (150 bytes)"},
    {"8 bits, the rows stated within the colour table", withField(deeperBitmap(8), 10, 94), false,
     "its pixels are stated to start at byte 94, within its colour table (bytes 54 to 1077)"},
    {"8 bits, the rows stated at the colour table's last entry", withField(deeperBitmap(8), 10, 1074), false,
     "its pixels are stated to start at byte 1074, within its colour table (bytes 54 to 1077)"},
    {"4 bits, the rows stated on the 16 entries none counted", withField(bmp4(), 10, 54), false,
     "its pixels are stated to start at byte 54, within its colour table (bytes 54 to 117)"},
    {"a JPEG of 12-bit samples", twelveBitJpeg(), false, "its 12-bit samples are not supported (8-bit ones are)",
     kLeftColour, kRightColour, nullptr, {}, "jpg"},
};

QRgb rgbOf(QRgb pixel) { return pixel | 0xFF000000u; }

uint16_t codeAt(const QByteArray& modulePixels, int index)
{
    return uint16_t(uint8_t(modulePixels[2 * index]) | uint8_t(modulePixels[2 * index + 1]) << 8);
}

// The module's code of a colour: blue in the top five bits, green in the
// middle six, red in the low five.
uint16_t codeOf(QRgb c) { return uint16_t((qBlue(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | (qRed(c) >> 3)); }

CResolutionConverter sameSize()
{
    ResolutionConversionPlan plan;
    plan.projectVersion = plan.newProjectVersion = stamp::kCurrent;
    return CResolutionConverter(plan);
}

// What the editor shows of a picture file: its size, the colour of its top
// left pixel, and the alpha of its clear half.
void expectShownAsTheSource(const QString& path, const Case& c)
{
    QString why;
    const QImage shown = CImageViewDockable::LoadPicture(path, &why);
    ASSERT_EQ(shown.size(), QSize(kWidth, kHeight)) << why.toStdString();
    EXPECT_EQ(shown.pixel(0, 0), c.left);
    EXPECT_EQ(rgbOf(shown.pixel(kWidth - 1, kHeight - 1)), c.right);
    EXPECT_EQ(qAlpha(shown.pixel(kWidth - 1, kHeight - 1)), c.alpha ? 0 : 255);
}

// The page shows a picture file as its module gets it: the compile's
// module pixels are the codes of the page's colours, every pixel.
void expectCompiledAsThePageShows(const QString& path, const QString& compiled)
{
    fw::gfx::ClearPictureCache();
    const QImage page = fw::gfx::CachedPicture(path);
    CImageConverter compile;
    ASSERT_EQ(compile.WriteIconFile(path, compiled, 0), 1) << compile.LastError().toStdString();
    const QByteArray pixels = readFile(compiled).mid(6);
    ASSERT_EQ(page.size(), QSize(kWidth, kHeight));
    ASSERT_EQ(pixels.size(), kWidth * kHeight * 2);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(codeAt(pixels, y * kWidth + x), codeOf(page.pixel(x, y))) << x << "," << y;
}

// An outside reader's size and colours of a picture file, as "w h r,g,b
// r,g,b" of its top left and bottom right pixels (their colour channels as
// stored: the outside reader's alpha of 32-bit bitmaps is a guess of its
// own).
QString outsideReading(const QString& path)
{
    const QString channel = QStringLiteral("%[fx:int(255*p{%1}.%2+0.5)]");
    QString format = QStringLiteral("%w %h");
    for (const char* at : {"0,0", "7,3"})
        format += QStringLiteral(" ") + channel.arg(at, "r") + ',' + channel.arg(at, "g") + ',' + channel.arg(at, "b");
    const auto r = run("convert", {path, "-alpha", "off", "-format", format, "info:"});
    return r.exitCode == 0 ? QString::fromUtf8(r.out).trimmed() : QString::fromUtf8(r.err);
}

// What the editor shows of an imported picture file: the two colours, the
// right half clear (transparent, or the key colour its file records) where
// the source's is.
void expectImportedAsTheSource(const QString& file, const Case& c)
{
    ASSERT_FALSE(file.isEmpty()) << "nothing imported";
    QString why;
    const QImage shown = CImageViewDockable::LoadPicture(file, &why);
    ASSERT_EQ(shown.size(), QSize(kWidth, kHeight)) << why.toStdString();
    uint32_t key = 0;
    QFile f(file);
    const bool keyed = f.open(QIODevice::ReadOnly) && bmpmark::ReadKeyColour(f.read(bmpmark::kHeaderSize), &key);
    const QRgb keyRgb = qRgb(int(key & 0xFF), int(key >> 8 & 0xFF), int(key >> 16 & 0xFF));
    const auto clear = [&](QRgb p) { return qAlpha(p) == 0 || (keyed && rgbOf(p) == keyRgb); };
    const QRgb left = shown.pixel(0, 0), right = shown.pixel(kWidth - 1, kHeight - 1);
    EXPECT_EQ(rgbOf(left), c.left);
    EXPECT_FALSE(clear(left));
    EXPECT_EQ(clear(right), c.alpha) << std::hex << right;
    if (!c.alpha)
        EXPECT_EQ(rgbOf(right), c.right);
    // An outside reader sees the colours the editor shows (the key colour
    // where the picture is clear).
    if (file.endsWith(".bmp") && haveProgram("convert")) {
        const auto rgb = [](QRgb p) { return QStringLiteral("%1,%2,%3").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)); };
        EXPECT_EQ(outsideReading(file), QStringLiteral("8 4 ") + rgb(left) + ' ' + rgb(right));
    }
}

QString coloursText(const Case& c)
{
    const auto rgb = [](QRgb p) { return QStringLiteral("%1,%2,%3").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)); };
    return QStringLiteral("8 4 ") + rgb(c.left) + ' ' + rgb(c.right);
}

// A stand-in project whose transparent pictures are flattened as the
// project's own are: their clear pixels take a key colour the file records.
struct FlatteningHost : FakeHost {
    void FlattenTransparentImage(const QString& path) override
    {
        FakeHost::FlattenTransparentImage(path);
        theApp.m_projectManager.FlattenTransparentImage(path);
    }
    void FlattenTransparentFrames(const QStringList& paths) override
    {
        flattened << paths;
        theApp.m_projectManager.FlattenTransparentFrames(paths);
    }
};

// The one file in a folder; empty when there is none (or more).
QString onlyFile(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files);
    return names.size() == 1 ? QDir(folder).filePath(names.front()) : QString();
}

// What the three imports make of a picture file, each into a new project:
// the file each wrote (empty when none) and the lines each printed.
struct Imports {
    FlatteningHost host;
    QString icon, libraryIcon, frame;
    QStringList iconLines, libraryLines, frameLines;

    explicit Imports(const QString& path)
    {
        ScriptedDialogs ui;
        CImagesTable icons;
        icons.SetHost(&host);
        icons.ImportImage(path);
        icon = onlyFile(host.icons);
        iconLines = ui.lines;

        ui.lines.clear();
        ClibIconTable libraries;
        libraries.SetHost(&host);
        libraries.CreateLibrary();
        ClibIconPackage* library = libraries.GetList().back();
        {
            CLibIconSetDlg dialog(library, &host);
            ui.files = {path};
            dialog.OnImportIcons();
        }
        libraryIcon = library->GetIcons().isEmpty() ? QString() : library->GetIcons().front()->m_strPath;
        libraryLines = ui.lines;

        ui.lines.clear();
        CAnimationTable animations;
        animations.SetHost(&host);
        animations.CreateAnimation();
        {
            CAniProperty dialog(animations.GetList().back(), &host);
            ui.files = {path};
            dialog.OnImportImages();
            frame = onlyFile(host.GetAnimationTempDir());
            // Kept past the dialog, which empties its scratch folder.
            if (!frame.isEmpty()) {
                const QString kept = host.dir.file("frame-" + QFileInfo(frame).fileName());
                QFile::copy(frame, kept);
                frame = kept;
            }
        }
        frameLines = ui.lines;
    }
};

} // namespace

TEST(PicturePaths, EveryPathTakesTheSameBitmapsAndRefusesTheSameForTheSameReason)
{
    theApp.m_Multilingual.SetLanguage(0); // the reasons in English
    const bool magick = haveProgram("convert");
    TempFolder dir;
    // The preview shows a whole picture first: a refused one leaves the
    // last picture shown.
    CImageViewDockable pane(QStringLiteral("Preview"));
    const QString shownFirst = dir.file("first.bmp");
    ASSERT_TRUE(writeFile(shownFirst, bmp(40, false, 24)));
    pane.ShowImage(shownFirst);
    ASSERT_EQ(pane.ComposedImage().size(), QSize(kWidth, kHeight));

    int n = 0;
    // Each case on its own: a fatal failure of one leaves the others run.
    const auto check = [&](const Case& c) {
        SCOPED_TRACE(c.what);
        // A new name for each, as the pictures' caches know them by path.
        const QString path =
            dir.file(QStringLiteral("DI%1-picture.%2").arg(++n, 4, 10, QChar('0')).arg(QLatin1String(c.extension)));
        ASSERT_TRUE(writeFile(path, c.bytes));
        const bool bitmap = QLatin1String(c.extension) == QLatin1String("bmp");
        const QString icon = dir.file(QStringLiteral("icon%1.bin").arg(n));
        const QString page = dir.file(QStringLiteral("page%1.bin").arg(n));
        const QString libraryPixels = dir.file(QStringLiteral("library%1.bin").arg(n));
        const QString asPicture = dir.file(QStringLiteral("picture%1.bmp").arg(n));
        const QString asFrame = dir.file(QStringLiteral("frame%1.bmp").arg(n));
        CImageConverter compile;
        QString pageWhy, previewWhy, thumbnailWhy, pictureWhy, frameWhy;
        QSize thumbnailOf;
        const QImage cached = fw::gfx::CachedPicture(path);
        fw::gfx::LoadImageFrame(path, 0, &pageWhy);
        const QImage shownBefore = pane.ComposedImage();
        pane.ShowImage(path);
        const QImage preview = CImageViewDockable::LoadPicture(path, &previewWhy);
        const QImage thumbnail = CThumbnailLoader::MakeThumbnail(path, &thumbnailOf, &thumbnailWhy);
        const int iconWritten = compile.WriteIconFile(path, icon, 0);
        const QString iconWhy = compile.LastError();
        const int pageWritten = compile.ConvertPicture(path, page);
        const QString pagePictureWhy = compile.LastError();
        // An icon library's picture of any kind, as its compile converts it.
        const int libraryWritten = compile.ConvertFileToRgb565(path, libraryPixels);
        const QString libraryWhy = compile.LastError();
        const bool picture = sameSize().ConvertPicture(path, asPicture, QSize(), false, &pictureWhy);
        const bool frame = sameSize().ConvertPicture(path, asFrame, QSize(), true, &frameWhy);
        const Imports imported(path);

        if (c.reason) {
            const QString refusal = "\"" + path + "\" does not load: " + c.reason;
            EXPECT_TRUE(cached.isNull());
            EXPECT_TRUE(fw::gfx::CachedPictureSize(path).isEmpty());
            EXPECT_EQ(pageWhy, refusal);
            EXPECT_TRUE(pane.ComposedImage() == shownBefore) << "the preview keeps its last picture";
            EXPECT_TRUE(preview.isNull());
            EXPECT_EQ(previewWhy, refusal);
            EXPECT_TRUE(thumbnail.isNull());
            EXPECT_EQ(thumbnailWhy, refusal);
            // The compile takes the project's icons and page pictures as
            // bitmaps only; an icon library's pictures of any kind. An icon
            // the decoder refuses though its headers allow a picture may
            // have its picture kept as a JPEG beside it: the compile looks
            // for it, and says so.
            const QString companion = fw::gfx::StatedRefusal(path).isEmpty()
                                          ? refusal + "; no icons folder to look for a companion of " + path + " in"
                                          : refusal;
            if (bitmap) {
                EXPECT_EQ(iconWritten, 0);
                EXPECT_EQ(iconWhy, companion);
                EXPECT_EQ(pageWritten, 0);
                EXPECT_EQ(pagePictureWhy, refusal);
            }
            EXPECT_EQ(libraryWritten, 0);
            EXPECT_EQ(libraryWhy, companion);
            EXPECT_FALSE(picture);
            EXPECT_EQ(pictureWhy, refusal);
            EXPECT_FALSE(frame);
            EXPECT_EQ(frameWhy, refusal);
            for (const QString& made : {icon, page, libraryPixels, asPicture, asFrame})
                EXPECT_FALSE(QFileInfo::exists(made)) << made.toStdString();
            // Each import says it, once, for the same reason in the same
            // words, and takes nothing.
            const QStringList line{"ERROR:Can not import." + refusal};
            EXPECT_EQ(imported.iconLines, line);
            EXPECT_EQ(imported.libraryLines, line);
            EXPECT_EQ(imported.frameLines, line);
            EXPECT_TRUE(imported.icon.isEmpty()) << imported.icon.toStdString();
            EXPECT_TRUE(imported.libraryIcon.isEmpty()) << imported.libraryIcon.toStdString();
            EXPECT_TRUE(imported.frame.isEmpty()) << imported.frame.toStdString();
            return;
        }

        // An outside reader takes the fixture for what it is (or the same
        // picture with the field it refuses put right).
        const QString outside = c.outside ? QString::fromLatin1(c.outside) : coloursText(c);
        if (magick && !outside.isEmpty()) {
            QString read = path;
            if (!c.outsideReads.isEmpty()) {
                read = dir.file(QStringLiteral("outside%1.bmp").arg(n));
                ASSERT_TRUE(writeFile(read, c.outsideReads));
                EXPECT_NE(outsideReading(path), outside) << "the outside reader refuses the field";
            }
            EXPECT_EQ(outsideReading(read), outside);
        }

        // The page: the picture's colours (the module shows no alpha of a
        // bitmap) and its size, for the drawing and for the element's size.
        ASSERT_EQ(cached.size(), QSize(kWidth, kHeight)) << pageWhy.toStdString();
        EXPECT_EQ(rgbOf(cached.pixel(0, 0)), c.left);
        EXPECT_EQ(rgbOf(cached.pixel(kWidth - 1, kHeight - 1)), c.right);
        EXPECT_EQ(fw::gfx::CachedPictureSize(path), QSize(kWidth, kHeight));

        // The preview: the clear half shows the checkerboard.
        const QImage composed = pane.ComposedImage();
        ASSERT_EQ(composed.size(), QSize(kWidth, kHeight));
        EXPECT_EQ(composed.pixel(1, 1), c.left);
        EXPECT_EQ(composed.pixel(6, 1), c.alpha ? kBoard : c.right);
        expectShownAsTheSource(path, c);

        // The thumbnail: the picture's size, its clear half clear (and
        // white, the list's transparent colour).
        ASSERT_FALSE(thumbnail.isNull()) << thumbnailWhy.toStdString();
        EXPECT_EQ(thumbnailOf, QSize(kWidth, kHeight));
        EXPECT_EQ(qAlpha(thumbnail.pixel(10, 17)), c.left == kWhite ? 0 : 255);
        EXPECT_EQ(qAlpha(thumbnail.pixel(60, 17)), c.alpha || c.right == kWhite ? 0 : 255);

        // The compile: the icon file's size and the module pixels of the
        // colours, rows from the top; the page picture the same pixels;
        // every pixel the code of the colour the page shows.
        ASSERT_EQ(iconWritten, 1) << iconWhy.toStdString();
        const QByteArray iconFile = readFile(icon);
        ASSERT_EQ(iconFile.size(), 6 + kWidth * kHeight * 2);
        EXPECT_EQ(iconFile.left(6), QByteArray("\x00\x08\x00\x04\x00\x01", 6));
        EXPECT_EQ(codeAt(iconFile.mid(6), 0), codeOf(c.left));
        EXPECT_EQ(codeAt(iconFile.mid(6), kWidth * kHeight - 1), codeOf(c.right));
        ASSERT_EQ(pageWritten, 1) << pagePictureWhy.toStdString();
        EXPECT_EQ(readFile(page), iconFile.mid(6));
        ASSERT_GT(libraryWritten, 0) << libraryWhy.toStdString();
        EXPECT_EQ(readFile(libraryPixels), iconFile.mid(6));
        expectCompiledAsThePageShows(path, dir.file("shown.bin"));

        // The imports: the project's icons, an icon library, an animation's
        // frames each take the picture as the preview shows it, its clear
        // half clear, and say nothing but that it was taken; the compile
        // writes what the page shows of the bitmaps they made.
        SCOPED_TRACE(imported.iconLines.join('\n').toStdString() + "\n" + imported.libraryLines.join('\n').toStdString() +
                     "\n" + imported.frameLines.join('\n').toStdString());
        expectImportedAsTheSource(imported.icon, c);
        expectImportedAsTheSource(imported.libraryIcon, c);
        expectImportedAsTheSource(imported.frame, c);
        EXPECT_TRUE(imported.libraryLines.isEmpty());
        EXPECT_TRUE(imported.frameLines.isEmpty());
        for (const QString& made : {imported.icon, imported.libraryIcon, imported.frame})
            if (made.endsWith(".bmp"))
                expectCompiledAsThePageShows(made, dir.file("imported.bin"));

        // The resolution converter, as a picture and as a frame: the editor
        // shows the copy as it showed the source (a frame has no alpha), an
        // outside reader reads the same, and the compile makes the same
        // module pixels of it.
        ASSERT_TRUE(picture) << pictureWhy.toStdString();
        ASSERT_TRUE(frame) << frameWhy.toStdString();
        for (const QString& copy : {asPicture, asFrame}) {
            SCOPED_TRACE(copy.toStdString());
            expectShownAsTheSource(copy, c);
            // A frame keeps its headers (a 64-byte one, say); a copy holds
            // the colours the editor showed.
            if (magick && (copy == asPicture || !outside.isEmpty()))
                EXPECT_EQ(outsideReading(copy), coloursText(c));
            CImageConverter again;
            const QString recompiled = dir.file("again.bin");
            ASSERT_EQ(again.WriteIconFile(copy, recompiled, 0), 1) << again.LastError().toStdString();
            EXPECT_EQ(readFile(recompiled), iconFile);
            // Written bottom-up, as the module picture converter reads it.
            EXPECT_FALSE(fw::gfx::ReadBmpHeader(copy).topDown);
        }
    };
    for (const Case& c : kCases)
        check(c);
}

// A JPEG or GIF cut in its pixel data is decoded with made-up rows for what
// it lacks: every path refuses it, as a bitmap cut short, for the same
// reason (the page, the preview, the thumbnails, the importers and the
// resolution converter); a whole one is taken at its size. The files are an
// outside encoder's: baseline and progressive JPEG, a GIF of one frame and
// one of two.
TEST(PicturePaths, AJpegOrGifCutShortIsRefusedOnEveryPathForTheSameReason)
{
    if (!haveProgram("convert"))
        GTEST_SKIP() << "ImageMagick's convert is missing";
    theApp.m_Multilingual.SetLanguage(0); // the reasons in English
    TempFolder dir;
    QByteArray baseline, progressive;
    for (auto [interlace, bytes] : {std::pair{"none", &baseline}, std::pair{"JPEG", &progressive}}) {
        const QString made = dir.file(QStringLiteral("made-%1.jpg").arg(interlace));
        const auto r = run("convert", {"-seed", "7", "-size", "64x32", "plasma:fractal", "-quality", "90",
                                       "-interlace", interlace, made});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        *bytes = readFile(made);
        ASSERT_GT(bytes->size(), 1500) << "most of it the scans' data";
    }
    QByteArray gif, animated;
    for (auto [frames, bytes] : {std::pair{1, &gif}, std::pair{2, &animated}}) {
        const QString made = dir.file(QStringLiteral("made-%1.gif").arg(frames));
        QStringList arguments{"-seed", "7", "-size", "64x32", "plasma:fractal"};
        if (frames == 2)
            arguments << "-size" << "64x32" << "plasma:fractal" << "-delay" << "10";
        const auto r = run("convert", arguments << made);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        *bytes = readFile(made);
        ASSERT_GT(bytes->size(), 1500) << "most of it the image's data";
        ASSERT_TRUE(bytes->endsWith(';')) << "the trailer";
    }
    const QString cutPixels = "it ends before the last row of its pixels";
    const struct {
        const char* what;
        QByteArray bytes;
        bool cut;
        const char* extension = "jpg";
    } cases[] = {
        {"a whole baseline JPEG", baseline, false},
        {"a whole progressive JPEG", progressive, false},
        {"a whole JPEG with bytes after its end", baseline + QByteArray(16, '\0'), false},
        {"a baseline JPEG cut in its scan", baseline.left(baseline.size() * 3 / 4), true},
        {"a progressive JPEG cut in its scans", progressive.left(progressive.size() * 3 / 4), true},
        {"a JPEG without its end marker", baseline.chopped(2), true},
        {"a whole GIF", gif, false, "gif"},
        {"a whole GIF of two frames", animated, false, "gif"},
        {"a GIF without its trailer", gif.chopped(1), false, "gif"},
        {"a GIF cut in its image's data", gif.left(gif.size() * 3 / 4), true, "gif"},
        {"a GIF of two frames cut in the second", animated.left(animated.size() * 7 / 8), true, "gif"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path =
            dir.file(QStringLiteral("DI%1-picture.%2").arg(++n, 4, 10, QChar('0')).arg(c.extension));
        ASSERT_TRUE(writeFile(path, c.bytes));
        QString pageWhy, previewWhy, thumbnailWhy;
        QSize thumbnailOf;
        const QImage page = fw::gfx::LoadImageFrame(path, 0, &pageWhy);
        const QImage cached = fw::gfx::CachedPicture(path);
        const QImage preview = CImageViewDockable::LoadPicture(path, &previewWhy);
        const QImage thumbnail = CThumbnailLoader::MakeThumbnail(path, &thumbnailOf, &thumbnailWhy);
        fw::gfx::ImageFrameReader reader(path);
        const QImage first = reader.Next();
        const QString converted = dir.file(QStringLiteral("converted%1.jpg").arg(n));
        QString convertedWhy;
        const bool convertedOk =
            sameSize().ConvertPicture(path, converted, QSize(), false, &convertedWhy, fw::gfx::SaveFormat::Jpeg);
        if (c.cut) {
            const QString refusal = "\"" + path + "\" does not load: " + cutPixels;
            EXPECT_TRUE(page.isNull());
            EXPECT_EQ(pageWhy, refusal);
            EXPECT_TRUE(cached.isNull());
            EXPECT_TRUE(fw::gfx::CachedPictureSize(path).isEmpty());
            EXPECT_TRUE(preview.isNull());
            EXPECT_EQ(previewWhy, refusal);
            EXPECT_TRUE(thumbnail.isNull());
            EXPECT_EQ(thumbnailWhy, refusal);
            EXPECT_TRUE(IsCutShortPicture(path, first)) << "the importers refuse it";
            EXPECT_FALSE(convertedOk);
            EXPECT_EQ(convertedWhy, refusal);
            EXPECT_FALSE(QFileInfo::exists(converted));
            continue;
        }
        EXPECT_EQ(page.size(), QSize(64, 32)) << pageWhy.toStdString();
        EXPECT_EQ(cached.size(), QSize(64, 32));
        EXPECT_EQ(fw::gfx::CachedPictureSize(path), QSize(64, 32));
        EXPECT_EQ(preview.size(), QSize(64, 32)) << previewWhy.toStdString();
        EXPECT_FALSE(thumbnail.isNull()) << thumbnailWhy.toStdString();
        EXPECT_EQ(thumbnailOf, QSize(64, 32));
        EXPECT_FALSE(IsCutShortPicture(path, first));
        ASSERT_TRUE(convertedOk) << convertedWhy.toStdString();
        EXPECT_EQ(fw::gfx::LoadImageFrame(converted, 0).size(), QSize(64, 32));
    }
}

} // namespace picture_paths_test
