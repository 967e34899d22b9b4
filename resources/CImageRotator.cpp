/*
 * Draws a turned and scaled 32-bit picture into another by mapping each destination pixel back to
 * a source position in 16.16 fixed point. RotateScale checks its input, builds the mapping and
 * walks the rows down and then up from the picture's centre, solving for each row which columns
 * hit the source. Inner columns are sampled directly; border columns are sampled with coverage and
 * blended. The angle comes from the table that InitAngleTable fills, so that must run before a
 * rotation.
 */
#include "resources/CImageRotator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589;
constexpr int64_t kOne = 65536;
// Geometry farther out than this cannot reach any destination and is not
// walked row by row.
constexpr double kFarthest = double(1 << 22);
// Beyond any real column, yet far enough from the 64-bit limits that adding 1 to a span's end
// cannot overflow.
constexpr int64_t kUnbounded = int64_t(1) << 40;

// Per-rotation state: the mapping and the current spans.
struct RotateClipState {
    int srcWidth = 0;
    int srcHeight = 0;
    int dstWidth = 0;
    int dstHeight = 0;
    int64_t ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0; // 16.16
    int border = 1;
};

// Columns of one row whose source position is in a zone, inclusive; empty
// when first > last.
struct Span {
    int64_t first = 0;
    int64_t last = -1;
    bool IsEmpty() const { return first > last; }
};

// C++ division cuts towards zero, so a negative inexact quotient is lowered by one: -7 / 2 gives
// -3, the floor is -4.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// The whole numbers x with lo <= a·x + k < hi.
Span solve(int64_t a, int64_t k, int64_t lo, int64_t hi)
{
    Span s;
    if (a == 0) {
        if (k >= lo && k < hi) {
            s.first = -kUnbounded;
            s.last = kUnbounded;
        }
        return s;
    }
    if (a > 0) {
        // Spans include both ends, hence hi - 1. With a = 2, k = 1, lo = 0 and hi = 10, x runs
        // from 0 to 4, as 2 × 4 + 1 = 9 still fits.
        s.first = ceilDiv(lo - k, a);
        s.last = floorDiv(hi - 1 - k, a);
    } else {
        s.first = ceilDiv(hi - 1 - k, a);
        s.last = floorDiv(lo - k, a);
    }
    s.first = std::max(s.first, -kUnbounded);
    s.last = std::min(s.last, kUnbounded);
    return s;
}

Span intersect(Span a, Span b) { return {std::max(a.first, b.first), std::min(a.last, b.last)}; }

// Columns of row y whose source position is within `inset` pixels inside
// the source (inset -1: the source plus the border, 1: the inner part).
Span zoneSpan(const RotateClipState& st, int64_t y, int inset)
{
    const int64_t kx = st.bx * y + st.cx;
    const int64_t ky = st.by * y + st.cy;
    // Inset 1 stops early enough that the right and lower neighbours read by BilinearSample exist:
    // a width of 10 leaves source columns 1 to 8. A width of 2 leaves none, and the whole picture
    // is drawn as border.
    const Span sx = solve(st.ax, kx, inset * kOne, int64_t(st.srcWidth - inset) * kOne);
    const Span sy = solve(st.ay, ky, inset * kOne, int64_t(st.srcHeight - inset) * kOne);
    return intersect(sx, sy);
}

// Weights the four neighbours by the top 8 fraction bits; the weights add up to 256. With u = 128
// and v = 64 they are 96, 96, 32 and 32. Two channels share each sum, and 255 × 256 fits in 16
// bits, so neither spills into the other.
uint32_t blend4(const uint32_t p[4], int64_t x, int64_t y)
{
    const uint32_t u = uint32_t(x >> 8) & 255u;
    const uint32_t v = uint32_t(y >> 8) & 255u;
    const uint32_t w3 = (u * v) >> 8;
    const uint32_t w1 = u - w3;
    const uint32_t w2 = v - w3;
    const uint32_t w0 = 256 - w1 - w2 - w3;
    const uint32_t w[4] = {w0, w1, w2, w3};
    uint32_t high = 0;
    uint32_t low = 0;
    for (int i = 0; i < 4; ++i) {
        high += w[i] * ((p[i] >> 8) & 0x00FF00FFu);
        low += w[i] * (p[i] & 0x00FF00FFu);
    }
    return (high & 0xFF00FF00u) | ((low >> 8) & 0x00FF00FFu);
}

} // namespace

void CImageRotator::InitAngleTable()
{
    for (int i = 0; i <= 360; ++i)
        m_angles[i] = i * kPi / 180;
}

// Degrees outside -360 to 360 give 0, so such a picture is drawn unturned.
double CImageRotator::GetRadians(int degrees) const
{
    if (degrees >= 0 && degrees <= 360)
        return m_angles[degrees];
    if (degrees >= -360 && degrees < 0)
        return -m_angles[-degrees];
    return 0;
}

// Has no bounds test: the position must lie in the inner zone, and the row below must follow
// directly in memory.
uint32_t CImageRotator::BilinearSample(const Image32Buffer& picture, int64_t x, int64_t y)
{
    const int64_t col = x >> 16;
    const int64_t row = y >> 16;
    const uint32_t* r0 = picture.Row(int(row)) + col;
    const uint32_t* r1 = r0 + picture.width;
    const uint32_t p[4] = {r0[0], r0[1], r1[0], r1[1]};
    return blend4(p, x, y);
}

// A neighbour outside the picture lends the nearest edge colour with alpha 0, so the edge fades
// without darkening. Half a pixel left of the first column, the alpha is 128 × 255 >> 8 = 127.
// Alpha stored in the source is ignored here.
uint32_t CImageRotator::BilinearSampleEdge(const Image32Buffer& picture, int64_t x, int64_t y)
{
    const int64_t col = x >> 16;
    const int64_t row = y >> 16;
    uint32_t p[4];
    for (int i = 0; i < 4; ++i) {
        const int64_t c = col + (i & 1);
        const int64_t r = row + (i >> 1);
        const int64_t cc = std::clamp<int64_t>(c, 0, picture.width - 1);
        const int64_t rr = std::clamp<int64_t>(r, 0, picture.height - 1);
        const uint32_t coverage = (c == cc && r == rr) ? 0xFF000000u : 0u;
        p[i] = (picture.Row(int(rr))[cc] & 0x00FFFFFFu) | coverage;
    }
    return blend4(p, x, y);
}

uint32_t CImageRotator::AlphaBlendPixel(uint32_t dst, uint32_t src)
{
    const uint32_t a = src >> 24;
    return ((((dst & 0x00FF00FFu) * (255 - a) + (src & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu) |
           ((((dst >> 8) & 0x00FF00FFu) * (255 - a) + ((src >> 8) & 0x00FF00FFu) * a) & 0xFF00FF00u);
}

void CImageRotator::RotateScale(Image32Buffer& dst, const Image32Buffer& src, double angle, double zoomX, double zoomY,
                                double moveX, double moveY) const
{
    if (!src.HasPixels() || !dst.HasPixels())
        return;
    if (src.pixels.size() < size_t(src.width) * size_t(src.height) ||
        dst.pixels.size() < size_t(dst.width) * size_t(dst.height))
        return;
    if (!std::isfinite(angle) || !std::isfinite(zoomX) || !std::isfinite(zoomY) || !std::isfinite(moveX) ||
        !std::isfinite(moveY))
        return;
    if (std::fabs(src.width * zoomX) < 0.0001 || std::fabs(src.height * zoomY) < 0.0001)
        return;

    // The fraction is cut, so 45.9 turns by 45; the bound keeps the cast to int defined.
    const int degrees = std::fabs(angle) < 1e6 ? int(angle) : 0;
    const double theta = GetRadians(degrees);
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    const double rzx = zoomY / (zoomX * zoomY);
    const double rzy = zoomX / (zoomX * zoomY);
    const double cx = src.width * 0.5;
    const double cy = src.height * 0.5;

    // The inverse mapping: column steps, row steps, then the offset that puts the source centre at
    // the destination point (cx + moveX, cy + moveY). Zoom 2 without turning gives a column step
    // of 0.5, or 32768 in fixed point.
    const double terms[6] = {
        rzx * c,
        rzx * s,
        -rzy * s,
        rzy * c,
        -(cx + moveX) * rzx * c + (cy + moveY) * rzy * s + cx,
        -(cx + moveX) * rzx * s - (cy + moveY) * rzy * c + cy,
    };
    int64_t fixed[6];
    for (int i = 0; i < 6; ++i) {
        const double v = terms[i] * 65536.0;
        // The original keeps these in 32 bits; a mapping beyond that cannot
        // be drawn.
        if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0)
            return;
        fixed[i] = int64_t(int32_t(v));
    }
    RotateClipState st;
    st.srcWidth = src.width;
    st.srcHeight = src.height;
    st.dstWidth = dst.width;
    st.dstHeight = dst.height;
    st.ax = fixed[0];
    st.ay = fixed[1];
    st.bx = fixed[2];
    st.by = fixed[3];
    st.cx = fixed[4];
    st.cy = fixed[5];
    // Every column or every row mapping to one source point (a zoom so
    // large that a step is below 1/65536 pixel) has no picture to draw.
    if ((st.ax == 0 && st.ay == 0) || (st.bx == 0 && st.by == 0))
        return;

    const double startRow = src.height * 0.5 + moveY;
    const double startCol = src.width * 0.5 + moveX;
    if (std::fabs(startRow) > kFarthest || std::fabs(startCol) > kFarthest)
        return;
    const int64_t y0 = int64_t(startRow);
    const int64_t x = int64_t(startCol);

    // The span of a row: the border zone's columns, when they meet the
    // columns searched from the neighbouring row's span (first - 1 to its
    // end); empty otherwise, which ends the walk in that direction.
    auto spanOf = [&](int64_t y, int64_t searchFirst, int64_t searchLast) {
        const Span zone = zoneSpan(st, y, -st.border);
        if (zone.IsEmpty() || zone.last < searchFirst || zone.first > searchLast)
            return Span();
        return zone;
    };

    auto drawRow = [&](int64_t y, const Span& span) {
        const int64_t first = std::max<int64_t>(span.first, 0);
        const int64_t end = std::min<int64_t>(span.last + 1, st.dstWidth);
        if (first >= end)
            return;
        Span inner = intersect(zoneSpan(st, y, st.border), Span{first, end - 1});
        uint32_t* out = dst.Row(int(y));
        // Integer steps from the first clipped column, so no rounding error builds up along the
        // row.
        int64_t px = st.ax * first + st.bx * y + st.cx;
        int64_t py = st.ay * first + st.by * y + st.cy;
        for (int64_t col = first; col < end; ++col, px += st.ax, py += st.ay) {
            if (!inner.IsEmpty() && col >= inner.first && col <= inner.last)
                out[col] = BilinearSample(src, px, py);
            else
                out[col] = AlphaBlendPixel(out[col], BilinearSampleEdge(src, px, py));
        }
    };

    const Span start = spanOf(y0, x - 1, x);
    if (start.IsEmpty())
        return;

    Span span = start;
    // Rows above the destination are walked but not drawn, because each row's search starts from
    // its neighbour's span.
    for (int64_t y = y0; y < st.dstHeight;) {
        if (y >= 0)
            drawRow(y, span);
        const Span nextSpan = spanOf(y + 1, span.first - 1, span.last + 1);
        if (nextSpan.IsEmpty())
            break;
        span = nextSpan;
        ++y;
    }
    span = start;
    // Starts one row higher, since y0 belongs to the walk down; drawing it twice would blend its
    // border twice.
    for (int64_t y = y0 - 1; y >= 0; --y) {
        const Span nextSpan = spanOf(y, span.first - 1, span.last + 1);
        if (nextSpan.IsEmpty())
            break;
        span = nextSpan;
        if (y < st.dstHeight)
            drawRow(y, span);
    }
}
