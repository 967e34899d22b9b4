// Tachometer styles 0 to 3 into the element's memory canvas: the dial with
// its scale, labels and polygon needle; the ring filled up to the value;
// the needle picture turned to the value; the dial picture revealed by a
// sector up to the value.
#include "page/CPageElement.h"

#include "app/core/CMultilingual.h"
#include "fw/gfx/CDC.h"
#include "page/CPageServices.h"
#include "page/Color565.h"
#include "page/DrawPrimitives.h"
#include "page/GaugeMath.h"
#include "page/GaugeNotice.h"
#include "page/GaugePaint.h"
#include "page/TachometerRecord.h"

#include <cmath>

namespace {

// The record's angles are tenths of a degree, 3600 to a turn, hence the divisor 1800 for radians.
// Where the code divides by 180 the angle is already in degrees.
constexpr double kPi = 3.141592653589;

// More ticks than this (majors times minors) cannot be told apart on any
// screen; the scale is then drawn with fewer.
constexpr int kMaxTicks = 3600;

// The needle shapes, the pivot at (0, 0) and the tip upwards.
constexpr CPoint kBarNeedle[4] = {{-1, -15}, {1, -15}, {1, 4}, {-1, 4}};
// Like the other shapes it reaches 15 units from pivot to tip, which is why style 0 divides the
// needle length by 15.
constexpr CPoint kKiteNeedle[4] = {{-1, 2}, {0, -15}, {1, 2}, {0, 4}};
constexpr CPoint kTriangleNeedle[3] = {{0, -15}, {1, 4}, {-1, 4}};

// The value's place on the record's scale.
gauge::ValuePlace placeOf(const CPageElement& e, const TachometerRecord& rec)
{
    // The callers divide by the range of this result, so it must not be 0.
    return gauge::MakeValuePlace(e.m_nPreviewValue, rec.minimum, rec.maximum);
}

// Start and end turned so that the scale runs from start to end in its
// direction: end above start clockwise, start above end anticlockwise.
void orderAngles(int& start, int& end, bool clockwise)
{
    // Equal angles become a full turn. Clockwise from 2250 to 1350 makes end 4950, a span of 2700
    // or 270 degrees. Only one turn is added, so the two angles must lie within a turn of each
    // other.
    if (end <= start && clockwise)
        end += 3600;
    if (end >= start && !clockwise)
        start += 3600;
}

// Radii beyond the farthest corner of the clip add nothing visible; they
// are lowered to it so that the circle walk stays short.
int farthestCorner(const CRect& clip, int cx, int cy)
{
    // Takes the larger distance on each axis. For a clip from 0 to 199 and a centre at 100 both
    // are 100, the diagonal is 141.4, and the result is 142 + 2 = 144.
    const double dx = std::max(std::abs(double(clip.left) - cx), std::abs(double(clip.right) - cx));
    const double dy = std::max(std::abs(double(clip.top) - cy), std::abs(double(clip.bottom) - cy));
    return int(std::ceil(std::hypot(dx, dy))) + 2;
}

} // namespace

// Draws from back to front: disc, ticks with labels, needle, cap. Ticks and needle are built
// pointing straight up around (0, 0), turned there and then moved to the pivot. With showDial off
// the needle and cap are still drawn.
void CPageElement::DrawTachometerStyle0(fw::gfx::CDC* dc, const TachometerRecord& rec)
{
    if (!dc)
        return;
    const int R = rec.scaleRadius;
    const int cx = rec.x + rec.pivotX;
    const int cy = rec.y + rec.pivotY;
    const COLORREF disc = Rgb565ToColor(rec.discColor);
    const COLORREF needle = Rgb565ToColor(rec.needleColor);
    const COLORREF cap = Rgb565ToColor(rec.capColor);
    const COLORREF major = Rgb565ToColor(rec.majorTickColor);
    const COLORREF minor = Rgb565ToColor(rec.minorTickColor);

    const gauge::ValuePlace place = placeOf(*this, rec);
    // A length of 0 in the record means a share of the radius: with R at 150 a major tick is 15
    // long and runs from 135 to 150, a minor one is 10 long.
    const int Lmaj = rec.majorTickLength ? rec.majorTickLength : R / 10;
    const int Lmin = rec.minorTickLength ? rec.minorTickLength : R / 15;
    const CPoint majorTick[2] = {{0, -(R - Lmaj)}, {0, -R}};
    const CPoint minorTick[2] = {{0, -(R - Lmin)}, {0, -R}};

    int start = rec.startAngle;
    int end = rec.endAngle;
    orderAngles(start, end, rec.direction != 0);

    int majors = rec.majorCount;
    int minors = rec.minorsPerMajor;
    // At least one division is needed, as the step and the labels divide by majors.
    if (majors == 0) {
        ReportGaugeNotice(OutputText::TachometerNoDivisions, {QString::number(m_elementID)});
        majors = 1;
    }
    // The majors are kept as far as possible and the minors give way: 100 majors with 100 minors
    // become 100 with 36. The product is taken in 64 bits so that it cannot overflow.
    if (int64_t(majors) * std::max(minors, 1) > kMaxTicks) {
        ReportGaugeNotice(OutputText::TachometerTooManyTicks, {QString::number(m_elementID)});
        majors = std::min(majors, kMaxTicks);
        minors = std::max(1, kMaxTicks / majors);
    }
    // The step is in degrees, hence the 10: a span of 2700 with 10 majors gives 27. It is negative
    // for an anticlockwise scale, which lets the same loop serve both directions.
    const float majorStep = float((end - start) / (majors * 10.0));
    const float minorStep = minors > 0 ? majorStep / float(minors) : 0.0f;

    // With a scale from 2250 to 4950 and the value half way, this is 1350 + 2250 = 3600, reduced
    // to 0: the needle points straight up.
    const int needleAngle = int(((int64_t(end) - start) * place.offset / place.range + start) % 3600);

    CPoint points[4];
    int count;
    switch (rec.needleShape) {
    case 1:
        std::copy(std::begin(kKiteNeedle), std::end(kKiteNeedle), points);
        count = 4;
        break;
    case 2:
        std::copy(std::begin(kTriangleNeedle), std::end(kTriangleNeedle), points);
        count = 3;
        break;
    default:
        std::copy(std::begin(kBarNeedle), std::end(kBarNeedle), points);
        count = 4;
        break;
    }
    // Without a length the tip reaches 29/30 of the radius: with R at 150 the factor is about 9.67
    // and the tip lies at 145.
    const float f = rec.needleLength ? float(rec.needleLength) / 15.0f : float(R) * 29.0f / 450.0f;
    // Scaling comes before turning, because the points are whole numbers and a shape of 15 units
    // would lose its form when rounded.
    ScalePoints(points, points, count, f);
    RotatePoints(points, points, count, float(needleAngle * kPi / 1800));

    dc->SaveDC();
    if (rec.showDial) {
        float a = float(start) / 10.0f;
        dc->SelectNullPen();
        if (!rec.noDisc) {
            const int r = rec.discRadius + 1;
            gauge::FillEllipse(dc, cx - r + 1, cy - r + 1, cx + r + 1, cy + r + 1, disc);
        }
        const CSize glyph = PageServices().GetFontGlyphSize(m_strFont);
        const int gw = glyph.cx;
        const int gh = glyph.cy;
        // On a full circle the last major falls on the first one, so its tick and label are left
        // out.
        const bool fullCircle = std::abs(end - start) == 3600;
        for (int i = 0; i <= majors; ++i) {
            if (!(i == majors && fullCircle)) {
                CPoint tick[2];
                RotatePoints(tick, majorTick, 2, float(a * kPi / 180));
                gauge::FlatLine(dc, cx + tick[0].x, cy + tick[0].y, cx + tick[1].x, cy + tick[1].y, major,
                                rec.majorTickWidth);
                if (!rec.noLabels) {
                    // Whole-number division cuts the fraction off: from 0 to 100 over 8 majors the
                    // second label is 12.
                    const int64_t label =
                        rec.labelStart + (int64_t(rec.labelEnd) - rec.labelStart) * i / majors;
                    m_elementName = QString::number(int32_t(label));
                    const int n = int(m_elementName.size());
                    const int h2 = gh / 2;
                    const int w2 = n * gw / 2;
                    // Half the larger side of the text keeps the label clear of the tick. With R
                    // at 150, a tick of 15 and three glyphs of 8 x 16, e is 12 and the text's
                    // centre lies 123 from the pivot.
                    const int e = std::max(h2, w2);
                    const double d = R - Lmaj - e;
                    const double rad = a * kPi / 180;
                    const int x = gauge::TruncToInt(d * std::sin(rad) - w2 + cx);
                    const int y = gauge::TruncToInt(-(gh / 2) - d * std::cos(rad) + cy);
                    gauge::DrawLabel(*this, dc, x, y);
                }
            }
            // Minor ticks fill the space after each major but the last. The loop stops at minors -
            // 1 because the next step is the following major: 5 minors draw 4 ticks.
            if (!rec.noMinorTicks && i < majors) {
                float b = a;
                for (int j = 1; j <= minors - 1; ++j) {
                    b += minorStep;
                    CPoint tick[2];
                    RotatePoints(tick, minorTick, 2, float(b * kPi / 180));
                    gauge::FlatLine(dc, cx + tick[0].x, cy + tick[0].y, cx + tick[1].x, cy + tick[1].y, minor,
                                    rec.minorTickWidth);
                }
            }
            a += majorStep;
        }
    }
    dc->SelectNullPen();
    dc->SelectBrush(needle);
    DrawPolygonAt(dc, points, count, cx, cy);
    // The cap is drawn last, over the foot of the needle; with R at 150 its r is 12.
    const int r = R / 15 + 2;
    gauge::FillEllipse(dc, cx - r + 1, cy - r + 1, cx + r + 1, cy + r + 1, cap);
    dc->RestoreDC();
}

// Fills the ring from the start angle to the value, then draws the border over it. A segment
// length of 0 draws nothing at all, not even the border and also without a gradient.
void CPageElement::DrawTachometerStyle1(fw::gfx::CDC* dc, const TachometerRecord& rec)
{
    if (!dc || rec.segmentLength == 0)
        return;
    const int cx = rec.x + rec.pivotX;
    const int cy = rec.y + rec.pivotY;
    const CRect clip(rec.x, rec.y, rec.x + rec.width - 1, rec.y + rec.height - 1);
    const COLORREF border = Rgb565ToColor(rec.borderColor);
    const int reach = farthestCorner(clip, cx, cy);
    const int rIn = rec.innerRadius;
    // Only the outer radius is lowered to the reach. An inner radius beyond it means that no part
    // of the ring can be seen, and the fill is skipped below.
    const int rOut = std::min<int>(rec.outerRadius, reach);
    const bool clockwise = rec.direction != 0;

    const gauge::ValuePlace place = placeOf(*this, rec);
    int start = rec.startAngle;
    int end = rec.endAngle;
    orderAngles(start, end, clockwise);
    // Not reduced to one turn as in style 0, since the loops below compare it with start and the
    // fill compares it with end.
    const int vA = int((int64_t(end) - start) * place.offset / place.range + start);

    dc->SaveDC();
    if (rIn <= reach) {
        if (rec.gradient) {
            const COLORREF c1 = Rgb565ToColor(rec.colors[0]);
            ArcGradient g;
            g.centerX = cx;
            g.centerY = cy;
            // The gradient spans the whole scale and not just the filled part, so a colour keeps
            // its angle while the value moves.
            g.startAngle = start;
            g.endAngle = end;
            g.startColor = rec.colors[0];
            g.endColor = rec.colors[1];
            g.clipLeft = clip.left;
            g.clipTop = clip.top;
            g.clipRight = clip.right;
            g.clipBottom = clip.bottom;
            auto piece = [&](int p, int q) {
                if (rec.colors[0] == rec.colors[1]) {
                    dc->SelectPen(c1, 1);
                    DrawRingArc(dc, clip, cx, cy, rIn, rOut, p, q);
                } else {
                    DrawGradientRingArc(dc, g, rIn, rOut, p, q);
                }
            };
            auto gap = [&](int p, int q) {
                // With noFill the gaps stay unpainted and show what is already on the canvas.
                if (rec.noFill)
                    return;
                dc->SelectPen(border, 1);
                DrawRingArc(dc, clip, cx, cy, rIn, rOut, p, q);
            };
            const int segment = rec.segmentLength;
            const int gapLength = rec.gapLength;
            if (clockwise) {
                if (gapLength == 0) {
                    piece(start, vA);
                } else {
                    // Pieces and gaps alternate and both are cut off at the value. From 0 to 250
                    // with segment 100 and gap 20 the pieces are 0-100, 120-220 and 240-250.
                    // Nothing is painted beyond the value here.
                    for (int e = start; e < vA;) {
                        const int next = std::min(e + segment, vA);
                        piece(e, next);
                        e = next;
                        if (e >= vA)
                            break;
                        const int gapEnd = std::min(e + gapLength, vA);
                        gap(e, gapEnd);
                        e = gapEnd;
                    }
                }
            } else {
                if (gapLength == 0) {
                    piece(vA, start);
                } else {
                    // The same walk with falling angles. The arcs still get their lower angle
                    // first, so the ends are swapped in the calls.
                    for (int e = start; e > vA;) {
                        const int next = std::max(e - segment, vA);
                        piece(next, e);
                        e = next;
                        if (e <= vA)
                            break;
                        const int gapEnd = std::max(e - gapLength, vA);
                        gap(gapEnd, e);
                        e = gapEnd;
                    }
                }
            }
        } else {
            // One colour chosen by the value; without colours, the border's.
            COLORREF colour = border;
            if (rec.colorCount > 0) {
                // With 4 colours and the value half way the index is 2. At the full value it would
                // be 4, one past the last, and is lowered to 3.
                int64_t index = rec.colorCount * place.offset / place.range;
                if (index >= rec.colorCount)
                    index = rec.colorCount - 1;
                colour = Rgb565ToColor(rec.colors[size_t(index)]);
            }
            dc->SelectPen(colour, 1);
            if (clockwise) {
                DrawRingArc(dc, clip, cx, cy, rIn, rOut, start, vA);
                // The rest of the scale is painted in the border's colour. At the full value there
                // is no rest.
                if (!rec.noFill && vA != end) {
                    dc->SelectPen(border, 1);
                    DrawRingArc(dc, clip, cx, cy, rIn, rOut, vA, end);
                }
            } else {
                DrawRingArc(dc, clip, cx, cy, rIn, rOut, vA, start);
                if (!rec.noFill && vA != end) {
                    dc->SelectPen(border, 1);
                    DrawRingArc(dc, clip, cx, cy, rIn, rOut, end, vA);
                }
            }
        }
    }
    if (rec.borderWidth > 0) {
        // An anticlockwise scale has its start above its end, and the arcs take the lower angle
        // first.
        const int lo = std::min(start, end);
        const int hi = std::max(start, end);
        const int width = std::min<int>(rec.borderWidth, 2 * reach);
        dc->SelectPen(border, 1);
        DrawThickArc(dc, width, clip, cx, cy, std::min<int>(rec.innerRadius, reach), lo, hi);
        DrawThickArc(dc, width, clip, cx, cy, std::min<int>(rec.outerRadius, reach), lo, hi);
        // An open ring is closed by a radial line at both ends; a full circle has no ends.
        if (std::abs(start - end) != 3600) {
            const CPoint radial[2] = {{0, -int(rec.innerRadius)}, {0, -int(rec.outerRadius)}};
            for (const int angle : {start, end}) {
                CPoint p[2];
                RotatePoints(p, radial, 2, float(angle * kPi / 1800));
                gauge::FlatLine(dc, cx + p[0].x, cy + p[0].y, cx + p[1].x, cy + p[1].y, border, width);
            }
        }
    }
    dc->RestoreDC();
}

// Style 2 turns the needle picture; other styles reveal the dial picture by a sector. Both mark
// the pivot with a cross at the end.
void CPageElement::DrawTachometerPicture(fw::gfx::CDC* dc, const TachometerRecord& rec)
{
    if (!dc)
        return;
    // The pivot is taken as it stands, while styles 0 and 1 add it to the record's x and y.
    const int cx = rec.pivotX;
    const int cy = rec.pivotY;
    const QString path = GaugePicturePath(m_strIcon);
    const bool clockwise = rec.direction != 0;
    const gauge::ValuePlace place = placeOf(*this, rec);
    int start = rec.startAngle;
    int end = rec.endAngle;
    // The same rule as in orderAngles: equal angles make a full turn.
    if (start >= end && clockwise)
        end += 3600;
    if (end >= start && !clockwise)
        start += 3600;

    if (rec.style == 2) {
        RotatedPictureSpec picture;
        picture.destX = cx;
        picture.destY = cy;
        picture.clipLeft = rec.x;
        picture.clipTop = rec.y;
        // The right and bottom edges of the clip are the last pixels inside: x 0 and width 200
        // give 199.
        picture.clipRight = rec.x + rec.width - 1;
        picture.clipBottom = rec.y + rec.height - 1;
        picture.path = path;
        picture.pivotX = rec.picturePivotX;
        picture.pivotY = rec.picturePivotY;
        picture.angle = int((int64_t(end) - start) * place.offset / place.range + start);
        picture.keyFlag = rec.keyFlag;
        picture.keyColor = m_BkgColor;
        DrawRotatedPicture(dc, picture);
    } else {
        // At the minimum there is no sector to reveal, and the cross is left out too.
        if (place.offset == 0)
            return;
        const int s = rec.startAngle;
        const int e = rec.endAngle;
        const int vA = int(s + (int64_t(e) - s) * place.offset / place.range);
        SectorPictureSpec picture;
        picture.clipLeft = rec.x;
        picture.clipTop = rec.y;
        picture.clipRight = rec.x + rec.width - 1;
        picture.clipBottom = rec.y + rec.height - 1;
        picture.path = path;
        picture.centerX = int16_t(cx);
        picture.centerY = int16_t(cy);
        picture.startAngle = clockwise ? start : vA;
        picture.endAngle = clockwise ? vA : start;
        picture.keyFlag = rec.keyFlag;
        picture.keyColor = m_BkgColor;
        DrawSectorPicture(dc, picture, rec.x, rec.y);
    }
    dc->SaveDC();
    gauge::PivotCross(dc, cx, cy);
    dc->RestoreDC();
}
