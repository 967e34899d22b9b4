/*
 * Draws the gauges' ellipses, lines, labels and pivot crosses on a canvas, partly through its
 * QPainter and partly through its own pen calls. The QPainter parts save and restore the painter's
 * state; the pen calls leave their pen and position behind. A null canvas draws nothing.
 */
#include "page/GaugePaint.h"

#include "fw/gfx/CDC.h"
#include "page/CPageElement.h"

#include <QPainter>

#include <algorithm>

namespace gauge {

namespace {

// Pen widths beyond this cover any screen; wider ones are drawn at it.
constexpr int kMaxPenWidth = 4096;

} // namespace

void FillEllipse(fw::gfx::CDC* dc, int left, int top, int right, int bottom, COLORREF fill)
{
    if (!dc || right <= left || bottom <= top)
        return;
    QPainter& p = dc->Painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(fw::gfx::ToQColor(fill));
    p.drawEllipse(QRect(left, top, right - left, bottom - top));
    p.restore();
}

void StrokeEllipse(fw::gfx::CDC* dc, int left, int top, int right, int bottom, COLORREF pen, int penWidth,
                   bool filled, COLORREF fill)
{
    if (!dc || right <= left || bottom <= top)
        return;
    QPainter& p = dc->Painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    if (penWidth > 0)
        p.setPen(QPen(fw::gfx::ToQColor(pen), std::min(penWidth, kMaxPenWidth)));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(filled ? QBrush(fw::gfx::ToQColor(fill)) : QBrush(Qt::NoBrush));
    // Qt's one-pixel outline reaches one pixel past the rectangle's width, hence the 1 taken off:
    // for left 0 and right 10 the outline runs from pixel 0 to 9.
    p.drawEllipse(QRectF(left, top, right - left - 1, bottom - top - 1));
    p.restore();
}

void FlatLine(fw::gfx::CDC* dc, int x0, int y0, int x1, int y1, COLORREF colour, int width)
{
    if (!dc)
        return;
    if (width <= 1) {
        dc->SelectPen(colour, 1);
        dc->MoveTo(x0, y0);
        dc->LineTo(x1, y1);
        return;
    }
    QPainter& p = dc->Painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(fw::gfx::ToQColor(colour), std::min(width, kMaxPenWidth), Qt::SolidLine, Qt::FlatCap,
                  Qt::BevelJoin));
    // The half pixel moves the line onto the pixel centres, so its width spreads evenly to both
    // sides.
    p.drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(x1 + 0.5, y1 + 0.5));
    p.restore();
}

void DrawLabel(CPageElement& element, fw::gfx::CDC* dc, int x, int y)
{
    if (!dc)
        return;
    // Untrimmed text adds the drawing origin to every pixel, so the box
    // only gives the room: the element's size.
    element.m_fontSimulator.SetDrawingOrigin(x, y);
    // The origin must be set before this call. Only the size of m_rect counts here, not its
    // position.
    element.DrawTextContent(dc, CRect(0, 0, element.m_rect.Width(), element.m_rect.Height()));
}

void PivotCross(fw::gfx::CDC* dc, int x, int y)
{
    if (!dc)
        return;
    // The colour comes from the pixel under the pivot, so the cross has to be drawn after what
    // lies beneath it.
    COLORREF c = dc->GetPixel(x, y);
    CPageElement::ContrastColor(c);
    dc->SelectPen(c, 1);
    dc->MoveTo(x - 3, y);
    // LineTo leaves out its end pixel, so x + 4 paints up to x + 3.
    dc->LineTo(x + 4, y);
    dc->MoveTo(x, y - 3);
    dc->LineTo(x, y + 4);
}

} // namespace gauge
