/*
 * Tracks the mouse over a set of selected elements, moving them together or resizing one.
 * BeginTrack finds what was hit and takes the starting rectangles, DragTo changes only these
 * copies, and EndTrack writes them to the elements or drops them. Feedback gives the rectangles to
 * draw in between. m_hit holds the state: hitNothing means no drag is running, hitMiddle a move,
 * and any other value a resize. The selection holds plain pointers, so an element must be removed
 * here before it is deleted.
 */
#include "canvas/CMultiRectTracker.h"

#include "canvas/CWorkArea.h"

#include <algorithm>

CMultiRectTracker::CMultiRectTracker()
{
    m_nStyle = solidLine | resizeOutside;
    m_nHandleSize = 5;
}

void CMultiRectTracker::Add(CPageElement* element)
{
    m_selection.push_back(element);
    m_pPrimary = element;
}

void CMultiRectTracker::Remove(CPageElement* element)
{
    auto it = std::find(m_selection.begin(), m_selection.end(), element);
    if (element && it != m_selection.end())
        m_selection.erase(it);
    if (m_pPrimary == element)
        m_pPrimary = nullptr;
}

void CMultiRectTracker::RemoveAll()
{
    m_selection.clear();
    m_pPrimary = nullptr;
    m_rect = CRect();
}

// Not a pure query: a hit makes that element the primary one and leaves its view rectangle in
// m_rect, which BeginTrack relies on. Where elements overlap, the one added first wins.
int CMultiRectTracker::HitTest(CPoint point)
{
    for (CPageElement* e : m_selection) {
        m_rect = e->m_viewRect;
        const int hit = CRectTracker::HitTest(point);
        if (hit != hitNothing) {
            m_pPrimary = e;
            return hit;
        }
    }
    return hitNothing;
}

bool CMultiRectTracker::BeginTrack(CPoint point)
{
    if (m_selection.empty())
        return false;
    const int hit = HitTest(point);
    if (hit == hitNothing)
        return false;
    // A handle resizes one element only, so the rest of the selection is dropped from the tracker.
    if (hit != hitMiddle) {
        m_selection.assign(1, m_pPrimary);
        m_rect = m_pPrimary->m_viewRect;
        m_startRect = m_rect;
    }
    m_hit = hit;
    m_anchor = point;
    m_bMoved = false;
    BuildRectList();
    return true;
}

void CMultiRectTracker::DragTo(CPoint point, bool final)
{
    if (m_hit == hitNothing)
        return;
    if (m_hit != hitMiddle) {
        m_rect = TrackedRect(m_startRect, m_hit, m_anchor, point, true);
        m_bMoved = m_rect != m_startRect;
        return;
    }
    const CRect canvas = m_pOwner ? m_pOwner->m_rectCanvas : CRect();
    for (CRect& r : m_dragRects) {
        CRect candidate = r;
        // The offset is only the step since the last call, as the anchor follows the pointer at
        // the end. From anchor 10 to point 14, each rectangle moves by 4.
        candidate.OffsetRect(point.x - m_anchor.x, point.y - m_anchor.y);
        // Each rectangle stops by itself at the canvas edges.
        if (candidate.left < 0 || candidate.top < 0 || candidate.right > canvas.Width() ||
            candidate.bottom > canvas.Height())
            continue;
        if (candidate != r && !final)
            m_bMoved = true;
        if (final && m_pOwner)
            m_pOwner->InvalidateView(r);
        r = candidate;
    }
    m_anchor = point;
}

bool CMultiRectTracker::EndTrack(bool cancel)
{
    const int hit = m_hit;
    // Cleared before anything else, so a second EndTrack returns false and changes nothing.
    m_hit = hitNothing;
    const bool moved = m_bMoved && !cancel;
    if (hit == hitNothing)
        return false;
    if (hit != hitMiddle) {
        ClearRectList();
        if (moved && m_pPrimary)
            m_pPrimary->SetViewRect(m_rect);
        return moved;
    }
    if (moved)
        CommitMove();
    else
        ClearRectList();
    return moved;
}

std::vector<CRect> CMultiRectTracker::Feedback() const
{
    if (m_hit == hitNothing)
        return {};
    if (m_hit != hitMiddle)
        return {m_rect};
    return m_dragRects;
}

// The copies keep the order of m_selection, because CommitMove pairs the two lists by index.
void CMultiRectTracker::BuildRectList()
{
    m_dragRects.clear();
    for (const CPageElement* e : m_selection)
        m_dragRects.push_back(e->m_viewRect);
}

void CMultiRectTracker::CommitMove()
{
    // Only a move of several elements is recorded here, under one group number; for a single
    // element no change is recorded.
    const bool group = m_selection.size() > 1;
    const int number = group && m_pOwner ? m_pOwner->m_repeal.NewGroup() : 0;
    for (size_t i = 0; i < m_selection.size() && i < m_dragRects.size(); ++i) {
        CPageElement* e = m_selection[i];
        e->m_rectBeforeEdit = e->m_rect;
        const CRect& r = m_dragRects[i];
        if (r != e->m_viewRect) {
            // Redrawn before and after the change, so that both the old and the new place are
            // painted.
            e->Redraw();
            e->m_viewRect = r;
            // The page rectangle keeps its size: only its corner follows the
            // zoomed view.
            const CRect page = e->ViewToPageRect(r);
            const int w = e->m_rect.Width(), h = e->m_rect.Height();
            e->m_rect = CRect(page.left, page.top, page.left + w, page.top + h);
            e->Redraw();
        }
        if (group && m_pOwner)
            m_pOwner->m_repeal.RecordChange(number, e);
    }
    ClearRectList();
}
