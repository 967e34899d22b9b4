#pragma once
// Metrics of the module's built-in system and number fonts. Their glyph
// files carry no metrics of their own, so the editor keeps them here: where
// each glyph lies in the memory image of its font file and how wide it is.
//
// Glyph bitmap layout: `height` rows one after another from the bitmap
// offset, each `bytesPerRow` bytes; the leftmost pixel is the most
// significant bit of a row's first byte; a set bit is ink.
#include <QString>

#include <array>
#include <cstdint>

struct GlyphEntry {
    uint8_t code = 0;          // the character; a look-up accepts the entry only for it
    uint16_t font = 0;         // system font type 3..15, or the number font's id
    uint16_t width = 0;        // advance in pixels; 0: invisible and takes no room
    uint16_t height = 0;       // glyph rows
    uint32_t offset = 0;       // byte offset of the first row in the font file
    uint32_t bytesPerRow = 0;  // 0: no bitmap
};

// The 13 system font types 3..15 by 128 characters.
constexpr int kSystemFontFirstType = 3;
constexpr int kSystemFontLastType = 15;
constexpr int kSystemFontCount = kSystemFontLastType - kSystemFontFirstType + 1;
using SystemGlyphDirectory = std::array<std::array<GlyphEntry, 128>, kSystemFontCount>;

// Fills the directory of the system fonts (all entries zero first).
void BuildSystemGlyphDirectory(SystemGlyphDirectory& directory);
extern const SystemGlyphDirectory g_SystemGlyphDirectory;

// The entry of a character of a system font type; null for a type outside
// 3..15, a character of 128 or more, or a character the font does not hold.
const GlyphEntry* FindSystemGlyph(int type, unsigned character);

// Height of a system font type's glyphs and the bytes of its cell in the
// font file; 0 for a type outside 3..15.
int SystemFontHeight(int type);
int SystemFontCellBytes(int type);

// The seven number fonts "…NUM (PVW)" of the module font list: characters
// 39 "'" to 59 ";".
class CFontNumber {
public:
    static constexpr int kFontCount = 7;
    static constexpr int kFirstChar = 39;
    static constexpr int kLastChar = 59;
    static constexpr int kCharCount = kLastChar - kFirstChar + 1;

    CFontNumber();
    virtual ~CFontNumber() = default;

    // 2 and 50 give 2, 16 and 47 give 16, 39/40 39, 41/42 41, 43/44 43,
    // 45/46 45, 48/49 48; any other id 0.
    static uint16_t GetFontSlotId(uint16_t moduleFontId);
    // Null for a character outside 39..59 or an id no number font serves.
    const GlyphEntry* FindGlyph(uint16_t moduleFontId, uint8_t character) const;
    // The ink columns of a glyph; false without a bitmap. Columns beyond the
    // glyph width inside the row bytes count too.
    bool GetInkExtent(uint8_t code, uint16_t bytesPerRow, uint16_t rows, uint16_t width, const uint8_t* bitmap);
    // The width the trimmed drawing lays the text out in: per glyph its ink
    // width, plus one where the ink does not fill the glyph's width; 0
    // without font data. `dataSize` bounds the reads.
    uint16_t MeasureString(uint16_t moduleFontId, const char* text, int length, const uint8_t* fontData,
                           uint32_t dataSize);

    uint16_t m_inkLeft = 0;
    uint16_t m_inkRight = 0; // one past the last ink column
    uint16_t m_inkWidth = 0;

    // Font i's id, cell bytes and glyph height, in table order.
    struct FontRow {
        uint16_t id;
        uint16_t narrow;
        uint16_t wide;
        uint16_t height;
    };
    static const std::array<FontRow, kFontCount>& Fonts();

private:
    std::array<std::array<GlyphEntry, kCharCount>, kFontCount> m_fonts{};
};

extern CFontNumber g_NumberFont;

// The family name of a TrueType file into `name` (256 wide characters at
// most); 0, with `name` untouched, for a missing or unreadable file.
int GetTtfFamilyName(const QString& path, QString* name);
