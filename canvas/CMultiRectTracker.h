#pragma once
// The work area's multi-selection: the selected elements that a drag moves
// as one (each stopping by itself at the canvas edges), or the one element
// whose handle is dragged. Points and rectangles are in work-area client
// coordinates. The tracker does not own the elements.
#include "fw/gfx/CRectTracker.h"

#include <vector>

class CPageElement;
class CWorkArea;

class CMultiRectTracker : public fw::gfx::CRectTracker {
public:
    CMultiRectTracker();

    bool IsEmpty() const { return m_selection.empty(); }
    void Add(CPageElement* element);
    void Remove(CPageElement* element);
    void RemoveAll();
    // The code of the first element whose view rectangle (or handle) is
    // under the point; that element becomes primary.
    int HitTest(CPoint point);
    int HitTestHandles(CPoint point) { return HitTest(point); }

    // Starts a drag at the point: a move of the whole selection from the
    // inside of an element, or a resize of the primary element from one of
    // its handles. False when there is nothing to drag there.
    bool BeginTrack(CPoint point);
    // The drag reached the point; `final` on the release.
    void DragTo(CPoint point, bool final);
    // Ends the drag: a move that went somewhere is applied (true); a cancel
    // leaves every element where it was.
    bool EndTrack(bool cancel);
    bool IsTracking() const { return m_hit != hitNothing; }
    // Where the dragged rectangles are now, for the drag's feedback.
    std::vector<CRect> Feedback() const;

    void BuildRectList();
    void ClearRectList() { m_dragRects.clear(); }
    void CommitMove();

    const std::vector<CPageElement*>& Selection() const { return m_selection; }
    CPageElement* m_pPrimary = nullptr;
    CWorkArea* m_pOwner = nullptr;

private:
    std::vector<CPageElement*> m_selection;
    std::vector<CRect> m_dragRects;
    int m_hit = hitNothing;
    CPoint m_anchor;
    CRect m_startRect;
    bool m_bMoved = false;
};
