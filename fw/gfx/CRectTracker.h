#pragma once
// The rectangle tracker: a rectangle with up to eight resize handles, its
// hit test, and the rectangle a drag of one handle (or of the inside)
// gives. The mouse capture of a drag belongs to the window that runs it;
// the tracker is only the geometry. CMyRectTracker draws its handles as
// white squares with a black outline.
#include "fw/base/Geometry.h"

namespace fw::gfx {

class CDC;

class CRectTracker {
public:
    enum Style : unsigned {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    enum Hit : int {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CRectTracker() = default;
    CRectTracker(const CRect& rect, unsigned style) : m_rect(rect), m_nStyle(style) {}
    virtual ~CRectTracker() = default;

    // Bit i set: handle i is shown. The side handles go when the rectangle
    // is too small for them.
    unsigned GetHandleMask() const;
    // The rectangle of handle `hit` (0 to 7), inside or outside the
    // rectangle as the style says.
    CRect GetHandleRect(int hit) const;
    // The handle or the inside under the point, or hitNothing.
    int HitTest(CPoint point) const;
    // Only the handles.
    int HitTestHandles(CPoint point) const;
    // The rectangle after dragging `hit` from `from` to `to`: handles move
    // their edges, the inside moves the whole; normalized when inversion is
    // allowed, else an edge stops at the opposite one.
    CRect TrackedRect(const CRect& start, int hit, CPoint from, CPoint to, bool allowInvert) const;

    CRect m_rect;
    unsigned m_nStyle = solidLine | resizeInside;
    int m_nHandleSize = 7;
    CSize m_sizeMin{1, 1};
};

class CMyRectTracker : public CRectTracker {
public:
    using CRectTracker::CRectTracker;
    ~CMyRectTracker() override = default;
    // The handles of the mask as white squares with a one-pixel black
    // outline; nothing for a null context or a style without handles.
    void DrawHandles(CDC* dc) const;
};

} // namespace fw::gfx
