/*
 * Draws one progress bar in three steps: DrawProgressBar turns the stored numbers into a range and
 * an offset from the minimum, picks a drawing mode by style, and that mode turns the offset into
 * pixels. The colour and filled-icon modes paint the whole bar off screen and copy only the filled
 * part to the page; the sliding mode draws a single icon at a computed place. Off-screen work uses
 * the target's own coordinates, so the target has to start at 0, 0 and have the element's size.
 */
#include "page/ProgressBar.h"

#include "fw/gfx/CDC.h"
#include "fw/gfx/PictureCache.h"
#include "page/DrawPrimitives.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace {

// Columns (or rows) from..to inclusive of a W x H bitmap in the gap colour.
void gapColumns(fw::gfx::CDC& off, int from, int to, int height, COLORREF colour)
{
    // The run can be empty, with `to` before `from`, when no columns are left for the last gap.
    // CRect excludes its right edge, hence to + 1.
    if (to >= from)
        off.FillSolidRect(CRect(from, 0, to + 1, height), colour);
}

void gapRows(fw::gfx::CDC& off, int from, int to, int width, COLORREF colour)
{
    if (to >= from)
        off.FillSolidRect(CRect(0, from, width, to + 1), colour);
}

// `length` × v / range, in 64 bits: the stored maximum, minimum and value
// may be any 32-bit numbers. A value far beyond the range stays within one
// length beyond either end.
int scaled(int length, int64_t v, int64_t range)
{
    // The length is negative when an icon is larger than the element; std::clamp needs its lower
    // bound not above the upper one, so the bounds come from the absolute value.
    const int64_t reach = std::abs(int64_t(length));
    // Rounds toward zero: length 200 with v 1 and range 300 gives 0.
    return int(std::clamp(int64_t(length) * v / range, -reach, reach));
}

// Part of `source` (x, y, w, h) copied to (dx, dy) of the context.
void copyPart(fw::gfx::CDC* dc, const QImage& source, int x, int y, int w, int h, int dx, int dy)
{
    // Parts reaching outside the source are cut to it, and the destination moves by the same
    // amount, so each pixel lands where it would have without the cut.
    const QRect part = QRect(x, y, w, h).intersected(source.rect());
    if (part.isEmpty())
        return;
    dc->BitBlt(dx + (part.x() - x), dy + (part.y() - y), source.copy(part));
}

// The gradient always spans the full bar and the value only decides how much of it is shown, so
// colours and gaps keep their places while the value changes.
void colourMode(fw::gfx::CDC* dc, const ProgressBarParams& p, int l, int t, int r, int b, int W, int H, int64_t v,
                int64_t range)
{
    QImage bar(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    if (bar.isNull())
        return;
    bar.fill(fw::gfx::ToQColor(p.gapColor));
    const int style = p.style;
    const int S = p.segmentLength;
    const int G = p.gapLength;
    {
        fw::gfx::CDC off(bar);
        const bool horizontal = style < 2;
        const bool forward = style == 0 || style == 2;
        // Backward styles swap the two colours, so colorA is at the end where the filling starts
        // in all four directions.
        const COLORREF from = forward ? p.colorA : p.colorB;
        const COLORREF to = forward ? p.colorB : p.colorA;
        if (horizontal)
            FillHorizontalGradient(&off, 0, 0, r, b, from, to);
        else
            FillVerticalGradient(&off, 0, 0, r, b, from, to);
        if (G > 0 && S + G > 0) {
            // Whole segment-and-gap periods in the bar. With W 50, S 10 and G 2 this is 4, and the
            // forward gaps are columns 10-11, 22-23, 34-35 and 46-47.
            const int n = (horizontal ? W : H) / (S + G);
            const int first = horizontal ? l : t;
            const int last = horizontal ? r : b;
            auto gap = [&](int a, int z) {
                if (horizontal)
                    gapColumns(off, a, z, H, p.gapColor);
                else
                    gapRows(off, a, z, W, p.gapColor);
            };
            if (forward) {
                for (int i = 1; i <= n; ++i)
                    gap(first + i * S + (i - 1) * G, first + i * (S + G) - 1);
                // The period cut off by the end of the bar may still hold part of a gap. In the
                // example it would start at 58, past column 49, and is skipped; a W of 59 gives
                // the single column 58.
                gap(first + S + (S + G) * n, last);
            } else {
                // The same pattern measured from the far end: with `last` 49 the first gap is
                // columns 38-39, after a full segment at 40-49.
                for (int i = 1; i <= n; ++i)
                    gap(last + 1 - i * (S + G), last - i * S - (i - 1) * G);
                gap(first, last - (S + (S + G) * n));
            }
        }
    }
    if (style < 2) {
        // Clamped because the value may lie outside minimum to maximum: below gives an empty bar,
        // above a full one.
        const int f = std::clamp(scaled(W, v, range), 0, W);
        if (f > 0)
            copyPart(dc, bar, style == 0 ? l : r - f + 1, 0, f, H, style == 0 ? l : r - f + 1, t);
    } else {
        const int f = std::clamp(scaled(H, v, range), 0, H);
        if (f > 0)
            copyPart(dc, bar, 0, style == 2 ? t : b - f + 1, W, f, l, style == 2 ? t : b - f + 1);
    }
}

// The value is not clamped here: outside the range, styles 4 and 6 can move the icon beyond the
// element, while 5 and 7 stop at its left or top edge. A W of 200 and an icon 20 wide give a
// travel of 179 pixels.
void iconMode(fw::gfx::CDC* dc, const QImage& icon, int style, int l, int t, int r, int b, int W, int H, int64_t v,
              int64_t range)
{
    const int iw = icon.width();
    const int ih = icon.height();
    int x = l;
    int y = t;
    switch (style) {
    case 4: x = l + scaled(W - iw - 1, v, range); break;
    case 5: x = std::max(l, r - iw - scaled(W - iw - 1, v, range)); break;
    case 6: y = t + scaled(H - ih - 1, v, range); break;
    default: y = std::max(t, b - ih - scaled(H - ih - 1, v, range)); break;
    }
    dc->BitBlt(x, y, icon);
}

void fillIconMode(fw::gfx::CDC* dc, const QImage& icon, const ProgressBarParams& p, int l, int t, int r, int b, int W,
                  int H, int64_t v, int64_t range)
{
    const int iw = icon.width();
    const int ih = icon.height();
    const int G = p.gapLength;
    const bool horizontal = p.style < 10;
    // A step of zero or less would never advance: nothing is laid out.
    const int step = horizontal ? G + iw : G + ih;
    if (step <= 0)
        return;
    QImage strip(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    if (strip.isNull())
        return;
    strip.fill(fw::gfx::ToQColor(p.gapColor));
    {
        fw::gfx::CDC off(strip);
        // The length divided by the step, rounded up, so a partly visible icon is laid out too:
        // icons of 20 with gaps of 5 give 4 in a W of 100 and 5 in 101.
        const int n = horizontal ? (W + G + iw - 1) / step : (H + G + ih - 1) / step;
        for (int k = 0; k < n; ++k) {
            switch (p.style) {
            case 8: off.BitBlt(l + (iw + G) * k, t, icon); break;
            // Laid out from the right edge leftwards; the last icon may start left of the strip
            // and lose its left part.
            case 9: off.BitBlt(r + 1 - (iw + G) * k - iw, t, icon); break;
            case 10: off.BitBlt(l, t + (ih + G) * k, icon); break;
            default: off.BitBlt(l, b + 1 - (ih + G) * k - ih, icon); break;
            }
        }
    }
    if (horizontal) {
        const int f = std::clamp(scaled(W, v, range), 0, W);
        if (f <= 0)
            return;
        const int x = p.style == 8 ? 0 : r - f + 1;
        // Only the icon's height is copied, so what the page shows below the row of icons stays
        // visible.
        copyPart(dc, strip, x, 0, f, ih, p.style == 8 ? l : x, t);
    } else {
        const int f = std::clamp(scaled(H, v, range), 0, H);
        if (f <= 0)
            return;
        const int y = p.style == 10 ? t : b - f + 1;
        copyPart(dc, strip, 0, y, iw, f, l, y);
    }
}

} // namespace

int DrawProgressBar(fw::gfx::CDC* dc, const ProgressBarParams& p, const CRect& target)
{
    if (!dc)
        return 0;
    const int l = target.left;
    const int t = target.top;
    const int r = target.right - 1;
    const int b = target.bottom - 1;
    const int W = p.rect.Width();
    const int H = p.rect.Height();
    if (W <= 0 || H <= 0)
        return 1;
    // At least 1, so that equal or reversed limits never divide by zero; the subtraction is done
    // in 64 bits because the limits may be up to 2^32 - 1 apart.
    const int64_t range = std::max<int64_t>(1, int64_t(p.maximum) - p.minimum);
    const int64_t v = int64_t(p.value) - p.minimum;
    if (p.style >= 0 && p.style <= 3) {
        colourMode(dc, p, l, t, r, b, W, H, v, range);
        return 1;
    }
    if (p.style < 4 || p.style > 11)
        return 1;
    const QImage icon = p.iconPath.isEmpty() ? QImage() : fw::gfx::CachedPicture(p.iconPath);
    if (icon.isNull())
        return 1;
    if (p.style <= 7)
        iconMode(dc, icon, p.style, l, t, r, b, W, H, v, range);
    else
        fillIconMode(dc, icon, p, l, t, r, b, W, H, v, range);
    return 1;
}

// The result tells whether the file exists, not whether anything was drawn: an unreadable picture
// or a null context still gives 1.
int DrawBitmapFile(fw::gfx::CDC* dc, const QString& path, int x, int y)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return 0;
    const QImage picture = fw::gfx::CachedPicture(path);
    if (dc && !picture.isNull())
        dc->BitBlt(x, y, picture);
    return 1;
}
