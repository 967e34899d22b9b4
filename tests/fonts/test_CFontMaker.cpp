#include "fonts/maker/CFontMaker.h"

#include "fw/text/ChineseConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace c_font_maker_test {

namespace {

// A glyph as the rasteriser hands it over: rows of "X" and "." padded to
// 32 bits, most significant bit first.
struct HandGlyph {
    std::vector<uint8_t> bits;
    fw::gfx::GlyphMetrics metrics;
};

HandGlyph glyph(std::initializer_list<const char*> rows, int originY)
{
    HandGlyph g;
    const int width = static_cast<int>(std::string(*rows.begin()).size());
    const int pitch = ((width + 31) >> 5) * 4;
    g.bits.assign(static_cast<size_t>(pitch) * rows.size(), 0);
    int r = 0;
    for (const char* row : rows) {
        for (int x = 0; row[x]; ++x)
            if (row[x] == 'X')
                g.bits[static_cast<size_t>(r * pitch + (x >> 3))] |= static_cast<uint8_t>(0x80 >> (x & 7));
        ++r;
    }
    g.metrics.blackBoxX = width;
    g.metrics.blackBoxY = static_cast<int>(rows.size());
    g.metrics.originY = originY;
    return g;
}

// The cell as rows of "X" (bit set) and "." over the whole P bytes.
std::vector<std::string> cellRows(const CFontMaker& maker)
{
    const auto& cell = maker.Cell();
    std::vector<std::string> rows;
    for (int r = 0; r < cell.rows; ++r) {
        std::string row;
        for (int x = 0; x < cell.pitch * 8; ++x)
            row += (cell.data[r * cell.pitch + (x >> 3)] & (0x80 >> (x & 7))) ? 'X' : '.';
        rows.push_back(row);
    }
    return rows;
}

void place(CFontMaker& maker, const HandGlyph& g, int lineHeight, int ascent)
{
    const fw::gfx::TextMetrics text{lineHeight, ascent, lineHeight - ascent};
    ASSERT_TRUE(maker.SetGlyph(u'A', g.bits.data(), static_cast<int>(g.bits.size()), g.metrics, text));
    ASSERT_TRUE(maker.BuildLineBox());
    ASSERT_TRUE(maker.PlaceInCell());
}

TEST(FontMakerPlacement, GlyphAtTheAscentLineStartsAtRowZeroColumnZero)
{
    CFontMaker maker;
    maker.SetCellRect(QRect(0, 0, 8, 4));
    place(maker, glyph({"XX.", "X.X"}, 10), 12, 10);
    EXPECT_EQ(cellRows(maker), (std::vector<std::string>{"XX......", "X.X.....", "........", "........"}));
    EXPECT_EQ(maker.LineBox().rows, 12);
    EXPECT_EQ(maker.LineBox().pitch, 2);
}

TEST(FontMakerPlacement, GlyphBelowTheAscentLineMovesDown)
{
    CFontMaker maker;
    maker.SetCellRect(QRect(0, 0, 8, 4));
    place(maker, glyph({"XXXX"}, 8), 12, 10); // black box top 2 rows below the ascent
    EXPECT_EQ(cellRows(maker), (std::vector<std::string>{"........", "........", "XXXX....", "........"}));
    // A black box above the line box is clamped to its top.
    place(maker, glyph({"XXXX"}, 14), 12, 10);
    EXPECT_EQ(cellRows(maker)[0], "XXXX....");
}

TEST(FontMakerPlacement, CentringAWideGlyphCutsItsLeftColumns)
{
    CFontMaker maker;
    maker.SetCellRect(QRect(0, 0, 4, 1));
    maker.m_bCentre = 1;
    place(maker, glyph({"X.XXX..X"}, 1), 1, 1);
    EXPECT_EQ(maker.m_nXOffset, -2);
    EXPECT_EQ(cellRows(maker)[0], "XXX.....");
    // A narrow glyph is centred with the division rounding toward zero.
    maker.SetCellRect(QRect(0, 0, 8, 1));
    place(maker, glyph({"XXX"}, 1), 1, 1);
    EXPECT_EQ(maker.m_nXOffset, 2);
    EXPECT_EQ(cellRows(maker)[0], "..XXX...");
}

TEST(FontMakerPlacement, BottomingATallGlyphCutsItsTopRows)
{
    CFontMaker maker;
    maker.SetCellRect(QRect(0, 0, 8, 3));
    maker.m_bBottom = 1;
    place(maker, glyph({"X.......", ".X......", "..X.....", "...X....", "....X..."}, 5), 6, 5);
    EXPECT_EQ(maker.m_nBottomOffset, -2);
    EXPECT_EQ(cellRows(maker), (std::vector<std::string>{"..X.....", "...X....", "....X..."}));
    // The baseline adjustment moves the bottomed glyph.
    maker.m_nBaselineAdjust = -1;
    place(maker, glyph({"XX"}, 5), 6, 5);
    EXPECT_EQ(maker.m_nYOffset, 1);
    EXPECT_EQ(cellRows(maker), (std::vector<std::string>{"........", "XX......", "........"}));
}

TEST(FontMakerPlacement, OffsetsBeyondTheCell)
{
    CFontMaker maker;
    maker.SetCellRect(QRect(0, 0, 8, 2));
    maker.SetXShift(6);
    place(maker, glyph({"XXXX"}, 2), 2, 2);
    EXPECT_EQ(cellRows(maker)[0], "......XX");
    maker.SetXShift(9);
    place(maker, glyph({"XXXX"}, 2), 2, 2);
    EXPECT_EQ(cellRows(maker)[0], "........");
    maker.SetXShift(-3);
    place(maker, glyph({"X.X.X"}, 2), 2, 2);
    EXPECT_EQ(cellRows(maker)[0], ".X......");
    maker.SetXShift(0);
    maker.SetYShift(-1);
    place(maker, glyph({"X", "X"}, 2), 2, 2);
    EXPECT_EQ(cellRows(maker), (std::vector<std::string>{"X.......", "........"}));
    // y offset at or beyond the cell: background only, still a glyph.
    maker.SetYShift(2);
    place(maker, glyph({"X"}, 2), 2, 2);
    EXPECT_EQ(cellRows(maker), (std::vector<std::string>{"........", "........"}));
    maker.SetReverse(true);
    place(maker, glyph({"X"}, 2), 2, 2);
    EXPECT_EQ(cellRows(maker), (std::vector<std::string>{"XXXXXXXX", "XXXXXXXX"}));
}

TEST(FontMakerPlacement, TwelvePixelCellsKeepTheirPaddingBits)
{
    CFontMaker maker;
    maker.SetCellRect(QRect(0, 0, 12, 1));
    place(maker, glyph({"XXXXXXXXXXXXXXXX"}, 1), 1, 1);
    EXPECT_EQ(maker.Cell().pitch, 2);
    EXPECT_EQ(cellRows(maker)[0], "XXXXXXXXXXXX....");
    maker.SetReverse(true);
    place(maker, glyph({"X.X"}, 1), 1, 1);
    EXPECT_EQ(cellRows(maker)[0], ".X.XXXXXXXXXXXXX");
}

TEST(FontMakerPlacement, ScaleFactorsAndTheLineBox)
{
    CFontMaker maker;
    EXPECT_EQ(maker.Matrix(), fw::gfx::FixedMatrix{});
    maker.SetXScale(0);
    EXPECT_EQ(maker.Matrix().m11, 0x10000);
    maker.SetXScale(-10);
    EXPECT_EQ(maker.Matrix().m11, static_cast<int32_t>(0.2 * 65536));
    maker.SetYScale(10);
    EXPECT_EQ(maker.Matrix().m22, static_cast<int32_t>(1.8 * 65536));
    maker.SetCellRect(QRect(0, 0, 8, 8));
    place(maker, glyph({"X"}, 3), 4, 3);
    EXPECT_EQ(maker.LineBox().rows, 8); // two line heights
}

TEST(FontMakerPlacement, NoGlyphNoLineBox)
{
    CFontMaker maker;
    EXPECT_FALSE(maker.BuildLineBox());
    EXPECT_FALSE(maker.RenderGlyph(u'A')); // no font set
}

TEST(FontMakerCodes, EncodingsAndOneByteTables)
{
    CFontMaker maker;
    maker.SetEncoding(300);
    EXPECT_EQ(maker.GetEncoding(), kEncodingOneByte);
    EXPECT_EQ(maker.MapToUnicode(0x0100), 0xFFFF);
    maker.LoadCodePageTables(17, 437);
    EXPECT_EQ(maker.FirstCode(), 0);
    EXPECT_EQ(maker.LastCode(), 255);
    EXPECT_EQ(maker.MapToUnicode(0x41), u'A');
    EXPECT_EQ(maker.MapToUnicode(0x80), 0x00C7);
    maker.LoadCodePageTables(17, 0);
    EXPECT_EQ(maker.LastCode(), 127);
    EXPECT_EQ(maker.MapToUnicode(0x80), 0);
    maker.LoadCodePageTables(0, 1252);
    EXPECT_EQ(maker.LastCode(), 0);
    EXPECT_FALSE(CFontMaker::IsDrawableCode(0x20));
    EXPECT_FALSE(CFontMaker::IsDrawableCode(0xFFFF));
    EXPECT_TRUE(CFontMaker::IsDrawableCode(0x21));

    maker.SetEncoding(kEncodingGb2312);
    EXPECT_EQ(maker.MapToUnicode(0xB0A1), 0x554A);
    EXPECT_EQ(maker.MapToUnicode(0xB9FA), 0x56FD);
    maker.SetEncoding(kEncodingBig5);
    EXPECT_EQ(maker.MapToUnicode(0xA440), 0x4E00);
    maker.SetEncoding(kEncodingShiftJis);
    EXPECT_EQ(maker.MapToUnicode(0x82A0), 0x3042);
    maker.SetEncoding(kEncodingKorean);
    EXPECT_EQ(maker.MapToUnicode(0xB0A1), 0xAC00);
}

TEST(FontMakerCodes, TraditionalCharactersForGb2312Codes)
{
    if (!fw::HaveChineseConversion())
        GTEST_SKIP() << "the simplified-to-traditional tables are not installed";
    CFontMaker maker;
    maker.SetEncoding(kEncodingGb2312Traditional);
    EXPECT_EQ(maker.MapToUnicode(0xA1A1), 0x3000); // symbol rows as under GB2312
    EXPECT_EQ(maker.MapToUnicode(0xB9FA), 0x570B); // 国 -> 國
    EXPECT_EQ(maker.MapToUnicode(0xB0A1), 0x554A); // 啊 has no other form
}

TEST(FontMakerCodes, MultiByteCodeCounts)
{
    EXPECT_EQ(MultiByteCodes(kEncodingGb2312).size(), 8178u);
    EXPECT_EQ(MultiByteCodes(kEncodingGb2312Traditional).size(), 8178u);
    EXPECT_EQ(MultiByteCodes(kEncodingGbk).size(), 23940u);
    EXPECT_EQ(MultiByteCodes(kEncodingBig5).size(), 13973u);
    EXPECT_EQ(MultiByteCodes(kEncodingKorean).size(), 8836u);
    EXPECT_EQ(MultiByteCodes(kEncodingShiftJis).size(), 11280u);
    EXPECT_EQ(MultiByteCodes(kEncodingGbk).front(), 0x8140);
    EXPECT_EQ(MultiByteCodes(kEncodingGbk).back(), 0xFEFE);
}

} // namespace

} // namespace c_font_maker_test
