/*
 * Checks glyph faces made from a face name, height, weight and slant: their line metrics, the
 * 1-bit glyph bitmaps and the measured boxes, and how face names resolve to font files and
 * families. A test fills a LogicalFont, hands it to Create, and only then asks the GlyphFace for
 * glyphs; a face that was never created must report failure instead. The fixture skips its tests
 * on a machine without a usable font, while the point size arithmetic needs none and runs outside
 * it. Since installed fonts differ between machines, expectations are relations between results,
 * or small tolerances, more often than fixed pixel counts.
 */
#include "fw/gfx/GlyphFace.h"

#include "TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

namespace glyph_face_test {

namespace {

class GlyphFaceTest : public ::testing::Test {
protected:
    // A skip raised in SetUp also keeps the test body from running, so the bodies need no font
    // check of their own.
    void SetUp() override
    {
        if (fw::gfx::FindFontFile(QStringLiteral("Liberation Sans"), 400, false, nullptr).isEmpty())
            GTEST_SKIP() << "no font is installed";
    }
    // Only face and height are set; weight, slant and the rest keep the LogicalFont defaults. The
    // sign of the height matters: positive asks for a line height, negative for an em height.
    static fw::gfx::LogicalFont font(int height)
    {
        fw::gfx::LogicalFont f;
        f.face = QStringLiteral("Arial");
        f.height = height;
        return f;
    }
};

// A point is 1/72 inch and the screen counts 96 dots per inch, so 12 points give 12 * 96 / 72 =
// 16. The result is negative because a point size names the em, not the line.
TEST(GlyphFaceHeights, PointSizesOnTheScreen)
{
    EXPECT_EQ(fw::gfx::PointSizeToHeight(12), -16);
    EXPECT_EQ(fw::gfx::PointSizeToHeight(9), -12);
    EXPECT_EQ(fw::gfx::PointSizeToHeight(70), -93); // 93.33
    EXPECT_EQ(fw::gfx::PointSizeToHeight(0), 0);
}

TEST_F(GlyphFaceTest, CellHeightAndCharacterHeight)
{
    fw::gfx::GlyphFace cell;
    ASSERT_TRUE(cell.Create(font(32)));
    // A positive height is the whole line: ascent and descent.
    EXPECT_NEAR(cell.Metrics().height, 32, 1);
    // Exact, unlike the check above: rounding may move the height by a pixel, but the three
    // metrics must still agree with each other.
    EXPECT_EQ(cell.Metrics().height, cell.Metrics().ascent + cell.Metrics().descent);
    fw::gfx::GlyphFace character;
    ASSERT_TRUE(character.Create(font(-32)));
    // A negative height is the em: the line is taller.
    EXPECT_GT(character.Metrics().height, cell.Metrics().height);
}

TEST_F(GlyphFaceTest, BitmapLayoutAndMetrics)
{
    fw::gfx::GlyphFace face;
    ASSERT_TRUE(face.Create(font(40)));
    fw::gfx::GlyphMetrics gm;
    // A null buffer of size 0 asks for the byte count and still fills the metrics, so the caller
    // can allocate before the second call.
    const long size = face.GetGlyphBitmap(u'H', {}, &gm, nullptr, 0);
    ASSERT_GT(size, 0);
    // Rows hold one bit per pixel and are padded to 32 bits: a box 22 wide takes 4 bytes a row,
    // one 33 wide takes 8.
    EXPECT_EQ(size, ((gm.blackBoxX + 31) / 32) * 4 * gm.blackBoxY);
    EXPECT_GT(gm.originY, 0);
    EXPECT_LE(gm.originY, face.Metrics().ascent);
    EXPECT_GE(gm.cellIncX, gm.blackBoxX);
    std::vector<uint8_t> bits(static_cast<size_t>(size));
    EXPECT_EQ(face.GetGlyphBitmap(u'H', {}, &gm, bits.data(), bits.size()), size);
    // The left stem of "H" starts in the black box's first column.
    EXPECT_TRUE(bits[0] & 0x80);
    // The size is a positive multiple of 4, so one byte is too few and the call must fail.
    EXPECT_EQ(face.GetGlyphBitmap(u'H', {}, &gm, bits.data(), 1), fw::gfx::GlyphFace::kGdiError);

    // A space has no ink: 0 bytes and a 1 x 1 black box.
    EXPECT_EQ(face.GetGlyphBitmap(u' ', {}, &gm, nullptr, 0), 0);
    EXPECT_EQ(gm.blackBoxX, 1);
    EXPECT_EQ(gm.blackBoxY, 1);
    // The advance is what separates words, so it must be there even without ink.
    EXPECT_GT(gm.cellIncX, 0);
}

TEST_F(GlyphFaceTest, MatrixStretchesTheOutline)
{
    fw::gfx::GlyphFace face;
    ASSERT_TRUE(face.Create(font(40)));
    fw::gfx::GlyphMetrics plain, tall, wide;
    face.GetGlyphBitmap(u'H', {}, &plain, nullptr, 0);
    // Matrix entries are 16.16 fixed point: 0x10000 is 1 and 0x20000 is 2, so this one doubles the
    // height and the next one the width.
    face.GetGlyphBitmap(u'H', {0x10000, 0, 0, 0x20000}, &tall, nullptr, 0);
    face.GetGlyphBitmap(u'H', {0x20000, 0, 0, 0x10000}, &wide, nullptr, 0);
    // Edges land on whole pixels in each size separately, so doubling can be off by a pixel or
    // two. The height of the widened glyph is not scaled and has to match exactly.
    EXPECT_NEAR(tall.blackBoxY, 2 * plain.blackBoxY, 2);
    EXPECT_NEAR(tall.originY, 2 * plain.originY, 2);
    EXPECT_NEAR(wide.blackBoxX, 2 * plain.blackBoxX, 2);
    EXPECT_EQ(wide.blackBoxY, plain.blackBoxY);
}

// The box of a glyph measured without drawing it is the black box and
// origin of its bitmap: for plain, narrowed, sheared, bold and italic
// faces, Latin and CJK, and the drawn glyph that follows is not the stale
// one of the measure.
TEST_F(GlyphFaceTest, GlyphBoxesAreThoseOfTheBitmaps)
{
    // Plain, then half as wide (0x8000 is 0.5), then sheared by 0x3000 (0.1875) and stretched to
    // 1.25 times the height.
    const fw::gfx::FixedMatrix matrices[] = {{}, {0x8000, 0, 0, 0x10000}, {0x10000, 0x3000, 0, 0x14000}};
    int compared = 0;
    for (const char* face : {"Liberation Sans", "DejaVu Sans", "Noto Serif CJK SC"})
        for (const int weight : {400, 700})
            for (const bool italic : {false, true})
                for (const int height : {-13, 24, -32}) {
                    fw::gfx::LogicalFont f;
                    f.face = QString::fromUtf8(face);
                    f.height = height;
                    f.weight = weight;
                    f.italic = italic;
                    fw::gfx::GlyphFace g;
                    // A face that cannot be created is passed over; the count after the loops
                    // keeps the test from passing with hardly anything compared.
                    if (!g.Create(f))
                        continue;
                    for (const fw::gfx::FixedMatrix& m : matrices)
                        for (const char16_t ch : {u'g', u'M', u'|', u'\u00C5', u'\u4E2D', u'\u4E00', u'\u0419'}) {
                            SCOPED_TRACE(testing::Message() << face << " " << weight << (italic ? " italic " : " ")
                                                            << height << " U+" << std::hex << int(ch));
                            fw::gfx::GlyphMetrics box, drawn;
                            // Measuring comes before drawing the same glyph with the same matrix:
                            // in the other order, a bitmap call that reused the measured state
                            // would go unnoticed.
                            const bool measured = g.GetGlyphBox(ch, m, &box);
                            std::vector<uint8_t> bits(1 << 16);
                            const long n = g.GetGlyphBitmap(ch, m, &drawn, bits.data(), bits.size());
                            if (n <= 0) {
                                continue; // no ink drawn: the box may still be there
                            }
                            ASSERT_TRUE(measured);
                            EXPECT_EQ(box.blackBoxX, drawn.blackBoxX);
                            EXPECT_EQ(box.blackBoxY, drawn.blackBoxY);
                            EXPECT_EQ(box.originX, drawn.originX);
                            EXPECT_EQ(box.originY, drawn.originY);
                            EXPECT_EQ(box.cellIncX, drawn.cellIncX);
                            EXPECT_EQ(n, ((drawn.blackBoxX + 31) / 32) * 4 * drawn.blackBoxY) << "drawn anew";
                            ++compared;
                        }
                }
    // The loops offer at most 36 fonts * 3 matrices * 7 characters = 756 comparisons.
    EXPECT_GT(compared, 100);
    fw::gfx::GlyphFace none;
    fw::gfx::GlyphMetrics gm;
    EXPECT_FALSE(none.GetGlyphBox(u'g', {}, &gm));
    fw::gfx::GlyphFace face;
    ASSERT_TRUE(face.Create(font(24)));
    // The bitmap call reports a 1 x 1 box for a space, but the measure returns false, so callers
    // have to handle a space themselves.
    EXPECT_FALSE(face.GetGlyphBox(u' ', {}, &gm)) << "a space has no outline to size";
}

TEST_F(GlyphFaceTest, WindowsNamesFindTheirStandIns)
{
    // Starts below the valid range, so the check for 0 or more shows that a lookup has written it.
    int index = -1;
    const QString serif = fw::gfx::FindFontFile(QStringLiteral("Times New Roman"), 400, false, &index);
    EXPECT_TRUE(serif.contains(QStringLiteral("Serif"), Qt::CaseInsensitive)) << serif.toStdString();
    const QString song = fw::gfx::FindFontFile(QStringLiteral("宋体"), 400, false, &index);
    EXPECT_FALSE(song.isEmpty());
    EXPECT_GE(index, 0);
    fw::gfx::GlyphFace face;
    EXPECT_FALSE(face.IsValid());
    // The metrics pointer may be null here, since a face that was never created has nothing to
    // report.
    EXPECT_EQ(face.GetGlyphBitmap(u'A', {}, nullptr, nullptr, 0), fw::gfx::GlyphFace::kGdiError);
}

// The face list is what fc-list names (each family by its first name),
// sorted; a face is drawn with itself when installed (in any letter case),
// else with the family of its stand-in, itself one of the list.
TEST_F(GlyphFaceTest, InstalledFamiliesAndTheFamilyAFaceIsDrawnWith)
{
    const QStringList families = fw::gfx::InstalledFamilies();
    ASSERT_FALSE(families.isEmpty());
    QStringList sorted = families;
    sorted.sort(Qt::CaseInsensitive);
    sorted.removeDuplicates();
    EXPECT_EQ(families, sorted);
    if (testsupport::haveProgram(QStringLiteral("fc-list"))) {
        const auto r = testsupport::run(QStringLiteral("fc-list"), {QStringLiteral(":scalable=true"), QStringLiteral("family")});
        ASSERT_EQ(r.exitCode, 0);
        QStringList listed;
        // A line may carry several comma-separated names for one family, of which the first
        // counts. Styles of a family repeat its name, hence the removal of duplicates below.
        for (const QString& line : QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts))
            listed << line.section(u',', 0, 0);
        listed.sort(Qt::CaseInsensitive);
        listed.removeDuplicates();
        EXPECT_EQ(families, listed);
    }
    struct Row {
        const char* face;
        const char* drawn; // nullptr: a stand-in from the list
    };
    // The lower-case row expects the name back as it was asked for, not in the installed spelling.
    const Row rows[] = {
        {"Liberation Sans", "Liberation Sans"},
        {"liberation sans", "liberation sans"},
        {"宋体", nullptr},
        {"Times New Roman", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.face);
        const QString drawn = fw::gfx::DrawnFamily(QString::fromUtf8(r.face));
        if (r.drawn) {
            EXPECT_EQ(drawn, QString::fromUtf8(r.drawn));
        } else {
            EXPECT_TRUE(families.contains(drawn)) << drawn.toStdString();
        }
    }
    if (!families.contains(QStringLiteral("Times New Roman"))) {
        EXPECT_EQ(fw::gfx::DrawnFamily(QStringLiteral("Times New Roman")), QStringLiteral("Liberation Serif"));
    }
}

} // namespace

} // namespace glyph_face_test
