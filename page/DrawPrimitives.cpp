/*
 * Paints gradients, rings, polygons and turned or sector-cut pictures onto a device context,
 * mostly row by row. Both kinds of ring share one path: the sweep is split at 3, 6, 9 and 12
 * o'clock, each quadrant gets its range of rows, and each row is bounded by the two circles and
 * the two straight edges. The solid ring then draws the row with the pen, the gradient ring
 * computes its pixels. Sector pictures use a process-wide table of crossings that has to be
 * cleared, filled and read in that order for each row.
 */
#include "page/DrawPrimitives.h"

#include "fw/gfx/CDC.h"
#include "resources/Image32Buffer.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589;
// The rotated-picture drawing's own value of pi.
constexpr double kRotationPi = 3.1415926;
// Pixel rows are emitted in pieces of at most this many pixels.
constexpr int kPieceWidth = 1024;

RowCrossings g_rowCrossings;

// A float or double truncated towards zero; values beyond an int (or not a
// number) are clamped rather than left undefined.
template <typename F>
int truncInt(F v)
{
    if (!(v == v))
        return 0;
    // As a float, the largest int rounds up to 2147483648, so the comparison must include equality
    // to keep the cast below in range.
    if (v >= F(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= F(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

template <typename F>
int floorInt(F v)
{
    return truncInt(std::floor(v));
}

template <typename F>
int ceilInt(F v)
{
    return truncInt(std::ceil(v));
}

// Blends each of the three bytes on its own, at step i of n. The division truncates the change,
// not the result: halfway from 0 to 255 is 127, but halfway from 255 to 0 is 128. n must not be 0,
// which both gradient fills handle before calling.
COLORREF lerpChannelColour(COLORREF s, COLORREF e, int i, int n)
{
    COLORREF out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int(s >> shift & 0xFF);
        const int b = int(e >> shift & 0xFF);
        const int c = a + (b - a) * i / n;
        out |= COLORREF(c & 0xFF) << shift;
    }
    return out;
}

// Picture pixel (u, v) of a bottom-up buffer.
uint32_t pictureAt(const Image32Buffer& b, int u, int v) { return b.Row(b.height - 1 - v)[u] & 0xFFFFFFu; }

// The four corners of a ring piece in one quadrant, relative to the centre: P is the height, Q the
// x distance. Index 0 is the inner circle at a0, 1 the outer at a0, 2 the inner at a1 and 3 the
// outer at a1. ymin to ymax are the rows to draw, counted away from the centre.
struct QuadrantRows {
    float P0, P1, P2, P3, Q0, Q1, Q2, Q3;
    int ymin, ymax;
};

// Rows run from the inner corner at a0 to the outer corner at a1, so radii 50 and 100 with angles
// 0 to 900 give rows 0 to 100. The clip limits are converted to distances from the centre, with
// clipBottom itself still drawn. A piece wholly outside the clip ends with ymax below ymin, and
// the callers' loops then do nothing.
QuadrantRows quadrantRows(int clipTop, int clipBottom, int cy, int rin, int rout, int a0, int a1, int ySign)
{
    QuadrantRows q{};
    const float fa0 = float(a0 * kPi / 1800.0);
    const float fa1 = float(a1 * kPi / 1800.0);
    q.P0 = float(rin) * std::sin(fa0);
    q.P1 = float(rout) * std::sin(fa0);
    q.P2 = float(rin) * std::sin(fa1);
    q.P3 = float(rout) * std::sin(fa1);
    q.Q0 = float(rin) * std::cos(fa0);
    q.Q1 = float(rout) * std::cos(fa0);
    q.Q2 = float(rin) * std::cos(fa1);
    q.Q3 = float(rout) * std::cos(fa1);
    q.ymax = floorInt(q.P3);
    q.ymin = ceilInt(q.P0);
    if (ySign > 0) {
        q.ymax = std::min(q.ymax, clipBottom - cy);
        q.ymin = std::max(q.ymin, clipTop - cy);
    } else {
        q.ymin = std::max(q.ymin, cy - clipBottom);
        q.ymax = std::min(q.ymax, cy - clipTop);
    }
    return q;
}

// The low and high x of row y of a quadrant, carrying the running extents.
void quadrantSpan(const QuadrantRows& q, int y, int rin, int rout, int& inner, int& outer, int& low, int& high)
{
    // Either call may leave its value untouched when the circle walk does not meet the row, so
    // inner and outer must keep the previous row's result between calls.
    CircleRowExtent(inner, y, rin, 0);
    CircleRowExtent(outer, y, rout, 1);
    const float fy = float(y);
    // Below the outer corner at a0 the row ends on the straight a0 edge, above it on the outer
    // circle. Rows start at P0 or higher, so passing this test also means P1 exceeds P0 and the
    // interpolation does not divide by zero.
    if (q.P1 > fy) {
        high = floorInt(LerpF(fy, q.P0, q.P1, q.Q0, q.Q1));
    } else {
        high = outer;
        if (high > floorInt(q.Q1))
            high = truncInt(q.Q1);
    }
    // Above the inner corner at a1 the row begins on the straight a1 edge, otherwise on the inner
    // circle, held back by the corner's x.
    if (fy > q.P2) {
        low = ceilInt(LerpF(fy, q.P2, q.P3, q.Q2, q.Q3));
    } else {
        low = inner;
        if (ceilInt(q.Q2) > low)
            low = truncInt(q.Q2);
    }
}

// The quadrants of a ring arc: frame angles 0..900 are 3 to 6 o'clock,
// then 6 to 9, 9 to 12 and 12 to 3.
template <typename DrawQuadrant>
void sweepQuadrants(int start, int end, DrawQuadrant&& draw)
{
    // Equal angles mean no sweep at all; a full ring needs an end 3600 beyond the start.
    if (start == end)
        return;
    // Moves the zero point from 12 to 3 o'clock, where the first quadrant begins. A sweep of 0 to
    // 900 becomes 2700 to 3600, passes three quadrants undrawn and is drawn by the fourth as 0 to
    // 900.
    start += 2700;
    end += 2700;
    while (start >= 3600) {
        start -= 3600;
        end -= 3600;
    }
    // Start and end drop by 900 per quadrant, so the current quadrant is always 0 to 900. The
    // outer loop goes round again for a sweep that runs on past 3 o'clock.
    for (;;) {
        for (int q = 0; q < 4; ++q) {
            if (end <= 0)
                return;
            if (start < 900) {
                const int s = std::max(start, 0);
                const int e = std::min(end, 900);
                switch (q) {
                case 0: draw(s, e, 1, 1); break;
                // Quadrant angles are measured from the x axis. In the second and fourth quadrants
                // the clockwise sweep runs towards that axis, so the range is reversed: 100 to 300
                // becomes 600 to 800.
                case 1: draw(900 - e, 900 - s, -1, 1); break;
                case 2: draw(s, e, -1, -1); break;
                default: draw(900 - e, 900 - s, 1, -1); break;
                }
            }
            start -= 900;
            end -= 900;
            if (end <= 0)
                return;
        }
    }
}

int gradientAngle(int x, int y, int cx, int cy)
{
    // Adding 90 degrees puts zero at 12 o'clock, and the extra full turn keeps the value positive
    // for the remainder. A point straight right of the centre gives 4500, then 900.
    const double a = (std::atan2(double(y - cy), double(x - cx)) * 180.0 / kPi + 360.0 + 90.0) * 10.0;
    return truncInt(a) % 3600;
}

} // namespace

const RowCrossings& CurrentRowCrossings() { return g_rowCrossings; }

void FillHorizontalGradient(fw::gfx::CDC* dc, int left, int top, int right, int bottom, COLORREF startColor,
                            COLORREF endColor)
{
    if (!dc)
        return;
    const int n = right - left;
    // A single column would divide by zero in the blend, so it takes the start colour. A right
    // edge left of the left edge draws nothing, since the loop below does not run.
    if (n == 0) {
        dc->FillSolidRect(CRect(left, top, left + 1, bottom + 1), startColor & 0xFFFFFF);
        return;
    }
    for (int i = 0; i <= n; ++i)
        dc->FillSolidRect(CRect(left + i, top, left + i + 1, bottom + 1), lerpChannelColour(startColor, endColor, i, n));
}

void FillVerticalGradient(fw::gfx::CDC* dc, int left, int top, int right, int bottom, COLORREF startColor,
                          COLORREF endColor)
{
    if (!dc)
        return;
    const int n = bottom - top;
    if (n == 0) {
        dc->FillSolidRect(CRect(left, top, right + 1, top + 1), startColor & 0xFFFFFF);
        return;
    }
    // n is one less than the number of rows, so the last row gets exactly the end colour: top 10
    // and bottom 12 give start, halfway and end.
    for (int i = 0; i <= n; ++i)
        dc->FillSolidRect(CRect(left, top + i, right + 1, top + i + 1), lerpChannelColour(startColor, endColor, i, n));
}

void DrawKeyedPicture(int x, int y, const QString& firstPath, const QString& secondPath, COLORREF fillColor,
                      COLORREF keyColor, const CRect& source, fw::gfx::CDC* dc)
{
    if (!dc || firstPath.isEmpty() || !QFileInfo::exists(firstPath))
        return;
    Image32Buffer first;
    if (!LoadBitmap32(firstPath, first))
        return;
    // Once a file exists at the second path there is no falling back to the fill colour: if it
    // cannot be loaded or cropped, nothing is drawn.
    if (!secondPath.isEmpty() && QFileInfo::exists(secondPath)) {
        Image32Buffer second;
        Image32Buffer cut;
        if (LoadBitmap32(secondPath, second) && CropImage32(second, cut, source) &&
            ReplaceKeyColor32(cut, first, keyColor, 0, 0))
            DrawImage32(&dc->Painter(), first, x, y);
        return;
    }
    Image32Buffer none;
    ReplaceKeyColor32(none, first, keyColor, fillColor, 1);
    DrawImage32(&dc->Painter(), first, x, y);
}

// Walks one eighth of the circle, x rising from 0 and yc falling from r until they meet, and reads
// the rest by symmetry. outX is left alone when r is 0 or the walk does not meet the row, so the
// caller must pass in a usable value.
void CircleRowExtent(int& outX, int y, int r, int last)
{
    if (r == 0)
        return;
    if (y >= r && last == 0) {
        outX = 0;
        return;
    }
    if (y == 0) {
        outX = r;
        return;
    }
    int x = 0;
    int yc = r;
    int d = 3 - 2 * r;
    auto step = [&] {
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - yc) + 10;
            --yc;
        }
        ++x;
    };
    // Near the top of the circle several x share one row, and the outer edge needs the largest.
    // For r = 10 and y = 9 the walk records 4, then 5, and stops when yc drops to 8; with last = 0
    // the loop below returns 4.
    if (last != 0 && y > r * 7 / 10) {
        while (x <= yc) {
            step();
            if (yc == y)
                outX = x;
            if (y > yc)
                break;
        }
        return;
    }
    while (x <= yc) {
        step();
        if (yc == y) {
            outX = x;
            return;
        }
        // Swapping x and yc gives the flatter half of the quadrant. For r = 10 and y = 6 the walk
        // reaches x = 6 with yc = 8, so the extent is 8.
        if (x == y) {
            outX = yc;
            return;
        }
    }
}

float LerpF(float x, float x0, float x1, float y0, float y1) { return y0 + (x - x0) * (y1 - y0) / (x1 - x0); }

void DrawRingQuadrant(fw::gfx::CDC* dc, int clipLeft, int clipTop, int clipRight, int clipBottom, int cx, int cy,
                      int innerRadius, int outerRadius, int a0, int a1, int xSign, int ySign)
{
    (void)clipLeft;
    (void)clipRight;
    if (!dc)
        return;
    const QuadrantRows q = quadrantRows(clipTop, clipBottom, cy, innerRadius, outerRadius, a0, a1, ySign);
    // Rows are taken from the a1 end down, so the x of the a1 corners stands in for the circle
    // extents until the walk first supplies one.
    int inner = truncInt(q.Q2);
    int outer = truncInt(q.Q3);
    for (int y = q.ymax; y >= q.ymin; --y) {
        int low = 0;
        int high = 0;
        quadrantSpan(q, y, innerRadius, outerRadius, inner, outer, low, high);
        const int row = cy + ySign * y;
        if (xSign > 0)
            DrawRowSpan(dc, row, cx + low, cx + high);
        else
            DrawRowSpan(dc, row, cx - high, cx - low);
    }
}

void DrawRingArc(fw::gfx::CDC* dc, const CRect& clip, int cx, int cy, int innerRadius, int outerRadius, int start,
                 int end)
{
    if (!dc)
        return;
    sweepQuadrants(start, end, [&](int s, int e, int xs, int ys) {
        DrawRingQuadrant(dc, clip.left, clip.top, clip.right, clip.bottom, cx, cy, innerRadius, outerRadius, s, e, xs,
                         ys);
    });
}

// Splits the width so that exactly that many radii are covered: radius 50 gives 48 to 52 for width
// 5, and 48 to 51 for width 4.
void DrawThickArc(fw::gfx::CDC* dc, int width, const CRect& clip, int cx, int cy, int radius, int start, int end)
{
    DrawRingArc(dc, clip, cx, cy, radius - width / 2, radius + (width - 1) / 2, start, end);
}

void DrawRowSpan(fw::gfx::CDC* dc, int y, int x0, int x1)
{
    if (!dc || x1 < x0)
        return;
    dc->MoveTo(x0, y);
    // A line stops short of its end point, as in GDI, so it aims one past x1 to include that
    // pixel.
    dc->LineTo(x1 + 1, y);
}

void DrawLine(fw::gfx::CDC* dc, int x0, int y0, int x1, int y1)
{
    if (!dc)
        return;
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
}

// Turns each pixel's angle into a fraction of the ramp, measured from the start colour's angle in
// the direction of the ramp. From 900 to 1800, a pixel at 1350 lies 450 into a span of 900 and
// gets t = 0.5. Angles beyond the ramp take the end colour, except those just before the start,
// which take the start colour.
void ArcGradientRow(uint16_t* colors, const ArcGradient& g, int y, int firstX, int count)
{
    if (!colors)
        return;
    const int start = g.startAngle;
    const int end = g.endAngle;
    for (int i = 0; i < count; ++i) {
        const int x = firstX + i;
        int a = gradientAngle(x, y, g.centerX, g.centerY);
        int w = 1;
        // The first and last pixels use the angle one pixel covers as their tolerance, as they may
        // stick out past the ring's edge. A difference across 12 o'clock, such as 3590 against 10,
        // is folded back from 3580 to 20.
        if (i == 0 || i == count - 1) {
            w = std::abs(gradientAngle(x + 1, y, g.centerX, g.centerY) - a);
            if (w > 1800)
                w = 3600 - w;
        }
        float t = 0.0f;
        if (end - start > 0) {
            const int span = end - start;
            // Without this snap, a pixel slightly before the start would wrap to almost a full
            // turn and get the end colour. With start 900 and w = 3, an angle of 899 becomes 900
            // and t is 0.
            if (start > a && start - a < w)
                a = start;
            if (a < start)
                a += 3600;
            a = (a - start) % 3600;
            if (a + w >= 3600)
                a = 0;
            else if (a + w >= span)
                a = span;
            t = float(a) / float(span);
        } else {
            const int span = start - end;
            if (end > a && end - a < w)
                a = end;
            if (a < end)
                a += 3600;
            // A falling ramp is measured anticlockwise from the start: 1800 to 900 puts a pixel at
            // 1350 at 450 of 900.
            a = (start - a + 3600) % 3600;
            if (a + w >= 3600)
                a = 0;
            else if (a + w >= span)
                a = span;
            // An empty ramp (start = end) has every pixel at its start.
            t = span == 0 ? 0.0f : float(a) / float(span);
        }
        colors[i] = LerpRgb565(g.startColor, g.endColor, t);
    }
}

void DrawGradientRingQuadrant(fw::gfx::CDC* dc, const ArcGradient& g, int innerRadius, int outerRadius, int a0,
                              int a1, int xSign, int ySign)
{
    if (!dc)
        return;
    const int cx = g.centerX;
    const int cy = g.centerY;
    const QuadrantRows q = quadrantRows(g.clipTop, g.clipBottom, cy, innerRadius, outerRadius, a0, a1, ySign);
    int inner = truncInt(q.Q2);
    int outer = truncInt(q.Q3);
    uint16_t colours[kPieceWidth];
    uint32_t pixels[kPieceWidth];
    for (int y = q.ymax; y >= q.ymin; --y) {
        int low = 0;
        int high = 0;
        quadrantSpan(q, y, innerRadius, outerRadius, inner, outer, low, high);
        const int width = high - low + 1;
        if (width < 0)
            return;
        if (width == 0)
            continue;
        const int row = cy + ySign * y;
        // Pixels go from left to right even in mirrored quadrants. Their colours come from the
        // real screen position, so they need no mirroring.
        const int first = xSign > 0 ? cx + low : cx - high;
        for (int done = 0; done < width; done += kPieceWidth) {
            const int n = std::min(kPieceWidth, width - done);
            ArcGradientRow(colours, g, row, first + done, n);
            for (int i = 0; i < n; ++i)
                pixels[i] = Rgb565ToPixel32(colours[i]);
            dc->SetPixelRow(first + done, row, pixels, n);
        }
    }
}

// start and end choose the part that is painted, while the ramp keeps the angles held in the
// gradient, so a part of a ring can show just its share of the colours.
void DrawGradientRingArc(fw::gfx::CDC* dc, const ArcGradient& gradient, int innerRadius, int outerRadius, int start,
                         int end)
{
    if (!dc)
        return;
    sweepQuadrants(start, end, [&](int s, int e, int xs, int ys) {
        DrawGradientRingQuadrant(dc, gradient, innerRadius, outerRadius, s, e, xs, ys);
    });
}

uint16_t LerpRgb565(uint16_t a, uint16_t b, float t)
{
    const int ra = a >> 11, ga = a >> 5 & 0x3F, ba = a & 0x1F;
    const int rb = b >> 11, gb = b >> 5 & 0x3F, bb = b & 0x1F;
    // The masks change nothing while t is within 0 to 1; beyond that a channel wraps instead of
    // spilling into its neighbour. Halfway from 0 to 0xFFFF is 0x7BEF.
    const int r = truncInt(float(ra) + float(rb - ra) * t) & 0x1F;
    const int g = truncInt(float(ga) + float(gb - ga) * t) & 0x3F;
    const int bl = truncInt(float(ba) + float(bb - ba) * t) & 0x1F;
    return uint16_t(r << 11 | g << 5 | bl);
}

uint32_t Rgb565ToPixel32(uint16_t c)
{
    const uint32_t blue = uint32_t(c & 0x1F) * 8;
    const uint32_t green = uint32_t(c >> 5 & 0x3F) * 4;
    const uint32_t red = uint32_t(c >> 11) * 8;
    // Red lands in the high byte here, whereas Rgb565ToColor puts it in the low one: 0xF800
    // becomes 0xF80000.
    return red << 16 | green << 8 | blue;
}

void RotatePoints(CPoint* destination, const CPoint* source, int count, float angle)
{
    if (!destination || !source)
        return;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    auto round = [](float v) { return truncInt(v > 0.0f ? v + 0.5f : v - 0.5f); };
    for (int i = 0; i < count; ++i) {
        // Both coordinates are read before the point is written, which is what lets destination
        // and source be the same array.
        const float x = float(source[i].x);
        const float y = float(source[i].y);
        destination[i] = CPoint(round(x * c - y * s), round(x * s + y * c));
    }
}

void ScalePoints(CPoint* destination, const CPoint* source, int count, float factor)
{
    if (!destination || !source)
        return;
    for (int i = 0; i < count; ++i)
        destination[i] = CPoint(truncInt(float(source[i].x) * factor), truncInt(float(source[i].y) * factor));
}

void DrawPolygonAt(fw::gfx::CDC* dc, const CPoint* points, int count, int x, int y)
{
    if (!dc || !points || count <= 0)
        return;
    // The offset is applied to a copy, so the caller's polygon can be reused.
    std::vector<CPoint> moved(points, points + count);
    for (CPoint& p : moved) {
        p.x += x;
        p.y += y;
    }
    dc->Polygon(moved.data(), count);
}

void DrawRotatedPicture(fw::gfx::CDC* dc, RotatedPictureSpec& spec)
{
    if (!dc)
        return;
    // One turn is added at most, so angles from -3600 up end within 0 to 3599; -450 becomes 3150.
    if (spec.angle < 0)
        spec.angle += 3600;
    spec.angle %= 3600;
    const int angle = spec.angle;
    const double theta = angle * kRotationPi / 1800.0;
    // Sine and cosine are held in 1024ths, and the shifts by 10 further down divide that factor
    // out again.
    const int C = truncInt(std::cos(theta) * 1024.0);
    const int S = truncInt(std::sin(theta) * 1024.0);

    // Decoded once per state of the file: the needle is drawn at every paint.
    const std::shared_ptr<const Image32Buffer> cached = CachedBitmap32(spec.path);
    if (!cached || !cached->HasPixels())
        return;
    const Image32Buffer& picture = *cached;
    const int W = picture.width;
    const int H = picture.height;
    const int px = spec.pivotX;
    const int py = spec.pivotY;
    const int64_t dx0 = spec.destX;
    const int64_t dy0 = spec.destY;

    auto forward = [&](int64_t u, int64_t v) {
        return CPoint(int(((u * C - v * S) >> 10) + dx0), int(((u * S + v * C) >> 10) + dy0));
    };
    const CPoint tl = forward(-px, -py);
    const CPoint tr = forward(int64_t(W) - px, -py);
    const CPoint br = forward(int64_t(W) - px, int64_t(H) - py);
    const CPoint bl = forward(-px, int64_t(H) - py);

    // The picture's sides move sideways by tan or 1/tan pixels per row, also kept in 1024ths. At
    // angle 0 both are 0, which leaves the sides upright.
    const double k = std::fabs(std::tan(theta));
    const int64_t times = truncInt(1024.0 * k);
    const int64_t over = k > 0.0 ? truncInt(1024.0 / k) : 0;
    CPoint top, right, bottom, left;
    int64_t first = 0;
    int64_t second = 0;
    // Each quarter turn makes a different picture corner the topmost one and swaps which slope
    // applies above and below the left and right corners.
    if (angle < 900) {
        top = tl, right = tr, bottom = br, left = bl;
        first = times, second = over;
    } else if (angle < 1800) {
        top = bl, right = tl, bottom = tr, left = br;
        first = over, second = times;
    } else if (angle < 2700) {
        top = br, right = bl, bottom = tl, left = tr;
        first = times, second = over;
    } else {
        top = tr, right = br, bottom = bl, left = tl;
        first = over, second = times;
    }
    // At these angles one of the slopes is enormous, because pi is only approximate, and would
    // throw the row ends far off. The sides are upright, so the corner positions serve for each
    // row as they are.
    const bool square = angle == 900 || angle == 1800 || angle == 2700;

    uint32_t pixels[kPieceWidth];
    const int yEnd = std::min(bottom.y, spec.clipBottom);
    for (int y = std::max({top.y, 0, spec.clipTop}); y < yEnd; ++y) {
        int64_t l = left.x;
        int64_t r = right.x;
        if (!square) {
            if (y < left.y)
                l += ((int64_t(left.y) - y) * first) >> 10;
            else if (y > left.y)
                l += ((int64_t(y) - left.y) * second) >> 10;
            if (y < right.y)
                r -= ((int64_t(right.y) - y) * second) >> 10;
            else if (y > right.y)
                r -= ((int64_t(y) - right.y) * first) >> 10;
        }
        l = std::max<int64_t>(l, spec.clipLeft);
        r = std::min<int64_t>(r, int64_t(spec.clipRight) - 1);
        const int64_t span = r - l + 1;
        if (span <= 0)
            continue;
        const int64_t ry = int64_t(y) - dy0;
        for (int64_t done = 0; done < span; done += kPieceWidth) {
            const int n = int(std::min<int64_t>(kPieceWidth, span - done));
            const int64_t x0 = l + done;
            for (int i = 0; i < n; ++i) {
                const int64_t rx = x0 + i - dx0;
                // Works backwards from the screen pixel to the picture pixel, so the turned
                // picture has no holes. Rounding can land just outside the picture near its edges,
                // hence the clamp.
                const int64_t u = std::clamp<int64_t>(((rx * C + ry * S) >> 10) + px, 0, W - 1);
                const int64_t v = std::clamp<int64_t>(((ry * C - rx * S) >> 10) + py, 0, H - 1);
                pixels[i] = pictureAt(picture, int(u), int(v));
            }
            dc->SetPixelRow(int(x0), y, pixels, n, spec.keyFlag != 0, spec.keyColor);
        }
    }
}

void DrawSectorPicture(fw::gfx::CDC* dc, const SectorPictureSpec& spec, int x, int y)
{
    if (!dc)
        return;
    int start = spec.startAngle;
    int end = spec.endAngle;
    if (start == end)
        return;
    while (start > 3600) {
        start -= 3600;
        end -= 3600;
    }
    const double f = start / 10.0;
    const double g = end / 10.0;
    const std::shared_ptr<const Image32Buffer> cached = CachedBitmap32(spec.path);
    if (!cached || !cached->HasPixels())
        return;
    const Image32Buffer& picture = *cached;
    const int W = picture.width;
    const int H = picture.height;
    // Limits the picture rows to the clip, whose bottom row is included: with the picture at y = 5
    // and a clip top of 20, drawing starts at row 15.
    const int first = std::max(0, spec.clipTop - y);
    const int last = std::min(H - 1, spec.clipBottom - y);
    for (int i = first; i <= last; ++i) {
        ClearRowCrossings();
        if (SectorRowCrossings(i, 0, W - 1, spec.centerX, spec.centerY, f, g) > 0)
            DrawRowSpans(dc, picture.Row(H - 1 - i), x, y + i, spec.keyFlag, spec.keyColor);
    }
}

void ClearRowCrossings() { g_rowCrossings.count = 0; }

// Inserts by shifting larger entries up, so 5 added to 3 and 9 gives 3, 5, 9. Equal values are
// kept, since a pair of equal crossings stands for a span of one pixel. A full table stays
// unchanged.
int AddRowCrossing(int x)
{
    RowCrossings& rc = g_rowCrossings;
    if (rc.count >= RowCrossings::kMax)
        return 0;
    int i = rc.count;
    while (i > 0 && rc.x[i - 1] > x) {
        rc.x[i] = rc.x[i - 1];
        --i;
    }
    rc.x[i] = x;
    return ++rc.count;
}

double PointAngle(double x, double y, double cx, double cy)
{
    const double a = std::atan2(y - cy, x - cx) * 180.0 / kPi;
    return a > -90.0 ? a + 90.0 : a + 450.0;
}

bool AngleInArc(double angle, double start, double end)
{
    // Checked first, since an angle a hair below the start would otherwise be moved up by a full
    // turn and miss the arc.
    if (std::fabs(start - angle) <= 0.001)
        return true;
    if (angle < start)
        angle += 360.0;
    // An arc through 12 o'clock has its end raised by a turn. From 270 to 90, the angle 45 becomes
    // 405 and is inside 450, while 180 becomes 540 and is outside.
    if (start > end)
        end += 360.0;
    return angle <= end || std::fabs(end - angle) <= 0.001;
}

// Collects where row y enters and leaves the sector from f to g: the row's ends when they lie
// inside, and the points where the two straight edges cut it. The caller clears the table first,
// as crossings are added to what it holds.
int SectorRowCrossings(int y, int xMin, int xMax, int cx, int cy, double f, double g)
{
    auto is = [](double a, double b) { return a == b; };
    const double tf = (is(f, 0) || is(f, 180)) ? 1.0 : std::tan((f - 90.0) * kPi / 180.0);
    const double tg = (is(g, 0) || is(g, 180) || is(g, 360)) ? 1.0 : std::tan((g - 90.0) * kPi / 180.0);
    const double aL = PointAngle(xMin, y, cx, cy);
    const double aR = PointAngle(xMax, y, cx, cy);
    const RowCrossings& rc = g_rowCrossings;

    // The centre row is handled by halves, since both edges meet it at cx. When both halves are
    // inside and cx lies between the row's ends, the crossings are xMin, cx, cx, xMax.
    if (y == cy) {
        if (AngleInArc(270.0, f, g) || is(f, 270)) {
            AddRowCrossing(xMin);
            if (xMin <= cx && cx < xMax)
                AddRowCrossing(cx);
        }
        if (!AngleInArc(90.0, f, g) && !is(f, 90))
            return rc.count;
        if (xMin < cx && cx <= xMax)
            AddRowCrossing(cx);
        AddRowCrossing(xMax);
        return rc.count;
    }
    // A full turn has no edges to cut the row, so the whole row is taken.
    if (f + 360.0 - g < 0.1) {
        AddRowCrossing(xMin);
        AddRowCrossing(xMax);
        return rc.count;
    }
    if (AngleInArc(aL, f, g))
        AddRowCrossing(xMin);

    bool startOnMin = false;
    if (!is(f, 90) && !is(f, 270)) {
        // Follows the edge to this row; a vertical edge stays at cx. With f = 45, centre (50, 100)
        // and y = 90, the slope is -1 and xf is 60.
        const int xf = (is(f, 0) || is(f, 180)) ? cx : truncInt((y - cy) / tf + cx);
        if (y < cy) {
            // The formula describes the whole line through the centre, so the edge counts only if
            // it points into the half that holds the row.
            if (AngleInArc(f, 270, 90)) {
                if (xMin < xf && xf <= xMax) {
                    AddRowCrossing(xf);
                } else if (xf == xMin && rc.count == 0) {
                    // Remembers that the start edge itself put xMin in the table, so that the end
                    // edge meeting the same pixel is not misled by finding it there.
                    startOnMin = true;
                    AddRowCrossing(xMin);
                }
            }
        } else if (AngleInArc(f, 90, 270)) {
            if (xMin < xf && xf <= xMax) {
                AddRowCrossing(xf);
            } else if (xf == xMin && rc.count != 0 && rc.x[0] == xMin) {
                startOnMin = true;
                AddRowCrossing(xMin);
            }
        }
    }
    if (!is(g, 90) && !is(g, 270)) {
        const int xg = (is(g, 0) || is(g, 180) || is(g, 360)) ? cx : truncInt((y - cy) / tg + cx);
        // An end beyond a full turn is brought back, 500 to 140. For an end below 360 this mirrors
        // it left to right, which keeps it in the same upper or lower half.
        const double m = std::fabs(g - 360.0);
        if (y < cy) {
            if (AngleInArc(g, 270, 90) || AngleInArc(m, 270, 90)) {
                if (xMin < xg && xg <= xMax)
                    AddRowCrossing(xg);
                else if (xg == xMin && rc.count == 2 && rc.x[0] == xMin && !startOnMin)
                    AddRowCrossing(xMin);
            }
        } else if (AngleInArc(g, 90, 270) || AngleInArc(m, 90, 270)) {
            if (xMin < xg && xg <= xMax)
                AddRowCrossing(xg);
            else if (xg == xMin && (rc.count == 0 || rc.x[0] != xMin || startOnMin))
                AddRowCrossing(xMin);
        }
    }
    if (AngleInArc(aR, f, g))
        AddRowCrossing(xMax);
    return rc.count;
}

void DrawRowSpans(fw::gfx::CDC* dc, const uint32_t* rowPixels, int x, int y, int keyFlag, COLORREF keyColor)
{
    if (!dc || !rowPixels)
        return;
    const RowCrossings& rc = g_rowCrossings;
    // Takes the crossings two by two, both ends included, so 2, 5, 5, 9 draws 2 to 5 and 5 to 9. A
    // last crossing without a partner is ignored.
    for (int k = 0; 2 * k + 1 < rc.count; ++k) {
        const int from = rc.x[2 * k];
        const int to = rc.x[2 * k + 1];
        if (to < from || from < 0)
            continue;
        dc->SetPixelRow(x + from, y, rowPixels + from, to - from + 1, keyFlag != 0, keyColor);
    }
}
