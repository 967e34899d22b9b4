// The drawing primitives against the pixel values their rules give.
#include "page/DrawPrimitives.h"

#include "../resources/BitmapFixtures.h"
#include "TestSupport.h"
#include "fw/gfx/CDC.h"
#include "fw/gfx/PictureCache.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

namespace draw_primitives_test {

namespace {

// Opaque black. A Format_RGB32 image reports its alpha as 0xFF, so the literals compared with
// pixel() need the 0xFF in front as well.
constexpr QRgb kBlank = 0xFF000000u;

QImage blankImage(int w = 100, int h = 100)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A QImage made from a size starts with undefined pixels, so the fill must come before
    // anything is drawn or compared.
    img.fill(kBlank);
    return img;
}

// A primitive that paints black looks the same as one that paints nothing here, so the shapes
// checked this way are drawn in other colours.
bool isSet(const QImage& img, int x, int y) { return img.pixel(x, y) != kBlank; }

// A picture file of `w` x `h` whose pixels come from `colour(x, y)` (0x00RRGGBB).
template <typename F>
QString writePicture(const testsupport::TempFolder& dir, const QString& name, int w, int h, F colour)
{
    // Both factors are widened before the multiplication, so the product is not formed in int.
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    // Rows are laid out top to bottom, so pixel (x, y) sits at y * w + x; in a 4 x 2 picture, (1,
    // 1) is entry 5.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y * w + x)] = colour(x, y);
    const QString path = dir.file(name);
    // A failed write is recorded without ending the helper. An ASSERT would not compile here,
    // because it returns no value and this function must return the path.
    EXPECT_TRUE(testsupport::writeFile(path, fixtures::bmpFile(w, h, 24, px)));
    return path;
}

} // namespace

TEST(DrawPrimitives, LinearGradientsHaveTheirEndColoursExactly)
{
    // The rectangle's right and bottom edges belong to the fill: columns 2 to 6 and rows 1 to 3
    // are painted, and column 7 and row 4 stay blank.
    QImage img = blankImage(20, 20);
    fw::gfx::CDC dc(img);
    // COLORREF: red in the low byte.
    FillHorizontalGradient(&dc, 2, 1, 6, 3, 0x0000FF, 0xFF0000);
    EXPECT_EQ(img.pixel(2, 1), 0xFFFF0000u);
    EXPECT_EQ(img.pixel(2, 3), 0xFFFF0000u);
    EXPECT_EQ(img.pixel(6, 2), 0xFF0000FFu);
    // Column 4 of 0..4: 255 * 2 / 4 truncated.
    EXPECT_EQ(img.pixel(4, 2), qRgb(255 - 255 * 2 / 4, 0, 255 * 2 / 4));
    EXPECT_EQ(img.pixel(7, 2), kBlank);
    EXPECT_EQ(img.pixel(2, 4), kBlank);

    // One column: the start colour.
    FillHorizontalGradient(&dc, 10, 0, 10, 2, 0x00FF00, 0xFF0000);
    // With the same left and right column the ramp has a length of 0, so there is no fraction to
    // compute; the column must still be painted, and from the start colour.
    EXPECT_EQ(img.pixel(10, 0), 0xFF00FF00u);
    EXPECT_EQ(img.pixel(10, 2), 0xFF00FF00u);
    EXPECT_EQ(img.pixel(11, 1), kBlank);

    // Rows 5 to 15 make ten steps. Row 10 is step 5, and 255 * 5 / 10 truncates to 127 in each
    // channel.
    FillVerticalGradient(&dc, 12, 5, 14, 15, 0x000000, 0xFFFFFF);
    EXPECT_EQ(img.pixel(12, 5), 0xFF000000u);
    EXPECT_EQ(img.pixel(14, 15), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(13, 10), qRgb(127, 127, 127));
    EXPECT_EQ(img.pixel(15, 10), kBlank);
}

TEST(DrawPrimitives, CircleRowExtentFollowsTheMidpointWalk)
{
    // An arbitrary start value that is no possible extent. Row 3 lies outside a circle of radius
    // 0, so the call must leave the variable as it found it.
    int out = -7;
    CircleRowExtent(out, 3, 0, 0);
    EXPECT_EQ(out, -7);
    // The arguments after the result are the row's distance from the centre, the radius and the
    // choice of walk. Row 10 of radius 10 is the topmost row, where walk 0 gives the single column
    // 0.
    CircleRowExtent(out, 10, 10, 0);
    EXPECT_EQ(out, 0);
    CircleRowExtent(out, 0, 10, 1);
    EXPECT_EQ(out, 10);
    // sqrt(100 - 36) = 8
    CircleRowExtent(out, 6, 10, 0);
    EXPECT_EQ(out, 8);
    // The outer walk near the top keeps the last x of the row.
    out = -1;
    // The same row as above, now with walk 1. Several columns share the top row of a circle of
    // radius 10, so the answer is wider than the 0 of the other walk; a range is accepted instead
    // of one exact column.
    CircleRowExtent(out, 10, 10, 1);
    EXPECT_GE(out, 1);
    EXPECT_LE(out, 4);
}

TEST(DrawPrimitives, RingArcsCoverTheirAngles)
{
    // Angles are in tenths of a degree, clockwise from 12 o'clock. The end may go past 3600: 2700
    // to 4500 is a half turn that crosses 12 and stops at 3 o'clock.
    struct Case {
        int start, end;
        bool upperRight, lowerRight, lowerLeft, upperLeft;
    };
    const Case cases[] = {
        {0, 900, true, false, false, false},     // 12 to 3 o'clock
        {0, 3600, true, true, true, true},       // the whole ring
        {2700, 4500, true, false, false, true},  // 9 over 12 to 3 o'clock
        {900, 1800, false, true, false, false},  // 3 to 6
        {450, 450, false, false, false, false},  // nothing
    };
    // With an outer radius of 30 the ring covers 20 to 80 in both directions, so the 100 x 100
    // clip rectangle cuts nothing off.
    const int cx = 50, cy = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        // A new image for each case, since pixels left by the case before would count as set.
        QImage img = blankImage();
        fw::gfx::CDC dc(img);
        dc.SelectPen(0xFFFFFF);
        DrawRingArc(&dc, CRect(0, 0, 100, 100), cx, cy, 20, 30, c.start, c.end);
        // Mid-ring at 45 degrees in each quadrant (radius 25).
        EXPECT_EQ(isSet(img, cx + 17, cy - 17), c.upperRight);
        // The offsets of 17 put the point at sqrt(17 * 17 * 2), about 24, from the centre, well
        // between the radii 20 and 30.
        EXPECT_EQ(isSet(img, cx + 17, cy + 17), c.lowerRight);
        EXPECT_EQ(isSet(img, cx - 17, cy + 17), c.lowerLeft);
        EXPECT_EQ(isSet(img, cx - 17, cy - 17), c.upperLeft);
        // Never inside the inner or outside the outer radius.
        EXPECT_FALSE(isSet(img, cx, cy));
        // (10, 10) is about 14 from the centre, inside the hole; (24, 24) in the next check is
        // about 34, beyond the outer radius.
        EXPECT_FALSE(isSet(img, cx + 10, cy - 10));
        EXPECT_FALSE(isSet(img, cx + 24, cy - 24));
        EXPECT_FALSE(isSet(img, cx, cy - 32));
    }
    // The whole ring reaches both radii on the axes.
    QImage img = blankImage();
    // The loop's images are gone by now, so the ring is drawn again for the exact checks along the
    // axes.
    fw::gfx::CDC dc(img);
    dc.SelectPen(0xFFFFFF);
    DrawRingArc(&dc, CRect(0, 0, 100, 100), cx, cy, 20, 30, 0, 3600);
    for (int x = cx + 20; x <= cx + 30; ++x)
        EXPECT_TRUE(isSet(img, x, cy)) << x;
    // One pixel short of the inner radius and, in the next check, one beyond the outer. Both radii
    // themselves belong to the ring, so columns 70 to 80 are set and 69 and 81 are not.
    EXPECT_FALSE(isSet(img, cx + 19, cy));
    EXPECT_FALSE(isSet(img, cx + 31, cy));
    EXPECT_TRUE(isSet(img, cx, cy - 25));
    EXPECT_TRUE(isSet(img, cx - 25, cy));
    EXPECT_TRUE(isSet(img, cx, cy + 25));
}

TEST(DrawPrimitives, ThickArcRadiiComeFromTheWidth)
{
    // For a radius of 20 the inner edge is 20 - width / 2 in whole numbers, and the outer edge is
    // inner + width - 1. Width 4 gives 18 to 21, with the extra pixel on the inside; width 5 gives
    // 18 to 22, even on both sides.
    struct Case {
        int width, inner, outer;
    };
    for (const Case c : {Case{1, 20, 20}, Case{4, 18, 21}, Case{5, 18, 22}}) {
        SCOPED_TRACE(c.width);
        QImage img = blankImage();
        fw::gfx::CDC dc(img);
        dc.SelectPen(0x00FF00);
        DrawThickArc(&dc, c.width, CRect(0, 0, 100, 100), 50, 50, 20, 0, 3600);
        // Along the row through the centre, right and left.
        for (int d = c.inner - 2; d <= c.outer + 2; ++d) {
            // The loop starts two pixels before the inner edge and ends two after the outer one,
            // so a band that is too wide fails as well as one that is too narrow. For width 4 it
            // visits 16 to 23 and expects 18 to 21.
            const bool in = d >= c.inner && d <= c.outer;
            EXPECT_EQ(isSet(img, 50 + d, 50), in) << d;
            EXPECT_EQ(isSet(img, 50 - d, 50), in) << -d;
        }
    }
}

TEST(DrawPrimitives, RingArcKeepsToTheClipRows)
{
    QImage img = blankImage();
    fw::gfx::CDC dc(img);
    dc.SelectPen(0xFFFFFF);
    // The clip leaves a band around rows 40 to 60. The two points at the sides lie in it; the
    // points at rows 25 and 75 are on the ring too, at radius 25, and are missing only because of
    // the clip.
    DrawRingArc(&dc, CRect(0, 40, 100, 60), 50, 50, 20, 30, 0, 3600);
    EXPECT_TRUE(isSet(img, 75, 50));
    EXPECT_TRUE(isSet(img, 25, 55));
    EXPECT_FALSE(isSet(img, 50, 25));
    EXPECT_FALSE(isSet(img, 50, 75));
}

TEST(DrawPrimitives, GradientRingRampsBothWays)
{
    // RGB565 with all five bits of red, or of blue. Widening multiplies by 8, so 31 becomes 248
    // (0xF8) and not 255.
    const uint16_t red = 0xF800, blue = 0x001F;
    // Rgb565ToPixel32 leaves the top byte at 0, while pixel() reports it as 0xFF, so the alpha is
    // added before comparing.
    const QRgb redPixel = 0xFF000000u | Rgb565ToPixel32(red);
    const QRgb bluePixel = 0xFF000000u | Rgb565ToPixel32(blue);
    EXPECT_EQ(redPixel, 0xFFF80000u);
    EXPECT_EQ(bluePixel, 0xFF0000F8u);
    // The order of start and end sets the direction of the ramp. The four colours are those
    // expected at the quarter hours, and outside the ramp the ring takes the end colour.
    struct Case {
        int start, end;
        QRgb at12, at3, at6, at9;
    };
    const Case cases[] = {
        // Clockwise 12 -> 3: outside the ramp the end colour.
        {0, 900, redPixel, bluePixel, bluePixel, bluePixel},
        // Anticlockwise from 3 back to 12.
        {900, 0, bluePixel, redPixel, bluePixel, bluePixel},
    };
    const int cx = 50, cy = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        // The angles here place the colour ramp. They are separate from the angles given to the
        // draw call, which choose the part of the ring that is painted.
        ArcGradient g;
        g.centerX = cx;
        g.centerY = cy;
        g.startAngle = c.start;
        g.endAngle = c.end;
        g.startColor = red;
        g.endColor = blue;
        g.clipTop = 0;
        g.clipBottom = 100;
        QImage img = blankImage();
        fw::gfx::CDC dc(img);
        // The whole ring is drawn although the ramp covers a quarter of it, so that the pixels at
        // 6 and 9 o'clock show the colour used beyond the ramp.
        DrawGradientRingArc(&dc, g, 20, 30, 0, 3600);
        EXPECT_EQ(img.pixel(cx, cy - 25), c.at12);
        EXPECT_EQ(img.pixel(cx + 25, cy), c.at3);
        EXPECT_EQ(img.pixel(cx, cy + 25), c.at6);
        EXPECT_EQ(img.pixel(cx - 25, cy), c.at9);
        // Half way along the ramp (half past one): half of each.
        const QRgb mid = img.pixel(cx + 17, cy - 17);
        // Half of 31 is 15.5, so 15 or 16 after rounding, times 8 for an 8-bit channel. The
        // tolerance of 8 is one such step, as the pixel's angle is not exactly 45 degrees on the
        // grid.
        EXPECT_NEAR(qRed(mid), 15 * 8, 8);
        EXPECT_NEAR(qBlue(mid), 15 * 8, 8);
        EXPECT_FALSE(isSet(img, cx, cy));
    }
}

TEST(DrawPrimitives, Rgb565Helpers)
{
    // Five bits are multiplied by 8 and six bits by 4, with nothing filled into the low bits: 31
    // gives 0xF8 and 63 gives 0xFC, so white comes out slightly darker than 0xFFFFFF.
    EXPECT_EQ(Rgb565ToPixel32(0xFFFF), 0x00F8FCF8u);
    EXPECT_EQ(Rgb565ToPixel32(0x07E0), 0x0000FC00u);
    // Fractions 0 and 1 must return the two colours unchanged; each channel is mixed on its own in
    // between.
    EXPECT_EQ(LerpRgb565(0x0000, 0xFFFF, 0.0f), 0x0000);
    EXPECT_EQ(LerpRgb565(0x0000, 0xFFFF, 1.0f), 0xFFFF);
    // 31 * 0.5 = 15.5 -> 15, 63 * 0.5 -> 31
    EXPECT_EQ(LerpRgb565(0x0000, 0xFFFF, 0.5f), uint16_t(15 << 11 | 31 << 5 | 15));
}

TEST(DrawPrimitives, RotatePointsRoundsHalfAwayFromZero)
{
    struct Case {
        CPoint in;
        float angle;
        CPoint out;
    };
    // As a float this is not exactly pi, so a sine or cosine that should be 0 leaves a tiny
    // remainder. The results must therefore be rounded; cutting them off could turn a value just
    // short of 15 into 14.
    const float pi = 3.141592653589f;
    const Case cases[] = {
        {{0, -15}, pi / 2, {15, 0}},
        {{1, 4}, pi, {-1, -4}},
        {{3, 7}, 0.0f, {3, 7}},
    };
    // With y pointing down, a positive angle turns clockwise on the screen: (0, -15) is above the
    // origin and lands at (15, 0), to its right.
    for (const Case& c : cases) {
        CPoint p;
        RotatePoints(&p, &c.in, 1, c.angle);
        EXPECT_EQ(p, c.out) << c.in.x << "," << c.in.y;
    }
    // In place, several points.
    CPoint pts[2] = {{10, 0}, {0, 10}};
    // Source and target are the same array, so x and y of a point must both be read before either
    // is written. If the new x of (10, 0), which is 0, were used for the new y, the result would
    // be (0, 0) and not (0, 10).
    RotatePoints(pts, pts, 2, pi / 2);
    EXPECT_EQ(pts[0], CPoint(0, 10));
    EXPECT_EQ(pts[1], CPoint(-10, 0));
    // Exactly 0.5: (1, 0) by 30 degrees has y = sin = 0.5 -> 1; (-1, 0) -> -1.
    CPoint half[2] = {{1, 0}, {-1, 0}};
    // The negative half tells the rounding rules apart: floor(v + 0.5) would take -0.5 to 0, while
    // rounding away from zero gives -1.
    RotatePoints(half, half, 2, pi / 6);
    EXPECT_EQ(half[0].y, 1);
    EXPECT_EQ(half[1].y, -1);

    CPoint scaled[2] = {{7, -7}, {3, 0}};
    // Scaling cuts toward zero, unlike rotation: 3.5 becomes 3, -3.5 becomes -3 and 1.5 becomes 1.
    ScalePoints(scaled, scaled, 2, 0.5f);
    EXPECT_EQ(scaled[0], CPoint(3, -3));
    EXPECT_EQ(scaled[1], CPoint(1, 0));
}

TEST(DrawPrimitives, PolygonIsOffset)
{
    QImage img = blankImage(40, 40);
    fw::gfx::CDC dc(img);
    // Pen and brush get the same red, so outline and interior cannot be told apart and the test
    // depends on position alone.
    dc.SelectPen(0x0000FF);
    dc.SelectBrush(0x0000FF);
    const CPoint square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The square moves to 20..30 in both directions. (25, 25) is its middle, (5, 5) is where it
    // would lie without the offset, and (35, 35) is past its far corner.
    DrawPolygonAt(&dc, square, 4, 20, 20);
    EXPECT_EQ(img.pixel(25, 25), 0xFFFF0000u);
    EXPECT_FALSE(isSet(img, 5, 5));
    EXPECT_FALSE(isSet(img, 35, 35));
}

TEST(DrawPrimitives, PointAngleAndArcTest)
{
    // pi is taken to 12 places.
    EXPECT_NEAR(PointAngle(10, 0, 10, 10), 360.0, 1e-6);
    // The point comes first, then the centre. Angles are in degrees, clockwise from 12 o'clock,
    // and straight up gives 360 and not 0.
    EXPECT_NEAR(PointAngle(20, 10, 10, 10), 90.0, 1e-6);
    EXPECT_NEAR(PointAngle(10, 20, 10, 10), 180.0, 1e-6);
    EXPECT_NEAR(PointAngle(0, 10, 10, 10), 270.0, 1e-6);
    // This test takes whole degrees, not the tenths used by the drawing calls.
    EXPECT_TRUE(AngleInArc(45, 0, 90));
    EXPECT_FALSE(AngleInArc(135, 0, 90));
    // A start above the end means the arc passes 12 o'clock, so 270 to 90 holds 300 and 0 but not
    // 180.
    EXPECT_TRUE(AngleInArc(0, 270, 90)); // over 12 o'clock
    EXPECT_TRUE(AngleInArc(300, 270, 90));
    EXPECT_FALSE(AngleInArc(180, 270, 90));
    // From 90 over 12 o'clock to 80 is an arc of 350 degrees, and an angle just past its start
    // belongs to it.
    EXPECT_TRUE(AngleInArc(90.0005, 90, 80));
}

TEST(DrawPrimitives, RowCrossingsStayOrderedAndBounded)
{
    // The crossings are shared between calls and outlive a test, so the list is emptied before the
    // counts are checked.
    ClearRowCrossings();
    // The return value is the number of crossings held after the insertion. Values may arrive in
    // any order: 5, 1, 3 is kept as 1, 3, 5.
    EXPECT_EQ(AddRowCrossing(5), 1);
    EXPECT_EQ(AddRowCrossing(1), 2);
    EXPECT_EQ(AddRowCrossing(3), 3);
    EXPECT_EQ(CurrentRowCrossings().x[0], 1);
    EXPECT_EQ(CurrentRowCrossings().x[1], 3);
    EXPECT_EQ(CurrentRowCrossings().x[2], 5);
    // Nine more bring the three to the limit of 12, so the returned counts run from 4 to 12.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(AddRowCrossing(100 + i), 4 + i);
    // The list is full, so 0 is returned and nothing is stored. The value 0 would sort to the
    // front, which is why the checks below look at both the count and the first entry.
    EXPECT_EQ(AddRowCrossing(0), 0);
    EXPECT_EQ(CurrentRowCrossings().count, 12);
    EXPECT_EQ(CurrentRowCrossings().x[0], 1);
    ClearRowCrossings();
    EXPECT_EQ(CurrentRowCrossings().count, 0);
}

TEST(DrawPrimitives, RotatedPictureAnglesAndPivots)
{
    testsupport::TempFolder dir;
    // 20 x 10: left half red, right half blue.
    const QString path = writePicture(dir, "p.bmp", 20, 10, [](int x, int) { return x < 10 ? 0xFF0000u : 0x0000FFu; });
    // Draws on a fresh image and hands back the pixels; `written`, if given, receives the angle as
    // the call left it in the description.
    auto draw = [&](int angle, int pivotX, int pivotY, int* written = nullptr) {
        QImage img = blankImage();
        fw::gfx::CDC dc(img);
        RotatedPictureSpec spec;
        // The destination is where the pivot lands, not the picture's corner. With pivot (10, 5),
        // a 20 x 10 picture at angle 0 starts at (40, 45).
        spec.destX = 50;
        spec.destY = 50;
        spec.clipRight = 100;
        spec.clipBottom = 100;
        spec.path = path;
        spec.pivotX = pivotX;
        spec.pivotY = pivotY;
        spec.angle = angle;
        DrawRotatedPicture(&dc, spec);
        // The call brings the angle into 0..3599 and stores it back, so it has to be read after
        // drawing.
        if (written)
            *written = spec.angle;
        return img;
    };
    // Angle 0, pivot at the top-left corner: a plain copy at the destination.
    const QImage plain = draw(0, 0, 0);
    EXPECT_EQ(plain.pixel(50, 50), 0xFFFF0000u);
    EXPECT_EQ(plain.pixel(69, 59), 0xFF0000FFu);
    // The span runs from the left edge to the right edge inclusive, so the
    // last column repeats (its source column is clamped to the picture).
    EXPECT_EQ(plain.pixel(70, 55), 0xFF0000FFu);
    // Column 71 is the first one after the repeated column. Rows do not repeat: row 59 is the last
    // and row 60 stays blank.
    EXPECT_FALSE(isSet(plain, 71, 55));
    EXPECT_FALSE(isSet(plain, 55, 60));
    EXPECT_FALSE(isSet(plain, 49, 55));

    int written = 0;
    // A negative angle is raised by a full turn, -900 + 3600 = 2700, and a full turn becomes 0.
    // The images are compared as a whole, so both spellings must paint the same pixels.
    EXPECT_EQ(draw(-900, 10, 5, &written), draw(2700, 10, 5));
    EXPECT_EQ(written, 2700);
    EXPECT_EQ(draw(3600, 10, 5, &written), draw(0, 10, 5));
    EXPECT_EQ(written, 0);

    // 90 degrees clockwise about a pivot 10 pixels left of the picture: the
    // picture lands below the destination, left of it, red on top.
    const QImage turned = draw(900, -10, 0);
    // Seen from the pivot the picture covers x 10..30 and y 0..10. A clockwise quarter turn sends
    // (x, y) to (-y, x), so it lands on columns 40..50 and rows 60..80, with the red half in rows
    // 60..70.
    EXPECT_EQ(turned.pixel(45, 65), 0xFFFF0000u);
    EXPECT_EQ(turned.pixel(45, 75), 0xFF0000FFu);
    EXPECT_FALSE(isSet(turned, 55, 65));
    EXPECT_FALSE(isSet(turned, 45, 55));
    EXPECT_FALSE(isSet(turned, 45, 85));

    // 180 degrees about the centre: blue on the left now.
    const QImage half = draw(1800, 10, 5);
    // Column 42 is 8 left of the centre; half a turn maps it to source column 10 + 8 = 18, in the
    // blue half.
    EXPECT_EQ(half.pixel(42, 50), 0xFF0000FFu);
    EXPECT_EQ(half.pixel(58, 50), 0xFFFF0000u);

    // 45 degrees: the corners lie on the diagonals, the centre keeps its place.
    const QImage slant = draw(450, 10, 5);
    EXPECT_TRUE(isSet(slant, 50, 50));
    // (40, 40) is about 14 from the centre along the turned picture's long axis, beyond its half
    // width of 10.
    EXPECT_FALSE(isSet(slant, 40, 40));

    // A missing file draws nothing.
    QImage img = blankImage();
    fw::gfx::CDC dc(img);
    RotatedPictureSpec missing;
    missing.path = dir.file("none.bmp");
    // The clip is opened as for the drawings above, so it does not decide the result.
    missing.clipRight = missing.clipBottom = 100;
    DrawRotatedPicture(&dc, missing);
    EXPECT_EQ(img, blankImage());
}

TEST(DrawPrimitives, RotatedPictureLeavesKeyColourTransparent)
{
    testsupport::TempFolder dir;
    const QString path = writePicture(dir, "k.bmp", 4, 4, [](int x, int) { return x < 2 ? 0x00FF00u : 0xFF0000u; });
    QImage img = blankImage(20, 20);
    fw::gfx::CDC dc(img);
    RotatedPictureSpec spec;
    spec.destX = 5;
    spec.destY = 5;
    spec.clipRight = spec.clipBottom = 20;
    spec.path = path;
    // The flag switches the key colour on. Source columns 0 and 1 are green and leave the
    // background as it is; (8, 8) shows source pixel (3, 3), which is red.
    spec.keyFlag = 1;
    spec.keyColor = 0x00FF00; // COLORREF green
    DrawRotatedPicture(&dc, spec);
    EXPECT_EQ(img.pixel(5, 5), kBlank);
    EXPECT_EQ(img.pixel(8, 8), 0xFFFF0000u);
}

TEST(DrawPrimitives, SectorPictureWholeAndEmpty)
{
    testsupport::TempFolder dir;
    // Red grows with x and blue with y, up to 200, so each pixel has its own colour and a shifted
    // or mirrored copy fails.
    const QString path = writePicture(dir, "s.bmp", 21, 21, [](int x, int y) { return uint32_t(x * 10) << 16 | uint32_t(y * 10); });
    auto draw = [&](int start, int end) {
        QImage img = blankImage(40, 40);
        fw::gfx::CDC dc(img);
        SectorPictureSpec spec;
        spec.clipTop = 0;
        spec.clipBottom = 40;
        spec.clipRight = 40;
        spec.path = path;
        // The centre is given in picture coordinates; (10, 10) is the exact middle of 21 x 21. The
        // last two arguments of the call place the picture's corner at (5, 5).
        spec.centerX = 10;
        spec.centerY = 10;
        spec.startAngle = start;
        spec.endAngle = end;
        DrawSectorPicture(&dc, spec, 5, 5);
        return img;
    };
    const QImage whole = draw(0, 3600);
    // A whole turn copies the full rectangle, corners included, though they are about 14 from the
    // centre. The ASSERT stops at the first wrong pixel instead of reporting up to 441 of them.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            ASSERT_EQ(whole.pixel(5 + x, 5 + y), qRgb(x * 10, 0, y * 10)) << x << "," << y;
    EXPECT_FALSE(isSet(whole, 4, 10));
    EXPECT_FALSE(isSet(whole, 26, 10));
    // Equal start and end angles make an empty sector, not a full turn.
    EXPECT_EQ(draw(900, 900), blankImage(40, 40));

    // 12 to 6 o'clock: the right half; the left edge well outside.
    const QImage right = draw(0, 1800);
    // The points are well away from the vertical line through the centre, so the exact pixels
    // along the cut are left open.
    EXPECT_TRUE(isSet(right, 5 + 18, 5 + 3));
    EXPECT_TRUE(isSet(right, 5 + 18, 5 + 18));
    EXPECT_FALSE(isSet(right, 5 + 2, 5 + 3));
    EXPECT_FALSE(isSet(right, 5 + 2, 5 + 18));
}

TEST(DrawPrimitives, KeyedPictureFillsFromColourOrSecondPicture)
{
    testsupport::TempFolder dir;
    // 4 x 2: key colour (green) in the left column.
    const QString first = writePicture(dir, "a.bmp", 4, 2, [](int x, int) { return x == 0 ? 0x00FF00u : 0xFF0000u; });
    // A screen-size second picture whose pixel (x, y) is x * 16 blue.
    const QString second = writePicture(dir, "b.bmp", 16, 8, [](int x, int y) { return uint32_t(x * 16) | uint32_t(y * 16) << 8; });
    {
        QImage img = blankImage(10, 10);
        fw::gfx::CDC dc(img);
        // An empty second path selects the fill colour. Column 0 is filled with red and the other
        // columns are red already, so the whole 4 x 2 area becomes red and column 6 stays blank.
        DrawKeyedPicture(2, 3, first, QString(), 0x0000FF /*red*/, 0x00FF00, CRect(), &dc);
        EXPECT_EQ(img.pixel(2, 3), 0xFFFF0000u);
        EXPECT_EQ(img.pixel(3, 3), 0xFFFF0000u);
        EXPECT_EQ(img.pixel(5, 4), 0xFFFF0000u);
        EXPECT_FALSE(isSet(img, 6, 3));
    }
    {
        QImage img = blankImage(10, 10);
        fw::gfx::CDC dc(img);
        // The second picture is read from the cut-out's top-left corner, not from the place being
        // drawn: reading at (2, 3) would give green 48 and blue 32 instead of 64 and 80.
        DrawKeyedPicture(2, 3, first, second, 0x0000FF, 0x00FF00, CRect(5, 4, 9, 6), &dc);
        // Picture (0, 0) takes cut-out (0, 0) = screen (5, 4); (0, 1) screen (5, 5).
        EXPECT_EQ(img.pixel(2, 3), qRgb(0, 4 * 16, 5 * 16));
        EXPECT_EQ(img.pixel(2, 4), qRgb(0, 5 * 16, 5 * 16));
        EXPECT_EQ(img.pixel(3, 3), 0xFFFF0000u);
    }
    {
        QImage img = blankImage(10, 10);
        fw::gfx::CDC dc(img);
        // Without the first picture there is nothing to test against the key, so the second one is
        // not drawn either, although it exists.
        DrawKeyedPicture(2, 3, dir.file("missing.bmp"), second, 0, 0, CRect(0, 0, 4, 2), &dc);
        EXPECT_EQ(img, blankImage(10, 10));
    }
}

TEST(DrawPrimitives, NullContextDrawsNothing)
{
    // Real pictures and spans that would draw: without a context no picture
    // is decoded, the shared row crossings stay and no picture description is normalised.
    testsupport::TempFolder dir;
    const QString picture = writePicture(dir, "p.bmp", 8, 8, [](int, int) { return 0xFF0000u; });
    RotatedPictureSpec r;
    r.path = picture;
    // A negative angle, because a normalising call would change it to 2700 and give itself away.
    r.angle = -900;
    r.clipRight = r.clipBottom = 50;
    SectorPictureSpec s;
    s.path = picture;
    s.endAngle = 900;
    s.clipBottom = 50;
    ArcGradient g;
    CPoint p[3] = {{1, 1}, {5, 1}, {3, 4}};
    const uint32_t row[4] = {1, 2, 3, 4};
    ClearRowCrossings();
    // A single known entry serves as a marker: a call that clears the shared list or adds to it
    // changes the count or the value.
    AddRowCrossing(7);
    // The counter keeps running over earlier decodes, so the number before the calls is kept and
    // compared with the number after them.
    const long long decodes = fw::gfx::PictureCacheDecodes();
    FillHorizontalGradient(nullptr, 0, 0, 5, 5, 0, 0xFFFFFF);
    FillVerticalGradient(nullptr, 0, 0, 5, 5, 0, 0xFFFFFF);
    DrawKeyedPicture(0, 0, picture, picture, 0, 0, CRect(0, 0, 4, 4), nullptr);
    DrawRingArc(nullptr, CRect(0, 0, 9, 9), 5, 5, 1, 3, 0, 900);
    DrawThickArc(nullptr, 2, CRect(0, 0, 9, 9), 5, 5, 3, 0, 900);
    DrawGradientRingArc(nullptr, g, 1, 3, 0, 900);
    DrawRowSpan(nullptr, 0, 0, 3);
    DrawLine(nullptr, 0, 0, 3, 3);
    DrawPolygonAt(nullptr, p, 3, 0, 0);
    DrawRotatedPicture(nullptr, r);
    DrawSectorPicture(nullptr, s, 10, 10);
    DrawRowSpans(nullptr, row, 0, 0, 0, 0);
    EXPECT_EQ(fw::gfx::PictureCacheDecodes(), decodes) << "no picture was read";
    EXPECT_EQ(r.angle, -900) << "the description is left as it was";
    ASSERT_EQ(CurrentRowCrossings().count, 1) << "the row being drawn is left as it was";
    EXPECT_EQ(CurrentRowCrossings().x[0], 7);
    ClearRowCrossings();
    // The same calls with a context do draw (so the above was not empty).
    QImage img = blankImage();
    fw::gfx::CDC dc(img);
    DrawRotatedPicture(&dc, r);
    EXPECT_EQ(r.angle, 2700);
}

} // namespace draw_primitives_test
