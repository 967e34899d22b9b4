/*
 * Turns a byte string into pixels using glyph cells read from font blocks, or a TrueType face for
 * font ids 224 to 231. SelectFont resolves a name in the library and stores ids, cell sizes and
 * shared data blocks. DrawString then normalises the box and alignment, builds a Canvas over the
 * target picture, lets an aligner measure the text and set m_penX, and hands over to the text
 * drawer for m_kind. Drawers look up one Glyph per character, and the glyph drawers paint it and
 * advance m_penX. ScanInkExtent passes its result through the m_ink members, so those hold just
 * the last glyph scanned.
 */
#include "fonts/CFontSimulator.h"

#include "fonts/GlyphTables.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/files/FolderListing.h"
#include "fw/gfx/CDC.h"
#include "fw/gfx/GlyphFace.h"
#include "fw/text/CodePage.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

// The pixels of one DrawString: the context's picture, its clip, and the
// box's top-left corner as the origin of the text's coordinates.
struct CFontSimulator::Canvas {
    QImage* image = nullptr;
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    bool direct = false; // 32-bit pixels written straight into the scanlines
    int left = 0;
    int top = 0;
    CRect clip;
    QRgb argb = 0;
    QColor colour;

    // Takes coordinates relative to the box corner and tests each pixel against the clip, whereas
    // put expects picture coordinates that glyphRow has already narrowed.
    void paint(int x, int y)
    {
        x += left;
        y += top;
        if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
            return;
        if (direct)
            reinterpret_cast<QRgb*>(bits + y * bytesPerLine)[x] = argb;
        else
            image->setPixelColor(x, y, colour);
    }

    // The set bits of columns [c0, c1) of one glyph row, column c painted
    // as a `scale` x `rows` block at text x = x0 + scale c, text row y;
    // text x outside [xLo, xHi) is left out, and so is whatever the clip
    // leaves out.
    void glyphRow(const uint8_t* row, int c0, int c1, int x0, int scale, int y, int rows, int xLo, int xHi)
    {
        // Text to picture coordinates; the bounds narrowed to the clip.
        x0 += left;
        // Both the text's own limits and the clip are merged here once, so the loops below need no
        // further test against the picture's edges.
        xLo = std::max(xLo + left, clip.left);
        xHi = std::min(xHi + left, clip.right);
        int y0 = y + top;
        int y1 = y0 + rows;
        y0 = std::max(y0, clip.top);
        y1 = std::min(y1, clip.bottom);
        if (xLo >= xHi || y0 >= y1)
            return;
        // Columns whose block can reach into [xLo, xHi).
        c0 = std::max(c0, floorDiv(xLo - x0 - (scale - 1), scale) + ((xLo - x0 - (scale - 1)) % scale != 0 ? 1 : 0));
        // c1 ends after the last column whose left edge lies before xHi, and c0 is the matching
        // rounded-up division. With scale 2, x0 = 10, xLo = 13 and xHi = 15, c0 becomes 1 (pixels
        // 12 and 13) and c1 becomes 3 (column 2 covers 14 and 15). Blocks may straddle either
        // limit, so the scaled path still tests each pixel.
        c1 = std::min(c1, floorDiv(xHi - x0 - 1, scale) + 1);
        // The test c0 < c1 comes first because an empty range could make c1 - 1 negative and the
        // shift meaningless.
        for (int b = c0 >> 3; c0 < c1 && b <= (c1 - 1) >> 3; ++b) {
            unsigned v = row[b];
            if (!v)
                continue;
            // Only the columns of [c0, c1) in this byte.
            const int first = std::max(c0 - b * 8, 0);
            const int last = std::min(c1 - b * 8, 8);
            // Bit 7 is the leftmost column. For first = 2 and last = 5 the masks 0x3F and 0x7F8
            // leave 0x38, which is columns 2, 3 and 4.
            v &= (0xFFu >> first) & (0xFFu << (8 - last));
            // This path writes scanline y0 alone, so it depends on callers with scale 1 passing
            // rows = 1, as drawGlyph and drawGlyphCell do.
            if (scale == 1 && direct) {
                // The column range keeps every pixel inside [xLo, xHi).
                auto* line = reinterpret_cast<QRgb*>(bits + y0 * bytesPerLine);
                while (v) {
                    // v is a 32-bit value below 256, so 24 of its leading zeros are not part of
                    // the byte: 0x38 has 26, giving column 2. The loop condition keeps v nonzero,
                    // for which the builtin is defined.
                    const int bit = __builtin_clz(v) - 24;
                    v &= ~(0x80u >> bit);
                    line[x0 + b * 8 + bit] = argb;
                }
                continue;
            }
            while (v) {
                const int bit = __builtin_clz(v) - 24;
                v &= ~(0x80u >> bit);
                const int x = x0 + scale * (b * 8 + bit);
                for (int yy = y0; yy < y1; ++yy)
                    for (int dx = 0; dx < scale; ++dx)
                        if (x + dx >= xLo && x + dx < xHi)
                            put(x + dx, yy);
            }
        }
    }

    // Does no bounds check. A caller must have limited x and y to the clip, or the direct write
    // lands outside the scanline.
    void put(int x, int y)
    {
        if (direct)
            reinterpret_cast<QRgb*>(bits + y * bytesPerLine)[x] = argb;
        else
            image->setPixelColor(x, y, colour);
    }

    // Integer division in C++ rounds toward zero, which would be one column off for text starting
    // left of the limit. Here -3 over 2 gives -2 instead of -1. b must be positive.
    static int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
};

namespace {

// A glyph of `cell` bytes at `offset` of a block, when it lies wholly inside.
const uint8_t* cellAt(const QByteArray& block, uint64_t offset, uint64_t cell)
{
    // Offsets are computed in 64 bits by the callers, so a large index fails this test instead of
    // wrapping round to some other glyph. A null result means "no bitmap" to the drawers.
    if (block.isEmpty() || offset >= static_cast<uint64_t>(block.size()) ||
        offset + cell > static_cast<uint64_t>(block.size()))
        return nullptr;
    // The pointer borrows the block's storage. A Glyph is therefore good only while the member
    // holding that block is unchanged, that is until the next SelectFont.
    return reinterpret_cast<const uint8_t*>(block.constData()) + offset;
}

// The glyph data of a library entry, bounded by its recorded size.
QByteArray dataOf(const QByteArray& data, uint32_t size)
{
    if (data.isNull() || size == 0)
        return {};
    // A recorded size beyond the data gives the whole block, which shares its storage with the
    // library's; a smaller one gives a shortened copy.
    return size < static_cast<uint32_t>(data.size()) ? data.left(size) : data;
}

CFontSimulator::Glyph cellGlyph(uint16_t code, uint16_t bytesPerRow, uint16_t rows, uint16_t width,
                                const uint8_t* bits)
{
    CFontSimulator::Glyph g;
    g.code = code;
    g.bytesPerRow = bytesPerRow;
    g.rows = rows;
    g.width = width;
    g.bits = bits;
    return g;
}

// A glyph of a directory entry over the given bits.
CFontSimulator::Glyph entryGlyph(const GlyphEntry& e, const uint8_t* bits)
{
    return cellGlyph(e.code, static_cast<uint16_t>(e.bytesPerRow), e.height, e.width, bits);
}

} // namespace

CFontSimulator::CFontSimulator() = default;
// Defined here, where GlyphFace.h is included, because the unique_ptr member needs the complete
// type to delete the face and the header only declares it.
CFontSimulator::~CFontSimulator() = default;

// Resolved anew at each call, so a library set with SetFontLibrary counts from the next look-up
// on. Glyph blocks already selected stay as they are.
CFontLibrary& CFontSimulator::library() const { return m_pLibrary ? *m_pLibrary : FontLibrary(); }

void CFontSimulator::SetColors(COLORREF text, COLORREF background, int backgroundMode)
{
    m_textColor = text;
    m_bkColor = background;
    m_bkMode = backgroundMode;
}

// Leaves m_fontId and m_kind alone; callers set those themselves. With the blocks empty, the
// drawers find no bitmap whatever m_kind still says.
void CFontSimulator::clearFont()
{
    m_fullWidth = m_fullHeight = 0;
    m_fullBytesPerRow = 0;
    m_doubleSize = 0;
    m_fullData.clear();
    m_halfHeight = m_halfWidth = m_halfBytesPerRow = 0;
    m_halfData.clear();
    m_upperData.clear();
    m_numberData.clear();
}

// The id decides the family: 224 and up TrueType, 160 to 223 user fonts, below that project fonts.
// The tests run from the highest range down, so each needs a lower bound only.
int CFontSimulator::SelectFont(const QString& name, uint16_t size)
{
    CFontLibrary& fonts = library();
    const uint16_t id = fonts.GetFontIdByName(name);
    if (id == kNoFontId)
        return 0;
    if (id >= 224) {
        // `size` matters in this branch only; bitmap fonts take their dimensions from the library
        // entry. m_kind keeps its former value, and DrawString branches on ids 224 to 231 before
        // reading it.
        m_fontId = id;
        m_fullHeight = size;
        return 1;
    }
    if (id >= 160) {
        const _FONT_Ext_File_Data* entry = fonts.FindExtFontById(id);
        if (!entry)
            return 0;
        m_fontId = entry->id;
        m_kind = entry->kind;
        // A user font brings only its own sets: none of the last font's
        // glyphs stay behind.
        clearFont();
        // dataA serves bytes below 0x80 and dataB those from 0x80 up. GetUserHalfGlyph picks
        // between them.
        if (m_kind == kFontKindUserHalf || m_kind == kFontKindUserBoth) {
            m_halfWidth = entry->width;
            m_halfHeight = entry->height;
            // Rows are padded to whole bytes: a width of 12 takes (12 + 7) / 8 = 2 bytes.
            m_halfBytesPerRow = static_cast<uint16_t>((m_halfWidth + 7) / 8);
            m_halfData = dataOf(entry->dataA, entry->sizeA);
            m_upperData = dataOf(entry->dataB, entry->sizeB);
        }
        if (m_kind == kFontKindUserFull || m_kind == kFontKindUserBoth) {
            // Two-byte cells of a user font are square, so the height also sets the width and the
            // row size.
            m_fullWidth = m_fullHeight = entry->height;
            m_fullBytesPerRow = static_cast<uint16_t>((entry->height + 7) / 8);
            m_fullData = dataOf(entry->dataCp, entry->sizeCp);
        }
        // The id and kind are already stored at this point. An entry of another kind is reported
        // as not selected and leaves empty sets behind.
        return m_kind >= kFontKindUserHalf && m_kind <= kFontKindUserBoth ? 1 : 0;
    }
    const _FONT_File_Data* entry = fonts.FindProjectFontById(id);
    if (!entry || entry->data.isEmpty() || entry->size == 0) {
        clearFont();
        // 255 lies outside both the library range and the TrueType range of DrawString, so the
        // text goes on to a drawer that finds no data.
        m_fontId = 255;
        return 0;
    }
    m_fontId = entry->id;
    switch (entry->kind) {
    case kFontKindGb2312:
    case kFontKindGbk: {
        m_fullWidth = entry->width;
        m_fullHeight = entry->height;
        m_fullData = dataOf(entry->data, entry->size);
        m_fullBytesPerRow = static_cast<uint16_t>((m_fullWidth + 7) / 8);
        m_kind = entry->kind;
        m_doubleSize = entry->doubled ? 1 : 0;
        // The half-width characters come from the ASCII companion; without
        // one they are left out rather than taken from the last font.
        m_halfWidth = m_halfHeight = m_halfBytesPerRow = 0;
        m_halfData.clear();
        const QString companion = fonts.GetPreviewFontName(id);
        // The companion supplies just the half-width cells. m_fontId stays that of the two-byte
        // font, and the aligners measure by it.
        if (const _FONT_File_Data* half = companion.isEmpty() ? nullptr : fonts.FindProjectFontByName(companion)) {
            m_halfHeight = half->height;
            m_halfWidth = half->width;
            m_halfData = dataOf(half->data, half->size);
            m_halfBytesPerRow = static_cast<uint16_t>((half->width + 7) / 8);
        }
        break;
    }
    case kFontKindAscii:
    case kFontKindSystem:
        // The full-width set of an earlier font may remain here. It is not read, since text of
        // these kinds is drawn from m_halfData alone.
        m_halfWidth = entry->width;
        m_halfHeight = entry->height;
        m_halfData = dataOf(entry->data, entry->size);
        m_halfBytesPerRow = static_cast<uint16_t>((entry->width + 7) / 8);
        m_kind = entry->kind;
        // The system glyph directory is keyed by font id, so drawSystemText needs this id as well
        // as the data block.
        if (entry->kind == kFontKindSystem)
            m_systemFontType = entry->id;
        break;
    case kFontKindNumber:
        m_kind = kFontKindNumber;
        m_numberData = dataOf(entry->data, entry->size);
        m_numberFontId = CFontNumber::GetFontSlotId(id);
        break;
    default:
        break;
    }
    return 1;
}

// ---- Glyph look-ups ----

CFontSimulator::Glyph CFontSimulator::halfGlyph(uint8_t byte, const uint8_t* bits) const
{
    Glyph g = cellGlyph(byte, m_halfBytesPerRow, m_halfHeight, m_halfWidth, bits);
    // Marks the space so that ScanInkExtent gives it the full cell without looking at its bits.
    g.space = byte == 0x20;
    return g;
}

// Cells follow each other in byte order from 0. In a 12 x 24 font a cell has 2 * 24 = 48 bytes, so
// byte 65 starts at 3120.
CFontSimulator::Glyph CFontSimulator::GetHalfWidthGlyph(uint8_t byte) const
{
    const uint64_t cell = static_cast<uint64_t>(m_halfBytesPerRow) * m_halfHeight;
    return halfGlyph(byte, cellAt(m_halfData, byte * cell, cell));
}

// Expects the position from FullWidthIndex, not a character code, and the glyph's `code` holds
// that position cut to 16 bits. In a 16 x 16 font index 94 starts at 94 * 32 = 3008.
CFontSimulator::Glyph CFontSimulator::GetFullWidthGlyph(uint32_t index) const
{
    const uint64_t cell = static_cast<uint64_t>(m_fullBytesPerRow) * m_fullHeight;
    return cellGlyph(static_cast<uint16_t>(index), m_fullBytesPerRow, m_fullHeight, m_fullWidth,
                     cellAt(m_fullData, index * cell, cell));
}

CFontSimulator::Glyph CFontSimulator::GetUserHalfGlyph(uint8_t byte) const
{
    // The user tables exist for ids from 160 on; any other font gets a glyph without bits, which
    // the drawers skip.
    if (m_fontId < 160)
        return Glyph();
    const uint64_t cell = static_cast<uint64_t>(m_halfBytesPerRow) * m_halfHeight;
    if (byte >= 0x80) {
        const int index = library().GetCodePageTableIndex();
        // The upper block holds 128 cells per code page, counted from byte 0x80. Index 3 selects
        // table 2, so byte 0x90 is cell 2 * 128 + 16 = 272. From index 19 on the first table is
        // used.
        const int table = index < 19 ? index - 1 : 0;
        return halfGlyph(byte, cellAt(m_upperData, (static_cast<uint64_t>(table) * 128 + byte - 128) * cell, cell));
    }
    const int index = library().GetCountryTableIndex();
    // The lower block is divided by country instead of code page, again 128 cells each. Index 3
    // and byte 0x41 give cell 2 * 128 + 65 = 321; indexes from 12 on fall back to the first table.
    const int table = index - 1 < 11 ? index - 1 : 0;
    return halfGlyph(byte, cellAt(m_halfData, (static_cast<uint64_t>(table) * 128 + byte) * cell, cell));
}

bool CFontSimulator::IsLeadByte(Rule rule, uint8_t b)
{
    switch (rule) {
    case Rule::SingleByte: return false;
    case Rule::Gb2312: return b >= 0xA1;
    case Rule::Gbk: return b >= 0x81;
    // The gap between the two ranges must stay single-byte: 0xA1 to 0xDF are the half-width
    // katakana of Shift-JIS.
    case Rule::ShiftJis: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case Rule::Big5: return b >= 0xA1;
    }
    return false;
}

int CFontSimulator::FullWidthIndex(Rule rule, uint8_t lead, uint8_t trail)
{
    if (!IsLeadByte(rule, lead))
        return -1;
    switch (rule) {
    case Rule::SingleByte: return -1;
    case Rule::Gb2312:
        // Each lead byte has 94 cells. The pair B0 A1 gives 15 * 94 + 0 = 1410.
        return trail > 0xA0 ? (lead - 0xA1) * 94 + (trail - 0xA1) : -1;
    case Rule::Gbk:
        // Trails run from 0x40 to 0xFE without 0x7F, which makes 190 per lead. The subtraction
        // closes that gap: 0x7E is position 62 and 0x80 is 63.
        return trail >= 0x40 ? (lead - 0x81) * 190 + (trail - 0x40) - (trail >= 0x7F ? 1 : 0) : -1;
    case Rule::ShiftJis:
        if (trail < 0x40)
            return -1;
        // 188 cells per lead, with the same gap at 0x7F. The second lead range continues the first
        // without a hole: 0x9F is row 30 and 0xE0, less 0xC1, is row 31.
        return (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 188 + (trail - 0x40) - (trail >= 0x7F ? 1 : 0);
    case Rule::Big5:
        if (trail < 0x40)
            return -1;
        // The trails form two runs, 63 from 0x40 to 0x7E and 94 from 0xA1 to 0xFE, together 157.
        // Subtracting 0x62 puts 0xA1 at position 63, right after 0x7E at 62.
        return (lead - 0xA1) * 157 + (trail < 0xA1 ? trail - 0x40 : trail - 0x62);
    }
    return -1;
}

// The two-byte rule of a user font, from the project's code page: Japanese
// (932 and 261), GB2312 and the rest, GBK, Korean (the GB2312 layout) and
// BIG5.
// A one-byte code page has no two-byte characters.
CFontSimulator::Rule CFontSimulator::userRule() const
{
    // Shift-JIS files hold the Shift-JIS layout, whichever of the two ids
    // names the code page.
    if (library().GetCodePage() == 261)
        return Rule::ShiftJis;
    // These are the same indexes GetUserHalfGlyph uses. Index 9 is below 19, so the single bytes
    // of a Shift-JIS text from 0x80 up still come from a table of their own.
    switch (library().GetCodePageTableIndex()) {
    case 9: return Rule::ShiftJis;
    case 19: return Rule::Gb2312;
    case 20: return Rule::Gbk;
    case 21: return Rule::Gb2312;
    case 22: return Rule::Big5;
    default: return Rule::SingleByte;
    }
}

// Leaves the result in m_inkLeft, m_inkRight and m_inkWidth. On false they keep the values of an
// earlier glyph, so callers must test the return value before using them.
bool CFontSimulator::ScanInkExtent(const Glyph& g)
{
    if (!g.bits || g.bytesPerRow == 0)
        return false;
    if (g.space) {
        m_inkLeft = 0;
        m_inkRight = m_inkWidth = g.width;
        return true;
    }
    int left = g.width;
    // Stays -1 as long as no byte has a set bit, which is how a blank glyph is recognised below.
    int right = -1;
    // The rows ORed together per byte column: one bit scan per column byte.
    constexpr int kStack = 64;
    uint8_t stack[kStack];
    std::vector<uint8_t> heap;
    uint8_t* acc = stack;
    // Up to 64 bytes per row, or 512 columns, need no allocation.
    if (g.bytesPerRow > kStack) {
        heap.resize(g.bytesPerRow);
        acc = heap.data();
    }
    std::fill(acc, acc + g.bytesPerRow, uint8_t(0));
    for (int r = 0; r < g.rows; ++r) {
        const uint8_t* line = g.bits + static_cast<size_t>(r) * g.bytesPerRow;
        for (int b = 0; b < g.bytesPerRow; ++b)
            acc[b] |= line[b];
    }
    for (int b = 0; b < g.bytesPerRow; ++b) {
        const unsigned v = acc[b];
        if (!v)
            continue;
        // Leftmost and rightmost set bits of the byte.
        left = std::min(left, b * 8 + (__builtin_clz(v) - 24));
        // The lowest set bit is the rightmost column. If byte 1 holds 0x38, left is 8 + 2 = 10 and
        // right is 8 + 7 - 3 = 12, so the ink is 3 wide and m_inkRight becomes 13.
        right = std::max(right, b * 8 + 7 - __builtin_ctz(v));
    }
    if (right < 0) {
        // No ink at all: the glyph keeps its whole cell, like a space.
        m_inkLeft = 0;
        m_inkRight = m_inkWidth = g.width;
        return true;
    }
    m_inkLeft = static_cast<uint16_t>(left);
    m_inkWidth = static_cast<uint16_t>(right - left + 1);
    m_inkRight = static_cast<uint16_t>(right + 1);
    return true;
}

// Splits the bytes the same way as drawDecodedText and must be given the same rule, otherwise
// centred or right-aligned text is placed by a width it does not have. Overwrites the ink members.
uint16_t CFontSimulator::MeasureTrimmed(const char* text, int length, Rule rule, bool doubled)
{
    const bool userHalf = m_fontId >= 160 && m_fontId < 224;
    int total = 0;
    int found = 0;
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    for (int i = 0; i < length;) {
        const uint8_t b = s[i];
        if (IsLeadByte(rule, b)) {
            const int index = i + 1 < length ? FullWidthIndex(rule, b, s[i + 1]) : -1;
            if (index < 0) {
                ++i;
                continue;
            }
            i += 2;
            if (ScanInkExtent(GetFullWidthGlyph(static_cast<uint32_t>(index)))) {
                // Doubling applies to two-byte characters only, because drawDecodedText draws the
                // half-width ones at single size.
                total += doubled ? 2 * m_inkWidth : m_inkWidth;
                ++found;
            }
            continue;
        }
        ++i;
        if (ScanInkExtent(userHalf ? GetUserHalfGlyph(b) : GetHalfWidthGlyph(b))) {
            total += m_inkWidth;
            ++found;
        }
    }
    // One pixel goes between neighbours and none after the last: ink widths 5, 3 and 6 give 14 + 2
    // = 16.
    return found ? static_cast<uint16_t>(total + found - 1) : 0;
}

// ---- Pen placement ----

void CFontSimulator::placePen(int width)
{
    // Left alignment changes nothing, so the aligners set the pen to 0 beforehand. Text wider than
    // the box gets a negative pen: 120 pixels in a box of 100 start at -10 centred or -20
    // right-aligned, and the part outside is cut.
    if (m_alignment == 3)
        m_penX = (static_cast<int>(m_boxWidth) - width) / 2;
    else if (m_alignment == 2)
        m_penX = static_cast<int>(m_boxWidth) - width;
}

namespace {
// Half widths of the module fonts for untrimmed layout, by font id.
int moduleHalfWidth(uint16_t id)
{
    switch (id) {
    case 71: return 7;
    case 17: case 18: case 23: case 24: case 31: case 32: return 8;
    case 63: case 64: case 67: case 68: case 69: case 70: return 9;
    case 65: case 66: return 10;
    case 0: case 19: case 25: case 26: case 51: case 52: return 12;
    case 53: case 54: case 55: case 56: return 14;
    case 20: case 21: case 27: case 28: case 33: case 34: case 35: case 36: return 16;
    case 72: return 20;
    case 1: case 22: case 29: case 30: case 37: case 38: return 24;
    case 57: case 58: return 32;
    case 61: case 62: return 36;
    case 73: return 44;
    case 74: return 52;
    case 59: case 60: return 64;
    // The ids up to 74 missing above are the system fonts 3 to 15 and the number fonts, which
    // alignCellLibrary measures from their glyph directories.
    default: return 0;
    }
}

bool isNumberFontId(uint16_t id) { return id == 2 || id == 16 || (id >= 39 && id <= 50); }

// Bytes without a directory entry add no width, in step with drawSystemText, which skips them
// without moving the pen.
int systemTextWidth(uint16_t type, const uint8_t* s, int length)
{
    int w = 0;
    for (int i = 0; i < length; ++i)
        if (const GlyphEntry* e = FindSystemGlyph(type, s[i]))
            w += e->width;
    return w;
}

CFontSimulator::Rule libraryRule(int kind)
{
    if (kind == kFontKindGb2312)
        return CFontSimulator::Rule::Gb2312;
    if (kind == kFontKindGbk)
        return CFontSimulator::Rule::Gbk;
    return CFontSimulator::Rule::SingleByte;
}
} // namespace

void CFontSimulator::alignCellLibrary(const char* text, int length)
{
    m_penX = 0;
    if (m_alignment == 1)
        return;
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    int w = 0;
    // The system and number ranges have to be tested before the `<= 74` branch, which includes
    // their ids and would measure them as zero.
    if (m_fontId >= 3 && m_fontId <= 15) {
        w = systemTextWidth(m_fontId, s, length);
    } else if (isNumberFontId(m_fontId)) {
        for (int i = 0; i < length; ++i)
            if (const GlyphEntry* e = g_NumberFont.FindGlyph(m_fontId, s[i]))
                w += e->width;
    } else if (m_fontId <= 74) {
        // Counts bytes, so a two-byte character takes two half widths: four bytes in font 0
        // measure 4 * 12 = 48.
        w = length * moduleHalfWidth(m_fontId);
    }
    placePen(w);
}

void CFontSimulator::alignTrimmedLibrary(const char* text, int length)
{
    m_penX = 0;
    if (m_alignment == 1)
        return;
    int w = 0;
    // For these ids two-byte characters are measured at twice their ink width.
    if (m_fontId == 1 || m_fontId == 22 || m_fontId == 29 || m_fontId == 30)
        w = MeasureTrimmed(text, length, libraryRule(m_kind), true);
    else if (isNumberFontId(m_fontId))
        w = g_NumberFont.MeasureString(m_fontId, text, length, reinterpret_cast<const uint8_t*>(m_numberData.constData()),
                                       static_cast<uint32_t>(m_numberData.size()));
    else if (m_fontId >= 3 && m_fontId <= 15)
        w = systemTextWidth(m_fontId, reinterpret_cast<const uint8_t*>(text), length);
    else if (m_fontId <= 74)
        w = MeasureTrimmed(text, length, libraryRule(m_kind), false);
    placePen(w);
}

// The text itself is not needed, since in cell layout the byte count fixes the width. In a
// two-byte font each byte stands for half a full cell: 6 bytes at width 16 make 96 / 2 = 48.
void CFontSimulator::alignCellUser(const char* /*text*/, int length)
{
    m_penX = 0;
    if (m_alignment == 1)
        return;
    int w = 0;
    if (m_kind == kFontKindUserHalf)
        w = length * m_halfWidth;
    else if (m_kind == kFontKindUserFull || m_kind == kFontKindUserBoth)
        w = static_cast<uint16_t>(length * m_fullWidth) / 2;
    placePen(w);
}

// Picks the rule as DrawString does, falling back to single bytes when the two-byte set is empty,
// so that measuring and drawing read the same characters.
void CFontSimulator::alignTrimmedUser(const char* text, int length)
{
    m_penX = 0;
    if (m_alignment == 1)
        return;
    int w = 0;
    if (m_kind == kFontKindUserHalf)
        w = MeasureTrimmed(text, length, Rule::SingleByte, false);
    else if (m_kind == kFontKindUserFull || m_kind == kFontKindUserBoth)
        w = MeasureTrimmed(text, length, hasFullData() ? userRule() : Rule::SingleByte, false);
    placePen(w);
}

// ---- Glyph drawers ----

void CFontSimulator::drawGlyph(Canvas& c, const Glyph& g)
{
    if (!ScanInkExtent(g)) {
        m_penX += g.width;
        return;
    }
    // A glyph ending left of the box is not painted, but the pen still advances below.
    if (m_penX + g.width >= 0) {
        const int n = std::min<int>(g.rows, m_boxHeight);
        // The scan looks at whole bytes, so ink in the padding bits can push m_inkRight past the
        // width; painting stops at the width.
        const int end = std::min<int>(m_inkRight, g.width);
        // Shifting by m_inkLeft puts the first ink column on the pen: with the pen at 20 and ink
        // from column 3, the cell starts at 17.
        for (int row = 0; row < n; ++row)
            c.glyphRow(g.bits + static_cast<size_t>(row) * g.bytesPerRow, m_inkLeft, end, m_penX - m_inkLeft, 1, row, 1,
                       0, m_boxWidth);
    }
    // A gap of one pixel follows a trimmed glyph, but none follows a glyph that fills its cell,
    // which includes spaces and blank glyphs. With a cell of 12, ink of 7 advances by 8 and ink of
    // 12 by 12.
    m_penX += m_inkWidth == g.width ? m_inkWidth : m_inkWidth + 1;
}

// Source row r covers pixel rows 2r and 2r + 1, cut at the box height;
// a glyph whose doubled height fits the box is drawn whole.
void CFontSimulator::drawGlyph2x(Canvas& c, const Glyph& g)
{
    if (!ScanInkExtent(g)) {
        m_penX += 2 * g.width;
        return;
    }
    if (m_penX + 2 * g.width >= 0) {
        const int end = std::min<int>(m_inkRight, g.width);
        for (int row = 0; row < g.rows && 2 * row < m_boxHeight; ++row)
            c.glyphRow(g.bits + static_cast<size_t>(row) * g.bytesPerRow, m_inkLeft, end, m_penX - 2 * m_inkLeft, 2,
                       2 * row, std::min(2, m_boxHeight - 2 * row), 0, m_boxWidth);
    }
    // The gap stays at one pixel and is not doubled, as in MeasureTrimmed.
    m_penX += m_inkWidth == g.width ? 2 * m_inkWidth : 2 * m_inkWidth + 1;
}

void CFontSimulator::drawGlyphCell(Canvas& c, const Glyph& g)
{
    if (g.bits && g.bytesPerRow && m_penX + g.width >= 0) {
        const int n = std::min<int>(g.rows, m_boxHeight);
        // Bounding the width by the row's bytes keeps the last columns from being read out of the
        // next row.
        const int end = std::min<int>(g.width, g.bytesPerRow * 8);
        // The box limits the text before the drawing origin moves it.
        for (int row = 0; row < n; ++row)
            c.glyphRow(g.bits + static_cast<size_t>(row) * g.bytesPerRow, 0, end, m_penX + m_originX, 1,
                       row + m_originY, 1, m_originX, m_boxWidth + m_originX);
    }
    // Advances even without a bitmap. drawSystemText relies on this for entries that have a width
    // but no pixels.
    m_penX += g.width;
}

void CFontSimulator::drawGlyphCell2x(Canvas& c, const Glyph& g)
{
    if (g.bits && g.bytesPerRow && m_penX + 2 * g.width >= 0) {
        const int end = std::min<int>(g.width, g.bytesPerRow * 8);
        for (int row = 0; row < g.rows && 2 * row < m_boxHeight; ++row)
            c.glyphRow(g.bits + static_cast<size_t>(row) * g.bytesPerRow, 0, end, m_penX, 2, 2 * row,
                       std::min(2, m_boxHeight - 2 * row), 0, m_boxWidth);
    }
    m_penX += 2 * g.width;
}

// ---- Text drawers ----

void CFontSimulator::drawDecodedText(Canvas& c, const char* text, int length, Rule rule, bool userHalf, bool doubled)
{
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    for (int i = 0; i < length;) {
        const uint8_t b = s[i];
        if (IsLeadByte(rule, b)) {
            // A lead at the very end must not read s[length], hence the length test before the
            // trail is fetched.
            const int index = i + 1 < length ? FullWidthIndex(rule, b, s[i + 1]) : -1;
            if (index < 0) {
                ++i; // a lead without its trail draws nothing
                continue;
            }
            i += 2;
            const Glyph g = GetFullWidthGlyph(static_cast<uint32_t>(index));
            if (!g.bits)
                continue; // consumed, not drawn
            // m_trimmed has to match the aligner DrawString chose, because the ink layout and the
            // cell layout move the pen by different amounts.
            if (doubled)
                m_trimmed ? drawGlyph2x(c, g) : drawGlyphCell2x(c, g);
            else
                m_trimmed ? drawGlyph(c, g) : drawGlyphCell(c, g);
            continue;
        }
        ++i;
        const Glyph g = userHalf ? GetUserHalfGlyph(b) : GetHalfWidthGlyph(b);
        if (g.bits)
            m_trimmed ? drawGlyph(c, g) : drawGlyphCell(c, g);
    }
}

void CFontSimulator::drawNumberText(Canvas& c, const char* text, int length)
{
    if (m_numberData.isEmpty())
        return;
    for (int i = 0; i < length; ++i) {
        const GlyphEntry* e = g_NumberFont.FindGlyph(m_numberFontId, static_cast<uint8_t>(text[i]));
        if (!e)
            continue;
        // Offset and size come from the directory while the bits come from the loaded block, so
        // cellAt checks one against the other. A glyph outside the block is skipped and takes no
        // room.
        const Glyph g = entryGlyph(*e, cellAt(m_numberData, e->offset, static_cast<uint64_t>(e->bytesPerRow) * e->height));
        if (!g.bits)
            continue;
        m_trimmed ? drawGlyph(c, g) : drawGlyphCell(c, g);
    }
}

void CFontSimulator::drawSystemText(Canvas& c, const char* text, int length)
{
    if (m_halfData.isEmpty())
        return;
    for (int i = 0; i < length; ++i) {
        const GlyphEntry* e = FindSystemGlyph(m_systemFontType, static_cast<uint8_t>(text[i]));
        if (!e)
            continue;
        // An entry with no bytes per row gets null bits and is still passed on, so that its width
        // moves the pen.
        Glyph g = entryGlyph(*e, e->bytesPerRow ? cellAt(m_halfData, e->offset,
                                                           static_cast<uint64_t>(e->bytesPerRow) * e->height)
                                                 : nullptr);
        g.space = e->code == 0x20;
        // The directory widths already are the proportional advances.
        drawGlyphCell(c, g);
    }
}

void CFontSimulator::drawTrueTypeText(Canvas& c, const char* text, int length)
{
    CFontLibrary& fonts = library();
    const __Font_Library_Info* slot = fonts.FindExtFontSlotById(m_fontId);
    const QString folder = fonts.GetProjectFontFolder();
    // The slot's name comes from the project file: only a plain file name
    // inside the font folder is read.
    if (!slot || folder.isEmpty() || !CFontLibrary::IsPlainFileName(slot->name))
        return;
    const QString path = fw::FileIn(folder, slot->name);
    if (!QFileInfo(path).isFile() || m_fullHeight == 0)
        return;
    // The face is rebuilt when the path or the size changes; otherwise repeated texts reuse it
    // without opening the file again.
    if (!m_ttf || m_ttfPath != path || m_ttfSize != m_fullHeight) {
        QString family;
        auto face = std::make_unique<fw::gfx::GlyphFace>();
        fw::gfx::LogicalFont font;
        font.height = -static_cast<int>(m_fullHeight); // the em size in pixels
        // Dropped before the new face is tried. After a failure no stale face remains under the
        // old path, and the next call tries again.
        m_ttf.reset();
        if (!GetTtfFamilyName(path, &family) || !face->CreateFromFile(path, 0, font))
            return;
        m_ttf = std::move(face);
        m_ttfPath = path;
        m_ttfSize = m_fullHeight;
    }
    const QString wide = fw::DecodeCodePage(QByteArray(text, length), CFontLibrary::WindowsCodePage(fonts.GetCodePage()));
    // UCS-4 gives one value per character, so those outside the basic plane are not split into
    // surrogate halves.
    const QList<uint> chars = wide.toUcs4();
    struct Placed {
        fw::gfx::GlyphMetrics metrics;
        long bytes = 0;
        // An offset and not a pointer, because `bitmaps` grows with later glyphs and may move its
        // storage.
        size_t at = 0;
    };
    std::vector<Placed> glyphs;
    std::vector<uint8_t> bitmaps;
    int measured = 0;
    for (uint ch : chars) {
        Placed p;
        // The first call, without a buffer, reports the size and the second one fills it. A size
        // of 0, as for a space, keeps its advance; a character that fails is left out entirely.
        const long size = m_ttf->GetGlyphBitmap(ch, {}, &p.metrics, nullptr, 0);
        if (size == fw::gfx::GlyphFace::kGdiError)
            continue;
        p.at = bitmaps.size();
        if (size > 0) {
            bitmaps.resize(bitmaps.size() + static_cast<size_t>(size));
            p.bytes = m_ttf->GetGlyphBitmap(ch, {}, &p.metrics, bitmaps.data() + p.at, static_cast<size_t>(size));
            if (p.bytes < 0)
                p.bytes = 0;
        }
        measured += p.metrics.cellIncX;
        glyphs.push_back(p);
    }
    // The total advance must be known before the first pixel is placed, hence the separate pass
    // over the glyphs. The position is kept locally and m_penX is not touched.
    int x = 0;
    if (m_alignment == 3)
        x = static_cast<int>((static_cast<double>(m_boxWidth) - measured) / 2.0);
    else if (m_alignment == 2)
        x = static_cast<int>(static_cast<double>(m_boxWidth) - measured);
    const int ascent = m_ttf->Metrics().ascent;
    for (const Placed& p : glyphs) {
        if (p.bytes > 0) {
            // Bitmap rows are padded to 32 bits: 12 columns take 4 bytes and 33 take 8.
            const int pitch = ((p.metrics.blackBoxX + 31) >> 5) * 4;
            const uint8_t* bits = bitmaps.data() + p.at;
            const int left = x + p.metrics.originX;
            // originY counts upward from the baseline, and the baseline lies `ascent` rows below
            // the box top. An ascent of 20 and an originY of 15 put the first row at 5.
            const int top = ascent - p.metrics.originY;
            for (int row = 0; row < p.metrics.blackBoxY; ++row) {
                const uint8_t* line = bits + static_cast<size_t>(row) * pitch;
                for (int col = 0; col < p.metrics.blackBoxX; ++col)
                    if (line[col >> 3] & (0x80 >> (col & 7)))
                        c.paint(left + col, top + row);
            }
        }
        x += p.metrics.cellIncX;
    }
}

void CFontSimulator::DrawString(const char* text, int length, const CRect& box, int alignment, fw::gfx::CDC* dc,
                                int trimmed)
{
    // These members are set before the checks for missing input, so they change even when nothing
    // is drawn. The aligners and glyph drawers read them from here on.
    m_trimmed = trimmed;
    m_alignment = (alignment == 1 || alignment == 4) ? 3 : (alignment == 2 || alignment == 5) ? 2 : 1;
    // An inverted box has no room rather than a wrapped-around one.
    m_boxWidth = static_cast<uint16_t>(std::clamp(box.right - box.left, 0, 0xFFFF));
    m_boxHeight = static_cast<uint16_t>(std::clamp(box.bottom - box.top, 0, 0xFFFF));
    if (!dc || !text || length <= 0)
        return;

    Canvas c;
    QImage& image = dc->Target();
    const CRect clip = dc->GetClipBox();
    // Cutting the clip to the picture is what keeps direct scanline writes within its memory,
    // since put does not check.
    c.clip = CRect(std::max(0, clip.left), std::max(0, clip.top), std::min(image.width(), clip.right),
                   std::min(image.height(), clip.bottom));
    if (image.isNull() || c.clip.IsRectEmpty())
        return;
    c.image = &image;
    c.left = box.left;
    c.top = box.top;
    const QColor colour = fw::gfx::ToQColor(m_textColor);
    c.colour = colour;
    c.argb = colour.rgba();
    const QImage::Format f = image.format();
    c.direct = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
    if (c.direct) {
        // The non-const bits() detaches a shared image, so the pointer is taken once, just before
        // drawing. The image must not be copied or replaced until the text is done.
        c.bits = image.bits();
        c.bytesPerLine = image.bytesPerLine();
    }

    // Comes before the aligners and the m_kind switch: TrueType text places itself, and m_kind may
    // still belong to an earlier bitmap font.
    if (m_fontId >= 224 && m_fontId <= 231) {
        drawTrueTypeText(c, text, length);
        return;
    }
    if (m_fontId < 160)
        trimmed ? alignTrimmedLibrary(text, length) : alignCellLibrary(text, length);
    else
        trimmed ? alignTrimmedUser(text, length) : alignCellUser(text, length);

    // The drawers start from the pen the aligner has just set and leave it behind the last glyph,
    // so the alignment must run again for every text.
    switch (m_kind) {
    case kFontKindNumber:
        drawNumberText(c, text, length);
        break;
    case kFontKindAscii:
        if (hasHalfData())
            drawDecodedText(c, text, length, Rule::SingleByte, false, false);
        break;
    case kFontKindSystem:
        drawSystemText(c, text, length);
        break;
    case kFontKindGb2312:
    case kFontKindGbk:
        if (hasFullData())
            drawDecodedText(c, text, length, libraryRule(m_kind), false, m_doubleSize != 0);
        break;
    case kFontKindUserHalf:
        // One of the two blocks is enough; bytes belonging to the empty one yield glyphs without
        // bits and are skipped.
        if (hasHalfData() || !m_upperData.isEmpty())
            drawDecodedText(c, text, length, Rule::SingleByte, true, false);
        break;
    case kFontKindUserFull:
    case kFontKindUserBoth:
        // Without a two-byte set for the project's code page the font still
        // shows its half-width characters.
        if (hasFullData())
            drawDecodedText(c, text, length, userRule(), true, false);
        else if (m_kind == kFontKindUserBoth)
            drawDecodedText(c, text, length, Rule::SingleByte, true, false);
        break;
    default:
        break;
    }
}
