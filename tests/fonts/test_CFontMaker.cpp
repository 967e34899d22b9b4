#include "fonts/maker/CFontMaker.h"

#include "app/core/CCorvaneApp.h"
#include "fonts/maker/CFontBuildJob.h"

#include "fw/text/ChineseConversion.h"

#include "FontTestSupport.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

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

// ---- Placement of a face's glyphs in the cell ----
//
// The faces of tests/fonts/data/make_placement_faces.py: ideographs drawn
// over the em box, with the Windows ascent of the em box (PlacementFit)
// or one far above it (PlacementTall, as the desktop's CJK faces have).
// Each built as the builder does by default for a GB2312 slot: a point
// size font of the slot height's size, no shift, no centring, no
// bottoming.

QString placementFace(const char* name)
{
    return testsupport::sourcePath(QStringLiteral("tests/fonts/data/") + QLatin1String(name));
}

// The builder's default point size for a slot height.
int defaultPoints(int height) { return height == 16 ? 10 : 18; }

bool makeFont(CFontMaker& maker, const QString& path, int height)
{
    maker.SetCellRect(QRect(0, 0, height, height));
    fw::gfx::LogicalFont lf;
    lf.face = QStringLiteral("宋体");
    lf.height = defaultPoints(height);
    if (!maker.SetLogFontFromFile(path, 0, &lf))
        return false;
    maker.SetEncoding(kEncodingGb2312);
    maker.SetWorkerThreads(2);
    return true;
}

int inkOf(const uint8_t* bytes, size_t count)
{
    int n = 0;
    for (size_t i = 0; i < count; ++i)
        n += __builtin_popcount(bytes[i]);
    return n;
}

// The ideographs of the faces and their GB2312 codes.
const struct {
    char16_t unicode;
    uint16_t code;
    const char* name;
} kIdeographs[] = {{0x4E2D, 0xD6D0, "中"}, {0x4E00, 0xD2BB, "一"}, {0x53E3, 0xBFDA, "口"}, {0x4E28, 0xD8AD, "丨"}};

// The slot of a GB2312 code in the file.
const uint8_t* slotOf(const QByteArray& file, uint16_t code, int slotBytes)
{
    const std::vector<uint16_t> codes = MultiByteCodes(kEncodingGb2312);
    const auto it = std::find(codes.begin(), codes.end(), code);
    if (it == codes.end())
        return nullptr;
    return reinterpret_cast<const uint8_t*>(file.constData()) + (it - codes.begin()) * slotBytes;
}

// The first row of a slot with ink; -1 for none.
int firstInkRow(const uint8_t* slot, int rows, int pitch)
{
    for (int r = 0; r < rows; ++r)
        if (inkOf(slot + r * pitch, size_t(pitch)) > 0)
            return r;
    return -1;
}

// A face whose ascent passes the cell: at the face's ascent line the
// ideographs would run off the cell's last row (中 at 16 x 16 from row 5 to
// row 17). Built, every ideograph keeps every ink pixel the face gives it,
// all of them moved up alike (their rows to each other as in the face),
// and the maker tells that it moved them.
TEST(FontMakerPlacement, AFaceWhoseAscentPassesTheCellLosesNoInk)
{
    for (const int height : {16, 24}) {
        SCOPED_TRACE(testing::Message() << height << "x" << height);
        CFontMaker maker;
        ASSERT_TRUE(makeFont(maker, placementFace("PlacementTall.ttf"), height));
        // The face as the rasteriser gives it, the same way the maker has it.
        fw::gfx::GlyphFace face;
        fw::gfx::LogicalFont lf;
        lf.height = fw::gfx::PointSizeToHeight(defaultPoints(height));
        ASSERT_TRUE(face.CreateFromFile(placementFace("PlacementTall.ttf"), 0, lf));
        const fw::gfx::TextMetrics metrics = face.Metrics();

        const QByteArray file = maker.BuildMultiByteFile();
        ASSERT_EQ(file.size(), qsizetype(8178) * maker.SlotBytes());
        const int pitch = (height + 7) / 8;
        int sharedShift = INT_MIN;
        bool wouldLeave = false;
        for (const auto& c : kIdeographs) {
            SCOPED_TRACE(c.name);
            fw::gfx::GlyphMetrics gm;
            std::vector<uint8_t> bits(CFontMaker::kBufferSize);
            const long n = face.GetGlyphBitmap(c.unicode, fw::gfx::FixedMatrix{}, &gm, bits.data(), bits.size());
            ASSERT_GT(n, 0);
            wouldLeave = wouldLeave || metrics.ascent - gm.originY + gm.blackBoxY > height;
            const uint8_t* slot = slotOf(file, c.code, maker.SlotBytes());
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(inkOf(slot, size_t(maker.SlotBytes())), inkOf(bits.data(), size_t(n))) << "ink lost";
            // Where the glyph's top lies against where the face puts it.
            const int shift = firstInkRow(slot, height, pitch) - (metrics.ascent - gm.originY);
            if (sharedShift == INT_MIN)
                sharedShift = shift;
            EXPECT_EQ(shift, sharedShift) << "every ideograph is moved alike";
        }
        EXPECT_TRUE(wouldLeave) << "the face's ideographs leave the cell at its ascent";
        EXPECT_LT(sharedShift, 0);
        EXPECT_EQ(maker.FitRaise(), -sharedShift);
        EXPECT_TRUE(maker.PlacedToFit());
    }
}

// The characters named as losing rows are those whose ink the cell cuts,
// not those whose glyph box leaves it: a box holds the bounds of the
// outline's points, rounded out, and may end with rows the drawing leaves
// empty. PlacementInk.ttf at 24 x 24: no move keeps 丨, 十 and 二 (at the
// em's top) with 中 (ink below the cell's bottom), so the glyphs keep
// their baseline; the box of 口 leaves the cell by a row, its ink does
// not. Built, 口 keeps every ink pixel, 中 loses some, and the builder's
// line names 中 alone (before, 口 too).
TEST(FontMakerPlacement, OnlyCharactersThatLoseInkAreNamed)
{
    theApp.m_Multilingual.SetLanguage(0);
    const QString path = placementFace("PlacementInk.ttf");
    CFontMaker maker;
    ASSERT_TRUE(makeFont(maker, path, 24));
    const QByteArray file = maker.BuildMultiByteFile();
    ASSERT_EQ(file.size(), qsizetype(8178) * maker.SlotBytes());
    const CFontMaker::CellFit& fit = maker.LastFit();
    EXPECT_EQ(fit.raise, 0);

    fw::gfx::GlyphFace face;
    fw::gfx::LogicalFont lf;
    lf.height = fw::gfx::PointSizeToHeight(defaultPoints(24));
    ASSERT_TRUE(face.CreateFromFile(path, 0, lf));
    const struct {
        char16_t unicode;
        uint16_t code;
        const char* name;
        bool boxLeaves; // the glyph box leaves the 24 rows at the face's placement
    } glyphs[] = {{0x4E00, 0xD2BB, "一", false}, {0x4E28, 0xD8AD, "丨", false}, {0x5341, 0xCAAE, "十", false},
                  {0x4E8C, 0xB6FE, "二", false}, {0x53E3, 0xBFDA, "口", true},   {0x4E2D, 0xD6D0, "中", true}};
    std::vector<uint16_t> lost;
    for (const auto& g : glyphs) {
        SCOPED_TRACE(g.name);
        fw::gfx::GlyphMetrics gm;
        std::vector<uint8_t> bits(CFontMaker::kBufferSize);
        const long n = face.GetGlyphBitmap(g.unicode, fw::gfx::FixedMatrix{}, &gm, bits.data(), bits.size());
        ASSERT_GT(n, 0);
        EXPECT_EQ(std::max(0, face.Metrics().ascent - gm.originY) + gm.blackBoxY > 24, g.boxLeaves);
        const uint8_t* slot = slotOf(file, g.code, maker.SlotBytes());
        ASSERT_NE(slot, nullptr);
        if (inkOf(slot, size_t(maker.SlotBytes())) < inkOf(bits.data(), size_t(n)))
            lost.push_back(g.unicode);
    }
    EXPECT_EQ(lost, std::vector<uint16_t>{0x4E2D}) << "the face is drawn as designed";
    EXPECT_EQ(fit.cut, lost);
    // The face holds six characters of GB2312: the first line says so.
    const QStringList lines = CellFitLines(fit, QStringLiteral("Velquin Placement Ink"), 24, 24);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("does not hold"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QString::fromUtf8("1 characters (中)"))) << lines[1].toStdString();
}

// A placement the user set is kept: with a Y shift (as the extended
// builder's common baseline sets one) or bottoming, the glyphs of the tall
// face sit where that puts them, and nothing is moved or said.
TEST(FontMakerPlacement, AShiftOrBottomingTheUserSetIsKept)
{
    fw::gfx::GlyphFace face;
    fw::gfx::LogicalFont lf;
    lf.height = fw::gfx::PointSizeToHeight(defaultPoints(16));
    ASSERT_TRUE(face.CreateFromFile(placementFace("PlacementTall.ttf"), 0, lf));
    fw::gfx::GlyphMetrics gm;
    ASSERT_GT(face.GetGlyphBitmap(0x4E2D, fw::gfx::FixedMatrix{}, &gm, nullptr, 0), 0);
    const int faceTop = face.Metrics().ascent - gm.originY;
    for (const int shift : {-1, 1}) {
        SCOPED_TRACE(testing::Message() << "Y shift " << shift);
        CFontMaker maker;
        ASSERT_TRUE(makeFont(maker, placementFace("PlacementTall.ttf"), 16));
        maker.SetYShift(shift);
        const QByteArray file = maker.BuildMultiByteFile();
        ASSERT_FALSE(file.isEmpty());
        EXPECT_EQ(firstInkRow(slotOf(file, 0xD6D0, maker.SlotBytes()), 16, 2), faceTop + shift);
        EXPECT_FALSE(maker.PlacedToFit());
    }
    CFontMaker maker;
    ASSERT_TRUE(makeFont(maker, placementFace("PlacementTall.ttf"), 16));
    maker.m_bBottom = 1;
    const QByteArray file = maker.BuildMultiByteFile();
    ASSERT_FALSE(file.isEmpty());
    const uint8_t* slot = slotOf(file, 0xD6D0, maker.SlotBytes());
    EXPECT_EQ(firstInkRow(slot, 16, 2), 16 - gm.blackBoxY) << "the glyph's last row on the cell's last";
    EXPECT_FALSE(maker.PlacedToFit());
}

// A face whose ink fits the cell is placed as it always was: the files'
// bytes are those the maker wrote before glyphs were moved to fit (SHA-1
// taken then), and nothing is said.
TEST(FontMakerPlacement, AFaceThatFitsKeepsItsBytes)
{
    const struct {
        const char* face;
        int height;
        bool oneByte;
        const char* sha1;
    } cases[] = {
        {"PlacementFit.ttf", 16, false, "c72328bd0dbaf7140075ca1d48bd37fc82ca0512"},
        {"PlacementFit.ttf", 24, false, "8381be261a70d8747e79bddea00f4a6537e62dd9"},
        {"DejaVuSansMono.ttf", 16, true, "c4b19206027e2c8d70acef389f739d99752ece82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.face << " " << c.height);
        CFontMaker maker;
        ASSERT_TRUE(makeFont(maker, placementFace(c.face), c.height));
        if (c.oneByte) {
            maker.SetCellRect(QRect(0, 0, c.height / 2, c.height));
            maker.SetEncoding(kEncodingOneByte);
            maker.LoadCodePageTables(17, 0);
        }
        const QByteArray file = maker.BuildMultiByteFile();
        ASSERT_FALSE(file.isEmpty());
        if (!c.oneByte) {
            // The face fits: each ideograph has all its ink in the cell.
            fw::gfx::GlyphFace face;
            fw::gfx::LogicalFont lf;
            lf.height = fw::gfx::PointSizeToHeight(defaultPoints(c.height));
            ASSERT_TRUE(face.CreateFromFile(placementFace(c.face), 0, lf));
            for (const auto& i : kIdeographs) {
                std::vector<uint8_t> bits(CFontMaker::kBufferSize);
                fw::gfx::GlyphMetrics gm;
                const long n = face.GetGlyphBitmap(i.unicode, fw::gfx::FixedMatrix{}, &gm, bits.data(), bits.size());
                ASSERT_GT(n, 0);
                EXPECT_EQ(inkOf(slotOf(file, i.code, maker.SlotBytes()), size_t(maker.SlotBytes())),
                          inkOf(bits.data(), size_t(n)))
                    << i.name;
            }
        }
        EXPECT_EQ(QCryptographicHash::hash(file, QCryptographicHash::Sha1).toHex().toStdString(), c.sha1);
        EXPECT_FALSE(maker.PlacedToFit());
        EXPECT_EQ(maker.FitRaise(), 0);
    }
}

// The user's case: the builder's defaults for a GB2312 slot with the face
// the desktop gives for "宋体" (a substitute such as Noto Serif CJK SC
// where SimSun is not installed): every ideograph of a table of them keeps
// all its ink in the cell.
TEST(FontMakerPlacement, TheDesktopsFaceForSongtiLosesNoInk)
{
    int index = 0;
    const QString path = fw::gfx::FindFontFile(QStringLiteral("宋体"), 400, false, &index);
    fw::gfx::GlyphFace probe;
    if (path.isEmpty() || !probe.CreateFromFile(path, index, {}) || !probe.HasCharacter(0x4E2D))
        GTEST_SKIP() << "no installed face draws Chinese for 宋体";
    const struct {
        char16_t unicode;
        uint16_t code;
    } characters[] = {{0x4E2D, 0xD6D0}, {0x56FD, 0xB9FA}, {0x5B57, 0xD7D6}, {0x7684, 0xB5C4},
                      {0x4E0B, 0xCFC2}, {0x5E72, 0xB8C9}, {0x4E28, 0xD8AD}, {0x91CF, 0xC1BF}, {0x8D62, 0xD3AE}};
    for (const int height : {16, 24}) {
        SCOPED_TRACE(testing::Message() << height << "x" << height << " " << path.toStdString());
        CFontMaker maker;
        maker.SetCellRect(QRect(0, 0, height, height));
        fw::gfx::LogicalFont lf;
        lf.face = QStringLiteral("宋体");
        lf.height = defaultPoints(height);
        ASSERT_TRUE(maker.SetLogFont(&lf));
        maker.SetEncoding(kEncodingGb2312);
        fw::gfx::GlyphFace face;
        fw::gfx::LogicalFont pixels = lf;
        pixels.height = fw::gfx::PointSizeToHeight(lf.height);
        ASSERT_TRUE(face.Create(pixels));
        std::vector<uint8_t> bits(CFontMaker::kBufferSize);
        for (const auto& c : characters) {
            fw::gfx::GlyphMetrics gm;
            const long n = face.GetGlyphBitmap(c.unicode, fw::gfx::FixedMatrix{}, &gm, bits.data(), bits.size());
            if (n <= 0 || gm.blackBoxY > height)
                continue;
            const int glyphInk = inkOf(bits.data(), size_t(n));
            ASSERT_TRUE(maker.PreviewChar(c.code, -1, nullptr));
            EXPECT_EQ(inkOf(maker.Cell().data, size_t(maker.SlotBytes())), glyphInk) << "U+" << std::hex << int(c.unicode);
        }
    }
}

// The builder's run says once that it moved glyphs to fit the cell, for
// the face that needed it, and never for a face that fits.
TEST(FontMakerPlacement, ARunThatMovedGlyphsSaysSoOnce)
{
    const auto english = qScopeGuard([] { theApp.m_Multilingual.SetLanguage(0); });
    const struct {
        bool tall;
        int language;
        const char* said; // nothing for none
    } cases[] = {
        {true, 0,
         "WARNING:at the ascent line of \"宋体\" glyphs would leave the bottom of the 16x16 cell: they were moved up to "
         "fit it"},
        {true, 1, "警告:按\"宋体\"的上升线放置,字形会超出16x16字格的底部:已将其上移以放入字格"},
        {false, 0, nullptr},
    };
    for (const auto& c : cases) {
        const bool tall = c.tall;
        SCOPED_TRACE(tall ? "a face whose ascent passes the cell" : "a face that fits");
        theApp.m_Multilingual.SetLanguage(c.language);
        testsupport::TempFolder dir;
        CFontBuildJob job;
        job.m_strFolder = dir.path();
        job.m_nFontId = 160;
        job.m_nWidth = 8;
        job.m_nHeight = 16;
        job.m_bGb2312 = 1;
        job.m_bGbk = 1;
        ASSERT_TRUE(makeFont(job.m_dbcsMaker, placementFace(tall ? "PlacementTall.ttf" : "PlacementFit.ttf"), 16));
        CapturedLines output;
        ASSERT_TRUE(job.Run());
        EXPECT_TRUE(job.Succeeded());
        // The test faces hold a few ideographs: the lines that say so for
        // each file are not the fit's.
        QStringList fitLines = output.lines;
        fitLines.removeIf([](const QString& line) {
            return line.contains(QStringLiteral("does not hold")) || line.contains(QStringLiteral("不含"));
        });
        EXPECT_EQ(fitLines, c.said ? QStringList{QString::fromUtf8(c.said)} : QStringList{});
        EXPECT_EQ(output.lines.size() - fitLines.size(), 2) << "one line for each file";
    }
}

} // namespace

} // namespace c_font_maker_test
