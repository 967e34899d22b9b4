// The font simulator against hand-made glyph files: font selection,
// alignment, trimmed and untrimmed layout, single and double size, the
// two-byte decodings and user fonts.
#include "SimulatorFixture.h"

#include "fonts/GlyphTables.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>

#include <gtest/gtest.h>

namespace c_font_simulator_test {

namespace {

const QString k8x16 = QStringLiteral("16_ASCII_Test (8x16)");
const QString kGb = QStringLiteral("24_GB2312_Test (24x24)");
const QString kGbk = QStringLiteral("24_GBK_Test (24x24)");
const QString k12x24 = QStringLiteral("24_ASCII_Test (12x24)");
const QString k24x48 = QStringLiteral("48_ASCII_Test (24x48)");
const QString kNum = QStringLiteral("32_NUM_Test (24x32)");

constexpr int kGbCells = 87 * 94;
constexpr int kGbkCells = 126 * 190;

// Full-width pattern: index 1410 inks a 10 x 10 block at (7, 5); index 0 a
// bar along its last row; every other glyph a 2 x 2 dot.
bool fullPattern(int i, InkRect* r)
{
    if (i == 1410)
        *r = {7, 5, 16, 14};
    else if (i == 0)
        *r = {0, 23, 23, 23};
    else
        *r = {i % 20, 0, i % 20 + 1, 1};
    return true;
}

struct Fonts : SimulatorFonts {
    Fonts()
    {
        module(31, k8x16, glyphFile(256, 8, 16, halfPattern(4, 2, 13)));
        module(51, k12x24, glyphFile(256, 12, 24, halfPattern(6, 4, 19)));
        module(37, k24x48, glyphFile(256, 24, 48, halfPattern(10, 4, 43)));
        module(0, kGb, glyphFile(kGbCells, 24, 24, fullPattern));
        module(25, kGbk, glyphFile(kGbkCells, 24, 24, fullPattern));
        // Font 39: "1" inks columns 4 to 9, "." its whole width, "5" all 24.
        module(39, kNum, glyphFileIn(21, 96, 32, [](int i) { return g_NumberFont.FindGlyph(39, uint8_t(i + 39))->bytesPerRow; },
                                     [](int i, InkRect* r) {
                   const int c = i + 39;
                   if (c == '1')
                       *r = {4, 3, 9, 28};
                   else if (c == '.')
                       *r = {0, 26, 7, 29};
                   else if (c == '5')
                       *r = {0, 0, 23, 31};
                   else
                       return false;
                   return true;
               }));
        // System fonts 6 and 7 ("--x16 ASCII (VW)"): cells of 32 bytes.
        for (int type : {6, 7})
            programFile(type == 6 ? QStringLiteral("16_ASCII_Sys_ISO.bin") : QStringLiteral("16_ASCII_SysBold.bin"),
                        glyphFileIn(128, 32, 16, [type](int i) { return int(FindSystemGlyph(type, i)->bytesPerRow); },
                                    halfPattern(3, 1, 14)));
        programFile(QStringLiteral("48_NUM_Sys.bin"),
                    glyphFileIn(59, 288, 48,
                                [](int i) {
                                    const GlyphEntry* e = FindSystemGlyph(13, unsigned(i));
                                    return e ? int(e->bytesPerRow) : 0;
                                },
                                [](int i, InkRect* r) {
                                    *r = {0, 0, 35, 47};
                                    return i >= '0' && i <= '9';
                                }));
        load();
        sim.SetFontLibrary(&fonts);
    }
    CFontSimulator sim;
};

} // namespace

TEST(CFontSimulator, SelectsEveryKind)
{
    Fonts f;
    struct Case {
        QString name;
        int result;
        int id;
        int kind;
    };
    const Case cases[] = {
        {k8x16, 1, 31, 256},
        {QStringLiteral("16_ASCII_Sys_ISO"), 1, 6, 257},
        {kGb, 1, 0, 512},
        {kGbk, 1, 25, 768},
        {kNum, 1, 39, 1024},
        // The partner of slot 0 takes slot 0's glyphs at double size.
        {QStringLiteral("48_GB2312_Test (48x48)"), 1, 1, 512},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.sim.SelectFont(c.name, 0), c.result) << c.name.toStdString();
        EXPECT_EQ(f.sim.GetFontId(), c.id) << c.name.toStdString();
        EXPECT_EQ(f.sim.GetKind(), c.kind) << c.name.toStdString();
    }
    EXPECT_TRUE(f.sim.IsDoubleSize());
    EXPECT_EQ(f.sim.GetFullWidth(), 24);
    EXPECT_EQ(f.sim.GetHalfWidth(), 24); // the companion 24x48 font
    EXPECT_EQ(f.sim.GetHalfHeight(), 48);
}

TEST(CFontSimulator, UnknownNameKeepsTheFontAndMissingDataDrawsNothing)
{
    Fonts f;
    ASSERT_EQ(f.sim.SelectFont(k8x16, 0), 1);
    EXPECT_EQ(f.sim.SelectFont(QStringLiteral("no such font"), 0), 0);
    EXPECT_EQ(f.sim.GetFontId(), 31);
    f.draw(f.sim, "A", 0, 0);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{2, 2, 5, 13}));

    // Slot 33 is in the catalogue but has no font: nothing is drawn, also
    // after a number font.
    for (const QString& before : {k8x16, kNum}) {
        f.canvas.clear();
        ASSERT_EQ(f.sim.SelectFont(before, 0), 1);
        f.fonts.AssignModuleFont(33, QStringLiteral("24_ASCII_Missing (16x24)"));
        EXPECT_EQ(f.sim.SelectFont(QStringLiteral("24_ASCII_Missing (16x24)"), 0), 0);
        EXPECT_EQ(f.sim.GetFontId(), 255);
        f.draw(f.sim, "A15", 0, 0);
        f.draw(f.sim, "A15", 0, 1);
        EXPECT_EQ(f.canvas.count(), 0) << before.toStdString();
    }
}

TEST(CFontSimulator, AlignmentCodes)
{
    Fonts f;
    ASSERT_EQ(f.sim.SelectFont(k8x16, 0), 1);
    // "AB" untrimmed is 16 wide in a box 40 wide.
    const int starts[] = {0, 12, 24, 0, 12, 24, 0, 0};
    for (int code = 0; code < 8; ++code) {
        f.canvas.clear();
        f.draw(f.sim, "AB", code, 0, CRect(0, 0, 40, 16));
        EXPECT_EQ(f.sim.GetPenX(), starts[code] + 16) << code;
        EXPECT_EQ(f.canvas.inkBox().left, starts[code] + 2) << code;
    }
}

TEST(CFontSimulator, TrimmedAndCellLayout)
{
    Fonts f;
    ASSERT_EQ(f.sim.SelectFont(k8x16, 0), 1);
    // A inks columns 2-5, B 0-3: trimmed they measure 4 + 4 + 1.
    EXPECT_EQ(f.sim.MeasureTrimmed("AB", 2, CFontSimulator::Rule::SingleByte, false), 9);
    f.draw(f.sim, "AB", 1, 1, CRect(0, 0, 41, 16));
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{16, 2, 24, 13}));
    EXPECT_TRUE(f.canvas.inked(19, 2));
    EXPECT_FALSE(f.canvas.inked(20, 2)); // the one-pixel gap
    EXPECT_TRUE(f.canvas.inked(21, 2));
    // A space is never trimmed: it takes its full 8 pixels.
    f.canvas.clear();
    f.draw(f.sim, "A B", 0, 1);
    EXPECT_EQ(f.sim.GetPenX(), 5 + 8 + 5);
    EXPECT_TRUE(f.canvas.inked(13, 2));
    EXPECT_FALSE(f.canvas.inked(12, 2));
    // Untrimmed, each glyph keeps its cell.
    f.canvas.clear();
    f.draw(f.sim, "AB", 0, 0);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{2, 2, 11, 13}));
    EXPECT_EQ(f.sim.GetPenX(), 16);
}

TEST(CFontSimulator, CentredTextWiderThanTheBoxIsCutOnTheLeft)
{
    Fonts f;
    ASSERT_EQ(f.sim.SelectFont(k8x16, 0), 1);
    // 8 glyphs of 8 in a box of 40: the pen starts at -12.
    f.draw(f.sim, "AAAAAAAA", 1, 0, CRect(0, 0, 40, 16));
    // The second glyph's columns 2-5 land at -2..1, the third's at 6..9.
    EXPECT_TRUE(f.canvas.inked(0, 2));
    EXPECT_TRUE(f.canvas.inked(1, 2));
    EXPECT_FALSE(f.canvas.inked(2, 2));
    EXPECT_TRUE(f.canvas.inked(6, 2));
    // The seventh glyph starts at 36: its ink is cut at the box's edge.
    EXPECT_EQ(f.canvas.inkBox().right, 39);
}

TEST(CFontSimulator, BoxClipsRowsAndColumns)
{
    Fonts f;
    ASSERT_EQ(f.sim.SelectFont(k8x16, 0), 1);
    f.draw(f.sim, "AAAA", 0, 0, CRect(10, 20, 30, 28));
    // Placed at the box's corner, cut at its width and height.
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{12, 22, 29, 27}));
}

TEST(CFontSimulator, NumberFontLayout)
{
    Fonts f;
    ASSERT_EQ(f.sim.SelectFont(kNum, 0), 1);
    // Untrimmed: the entry widths, 24 per digit and 8 for the point.
    f.draw(f.sim, "1.5", 0, 0);
    EXPECT_EQ(f.sim.GetPenX(), 24 + 8 + 24);
    EXPECT_TRUE(f.canvas.inked(24, 26)); // the point in its cell
    EXPECT_TRUE(f.canvas.inked(32, 0));  // the 5
    // Trimmed: 1 advances by its ink 6 + 1, the point and the 5 fill
    // their widths.
    f.canvas.clear();
    f.draw(f.sim, "1.5", 0, 1);
    EXPECT_EQ(f.sim.GetPenX(), 7 + 8 + 24);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{0, 0, 38, 31}));
    // Right-aligned by the number-font measure.
    f.canvas.clear();
    f.draw(f.sim, "1.5", 2, 1, CRect(0, 0, 100, 32));
    EXPECT_EQ(f.canvas.inkBox().left, 100 - 39);
}

TEST(CFontSimulator, SystemFonts)
{
    Fonts f;
    // A control character advances 8 without drawing in type 6, nothing in
    // type 7; A is 9 wide in both.
    ASSERT_EQ(f.sim.SelectFont(QStringLiteral("16_ASCII_Sys_ISO"), 0), 1);
    f.draw(f.sim, "\x05" "A", 0, 1);
    EXPECT_EQ(f.sim.GetPenX(), 8 + 9);
    EXPECT_EQ(f.canvas.inkBox().left, 8 + 65 % 3);
    f.canvas.clear();
    ASSERT_EQ(f.sim.SelectFont(QStringLiteral("16_ASCII_SysBold"), 0), 1);
    f.draw(f.sim, "\x05" "A", 0, 1);
    EXPECT_EQ(f.sim.GetPenX(), 9);
    // In the number system font a space has no width: "1 1" right-aligned
    // measures as two digits.
    f.canvas.clear();
    ASSERT_EQ(f.sim.SelectFont(QStringLiteral("48_NUM_Sys"), 0), 1);
    f.draw(f.sim, "1 1", 2, 0, CRect(0, 0, 100, 48));
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{100 - 72, 0, 99, 47}));
}

TEST(CFontSimulator, FullWidthIndexes)
{
    using R = CFontSimulator::Rule;
    struct Case {
        R rule;
        int lead, trail, index;
    };
    const Case cases[] = {
        {R::Gb2312, 0xB0, 0xA1, 1410}, {R::Gb2312, 0xA1, 0xA1, 0},     {R::Gb2312, 0xF7, 0xFE, 8177},
        {R::Gb2312, 0xB0, 0x41, -1},   {R::Gb2312, 0xA0, 0xA1, -1},    {R::Gbk, 0x81, 0x40, 0},
        {R::Gbk, 0x81, 0x7E, 62},      {R::Gbk, 0x81, 0x80, 63},       {R::Gbk, 0x82, 0x40, 190},
        {R::Gbk, 0xFE, 0xFE, 23939},   {R::Gbk, 0x81, 0x3F, -1},       {R::Gbk, 0x80, 0x40, -1},
        {R::ShiftJis, 0x81, 0x40, 0},  {R::ShiftJis, 0x81, 0x80, 63},  {R::ShiftJis, 0x9F, 0xFC, 30 * 188 + 187},
        {R::ShiftJis, 0xE0, 0x40, 31 * 188}, {R::ShiftJis, 0xA0, 0x40, -1}, {R::ShiftJis, 0x81, 0x3F, -1},
        {R::Big5, 0xA1, 0x40, 0},      {R::Big5, 0xA1, 0x7E, 62},      {R::Big5, 0xA1, 0xA1, 63},
        {R::Big5, 0xA4, 0x40, 3 * 157}, {R::Big5, 0xA1, 0x3F, -1},     {R::SingleByte, 0xB0, 0xA1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFontSimulator::FullWidthIndex(c.rule, static_cast<uint8_t>(c.lead), static_cast<uint8_t>(c.trail)),
                  c.index)
            << int(c.rule) << " " << std::hex << c.lead << " " << c.trail;
}

TEST(CFontSimulator, Gb2312Decoding)
{
    Fonts f;
    ASSERT_EQ(f.sim.SelectFont(kGb, 0), 1);
    // 0xB0 then 0x41: the lead draws nothing, 0x41 its half-width glyph
    // from the companion 12x24 font.
    f.draw(f.sim, "\xB0\x41", 0, 0);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{2, 4, 7, 19}));
    EXPECT_EQ(f.sim.GetPenX(), 12);
    // 0xB0 0xA1: one full-width glyph, index 1410.
    f.canvas.clear();
    f.draw(f.sim, "\xB0\xA1", 0, 0);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{7, 5, 16, 14}));
    EXPECT_EQ(f.sim.GetPenX(), 24);
    // Trimmed: the glyph's ink starts the text.
    f.canvas.clear();
    f.draw(f.sim, "\xB0\xA1", 0, 1);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{0, 5, 9, 14}));
    EXPECT_EQ(f.sim.GetPenX(), 11);
    // A pair whose glyph lies beyond the file is consumed: the A after it
    // starts at the pen where the pair began.
    f.canvas.clear();
    f.draw(f.sim, "\xFE\xFE" "A", 0, 0);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{2, 4, 7, 19}));
}

TEST(CFontSimulator, GbkDecoding)
{
    Fonts f;
    ASSERT_EQ(f.sim.SelectFont(kGbk, 0), 1);
    // 0x81 0x40 is index 0, the bar along the last row.
    f.draw(f.sim, "\x81\x40", 0, 0);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{0, 23, 23, 23}));
    // A lead followed by a byte below 0x40 stands alone; the byte after it
    // is its own glyph.
    f.canvas.clear();
    f.draw(f.sim, "\x81" "5", 0, 0);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{2, 4, 7, 19}));
    // 0x81 0x41 is a pair (index 1): a dot, not an A.
    f.canvas.clear();
    f.draw(f.sim, "\x81" "A", 0, 0);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{1, 0, 2, 1}));
}

TEST(CFontSimulator, DoubleSize)
{
    Fonts f;
    ASSERT_EQ(f.sim.SelectFont(QStringLiteral("48_GB2312_Test (48x48)"), 0), 1);
    // Full-width glyphs twice the size of the 24-pixel glyph ...
    f.draw(f.sim, "\xB0\xA1", 0, 0, CRect(0, 0, 200, 48));
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{14, 10, 33, 29}));
    EXPECT_EQ(f.sim.GetPenX(), 48);
    // ... ASCII keeps the companion font's 24 x 48 size.
    f.canvas.clear();
    f.draw(f.sim, "A", 0, 0, CRect(0, 0, 200, 48));
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{2, 4, 11, 43}));
    EXPECT_EQ(f.sim.GetPenX(), 24);
    // The glyph's last row is drawn when the doubled glyph fits the box.
    f.canvas.clear();
    f.draw(f.sim, "\xA1\xA1", 0, 0, CRect(0, 0, 200, 48));
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{0, 46, 47, 47}));
    // In a lower box the rows below it are cut.
    f.canvas.clear();
    f.draw(f.sim, "\xB0\xA1", 0, 0, CRect(0, 0, 200, 20));
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{14, 10, 33, 19}));
    // Trimmed double size: the ink at x 0, advance twice the ink width + 1.
    f.canvas.clear();
    f.draw(f.sim, "\xB0\xA1", 0, 1, CRect(0, 0, 200, 48));
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{0, 10, 19, 29}));
    EXPECT_EQ(f.sim.GetPenX(), 21);
    EXPECT_EQ(f.sim.MeasureTrimmed("\xB0\xA1\xB0\xA1", 4, CFontSimulator::Rule::Gb2312, true), 20 + 20 + 1);
}

TEST(CFontSimulator, DrawingOriginMovesUntrimmedTextOnly)
{
    Fonts f;
    ASSERT_EQ(f.sim.SelectFont(k8x16, 0), 1);
    f.sim.SetDrawingOrigin(30, 10);
    f.draw(f.sim, "A", 0, 0);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{32, 12, 35, 23}));
    f.canvas.clear();
    f.draw(f.sim, "A", 0, 1);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{0, 2, 3, 13}));
}

namespace {

// A user font 160 of 8 x 16 with both sets: country file blocks ink the
// column of their block number, code-page blocks two columns from their
// block number, and the GB2312 and GBK sets the full-width pattern.
struct UserFonts : SimulatorFonts {
    UserFonts()
    {
        projectFile(QStringLiteral("160A_8x16.bin"), glyphFile(11 * 128, 8, 16, [](int i, InkRect* r) {
                        *r = {i / 128 % 8, 0, i / 128 % 8, 15};
                        return i % 128 != 0x20;
                    }));
        projectFile(QStringLiteral("160B_8x16.bin"), glyphFile(18 * 128, 8, 16, [](int i, InkRect* r) {
                        *r = {i / 128 % 7, 4, i / 128 % 7 + 1, 4};
                        return true;
                    }));
        projectFile(QStringLiteral("160C_16x16.bin"), glyphFile(kGbCells, 16, 16, [](int i, InkRect* r) {
                        *r = i == 1410 ? InkRect{3, 3, 12, 12} : InkRect{0, 0, 0, 0};
                        return true;
                    }));
        projectFile(QStringLiteral("160D_16x16.bin"), glyphFile(kGbkCells, 16, 16, [](int i, InkRect* r) {
                        *r = i == 63 ? InkRect{5, 5, 6, 6} : InkRect{15, 15, 15, 15};
                        return true;
                    }));
        fonts.UpdateUserFontSlot(160, QStringLiteral("User8x16"), 8, 0, 32, 16, 1538, QStringLiteral("Face"), {});
        sim.SetFontLibrary(&fonts);
    }
    CFontSimulator sim;
};

} // namespace

TEST(CFontSimulator, UserFontTablesByCountryAndCodePage)
{
    UserFonts f;
    f.fonts.SetCountry(19); // Germany: country table index 3, block 2
    f.fonts.SetCodePage(256);
    f.load();
    ASSERT_EQ(f.sim.SelectFont(QStringLiteral("User8x16"), 0), 1);
    EXPECT_EQ(f.sim.GetKind(), 1538);
    f.draw(f.sim, "A", 0, 0);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{2, 0, 2, 15}));
    // GB2312 pair from the C file, 16 x 16 cells.
    f.canvas.clear();
    f.draw(f.sim, "\xB0\xA1", 0, 0);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{3, 3, 12, 12}));
    EXPECT_EQ(f.sim.GetPenX(), 16);
}

TEST(CFontSimulator, UserFontGbkAndOneByteCodePage)
{
    UserFonts f;
    f.fonts.SetCodePage(257); // GBK: the D file
    f.load();
    ASSERT_EQ(f.sim.SelectFont(QStringLiteral("User8x16"), 0), 1);
    f.draw(f.sim, "\x81\x80", 0, 0);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{5, 5, 6, 6}));

    // Code page 1252 (table index 12, block 11) has no two-byte set: the
    // font still shows its half-width characters, 0x80 from the code-page
    // file.
    UserFonts g;
    g.fonts.SetCodePage(1252);
    g.load();
    ASSERT_EQ(g.sim.SelectFont(QStringLiteral("User8x16"), 0), 1);
    g.draw(g.sim, "\x80", 0, 0);
    EXPECT_EQ(g.canvas.inkBox(), (InkRect{11 % 7, 4, 11 % 7 + 1, 4}));
}

TEST(CFontSimulator, TrueTypeAtThreeAlignments)
{
    SimulatorFonts f;
    const QString file = QStringLiteral("DejaVuSansMono.ttf");
    f.projectFile(file, testsupport::readFile(testsupport::sourcePath(QStringLiteral("tests/fonts/data/") + file)));
    f.fonts.UpdateExtFontSlot(224, file, 0, 0, 0, 20, 0, {}, {});
    CFontSimulator sim;
    sim.SetFontLibrary(&f.fonts);
    ASSERT_EQ(sim.SelectFont(file, 20), 1);

    // The ink box FreeType itself gives for "Hi" at 20 pixels, mono, on a
    // baseline at the face's Windows ascent.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, (f.fontFolder() + file).toUtf8().constData(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 20), 0);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    const int ascent = static_cast<int>(std::lround(os2->usWinAscent * 20.0 / face->units_per_EM));
    int advance = 0;
    InkRect expected{1000, 1000, -1000, -1000};
    for (char ch : {'H', 'i'}) {
        ASSERT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(ch), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
        const FT_GlyphSlot g = face->glyph;
        expected.left = std::min(expected.left, advance + g->bitmap_left);
        expected.right = std::max(expected.right, advance + g->bitmap_left + static_cast<int>(g->bitmap.width) - 1);
        expected.top = std::min(expected.top, ascent - g->bitmap_top);
        expected.bottom = std::max(expected.bottom, ascent - g->bitmap_top + static_cast<int>(g->bitmap.rows) - 1);
        advance += static_cast<int>((g->advance.x + 32) >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    const int box = 100;
    const int offsets[] = {0, (box - advance) / 2, box - advance};
    const int codes[] = {0, 1, 2};
    for (int k = 0; k < 3; ++k) {
        f.canvas.clear();
        f.draw(sim, "Hi", codes[k], 0, CRect(0, 0, box, 40));
        const InkRect got = f.canvas.inkBox();
        EXPECT_EQ(got, (InkRect{expected.left + offsets[k], expected.top, expected.right + offsets[k], expected.bottom}))
            << k;
    }
    // Left alignment starts at x 0 even when the text is wider than the
    // box; centred, it starts left of it.
    f.canvas.clear();
    f.draw(sim, "HiHiHiHiHi", 0, 0, CRect(0, 0, 30, 40));
    EXPECT_EQ(f.canvas.inkBox().left, expected.left);
    // The file in another case, as a project from a system whose names
    // ignore case holds it, is drawn all the same.
    ASSERT_TRUE(QFile::rename(f.fontFolder() + file, f.fontFolder() + file.toUpper()));
    CFontSimulator upper;
    upper.SetFontLibrary(&f.fonts);
    ASSERT_EQ(upper.SelectFont(file, 20), 1);
    f.canvas.clear();
    f.draw(upper, "Hi", 0, 0, CRect(0, 0, box, 40));
    EXPECT_EQ(f.canvas.inkBox(), expected);
    // A slot name that leads out of the font folder is not read. The slot
    // calls refuse such a name, so it is set on the slot itself.
    __Font_Library_Info* slot = f.fonts.FindExtFontSlotById(225);
    ASSERT_NE(slot, nullptr);
    slot->name = QStringLiteral("../x.ttf");
    slot->height = 20;
    ASSERT_EQ(sim.SelectFont(QStringLiteral("../x.ttf"), 20), 1);
    f.canvas.clear();
    f.draw(sim, "Hi", 0, 0);
    EXPECT_EQ(f.canvas.count(), 0);
}

TEST(CFontSimulator, FullWidthOnlyUserFontKeepsNoHalfWidthGlyphsOfTheLastFont)
{
    UserFonts f;
    f.module(31, k8x16, glyphFile(256, 8, 16, halfPattern(4, 2, 13)));
    f.projectFile(QStringLiteral("161C_16x16.bin"), glyphFile(kGbCells, 16, 16, [](int i, InkRect* r) {
                      *r = i == 1410 ? InkRect{3, 3, 12, 12} : InkRect{0, 0, 0, 0};
                      return true;
                  }));
    f.fonts.UpdateUserFontSlot(161, QStringLiteral("Full16"), 8, 0, 32, 16, 1537, {}, QStringLiteral("Face"));
    f.fonts.SetCodePage(256);
    f.load();
    ASSERT_EQ(f.sim.SelectFont(k8x16, 0), 1);
    ASSERT_EQ(f.sim.SelectFont(QStringLiteral("Full16"), 0), 1);
    EXPECT_EQ(f.sim.GetKind(), 1537);
    f.draw(f.sim, "A\xB0\xA1", 0, 0);
    EXPECT_EQ(f.canvas.inkBox(), (InkRect{3, 3, 12, 12}));
}

} // namespace c_font_simulator_test
