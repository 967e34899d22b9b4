/*
 * Computes where a rectangle's resize handles lie, which of them a point hits and what rectangle a
 * drag gives. Bit i of the handle mask belongs to handle index i, and both hit testing and drawing
 * go through that mask and GetHandleRect, so the handles drawn are the ones that can be hit.
 * m_rect may be inverted, since sizes are taken absolute and edges from a normalized copy. No drag
 * state is kept: TrackedRect works from its arguments and m_sizeMin and leaves m_rect alone.
 */
#include "fw/gfx/CRectTracker.h"

#include "fw/gfx/CDC.h"

#include <algorithm>
#include <cstdlib>

namespace fw::gfx {

unsigned CRectTracker::GetHandleMask() const
{
    unsigned mask = 0x0F; // the corners
    // The side handles need room for three handles and more than 4 pixels besides: with size 7, a
    // width of 25 hides top and bottom and 26 shows them.
    const int size = m_nHandleSize * 3;
    if (std::abs(m_rect.Width()) - size > 4)
        mask |= 0x50; // top and bottom
    if (std::abs(m_rect.Height()) - size > 4)
        mask |= 0xA0; // right and left
    return mask;
}

CRect CRectTracker::GetHandleRect(int hit) const
{
    CRect r = m_rect;
    r.NormalizeRect();
    const int s = m_nHandleSize;
    // The outside style wins if both are set. For edges 10 and 50 and size 7, handles start at 3
    // and 50 outside, at 10 and 43 inside.
    const bool outside = (m_nStyle & resizeOutside) != 0;
    // Where the handle's near edge lies on each axis.
    const int left = outside ? r.left - s : r.left;
    const int right = outside ? r.right : r.right - s;
    const int top = outside ? r.top - s : r.top;
    const int bottom = outside ? r.bottom : r.bottom - s;
    const int midX = r.left + (r.Width() - s) / 2;
    const int midY = r.top + (r.Height() - s) / 2;
    int x = left, y = top;
    switch (hit) {
    case hitTopLeft: x = left; y = top; break;
    case hitTopRight: x = right; y = top; break;
    case hitBottomRight: x = right; y = bottom; break;
    case hitBottomLeft: x = left; y = bottom; break;
    case hitTop: x = midX; y = top; break;
    case hitRight: x = right; y = midY; break;
    case hitBottom: x = midX; y = bottom; break;
    case hitLeft: x = left; y = midY; break;
    default: return CRect();
    }
    return CRect(x, y, x + s, y + s);
}

int CRectTracker::HitTestHandles(CPoint point) const
{
    if ((m_nStyle & (resizeInside | resizeOutside)) == 0)
        return hitNothing;
    const unsigned mask = GetHandleMask();
    // Corners have the lowest indices, so a corner wins where it overlaps a side handle.
    for (int i = 0; i < 8; ++i)
        if ((mask & (1u << i)) && GetHandleRect(i).PtInRect(point))
            return i;
    return hitNothing;
}

int CRectTracker::HitTest(CPoint point) const
{
    // Handles come first because inside ones cover part of the rectangle and would otherwise count
    // as its middle.
    const int handle = HitTestHandles(point);
    if (handle != hitNothing)
        return handle;
    CRect r = m_rect;
    r.NormalizeRect();
    return r.PtInRect(point) ? hitMiddle : hitNothing;
}

// The whole movement is applied to start, so while from stays at the drag's first point, start
// must stay the rectangle of that moment; feeding back the last result would add the movement
// again.
CRect CRectTracker::TrackedRect(const CRect& start, int hit, CPoint from, CPoint to, bool allowInvert) const
{
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    CRect r = start;
    const bool moveLeft = hit == hitTopLeft || hit == hitBottomLeft || hit == hitLeft;
    const bool moveRight = hit == hitTopRight || hit == hitBottomRight || hit == hitRight;
    const bool moveTop = hit == hitTopLeft || hit == hitTopRight || hit == hitTop;
    const bool moveBottom = hit == hitBottomLeft || hit == hitBottomRight || hit == hitBottom;
    if (hit == hitMiddle) {
        r.OffsetRect(dx, dy);
        return r;
    }
    if (moveLeft)
        r.left += dx;
    if (moveRight)
        r.right += dx;
    if (moveTop)
        r.top += dy;
    if (moveBottom)
        r.bottom += dy;
    // Dragging the left edge of 10 to 50 by 60 gives 70 to 50, normalized to 50 to 70; m_sizeMin
    // is not applied.
    if (allowInvert) {
        r.NormalizeRect();
    } else {
        // Only the dragged edge gives way: the same drag with a minimum width of 1 stops the left
        // edge at 49.
        if (moveLeft)
            r.left = std::min(r.left, r.right - m_sizeMin.cx);
        if (moveRight)
            r.right = std::max(r.right, r.left + m_sizeMin.cx);
        if (moveTop)
            r.top = std::min(r.top, r.bottom - m_sizeMin.cy);
        if (moveBottom)
            r.bottom = std::max(r.bottom, r.top + m_sizeMin.cy);
    }
    return r;
}

void CMyRectTracker::DrawHandles(CDC* dc) const
{
    if (!dc || (m_nStyle & (resizeInside | resizeOutside)) == 0)
        return;
    const unsigned mask = GetHandleMask();
    for (int i = 0; i < 8; ++i) {
        if (!(mask & (1u << i)))
            continue;
        const CRect h = GetHandleRect(i);
        // The outline goes over the filled square, leaving 5 x 5 white pixels of a 7-pixel handle.
        dc->FillSolidRect(h, 0xFFFFFF);
        dc->FrameRect(h, 0x000000);
    }
}

} // namespace fw::gfx
