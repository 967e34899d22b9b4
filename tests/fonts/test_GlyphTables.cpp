// The built-in metrics of the module's system and number fonts.
#include "fonts/GlyphTables.h"

#include "TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace glyph_tables_test {

namespace {

// One look-up in a glyph directory: the font (system font type or number
// font id), the character, and the entry expected.
struct DirectoryCase {
    // When found is false the look-up must give null, and the numbers after it are not compared.
    int font;
    int character;
    bool found;
    int width;
    int height;
    uint32_t offset;
    uint32_t bytesPerRow;
};

// The entry must not be null, which callers test first. The entry's font is not compared here,
// because number font ids such as 39 and 40 share one entry; the system font test compares it
// itself.
void expectEntry(const GlyphEntry& e, const DirectoryCase& c)
{
    EXPECT_EQ(e.code, c.character);
    EXPECT_EQ(e.width, c.width) << c.font << " " << c.character;
    EXPECT_EQ(e.height, c.height) << c.font << " " << c.character;
    EXPECT_EQ(e.offset, c.offset) << c.font << " " << c.character;
    EXPECT_EQ(e.bytesPerRow, c.bytesPerRow) << c.font << " " << c.character;
}

} // namespace

TEST(GlyphTables, SystemDirectoryEntries)
{
    // An offset is the character code times the cell size, whatever the glyph's own width. For
    // type 6 a cell is 16 * 16 / 8 = 32 bytes, so 'A' starts at 65 * 32 = 2080, and its width of 9
    // needs 2 bytes per row. In type 13 a cell is 48 * 48 / 8 = 288 bytes, so '5' starts at 53 *
    // 288 = 15264.
    const DirectoryCase cases[] = {
        // fixed fonts: every character, the fixed width, one byte per row
        {3, 'A', true, 6, 8, 65 * 8, 1},
        {3, 0, true, 6, 8, 0, 1},
        {4, 127, true, 8, 8, 127 * 8, 1},
        {5, 'z', true, 8, 16, 122 * 16, 1},
        // proportional ASCII: cells of height x height / 8 bytes
        {6, 'A', true, 9, 16, 2080, 2},
        {6, 5, true, 8, 16, 0, 0},   // control character: room but no bitmap
        {7, 5, true, 0, 16, 0, 0},   // no room either
        {12, 31, true, 0, 16, 0, 0},
        {6, 127, true, 0, 16, 127 * 32, 0},
        {6, ' ', true, 4, 16, 32 * 32, 1},
        {8, '*', true, 7, 24, 42 * 72, 2}, // the stored-wide asterisks
        {9, '*', true, 8, 24, 42 * 72, 2},
        {10, '*', true, 11, 24, 42 * 72, 2},
        {8, '@', true, 21, 24, 64 * 72, 3},
        {11, 'W', true, 28, 32, 87 * 128, 4},
        {12, 'm', true, 26, 32, 109 * 128, 4},
        {12, '~', true, 16, 32, 126 * 128, 2},
        // number fonts: digits, signs and the narrow point and colon
        {13, '5', true, 36, 48, 15264, 5},
        {13, '.', true, 18, 48, 46 * 288, 3},
        {13, '*', true, 34, 48, 42 * 288, 5},
        {13, ' ', true, 0, 48, 32 * 288, 0},
        {14, '-', true, 48, 64, 45 * 512, 7},
        {14, ':', true, 24, 64, 58 * 512, 3},
        {14, '*', true, 0, 64, 42 * 512, 0},
        {15, '9', true, 60, 80, 57 * 800, 9},
        {15, '.', true, 30, 80, 46 * 800, 4},
        {13, 'A', false, 0, 0, 0, 0},
        {15, 31, false, 0, 0, 0, 0},
        {2, 'A', false, 0, 0, 0, 0},
        {16, '1', false, 0, 0, 0, 0},
        {5, 128, false, 0, 0, 0, 0},
    };
    for (const DirectoryCase& c : cases) {
        const GlyphEntry* e = FindSystemGlyph(c.font, static_cast<unsigned>(c.character));
        ASSERT_EQ(e != nullptr, c.found) << c.font << " " << c.character;
        // A character that is rightly absent has no entry to compare, so the case ends here.
        if (!e)
            continue;
        EXPECT_EQ(e->font, c.font);
        expectEntry(*e, c);
    }
}

// The widths of characters 32 to 127 of the proportional ASCII fonts as
// the font table lists them, row by row; and the bytes per row following
// the widths.
TEST(GlyphTables, ProportionalWidths)
{
    // One string per type, from 6 up to 12, each starting at the space. 'A' is 65 - 32 = 33 places
    // after the first number, which gives 9 in the first string, the same width as in the
    // directory cases above.
    const char* const rows[] = {
        "4 3 5 7 7 12 9 2 4 4 5 8 4 4 4 4 7 7 7 7 7 7 7 7 7 7 4 4 8 8 8 7 13 9 9 9 9 9 8 10 9 3 6 9 7 11 9 10 "
        "9 10 9 9 7 9 9 13 7 9 7 4 4 4 5 7 4 7 7 7 7 7 3 7 7 3 3 7 3 11 7 7 7 7 4 7 4 7 5 9 7 7 7 4 3 4 8 0",
        "4 4 6 7 7 10 9 3 4 4 5 8 4 5 4 4 7 7 7 7 7 7 7 7 7 7 4 4 8 8 8 8 13 9 9 9 9 8 8 10 9 4 7 9 8 11 9 10 "
        "9 10 9 9 8 9 9 13 9 8 7 4 4 4 8 7 4 8 8 7 8 8 4 8 8 4 4 7 4 12 8 8 8 8 5 6 4 8 7 12 8 7 7 5 3 5 8 0",
        "6 6 7 13 12 19 14 4 7 7 7 12 5 7 6 7 12 12 12 12 12 12 12 12 12 12 6 6 12 12 12 12 21 14 14 15 15 14 13 "
        "16 14 6 10 14 12 17 14 16 14 16 15 14 13 14 13 21 14 13 12 6 6 6 8 12 7 12 11 11 11 12 5 11 11 5 4 10 4 "
        "16 11 12 11 11 7 11 6 11 11 15 10 11 10 7 6 7 12 0",
        "6 7 10 13 12 17 15 5 7 7 8 12 6 7 6 6 12 12 12 12 12 12 12 12 12 12 6 7 12 12 12 13 20 15 15 15 15 14 13 "
        "16 14 5 12 15 13 17 14 16 14 16 15 14 13 14 13 21 14 13 12 7 6 7 12 12 7 12 13 12 13 12 7 13 13 5 5 12 5 "
        "19 13 13 13 13 8 12 7 13 13 15 12 13 11 7 6 7 12 0",
        "10 5 9 18 15 17 14 9 8 8 11 13 9 12 9 11 13 13 13 13 13 13 13 14 13 13 9 9 13 13 13 12 20 15 13 14 15 13 "
        "13 14 16 11 14 13 12 19 17 17 11 18 13 15 15 15 14 22 15 13 15 8 12 8 13 13 9 12 12 12 12 12 11 11 12 6 8 "
        "11 6 16 11 11 11 11 10 10 10 11 10 14 12 12 11 8 9 8 13 0",
        "8 8 10 15 15 24 18 5 9 9 11 16 8 9 8 8 15 15 15 15 15 15 15 15 15 15 8 8 16 16 16 15 27 18 18 20 20 18 17 "
        "21 19 8 13 18 15 23 19 21 17 21 20 18 16 19 17 28 17 18 17 8 8 8 12 15 9 15 15 14 15 15 7 15 15 6 6 14 6 "
        "22 15 15 15 15 9 14 8 15 13 19 12 14 13 9 6 9 16 0",
        "8 8 13 16 15 24 20 6 9 9 11 16 8 9 8 8 15 15 15 15 15 15 15 15 15 15 10 10 16 16 16 17 26 19 20 20 20 18 "
        "17 21 20 8 15 20 17 21 20 21 18 21 20 18 18 20 18 25 18 18 17 9 8 9 16 15 9 15 17 16 17 15 9 17 17 8 8 15 "
        "8 26 17 17 17 17 11 15 9 17 15 21 15 16 14 11 7 11 16 0",
    };
    for (int type = 6; type <= 12; ++type) {
        const QStringList widths = QString::fromLatin1(rows[type - 6]).split(u' ');
        // Characters 32 to 127 make 96 numbers. A number too few or too many would shift the
        // widths after it or let the index below run past the list, so the test stops here.
        ASSERT_EQ(widths.size(), 96);
        for (int c = 32; c < 128; ++c) {
            const GlyphEntry* e = FindSystemGlyph(type, static_cast<unsigned>(c));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->width, widths[c - 32].toInt()) << type << " " << c;
            // The bytes per row are the width rounded up to whole bytes: 9 gives (9 + 7) / 8 = 2.
            // The asterisks of types 8 and 9 are 7 and 8 wide, which would give 1, but they are
            // stored with 2. Type 10 needs no exception, since its asterisk is 11 wide and gets 2
            // either way.
            if (c != 127 && !(c == '*' && (type == 8 || type == 9))) {
                EXPECT_EQ(e->bytesPerRow, (e->width + 7u) / 8u) << type << " " << c;
            }
        }
    }
}

// Building a directory must not depend on what its memory held before.
TEST(GlyphTables, BuildStartsFromZero)
{
    SystemGlyphDirectory d;
    // Every entry starts with values other than zero, so one the builder leaves alone would still
    // show 99 or 0xAA.
    for (auto& font : d)
        font.fill(GlyphEntry{0xAA, 99, 99, 99, 99, 99});
    BuildSystemGlyphDirectory(d);
    // Fonts are stored from type 3 on, hence the - 3. Type 13 has no 'A', so its entry must come
    // out as zero, while the 'A' of type 6 proves that the real entries are filled in after the
    // clearing.
    EXPECT_EQ(d[13 - 3]['A'].width, 0);
    EXPECT_EQ(d[13 - 3]['A'].code, 0);
    EXPECT_EQ(d[6 - 3]['A'].width, 9);
}

TEST(GlyphTables, NumberFontEntries)
{
    // Cells here run from the apostrophe to the semicolon, 21 in all, and the offset is the place
    // in that run times the cell size. For font 39 a cell is 32 rows of 3 bytes, 96 in all, and
    // '7' is 55 - 39 = 16 places after the apostrophe, so it starts at 16 * 96 = 1536. Narrow
    // signs such as '.' use fewer bytes per row but still take a whole cell.
    const DirectoryCase cases[] = {
        {39, '7', true, 24, 32, 1536, 3},
        {40, '7', true, 24, 32, 1536, 3},
        {39, '.', true, 8, 32, 7 * 96, 1},
        {39, '\'', true, 8, 32, 0, 1},
        {39, ';', true, 8, 32, 20 * 96, 1},
        {42, '/', true, 32, 48, 8 * 192, 4},
        {44, ':', true, 16, 64, 19 * 320, 2},
        {46, '0', true, 48, 80, 9 * 480, 6},
        {47, '9', true, 72, 120, 18 * 1080, 9},
        {16, '(', true, 32, 120, 1 * 1080, 4},
        {49, '+', true, 96, 160, 4 * 1920, 12},
        {2, '-', true, 120, 200, 6 * 3000, 15},
        {50, ',', true, 56, 200, 5 * 3000, 7},
        {39, ' ', false, 0, 0, 0, 0},
        {39, '<', false, 0, 0, 0, 0},
        {17, '1', false, 0, 0, 0, 0},
        {0, '1', false, 0, 0, 0, 0},
    };
    for (const DirectoryCase& c : cases) {
        const GlyphEntry* e = g_NumberFont.FindGlyph(uint16_t(c.font), static_cast<uint8_t>(c.character));
        // The space and '<' lie just outside the run of characters, and ids 17 and 0 have no font;
        // all of these must give null.
        ASSERT_EQ(e != nullptr, c.found) << c.font << " " << c.character;
        if (!e)
            continue;
        expectEntry(*e, c);
    }
    // This compares pointers: both ids lead to the same entry, not to two equal ones.
    EXPECT_EQ(g_NumberFont.FindGlyph(40, '7'), g_NumberFont.FindGlyph(39, '7'));
    // Each pair is an id and the id its metrics are kept under. An id that is no number font gives
    // 0, which has no glyphs either.
    const uint16_t slotIds[][2] = {{2, 2},   {50, 2},  {16, 16}, {47, 16}, {39, 39}, {40, 39}, {41, 41}, {42, 41},
                                 {43, 43}, {44, 43}, {45, 45}, {46, 45}, {48, 48}, {49, 48}, {17, 0},  {1, 0}};
    for (const auto& s : slotIds)
        EXPECT_EQ(CFontNumber::GetFontSlotId(s[0]), s[1]) << s[0];
}

TEST(GlyphTables, NumberFontInkAndMeasure)
{
    // Font 39 cells: 96 bytes (32 rows of 3 bytes). "1" inked in columns 4
    // to 9, "." in columns 0 to 7 (its whole width), "5" in 0 to 23.
    QByteArray data(21 * 96, '\0');
    // Sets one pixel; the highest bit of a byte is its leftmost column. For '1', row 5, column 9,
    // the cell starts at 10 * 96 = 960, the row adds 15 and the column 1, so byte 976 gets 0x80 >>
    // 1 = 0x40.
    auto set = [&](int character, int row, int col) {
        const GlyphEntry* e = g_NumberFont.FindGlyph(39, static_cast<uint8_t>(character));
        data[static_cast<qsizetype>(e->offset + row * e->bytesPerRow + col / 8)] |= static_cast<char>(0x80 >> (col % 8));
    };
    // Columns 4 to 9 cross from the first byte of the row into the second, so both ends of the ink
    // need a search within a byte.
    for (int col = 4; col <= 9; ++col)
        set('1', 5, col);
    for (int col = 0; col <= 7; ++col)
        set('.', 30, col);
    set('5', 0, 0);
    set('5', 31, 23);
    // Taken only after the last write, because writing through the byte array may move its data
    // and leave this pointer stale.
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    CFontNumber& n = g_NumberFont;
    const GlyphEntry* one = n.FindGlyph(39, '1');
    // The numbers are font 39's bytes per row, rows and width. The result is left in members of
    // the shared g_NumberFont, so it is read before anything else is measured.
    ASSERT_TRUE(n.GetInkExtent('1', 3, 32, 24, bytes + one->offset));
    EXPECT_EQ(n.m_inkLeft, 4);
    // The right edge is one past the last inked column, 9, so the width is simply 10 - 4 = 6.
    EXPECT_EQ(n.m_inkRight, 10);
    EXPECT_EQ(n.m_inkWidth, 6);
    EXPECT_FALSE(n.GetInkExtent('1', 3, 32, 24, nullptr));
    // 1: 6 + 1, .: 8 (fills its width), 5: 24 (fills), unknown ' ': nothing
    EXPECT_EQ(n.MeasureString(39, "1.5 ", 4, bytes, static_cast<uint32_t>(data.size())), 7 + 8 + 24);
    // Without glyph data the sum is 0; the widths in the metrics do not stand in for it.
    EXPECT_EQ(n.MeasureString(39, "1.5", 3, nullptr, 0), 0);
    EXPECT_EQ(n.MeasureString(17, "1.5", 3, bytes, static_cast<uint32_t>(data.size())), 0);
    // A glyph that would reach past the data is not measured.
    EXPECT_EQ(n.MeasureString(39, "5", 1, bytes, 9 * 96 + 50), 0);
}

TEST(GlyphTables, TtfFamilyName)
{
    // The preset name shows that a failed call, which returns 0, leaves the caller's string as it
    // was.
    QString name = QStringLiteral("unchanged");
    EXPECT_EQ(GetTtfFamilyName(QStringLiteral("/nonexistent/font.ttf"), &name), 0);
    EXPECT_EQ(name, QStringLiteral("unchanged"));
    testsupport::TempFolder dir;
    testsupport::writeFile(dir.file(QStringLiteral("not-a-font.ttf")), QByteArray("plain text, no font"));
    EXPECT_EQ(GetTtfFamilyName(dir.file(QStringLiteral("not-a-font.ttf")), &name), 0);
    EXPECT_EQ(name, QStringLiteral("unchanged"));
    // The name comes from inside the font: it has spaces that the file's name lacks.
    EXPECT_EQ(GetTtfFamilyName(testsupport::sourcePath(QStringLiteral("tests/fonts/data/DejaVuSansMono.ttf")), &name), 1);
    EXPECT_EQ(name, QStringLiteral("DejaVu Sans Mono"));
}

} // namespace glyph_tables_test
