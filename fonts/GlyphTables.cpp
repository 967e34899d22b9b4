/*
 * Supplies the glyph metrics of two font families and measures text in the second. The system
 * directory is filled once at start-up from a width table and per-type rules, and FindSystemGlyph
 * hands out pointers into it. CFontNumber computes its own table in its constructor from the rows
 * of Fonts(). MeasureString looks a character up with FindGlyph, checks that its bitmap lies
 * inside the caller's data and has GetInkExtent scan it. That scan answers through the m_ink
 * members, so each measured glyph overwrites the result before it.
 */
#include "fonts/GlyphTables.h"

#include "fw/gfx/GlyphFace.h"

namespace {

// Advance widths of characters 32..127 of the proportional ASCII fonts,
// types 6..12.
constexpr uint8_t kProportionalWidths[7][96] = {
    {4, 3, 5, 7, 7, 12, 9, 2, 4, 4, 5, 8, 4, 4, 4, 4, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 4, 4, 8, 8, 8, 7,
     13, 9, 9, 9, 9, 9, 8, 10, 9, 3, 6, 9, 7, 11, 9, 10, 9, 10, 9, 9, 7, 9, 9, 13, 7, 9, 7, 4, 4, 4, 5, 7,
     4, 7, 7, 7, 7, 7, 3, 7, 7, 3, 3, 7, 3, 11, 7, 7, 7, 7, 4, 7, 4, 7, 5, 9, 7, 7, 7, 4, 3, 4, 8, 0},
    {4, 4, 6, 7, 7, 10, 9, 3, 4, 4, 5, 8, 4, 5, 4, 4, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 4, 4, 8, 8, 8, 8,
     13, 9, 9, 9, 9, 8, 8, 10, 9, 4, 7, 9, 8, 11, 9, 10, 9, 10, 9, 9, 8, 9, 9, 13, 9, 8, 7, 4, 4, 4, 8, 7,
     4, 8, 8, 7, 8, 8, 4, 8, 8, 4, 4, 7, 4, 12, 8, 8, 8, 8, 5, 6, 4, 8, 7, 12, 8, 7, 7, 5, 3, 5, 8, 0},
    {6, 6, 7, 13, 12, 19, 14, 4, 7, 7, 7, 12, 5, 7, 6, 7, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 6, 6, 12, 12, 12, 12,
     21, 14, 14, 15, 15, 14, 13, 16, 14, 6, 10, 14, 12, 17, 14, 16, 14, 16, 15, 14, 13, 14, 13, 21, 14, 13, 12, 6, 6,
     6, 8, 12, 7, 12, 11, 11, 11, 12, 5, 11, 11, 5, 4, 10, 4, 16, 11, 12, 11, 11, 7, 11, 6, 11, 11, 15, 10, 11, 10, 7,
     6, 7, 12, 0},
    {6, 7, 10, 13, 12, 17, 15, 5, 7, 7, 8, 12, 6, 7, 6, 6, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 6, 7, 12, 12, 12, 13,
     20, 15, 15, 15, 15, 14, 13, 16, 14, 5, 12, 15, 13, 17, 14, 16, 14, 16, 15, 14, 13, 14, 13, 21, 14, 13, 12, 7, 6,
     7, 12, 12, 7, 12, 13, 12, 13, 12, 7, 13, 13, 5, 5, 12, 5, 19, 13, 13, 13, 13, 8, 12, 7, 13, 13, 15, 12, 13, 11, 7,
     6, 7, 12, 0},
    {10, 5, 9, 18, 15, 17, 14, 9, 8, 8, 11, 13, 9, 12, 9, 11, 13, 13, 13, 13, 13, 13, 13, 14, 13, 13, 9, 9, 13, 13, 13,
     12, 20, 15, 13, 14, 15, 13, 13, 14, 16, 11, 14, 13, 12, 19, 17, 17, 11, 18, 13, 15, 15, 15, 14, 22, 15, 13, 15, 8,
     12, 8, 13, 13, 9, 12, 12, 12, 12, 12, 11, 11, 12, 6, 8, 11, 6, 16, 11, 11, 11, 11, 10, 10, 10, 11, 10, 14, 12, 12,
     11, 8, 9, 8, 13, 0},
    {8, 8, 10, 15, 15, 24, 18, 5, 9, 9, 11, 16, 8, 9, 8, 8, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 8, 8, 16, 16, 16, 15,
     27, 18, 18, 20, 20, 18, 17, 21, 19, 8, 13, 18, 15, 23, 19, 21, 17, 21, 20, 18, 16, 19, 17, 28, 17, 18, 17, 8, 8,
     8, 12, 15, 9, 15, 15, 14, 15, 15, 7, 15, 15, 6, 6, 14, 6, 22, 15, 15, 15, 15, 9, 14, 8, 15, 13, 19, 12, 14, 13, 9,
     6, 9, 16, 0},
    {8, 8, 13, 16, 15, 24, 20, 6, 9, 9, 11, 16, 8, 9, 8, 8, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 10, 10, 16, 16, 16,
     17, 26, 19, 20, 20, 20, 18, 17, 21, 20, 8, 15, 20, 17, 21, 20, 21, 18, 21, 20, 18, 18, 20, 18, 25, 18, 18, 17, 9,
     8, 9, 16, 15, 9, 15, 17, 16, 17, 15, 9, 17, 17, 8, 8, 15, 8, 26, 17, 17, 17, 17, 11, 15, 9, 17, 15, 21, 15, 16, 14,
     11, 7, 11, 16, 0},
};

// Indexed by type minus 3: type 8 reads index 5 and gets 24, type 13 reads index 10 and gets 48.
constexpr int kSystemHeights[kSystemFontCount] = {8, 8, 16, 16, 16, 24, 24, 24, 32, 32, 48, 64, 80};

// Rounds up to whole bytes: 8 pixels take 1, 9 take 2, and a width of 0 takes none.
uint32_t bytesFor(uint16_t width) { return (width + 7u) / 8u; }

} // namespace

int SystemFontHeight(int type)
{
    if (type < kSystemFontFirstType || type > kSystemFontLastType)
        return 0;
    return kSystemHeights[type - kSystemFontFirstType];
}

// Needs no range check of its own: a type outside 3..15 has height 0, and both branches then give
// 0.
int SystemFontCellBytes(int type)
{
    const int h = SystemFontHeight(type);
    if (type <= 5)
        return h; // fixed fonts: one byte per row
    // A square cell of h by h bits, whatever the glyph's own width: height 24 gives 24 * 24 / 8 =
    // 72 bytes.
    return h * h / 8;
}

// Treats the types in three groups: fixed-width 3..5, proportional 6..12 and numbers 13..15.
// Bitmap offsets are the character code times the cell size in all three, so codes without a
// bitmap still count as cells.
void BuildSystemGlyphDirectory(SystemGlyphDirectory& directory)
{
    // The number fonts write entries for 32..58 alone; a directory filled before would keep stale
    // entries at the other codes.
    for (auto& font : directory)
        font.fill(GlyphEntry{});
    for (int type = kSystemFontFirstType; type <= kSystemFontLastType; ++type) {
        auto& font = directory[type - kSystemFontFirstType];
        const auto height = static_cast<uint16_t>(SystemFontHeight(type));
        const auto cell = static_cast<uint32_t>(SystemFontCellBytes(type));
        // Stamps the entry with its code and type. FindSystemGlyph tests both, so an entry not
        // taken through here is not found.
        auto entry = [&](int c) -> GlyphEntry& {
            GlyphEntry& e = font[c];
            e.code = static_cast<uint8_t>(c);
            e.font = static_cast<uint16_t>(type);
            return e;
        };
        if (type <= 5) {
            const uint16_t width = type == 3 ? 6 : 8;
            for (int c = 0; c < 128; ++c) {
                GlyphEntry& e = entry(c);
                e.width = width;
                e.height = height;
                e.offset = c * cell;
                e.bytesPerRow = 1;
            }
        } else if (type <= 12) {
            // Control characters get an entry without a bitmap. In type 6 they still advance by 8
            // pixels, in types 7..12 by nothing.
            for (int c = 0; c < 32; ++c) {
                GlyphEntry& e = entry(c);
                e.width = type == 6 ? 8 : 0;
                e.height = 16;
            }
            for (int c = 32; c < 128; ++c) {
                GlyphEntry& e = entry(c);
                e.width = kProportionalWidths[type - 6][c - 32];
                e.height = height;
                // For 'A' in type 8 this is 65 * 72 = 4680. Its width of 14 gives 2 bytes per row,
                // so its 24 rows take 48 bytes of the 72-byte cell.
                e.offset = c * cell;
                // Must be set before the asterisk's value below: at widths 7 and 8 the rounding
                // gives 1 there.
                e.bytesPerRow = c == 127 ? 0 : bytesFor(e.width);
            }
            // The asterisk of the two plain 24-pixel fonts is stored two
            // bytes wide.
            if (type == 8 || type == 9)
                font[42].bytesPerRow = 2;
        } else {
            const uint16_t digit = type == 13 ? 36 : type == 14 ? 48 : 60;
            // Codes that get no width below, such as space and '/', keep width 0: a look-up finds
            // them, but they have neither bitmap nor advance.
            for (int c = 32; c <= 58; ++c) {
                GlyphEntry& e = entry(c);
                e.height = height;
                e.offset = c * cell;
                if (c == '+' || c == '-' || (c >= '0' && c <= '9'))
                    e.width = digit;
                else if (c == '.' || c == ':')
                    e.width = digit / 2;
                else if (c == '*' && type == 13)
                    e.width = 34;
                // Bytes per row of the visible number glyphs as the font
                // files store them: 5 for 34 and 36, 3 for 18, 7 for 48,
                // 3 for 24, 9 for 60, 4 for 30.
                switch (e.width) {
                // Not simply bytesFor: that would give 6 for a width of 48 and 8 for 60, and the
                // rows would shear.
                case 34: case 36: e.bytesPerRow = 5; break;
                case 18: case 24: e.bytesPerRow = 3; break;
                case 48: e.bytesPerRow = 7; break;
                case 60: e.bytesPerRow = 9; break;
                case 30: e.bytesPerRow = 4; break;
                default: e.bytesPerRow = 0; break;
                }
            }
        }
    }
}

namespace {
SystemGlyphDirectory makeDirectory()
{
    SystemGlyphDirectory d;
    BuildSystemGlyphDirectory(d);
    return d;
}
} // namespace

// Its memory is zero until this initialiser has run, so a look-up made earlier during static
// initialisation sees font 0 and gives null.
const SystemGlyphDirectory g_SystemGlyphDirectory = makeDirectory();

const GlyphEntry* FindSystemGlyph(int type, unsigned character)
{
    if (type < kSystemFontFirstType || type > kSystemFontLastType || character >= 128)
        return nullptr;
    const GlyphEntry& e = g_SystemGlyphDirectory[type - kSystemFontFirstType][character];
    // An unused entry has code 0, which would match character 0; the font test turns it down,
    // since no type is 0.
    return e.code == character && e.font == type ? &e : nullptr;
}

// ---- Number fonts ----

const std::array<CFontNumber::FontRow, CFontNumber::kFontCount>& CFontNumber::Fonts()
{
    // Built at the first call, so the constructor of the global g_NumberFont can already use it
    // during static initialisation.
    static const std::array<FontRow, kFontCount> rows = {{
        {39, 8, 24, 32},
        {41, 16, 32, 48},
        {43, 16, 40, 64},
        {45, 24, 48, 80},
        {16, 32, 72, 120},
        {48, 48, 96, 160},
        {2, 56, 120, 200},
    }};
    return rows;
}

CFontNumber::CFontNumber()
{
    for (int f = 0; f < kFontCount; ++f) {
        const FontRow& row = Fonts()[f];
        for (int i = 0; i < kCharCount; ++i) {
            const int c = kFirstChar + i;
            // Of the characters 39..59, '*', '+', '-' and '/' stay as wide as the digits.
            const bool narrow = c == '\'' || c == '(' || c == ')' || c == ',' || c == '.' || c == ':' || c == ';';
            GlyphEntry& e = m_fonts[f][i];
            e.code = static_cast<uint8_t>(c);
            e.font = row.id;
            e.width = narrow ? row.narrow : row.wide;
            // Loses nothing because the widths in Fonts() are all multiples of 8; a new row has to
            // keep to that.
            e.bytesPerRow = e.width / 8u;
            e.height = row.height;
            // Narrow characters take a wide cell too. In font 39 a cell is 32 * 24 / 8 = 96 bytes,
            // so '0', at index 9, starts at 864.
            e.offset = static_cast<uint32_t>(i) * row.height * row.wide / 8u;
        }
    }
}

// Two module ids share one set of metrics, stored under the lower id. The 0 for other ids equals
// no id in Fonts(), so FindGlyph then gives null.
uint16_t CFontNumber::GetFontSlotId(uint16_t id)
{
    switch (id) {
    case 2: case 50: return 2;
    case 16: case 47: return 16;
    case 39: case 40: return 39;
    case 41: case 42: return 41;
    case 43: case 44: return 43;
    case 45: case 46: return 45;
    case 48: case 49: return 48;
    default: return 0;
    }
}

const GlyphEntry* CFontNumber::FindGlyph(uint16_t moduleFontId, uint8_t character) const
{
    if (character < kFirstChar || character > kLastChar)
        return nullptr;
    const uint16_t slot = GetFontSlotId(moduleFontId);
    for (const auto& font : m_fonts) {
        // The constructor gives a font's entries one id, so the first entry speaks for all of
        // them.
        if (font[0].font != slot)
            continue;
        for (const GlyphEntry& e : font)
            if (e.code == character)
                return &e;
        return nullptr;
    }
    return nullptr;
}

// Keeps the lowest and highest column that has a set bit in some row. One row of 0x3C has ink in
// columns 2..5: m_inkLeft 2, m_inkWidth 4, m_inkRight 6. A null bitmap leaves the members as the
// last call set them.
bool CFontNumber::GetInkExtent(uint8_t code, uint16_t bytesPerRow, uint16_t rows, uint16_t width,
                               const uint8_t* bitmap)
{
    (void)code;
    if (!bitmap)
        return false;
    int left = width;
    int right = 0;
    // Needed beside the two columns: ink in column 0 alone leaves right at 0, just as no ink does.
    bool ink = false;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* line = bitmap + static_cast<size_t>(r) * bytesPerRow;
        for (int b = 0; b < bytesPerRow; ++b) {
            const uint8_t v = line[b];
            if (!v)
                continue;
            for (int bit = 0; bit < 8; ++bit) {
                if (v & (0x80 >> bit)) {
                    const int col = b * 8 + bit;
                    left = std::min(left, col);
                    right = std::max(right, col);
                    ink = true;
                }
            }
        }
    }
    if (!ink) {
        // A glyph without ink keeps its whole cell, as a space does.
        m_inkLeft = 0;
        m_inkRight = width;
        m_inkWidth = width;
        return true;
    }
    m_inkLeft = static_cast<uint16_t>(left);
    m_inkWidth = static_cast<uint16_t>(right - left + 1);
    m_inkRight = static_cast<uint16_t>(right + 1);
    return true;
}

// Reads `length` characters and does not stop at a zero; characters the font lacks add nothing.
uint16_t CFontNumber::MeasureString(uint16_t moduleFontId, const char* text, int length, const uint8_t* fontData,
                                    uint32_t dataSize)
{
    if (!fontData || !text)
        return 0;
    uint16_t total = 0;
    for (int i = 0; i < length; ++i) {
        const GlyphEntry* e = FindGlyph(moduleFontId, static_cast<uint8_t>(text[i]));
        if (!e)
            continue;
        // Added in 64 bits so the sum cannot wrap. A glyph that reaches past the data is left out
        // of the width, not read.
        if (static_cast<uint64_t>(e->offset) + static_cast<uint64_t>(e->bytesPerRow) * e->height > dataSize)
            continue;
        if (!GetInkExtent(e->code, static_cast<uint16_t>(e->bytesPerRow), e->height, e->width, fontData + e->offset))
            continue;
        // In font 39 a digit with ink across 18 of its 24 columns adds 19, one with ink across all
        // 24 adds 24. A glyph without ink adds its full width.
        total = static_cast<uint16_t>(total + (m_inkWidth == e->width ? m_inkWidth : m_inkWidth + 1));
    }
    return total;
}

CFontNumber g_NumberFont;

int GetTtfFamilyName(const QString& path, QString* name)
{
    QString family;
    if (!fw::gfx::ReadFontFamilyName(path, &family) || family.isEmpty())
        return 0;
    // 255 characters and a terminator make up the 256 allowed. With a null `name` the call just
    // tells whether the file has a family name.
    if (name)
        *name = family.left(255);
    return 1;
}
