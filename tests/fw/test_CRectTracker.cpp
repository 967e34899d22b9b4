/*
 * Checks a selection rectangle's handles: which one a point hits, how dragging one changes the
 * rectangle, and how they look when painted. The style decides whether handles exist and on which
 * side of the edge they lie, and the handle size sets their extent, so both are set before a hit
 * test or drawing.
 */
#include "fw/gfx/CDC.h"
#include "fw/gfx/CRectTracker.h"

#include <gtest/gtest.h>

namespace c_rect_tracker_test {

using fw::gfx::CRectTracker;

TEST(CRectTracker, HitTestFindsHandlesInsideAndNothing)
{
    CRectTracker t(CRect(10, 10, 60, 40), CRectTracker::solidLine | CRectTracker::resizeInside);
    t.m_nHandleSize = 7;
    struct Case {
        CPoint p;
        int hit;
    };
    // Corners count 0 to 3 clockwise from the top left, sides 4 to 7 clockwise from the top. 8 is
    // the inside and -1 a miss.
    const Case cases[] = {{{11, 11}, 0}, {{58, 11}, 1}, {{58, 38}, 2}, {{11, 38}, 3}, {{35, 11}, 4},
                          {{58, 25}, 5}, {{35, 38}, 6}, {{11, 25}, 7}, {{30, 25}, 8}, {{70, 25}, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(t.HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;
    // Outside handles lie beyond the rectangle.
    t.m_nStyle = CRectTracker::solidLine | CRectTracker::resizeOutside;
    EXPECT_EQ(t.HitTest(CPoint(5, 5)), 0);
    // A move-only tracker has no handles.
    t.m_nStyle = CRectTracker::solidLine;
    EXPECT_EQ(t.HitTest(CPoint(11, 11)), 8);
}

TEST(CRectTracker, DraggedHandlesMoveTheirEdges)
{
    CRectTracker t;
    const CRect start(10, 10, 60, 40);
    EXPECT_EQ(t.TrackedRect(start, 2, CPoint(60, 40), CPoint(80, 50), true), CRect(10, 10, 80, 50));
    // The left edge moves by 60, from 10 to 70, and passes the right edge at 60. With inverting
    // allowed the two swap, giving 60 to 70.
    EXPECT_EQ(t.TrackedRect(start, 7, CPoint(10, 20), CPoint(70, 20), true), CRect(60, 10, 70, 40));
    // Without inverting, the edge stops at 59, which keeps a width of one.
    EXPECT_EQ(t.TrackedRect(start, 7, CPoint(10, 20), CPoint(70, 20), false), CRect(59, 10, 60, 40));
    EXPECT_EQ(t.TrackedRect(start, 8, CPoint(0, 0), CPoint(5, -5), true), CRect(15, 5, 65, 35));
}

TEST(CMyRectTracker, HandlesAreWhiteSquaresWithABlackOutline)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        fw::gfx::CDC dc(image);
        fw::gfx::CMyRectTracker t(CRect(5, 5, 35, 35), CRectTracker::solidLine | CRectTracker::resizeInside);
        t.m_nHandleSize = 7;
        t.DrawHandles(&dc);
        // A null context must be accepted and draw nothing.
        t.DrawHandles(nullptr);
        // A move-only style draws nothing.
        fw::gfx::CMyRectTracker moveOnly(CRect(0, 0, 40, 40), CRectTracker::solidLine);
        moveOnly.DrawHandles(&dc);
    }
    // With size 7 the first handle covers pixels 5 to 11: outline at 5 and 11, white centre at 8.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(8, 8), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(11, 11), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::gray));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::gray));
}

} // namespace c_rect_tracker_test
