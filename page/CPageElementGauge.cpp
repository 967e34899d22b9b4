// The gauge kinds on the page canvas: which drawing a Tachometer, TPK Ring
// or RTC Tachometer gets, its record, the clock faces, the ring, the
// blended needle, and the defaults of each style.
#include "page/CPageElement.h"

#include "app/core/CMultilingual.h"
#include "fw/files/FolderListing.h"
#include "fw/gfx/CDC.h"
#include "page/CNeedleFrameGenerator.h"
#include "page/CPageServices.h"
#include "page/Color565.h"
#include "page/DrawPrimitives.h"
#include "page/GaugeMath.h"
#include "page/GaugeNotice.h"
#include "page/GaugePaint.h"
#include "page/ResourceNames.h"
#include "page/TachometerRecord.h"

#include <QTime>

#include <cmath>

using gauge::IsSet;

namespace {

// A memory canvas beyond this many pixels on a side, or in all, is not
// made: such an element lies far beyond any module screen.
constexpr int kMaxCanvasSide = 8192;
// This binds where both sides pass the limit above: 4096 x 4096 is exactly the limit and is made,
// while 8192 x 4096 is refused. At four bytes a pixel the largest canvas takes 64 MiB.
constexpr qint64 kMaxCanvasPixels = 16LL * 1024 * 1024;

// sin(6k degrees) rounded to two decimals: the clock face's quarter wave.
constexpr float kQuarterWave[16] = {0.0f,  0.1f,  0.21f, 0.31f, 0.41f, 0.5f,  0.59f, 0.67f,
                                    0.74f, 0.81f, 0.87f, 0.91f, 0.95f, 0.98f, 0.99f, 1.0f};

constexpr double kPi = 3.141592653589;

// Guards the memory canvases and the sizes worked out from the element. Zero and negative sides
// fail as well, so an empty element takes the same way out as an oversized one.
bool canvasSizeFits(int w, int h)
{
    return w > 0 && h > 0 && w <= kMaxCanvasSide && h <= kMaxCanvasSide && qint64(w) * h <= kMaxCanvasPixels;
}

void reportOversize(int w, int h)
{
    ReportGaugeNotice(OutputText::GaugeTooLargeToPreview, {QString::number(w), QString::number(h)});
}

// The page canvas under the element, as the element's memory canvas.
QImage pageUnder(fw::gfx::CDC* page, const CRect& r)
{
    // The copy is detached from the page, so drawing on it changes nothing there until it is
    // blended back. Parts of the rectangle beyond the page come out as pixel value 0.
    return page->Target().copy(r.left, r.top, r.Width(), r.Height()).convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Gives an empty path for an unset icon, an icon without a file name, or no icons folder. Whether
// the file exists is not checked here.
QString CPageElement::GaugePicturePath(const QString& iconName)
{
    if (!IsSet(iconName))
        return {};
    const QString file = PageServices().GetIconFileName(iconName);
    const QString folder = PageServices().GetIconsDir();
    if (file.isEmpty() || folder.isEmpty())
        return {};
    return fw::FileIn(folder, file + QStringLiteral(".bmp"));
}

// Translates the element's general-purpose members into the fields of a tachometer record. It also
// changes the element: the clamped preview value is written back, as is the clamped colour count
// of style 1. DrawGauge relies on the first when it makes the element's name from m_nPreviewValue
// afterwards.
TachometerRecord CPageElement::MakeTachometerRecord()
{
    TachometerRecord rec;
    const int64_t value = gauge::ClampValue(m_nPreviewValue, m_i64MinValue, m_i64MaxValue);
    m_nPreviewValue = int(value);

    const bool iconCentre = m_strMask == QStringLiteral("Icon Center");
    if (m_wVPMode != 0 || iconCentre) {
        rec.width = uint16_t(m_rect.Width());
        rec.height = uint16_t(m_rect.Height());
    } else {
        // A drawn dial has its pivot in the middle, so its size is twice the pivot's offset: a
        // pivot at 100, 80 gives 200 x 160. Doubling in 64 bits keeps a large offset from
        // overflowing int before the cut to 16 bits.
        rec.width = uint16_t(2 * int64_t(m_DotWidth));
        rec.height = uint16_t(2 * int64_t(m_DotHeight));
    }
    rec.direction = uint8_t(m_bUnfixedChar & 0xFF);
    // The direction has to be in the record before this call, since it decides how the two stored
    // angle members become a start and an end.
    const gauge::ScaleAngles a = gauge::MakeScaleAngles(m_iMinValue, m_iMaxValue, rec.direction != 0);
    rec.startAngle = uint16_t(a.start);
    rec.endAngle = uint16_t(a.end);
    rec.pivotX = uint16_t(m_DotWidth);
    rec.pivotY = uint16_t(m_DotHeight);
    rec.maximum = m_i64MaxValue;
    rec.minimum = m_i64MinValue;

    // The same members mean different things in each style: m_i64Param1 is the disc radius in
    // style 0, the inner radius in style 1 and the picture's pivot in the others. Changing
    // m_wVPMode alone therefore reinterprets the old numbers; the Init methods below set fitting
    // ones.
    switch (m_wVPMode) {
    case 0:
        rec.showDial = uint8_t(m_bLoop & 0xFF);
        rec.discRadius = uint16_t(m_i64Param1);
        rec.scaleRadius = uint16_t(m_i64Param2);
        rec.noDisc = uint8_t(m_bTransBkg & 0xFF);
        rec.discColor = ColorToRgb565(m_BkgColor);
        rec.needleShape = uint8_t(m_nReturnFlag & 0xFF);
        rec.capColor = ColorToRgb565(m_ColorA);
        rec.needleColor = ColorToRgb565(m_ColorB);
        rec.majorTickColor = ColorToRgb565(m_ColorGap);
        rec.majorTickWidth = uint16_t(m_uPressType);
        rec.majorCount = uint16_t(m_uValue);
        rec.minorTickColor = ColorToRgb565(COLORREF(m_nParam[0]));
        rec.minorTickWidth = uint16_t(m_i64Param3);
        rec.minorsPerMajor = uint16_t(m_nParam[1]);
        rec.labelColor = ColorToRgb565(m_FontColor);
        rec.labelFontId = FontIndexOf(m_strFont);
        rec.labelStart = m_nParam[2];
        rec.labelEnd = m_nParam[3];
        rec.noMinorTicks = uint8_t(m_nParam[4] & 0xFF);
        rec.noLabels = uint8_t(m_nParam[5] & 0xFF);
        break;
    case 1: {
        rec.gradient = uint8_t(m_bLoop & 0xFF);
        rec.outerRadius = uint16_t(m_i64Param2);
        // Needs outerRadius set first, as the inner radius is held down to it: 120 inside 100
        // becomes 100, a ring of no thickness rather than a reversed one.
        rec.innerRadius = std::min(uint16_t(m_i64Param1), rec.outerRadius);
        rec.borderWidth = uint16_t(m_ColorA);
        // The colour members hold plain numbers in this style, scaled by ten for the record: the 5
        // that InitTachometerStyle1 puts in m_ColorGap becomes 50.
        rec.gapLength = uint16_t(m_ColorB * 10);
        rec.segmentLength = uint16_t(m_ColorGap * 10);
        rec.noFill = uint16_t(m_bTransBkg);
        rec.borderColor = ColorToRgb565(m_BkgColor);
        // Clamped in the element itself, so the member and the record agree and the loop below
        // stops at kMaxColors entries at most.
        m_uValue = std::clamp(m_uValue, 0, TachometerRecord::kMaxColors);
        rec.colorCount = uint8_t(m_uValue);
        for (int i = 0; i < rec.colorCount; ++i)
            rec.colors[size_t(i)] = ColorToRgb565(COLORREF(m_nParam[size_t(i)]));
        break;
    }
    // DrawGauge comes here with styles 2 and 3, whose needle is a picture; it has checked by then
    // that an icon is set.
    default:
        rec.style = uint8_t(m_wVPMode & 0xFF);
        rec.keyFlag = uint8_t(m_bTransBkg & 0xFF);
        rec.picturePivotX = uint16_t(m_i64Param1);
        rec.picturePivotY = uint16_t(m_i64Param2);
        rec.pictureId = uint16_t(IconIdFromName(m_strIcon));
        break;
    }
    return rec;
}

// Returns 1 when the gauge has been dealt with, which includes a tachometer too large to preview,
// and 0 when there is no canvas, the kind or style is not handled here, or a picture it needs is
// unset.
int CPageElement::DrawGauge(fw::gfx::CDC* dc)
{
    if (!dc)
        return 0;
    switch (m_elementType) {
    case kTypeTpkRing:
        DrawTpkRing(dc);
        return 1;
    case kTypeRtcTachometer:
        if (m_uPressType == 0) {
            DrawRtcFace(dc, QTime::currentTime());
            return 1;
        }
        if (m_uPressType == 1 && IsSet(m_strIcon) && IsSet(m_strImage) && IsSet(m_strTitle)) {
            DrawRtcPictureHands(dc, QTime::currentTime());
            return 1;
        }
        return 0;
    case kTypeTachometer:
        break;
    default:
        return 0;
    }
    // Style 4 leaves before the checks below because it fills its own frame parameters instead of
    // a record, and needs two pictures where styles 2 and 3 need one.
    if (m_wVPMode == 4) {
        if (!IsSet(m_strIcon) || !IsSet(m_strTitle))
            return 0;
        DrawBlendedNeedle(dc);
        return 1;
    }
    if (m_wVPMode > 3 || (m_wVPMode >= 2 && !IsSet(m_strIcon)))
        return 0;

    const int w = m_rect.Width();
    const int h = m_rect.Height();
    // Made before the size check, so the preview value is clamped and the element's name follows
    // it even when nothing can be drawn.
    const TachometerRecord rec = MakeTachometerRecord();
    if (!canvasSizeFits(w, h)) {
        reportOversize(w, h);
        m_elementName = QString::number(m_nPreviewValue);
        return 1;
    }
    // Starting from the page's own pixels lets the finished image be put back at full opacity
    // below: whatever the style leaves unpainted returns unchanged.
    QImage memory = pageUnder(dc, m_rect);
    {
        fw::gfx::CDC mem(memory);
        if (m_wVPMode == 0)
            DrawTachometerStyle0(&mem, rec);
        else if (m_wVPMode == 1)
            DrawTachometerStyle1(&mem, rec);
        else
            DrawTachometerPicture(&mem, rec);
    }
    // Set after the drawing, so the name ends as the preview value whatever the style's drawing
    // used it for.
    m_elementName = QString::number(m_nPreviewValue);
    dc->AlphaBlend(m_rect.left, m_rect.top, memory, 255);
    return 1;
}

// Renders one frame of a needle picture over a background picture, picked by how far the preview
// value lies above the minimum. The frame is built in a memory canvas and then copied to the page.
void CPageElement::DrawBlendedNeedle(fw::gfx::CDC* dc)
{
    if (!dc)
        return;
    const int w = m_rect.Width();
    const int h = m_rect.Height();
    NeedleFrameParams params;
    params.wMode = uint16_t(m_nReturnFlag);
    params.wDirection = m_bUnfixedChar ? NeedleFrameParams::kClockwise : NeedleFrameParams::kAnticlockwise;
    params.dStep = 0;
    // Subtracting as unsigned avoids signed overflow when the limits lie far apart; -50 to 100
    // still gives 150 steps.
    params.wSteps = uint16_t(uint64_t(m_i64MaxValue) - uint64_t(m_i64MinValue));
    params.wCount = 0;
    // Any other word means a plain copy, including the "Normal" that InitTachometerStyle4 sets.
    if (m_strDateFormat == QStringLiteral("Lighten"))
        params.wBlend = NeedleFrameParams::kBlendLighten;
    else if (m_strDateFormat == QStringLiteral("Darken"))
        params.wBlend = NeedleFrameParams::kBlendDarken;
    else
        params.wBlend = NeedleFrameParams::kBlendCopy;
    params.nPivotX = m_DotWidth;
    params.nPivotY = m_DotHeight;
    params.nWidth = w;
    params.nHeight = h;
    params.crNeedleKey = m_FontColor;

    // Whole degrees.
    int64_t start = m_iMinValue;
    int64_t end;
    // m_iMaxValue is a sweep here, not an end angle. The end is kept above the start when turning
    // clockwise and below it otherwise, so the angles between run one way without a jump at 0.
    // Clockwise from 300 by 120 gives 420, then 60, then 420 again; anticlockwise from 30 by 90
    // gives -60, then 300, and the start is raised to 390. A sweep of 0 comes out as a full turn.
    if (m_bUnfixedChar) {
        end = start + m_iMaxValue;
        if (end > 360)
            end -= 360;
        if (end <= start)
            end += 360;
    } else {
        end = start - m_iMaxValue;
        if (end < 0)
            end += 360;
        if (end >= start)
            start += 360;
    }
    params.wStartAngle = uint16_t(start);
    params.wEndAngle = uint16_t(end);

    const int64_t value = gauge::ClampValue(m_nPreviewValue, m_i64MinValue, m_i64MaxValue);
    m_nPreviewValue = int(value);
    m_elementName = QString::number(m_nPreviewValue);
    // The frame number counts from the minimum: with a minimum of -50, the value 25 is frame 75.
    // It is capped at the largest 32-bit number when passed on, since a cut would wrap round to an
    // unrelated frame.
    const uint64_t index = uint64_t(value) - uint64_t(m_i64MinValue);

    if (!canvasSizeFits(w, h)) {
        reportOversize(w, h);
        return;
    }
    QImage memory(w, h, QImage::Format_RGB32);
    // The background colour doubles as the key colour of the transparent copy below, so what the
    // generator leaves untouched lets the page show through. Picture pixels of exactly this colour
    // drop out too.
    memory.fill(fw::gfx::ToQColor(m_BkgColor));
    {
        fw::gfx::CDC mem(memory);
        CNeedleFrameGenerator generator;
        generator.RenderFrame(&mem, params, index > 0xFFFFFFFFu ? 0xFFFFFFFFu : unsigned(index),
                              GaugePicturePath(m_strIcon), GaugePicturePath(m_strTitle));
        // The pivot mark: the inverse colour on the pivot and two pixels to
        // each side of it.
        if (m_DotWidth >= 0 && m_DotWidth < w && m_DotHeight >= 0 && m_DotHeight < h) {
            // Read once before the loop, so the mark has one colour throughout, taken from the
            // pixel under the pivot: black gives white. The check above makes sure that pixel lies
            // on the canvas.
            const COLORREF inverse = mem.GetPixel(m_DotWidth, m_DotHeight) ^ 0xFFFFFFu;
            const int offsets[9][2] = {{0, 0}, {1, 0}, {2, 0}, {-1, 0}, {-2, 0}, {0, 1}, {0, 2}, {0, -1}, {0, -2}};
            for (const auto& o : offsets)
                mem.SetPixel(m_DotWidth + o[0], m_DotHeight + o[1], inverse);
        }
    }
    if (m_bTransBkg == -1)
        dc->TransparentBlt(m_rect.left, m_rect.top, memory, m_BkgColor);
    else
        dc->BitBlt(m_rect.left, m_rect.top, memory);
}

// Shows the ring as a faint tint. It is drawn solid on a copy of the page and blended back at 48
// of 255, about a fifth; pixels outside the ring blend with themselves and stay as they were.
void CPageElement::DrawTpkRing(fw::gfx::CDC* dc)
{
    if (!dc)
        return;
    const int w = m_rect.Width();
    const int h = m_rect.Height();
    if (!canvasSizeFits(w, h)) {
        reportOversize(w, h);
        return;
    }
    const int cx = w / 2;
    const int cy = h / 2;
    const bool clockwise = (m_uPressType & 0xFF) != 0;
    const gauge::ScaleAngles a = gauge::MakeScaleAngles(m_iMinValue, m_iMaxValue, clockwise);

    QImage memory = pageUnder(dc, m_rect);
    {
        fw::gfx::CDC mem(memory);
        // Radii beyond the element's corners add nothing visible and would
        // only lengthen the circle walk.
        const int reach = int(std::ceil(std::hypot(double(w), double(h)))) + 2;
        const int inner = std::max(0, m_DotWidth);
        const int outer = std::min(std::max(0, m_DotHeight), reach);
        if (inner <= reach) {
            mem.SelectPen(m_elementColor, 1);
            // The ends are swapped for an anticlockwise ring, so DrawRingArc covers the same span
            // in its one direction of travel.
            if (clockwise)
                DrawRingArc(&mem, CRect(0, 0, w, h), cx, cy, inner, outer, a.start, a.end);
            else
                DrawRingArc(&mem, CRect(0, 0, w, h), cx, cy, inner, outer, a.end, a.start);
        }
    }
    dc->AlphaBlend(m_rect.left, m_rect.top, memory, 48);
    // Drawn straight on the page after the blend, so the cross keeps its full strength over the
    // tint.
    gauge::PivotCross(dc, m_rect.left + cx, m_rect.top + cy);
}

// Draws straight on the page: first the dial, if m_bLoop asks for one, then the three hands and
// the cap over their joint. Sizes come from the element's width, which is why a height of 0 does
// not fail the check below.
void CPageElement::DrawRtcFace(fw::gfx::CDC* dc, const QTime& now)
{
    if (!dc)
        return;
    const int W = m_rect.Width();
    if (!canvasSizeFits(W, std::max(1, m_rect.Height()))) {
        reportOversize(W, m_rect.Height());
        return;
    }
    const int cx = m_rect.left + W / 2;
    const int cy = m_rect.top + m_rect.Height() / 2;
    // Held between 0 and the width so that the radius cannot become negative: a width of 200 with
    // a rim of 4 gives 98.
    const int rim = int(std::clamp<int64_t>(m_i64Param1, 0, W));
    const int R = (W - rim) / 2;
    // Midnight stays 0 and noon stays 12, which are the same direction on the dial, so neither
    // needs a case of its own.
    int hour = now.hour();
    if (hour > 12)
        hour -= 12;
    const int minute = now.minute();
    const int second = now.second();

    const int hourMarkWidth = int(std::clamp<int64_t>(m_i64Param2, 0, W));
    const int minuteMarkWidth = int(std::clamp<int64_t>(m_i64Param3, 0, W));

    if (m_bLoop != 0) {
        if (m_bTransBkg == 0) {
            CRect face = m_rect;
            // The outline is stroked along the edge of the ellipse, so half the rim's width is
            // taken off each side to keep it inside the element. The unfilled face reaches the
            // same by using the reduced radius R.
            face.DeflateRect(rim / 2, rim / 2);
            gauge::StrokeEllipse(dc, face.left, face.top, face.right, face.bottom, m_ColorA, rim, true, m_BkgColor);
        } else {
            gauge::StrokeEllipse(dc, cx - R, cy - R, cx + R + 1, cy + R + 1, m_ColorA, std::max(rim, 1), false, 0);
        }
        const CSize glyph = PageServices().GetFontGlyphSize(m_strFont);
        const int gw = glyph.cx;
        const int gh = glyph.cy;
        const float Ro = float(R - R / 10);
        // Fifteen steps of 6 degrees cover one quarter, and the inner loop repeats each in all
        // four, giving 60 marks. The cosine is the same table read backwards: at step 5, 30
        // degrees, the sine is 0.5 and the cosine is entry 10, 0.87.
        for (int k = 1; k <= 15; ++k) {
            const bool hourMark = k % 5 == 0;
            const float Ri = float(hourMark ? R - R / 4 : R - R / 5);
            const float s = kQuarterWave[k];
            const float c = kQuarterWave[15 - k];
            for (int q = 0; q < 4; ++q) {
                // Each quarter turns the point another 90 degrees clockwise, y growing downwards.
                // At step 15 the sine is 1 and the cosine 0, so the quarters end at 3, 6, 9 and 12
                // o'clock, the order of the labels below.
                auto point = [&](float r) {
                    switch (q) {
                    case 0: return CPoint(int(cx + r * s), int(cy - r * c));
                    case 1: return CPoint(int(cx + r * c), int(cy + r * s));
                    case 2: return CPoint(int(cx - r * s), int(cy + r * c));
                    default: return CPoint(int(cx - r * c), int(cy - r * s));
                    }
                };
                const CPoint outer = point(Ro);
                const CPoint inner = point(Ri);
                gauge::FlatLine(dc, outer.x, outer.y, inner.x, inner.y, hourMark ? m_ColorB : m_ColorGap,
                                hourMark ? hourMarkWidth : minuteMarkWidth);
                if (k != 15)
                    continue;
                static const char* const kLabels[4] = {"3", "6", "9", "12"};
                CPoint at;
                // The label sits inside the inner end of its mark, so the corner moves by side: 3
                // goes left by a glyph, 6 up by one. "12" has two glyphs, so going left by one
                // whole glyph centres it.
                switch (q) {
                case 0: at = CPoint(inner.x - gw, inner.y - gh / 2); break;
                case 1: at = CPoint(inner.x - gw / 2, inner.y - gh); break;
                case 2: at = CPoint(inner.x, inner.y - gh / 2); break;
                default: at = CPoint(inner.x - gw, inner.y); break;
                }
                // DrawLabel is given the element and a position but no text, so the digits are
                // passed through m_elementName, which must be set before the call.
                m_elementName = QString::fromLatin1(kLabels[q]);
                gauge::DrawLabel(*this, dc, at.x, at.y);
            }
        }
    }

    // Hands, the tip upwards, each value the quotient truncated.
    const double fw = W;
    auto t = [](double v) { return int(v); };
    CPoint hands[3][4];
    int counts[3];
    // Points are relative to the pivot with negative y upwards, so an unturned hand points at 12.
    // Style 1 is a kite, 0 a bar and anything else a triangle. The tips keep their proportions in
    // each: at a width of 200 they reach 50, 60 and 71 pixels for hour, minute and second.
    switch (m_nReturnFlag) {
    case 1: {
        const CPoint hourHand[4] = {{0, t(-fw / 4)}, {t(fw / 31), t(fw / 15)}, {0, t(fw / 10)}, {t(-fw / 31), t(fw / 15)}};
        const CPoint minuteHand[4] = {
            {0, t(-fw / 3.3)}, {t(fw / 39), t(fw / 13)}, {0, t(fw / 8)}, {t(-fw / 39), t(fw / 13)}};
        const CPoint secondHand[4] = {
            {0, t(-fw / 2.8)}, {t(fw / 51), t(fw / 11)}, {0, t(fw / 7)}, {t(-fw / 51), t(fw / 11)}};
        std::copy(hourHand, hourHand + 4, hands[0]);
        std::copy(minuteHand, minuteHand + 4, hands[1]);
        std::copy(secondHand, secondHand + 4, hands[2]);
        counts[0] = counts[1] = counts[2] = 4;
        break;
    }
    case 0: {
        const CPoint hourHand[4] = {
            {t(-fw / 42), t(-fw / 4)}, {t(fw / 42), t(-fw / 4)}, {t(fw / 42), t(fw / 10)}, {t(-fw / 42), t(fw / 10)}};
        const CPoint minuteHand[4] = {{t(-fw / 60), t(-fw / 3.3)},
                                      {t(fw / 60), t(-fw / 3.3)},
                                      {t(fw / 60), t(fw / 8)},
                                      {t(-fw / 60), t(fw / 8)}};
        const CPoint secondHand[4] = {{t(-fw / 80), t(-fw / 2.8)},
                                      {t(fw / 80), t(-fw / 2.8)},
                                      {t(fw / 80), t(fw / 6)},
                                      {t(-fw / 80), t(fw / 6)}};
        std::copy(hourHand, hourHand + 4, hands[0]);
        std::copy(minuteHand, minuteHand + 4, hands[1]);
        std::copy(secondHand, secondHand + 4, hands[2]);
        counts[0] = counts[1] = counts[2] = 4;
        break;
    }
    default: {
        const CPoint hourHand[3] = {{0, t(-fw / 4)}, {t(fw / 32), t(fw / 14)}, {t(-fw / 32), t(fw / 14)}};
        const CPoint minuteHand[3] = {{0, t(-fw / 3.3)}, {t(fw / 40), t(fw / 12)}, {t(-fw / 40), t(fw / 12)}};
        const CPoint secondHand[3] = {{0, t(-fw / 2.8)}, {t(fw / 56), t(fw / 10)}, {t(-fw / 56), t(fw / 10)}};
        std::copy(hourHand, hourHand + 3, hands[0]);
        std::copy(minuteHand, minuteHand + 3, hands[1]);
        std::copy(secondHand, secondHand + 3, hands[2]);
        // The rows have room for four points; the count of three keeps the unset fourth one out of
        // the rotation and the polygon.
        counts[0] = counts[1] = counts[2] = 3;
        break;
    }
    }
    // The hour hand creeps with the minutes while the other two move in whole steps: at 15:30 it
    // stands at 210 of 720 minutes, 105 degrees, and the minute hand at 180.
    const double angles[3] = {(hour * 60 + minute) / 720.0 * 2 * kPi, minute / 60.0 * 2 * kPi,
                              second / 60.0 * 2 * kPi};
    const COLORREF brushes[3] = {COLORREF(m_nParam[0]), COLORREF(m_nParam[1]), COLORREF(m_nParam[2])};
    dc->SaveDC();
    dc->SelectNullPen();
    for (int i = 0; i < 3; ++i) {
        dc->SelectBrush(brushes[i] & 0xFFFFFF);
        // Turned in place about the origin, before DrawPolygonAt moves the hand to the centre; the
        // other order would swing it about the page's corner. The second hand comes last and lies
        // on top.
        RotatePoints(hands[i], hands[i], counts[i], float(angles[i]));
        DrawPolygonAt(dc, hands[i], counts[i], cx, cy);
    }
    dc->RestoreDC();
    CRect centre = m_rect;
    // Leaves a cap of about 2/25 of the width: for 200 the inset is 100 - 8 = 92, so 16 pixels
    // remain.
    const int inset = W / 2 - W / 25;
    centre.DeflateRect(inset, inset);
    gauge::FillEllipse(dc, centre.left, centre.top, centre.right, centre.bottom, COLORREF(m_nParam[3]) & 0xFFFFFF);
}

void CPageElement::DrawRtcPictureHands(fw::gfx::CDC* dc, const QTime& now)
{
    if (!dc)
        return;
    int hour = now.hour();
    if (hour > 12)
        hour -= 12;
    const double hourAngle = (hour * 60 + now.minute()) / 720.0 * 2 * kPi;
    const double minuteAngle = now.minute() / 60.0 * 2 * kPi;
    const double secondAngle = now.second() / 60.0 * 2 * kPi;
    struct Hand {
        QString path;
        int pivotX, pivotY;
        int angle;
    };
    // Angles are passed in tenths of a degree: the hour hand at 15:30 gets about 1050. The second
    // hand is cut to whole degrees first and then scaled. The minute and second pivots sit in the
    // range members, where CenterClockHandPivots puts them; the 64-bit ones are reduced to their
    // low 32 bits.
    const Hand hands[3] = {
        {GaugePicturePath(m_strIcon), m_DotWidth, m_DotHeight, int(hourAngle * 180 / kPi * 10)},
        {GaugePicturePath(m_strImage), m_iMinValue, m_iMaxValue, int(minuteAngle * 180 / kPi * 10)},
        {GaugePicturePath(m_strTitle), int32_t(uint32_t(uint64_t(m_i64MinValue))),
         int32_t(uint32_t(uint64_t(m_i64MaxValue))), int(secondAngle * 180 / kPi) * 10},
    };
    const CPoint centre((m_rect.left + m_rect.right) / 2, (m_rect.top + m_rect.bottom) / 2);
    for (const Hand& hand : hands) {
        RotatedPictureSpec picture;
        picture.destX = centre.x;
        picture.destY = centre.y;
        // There is no memory canvas here, so the element's rectangle is passed as the clip to
        // confine a hand longer than the element.
        picture.clipLeft = m_rect.left;
        picture.clipTop = m_rect.top;
        picture.clipRight = m_rect.right;
        picture.clipBottom = m_rect.bottom;
        picture.path = hand.path;
        picture.pivotX = hand.pivotX;
        picture.pivotY = hand.pivotY;
        picture.angle = hand.angle;
        picture.keyFlag = m_bTransBkg;
        picture.keyColor = m_BkgColor;
        DrawRotatedPicture(dc, picture);
    }
}

// ---- Defaults ----

void CPageElement::InitTachometerStyle0()
{
    // Half the longer side serves as both radii. Pivot, angles, value range and background stay as
    // they were, so they must be set elsewhere before the record makes sense.
    const int L = std::max(m_rect.Width(), m_rect.Height());
    m_wVPMode = 0;
    m_nReturnFlag = 1;
    m_i64Param1 = m_i64Param2 = L / 2;
    m_uPressType = 3;
    m_uValue = 5;
    m_i64Param3 = 1;
    m_nParam[1] = 5;
    m_nParam[2] = 0;
    m_nParam[3] = 180;
    m_nParam[4] = 0;
    m_nParam[5] = 0;
    // Colours are stored blue, green, red from the high byte down, so 0xFF is a red needle and
    // 0xFFFFA0 a light cyan.
    m_ColorA = 0x808080;
    m_ColorB = 0xFF;
    m_ColorGap = 0xFFFFA0;
    m_nParam[0] = 0;
    m_FontColor = 0;
    m_strFont = PageServices().GetFontNameById(kDefaultFontId);
    m_bLoop = 1;
}

// Sets a ring from a quarter to half of the longer side, with no border or gaps. The colour count
// and the colours themselves are not touched and carry over from before.
void CPageElement::InitTachometerStyle1()
{
    const int L = std::max(m_rect.Width(), m_rect.Height());
    m_wVPMode = 1;
    m_i64Param1 = L / 4;
    m_i64Param2 = L / 2;
    m_ColorA = 0;
    m_ColorB = 0;
    m_ColorGap = 5;
}

void CPageElement::CenterPivotOnIcon()
{
    const CSize size = PageServices().GetIconSize(m_strIcon, QString());
    m_i64Param1 = size.cx / 2;
    m_i64Param2 = size.cy / 2;
    // This word makes MakeTachometerRecord take the size from the element's rectangle in style 0
    // as well, instead of twice the pivot.
    m_strMask = QStringLiteral("Icon Center");
}

void CPageElement::InitTachometerStyle4()
{
    m_wVPMode = 4;
    m_strDateFormat = QStringLiteral("Normal");
}

// Chooses the drawn clock rather than the picture hands. The three m_i64Param values are the
// widths of the rim, hour marks and minute marks; m_nParam holds the hand colours in hour, minute,
// second order, then the cap's.
void CPageElement::InitRtcTachometer()
{
    m_uPressType = 0;
    m_nReturnFlag = 1;
    m_bLoop = 1;
    m_i64Param1 = 4;
    m_i64Param2 = 3;
    m_i64Param3 = 1;
    m_BkgColor = 0xC0C0C0;
    m_ColorA = 0xFFFFA0;
    m_ColorB = 0xFFFFA0;
    m_ColorGap = 0;
    m_FontColor = 0;
    m_nParam[0] = 0xFF0000;
    m_nParam[1] = 0xFF0000;
    m_nParam[2] = 0xFF;
    m_nParam[3] = 0x808080;
    m_strFont = PageServices().GetFontNameById(kDefaultFontId);
}

// Switches the clock to picture hands and puts each pivot in the middle of its picture, so the
// three icons must be chosen before the call. Odd sizes round down: 25 gives 12.
void CPageElement::CenterClockHandPivots()
{
    m_uPressType = 1;
    const CSize hour = PageServices().GetIconSize(m_strIcon, QString());
    const CSize minute = PageServices().GetIconSize(m_strImage, QString());
    const CSize second = PageServices().GetIconSize(m_strTitle, QString());
    m_DotWidth = hour.cx / 2;
    m_DotHeight = hour.cy / 2;
    m_iMinValue = minute.cx / 2;
    m_iMaxValue = minute.cy / 2;
    m_i64MinValue = second.cx / 2;
    m_i64MaxValue = second.cy / 2;
}

// Recomputes radii and pivot from the stored ratios after the width has changed. Styles above 1
// are left alone, as their m_i64Param members are picture pivots rather than radii.
void CPageElement::UpdateGaugeGeometry()
{
    if (m_elementType != kTypeTachometer || m_wVPMode > 1)
        return;
    const int width = m_rect.Width();
    const float h = float(width / 2);
    // A ratio that is no number (made from a zero size) leaves the value.
    if (m_wVPMode == 0) {
        // Half the width goes to the disc in style 0 but to the outer radius in style 1, so the
        // ratio applies to the opposite member in each. With a width of 201 the half is 100, and a
        // ratio of 0.5 gives 50.
        m_i64Param1 = int64_t(h);
        m_i64Param2 = gauge::TruncToInt(double(h * m_fRadiusRatio), int(m_i64Param2));
    } else {
        m_i64Param1 = gauge::TruncToInt(double(h * m_fRadiusRatio), int(m_i64Param1));
        m_i64Param2 = int64_t(h);
    }
    m_DotWidth = gauge::TruncToInt(double(float(width) * m_fPivotXRatio), m_DotWidth);
    // The vertical pivot is a share of the width too, so m_fPivotYRatio has to be made against the
    // width and not the height.
    m_DotHeight = gauge::TruncToInt(double(float(width) * m_fPivotYRatio), m_DotHeight);
}
