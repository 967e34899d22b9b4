// The mouse on the page canvas: presses are handed to the top-most element
// window under the pointer, presses on the empty canvas draw the rubber
// band, and the drags that elements start run here until the release.
#include "canvas/CWorkArea.h"

#include "app/core/CCorvaneApp.h"

#include <algorithm>

namespace {

CProjectManager& project() { return theApp.m_projectManager; }

// The right and bottom edges lie outside the rectangle, so the last allowed x is right - 1: with
// edges 0 and 100, x = 250 becomes 99. The inner max keeps the upper bound from falling below the
// lower one when the rectangle is empty, which std::clamp does not permit.
CPoint clampTo(const CRect& r, CPoint p)
{
    return CPoint(std::clamp(p.x, r.left, std::max(r.left, r.right - 1)),
                  std::clamp(p.y, r.top, std::max(r.top, r.bottom - 1)));
}

// The two corners may come in either order: a drag from (50, 60) to (10, 20) gives the rectangle
// 10, 20, 50, 60.
CRect bandOf(CPoint a, CPoint b)
{
    CRect r(a.x, a.y, b.x, b.y);
    r.NormalizeRect();
    return r;
}

} // namespace

void CWorkArea::OnLButtonDown(UINT flags, CPoint point)
{
    // A further press during a drag is ignored, so the running DragState is not overwritten.
    if (IsDragging())
        return;
    if (CPageElement* e = ElementWindowAt(point)) {
        // Elements take points relative to their own view rectangle, hence the subtraction here
        // and in the other handlers.
        e->OnLButtonDown(flags, CPoint(point.x - e->m_viewRect.left, point.y - e->m_viewRect.top));
        return;
    }
    StopClockTimer();
    // A press on the empty canvas hides every keyboard preview.
    for (size_t i = 0; i < project().m_keyboards.size(); ++i) {
        BuiltInKeyboard& keyboard = project().m_keyboards[i];
        if (keyboard.bPreview) {
            keyboard.bPreview = 0;
            InvalidateView(CPageElement::PageToViewRect(keyboard.rcKeyboard, theApp.GetZoom()));
        }
    }
    theApp.ShowPageProperties(this);
    DeselectAllExcept(nullptr);
    TrackRubberBand(point);
    // This must follow TrackRubberBand, which replaces the whole DragState. finishDrag reads the
    // flag to restart the clock stopped above.
    m_drag.restartClock = true;
}

void CWorkArea::TrackRubberBand(CPoint point)
{
    theApp.m_bMultiSelection = 0;
    theApp.m_bSingleSelection = 0;
    m_drag = DragState();
    m_drag.kind = DragKind::Band;
    m_drag.start = m_drag.current = clampTo(m_rectCanvas, point);
}

// The point is in the element's own coordinates, as OnMouseMove converts later points the same way
// before comparing them with it. The element is held by plain pointer and must outlive the drag.
// finishDrag calls done at the end, also after a cancel.
void CWorkArea::BeginElementResize(CPageElement* element, int hit, CPoint point,
                                   std::function<void(bool, CRect)> done, bool allowInvert)
{
    m_drag = DragState();
    m_drag.kind = DragKind::Resize;
    m_drag.element = element;
    m_drag.hit = hit;
    m_drag.start = m_drag.current = point;
    m_drag.startTracker = m_drag.tracker = element->m_tracker.m_rect;
    m_drag.resized = std::move(done);
    m_drag.allowInvert = allowInvert;
}

bool CWorkArea::BeginSelectionMove(CPoint point, std::function<void(bool)> done)
{
    // When the tracker refuses, the drag state stays untouched and done is dropped without a call.
    if (!m_multiTracker.BeginTrack(point))
        return false;
    m_drag = DragState();
    m_drag.kind = DragKind::Selection;
    m_drag.start = m_drag.current = point;
    m_drag.moved = std::move(done);
    return true;
}

std::vector<CRect> CWorkArea::DragFeedback() const
{
    switch (m_drag.kind) {
    case DragKind::Band: return {bandOf(m_drag.start, m_drag.current)};
    case DragKind::Selection: return m_multiTracker.Feedback();
    case DragKind::Resize: {
        CRect r = m_drag.tracker;
        // Only the copy is normalized and moved into canvas coordinates; m_drag.tracker stays
        // relative to the element.
        r.NormalizeRect();
        r.OffsetRect(m_drag.element->m_viewRect.left, m_drag.element->m_viewRect.top);
        return {r};
    }
    default: return {};
    }
}

// Each rectangle gains a margin of 2 on every side: left 10 and width 20 become left 8 and width
// 24. Without feedback the result is a null QRect, which adds nothing when united with another.
QRect CWorkArea::feedbackArea() const
{
    QRect area;
    for (const CRect& r : DragFeedback())
        area |= QRect(r.left - 2, r.top - 2, r.Width() + 4, r.Height() + 4);
    return area;
}

void CWorkArea::invalidateFeedback(const QRect& area)
{
    // The feedback is drawn over the stretched page, not into it: the page
    // picture stays as it is, and however many rectangles move, the canvas
    // is told of the one area that holds them.
    tellCanvas(area);
}

void CWorkArea::OnMouseMove(UINT flags, CPoint point)
{
    // The cast to 16 bits keeps a negative coordinate from spilling its sign into the other half
    // of the packed value. For x = 3 and y = 5 the message carries 3 * 65536 + 5 = 196613.
    const auto x = static_cast<WPARAM>(static_cast<uint16_t>(point.x));
    const auto y = static_cast<WPARAM>(static_cast<uint16_t>(point.y));
    theApp.PostMainWindowMessage(WM_CANVAS_POINTER_INFO, (x << 16) | y, static_cast<LPARAM>(ColourAt(point)));
    if (!IsDragging()) {
        // The element window under the pointer takes the move (the pan of a
        // pop-up window's page).
        if (CPageElement* e = ElementWindowAt(point))
            e->OnMouseMove(flags, CPoint(point.x - e->m_viewRect.left, point.y - e->m_viewRect.top));
        return;
    }
    // The old area is taken before the state changes, so that the repaint also wipes the feedback
    // from where it was.
    const QRect before = feedbackArea();
    switch (m_drag.kind) {
    case DragKind::Band: m_drag.current = clampTo(m_rectCanvas, point); break;
    case DragKind::Selection:
        m_drag.current = point;
        m_multiTracker.DragTo(point, false);
        break;
    case DragKind::Resize: {
        const CRect& v = m_drag.element->m_viewRect;
        m_drag.current = CPoint(point.x - v.left, point.y - v.top);
        // Each move works from the rectangle and point at the start of the drag, not from the
        // previous step, so errors cannot add up.
        m_drag.tracker = m_drag.element->m_tracker.TrackedRect(m_drag.startTracker, m_drag.hit, m_drag.start,
                                                               m_drag.current, m_drag.allowInvert);
        break;
    }
    default: break;
    }
    invalidateFeedback(before.united(feedbackArea()));
}

void CWorkArea::OnLButtonUp(UINT flags, CPoint point)
{
    // The release ends a pan, wherever the pointer is now.
    for (CPageElement* e : m_windows)
        if (e->m_bPanning)
            e->OnLButtonUp(flags, CPoint(point.x - e->m_viewRect.left, point.y - e->m_viewRect.top));
    if (!IsDragging())
        return;
    // The release position is applied as a last move, so that finishDrag sees the final band or
    // tracker.
    OnMouseMove(flags, point);
    finishDrag(point, false);
}

bool CWorkArea::CancelDrag()
{
    if (!IsDragging())
        return false;
    finishDrag(m_drag.current, true);
    return true;
}

void CWorkArea::finishDrag(CPoint point, bool cancel)
{
    // The area has to be read while m_drag still describes the feedback. The state is then moved
    // out and reset before any callback runs, so a callback that begins a new drag does not have
    // it wiped afterwards.
    invalidateFeedback(feedbackArea());
    DragState drag = std::move(m_drag);
    m_drag = DragState();
    switch (drag.kind) {
    case DragKind::Band:
        // A band the mouse did not draw leaves everything, the tool too.
        if (!cancel && drag.current != drag.start)
            endBand(bandOf(drag.start, drag.current));
        if (drag.restartClock)
            StartClockTimer();
        break;
    case DragKind::Selection: {
        if (!cancel)
            m_multiTracker.DragTo(point, true);
        // EndTrack runs on cancel too, closing what BeginTrack opened.
        const bool moved = m_multiTracker.EndTrack(cancel);
        if (drag.moved)
            drag.moved(moved);
        break;
    }
    case DragKind::Resize: {
        // After a cancel the callback still receives the dragged rectangle, so it has to go by the
        // flag.
        const bool changed = !cancel && drag.tracker != drag.startTracker;
        if (drag.resized)
            drag.resized(changed, drag.tracker);
        break;
    }
    default: break;
    }
}

void CWorkArea::endBand(const CRect& band)
{
    m_multiTracker.RemoveAll();
    int& tool = project().g_CurrentTool;
    if (tool != 0) {
        // The keyboards (148 to 150) and the List (119) lay out many
        // elements over the band.
        const int current = tool;
        // tool refers to the project's own field, so its value is copied before the reset. Each
        // tool thus serves for one band, even one too small to create anything.
        tool = 0;
        // PlaceKeyboard and PlaceList take the band from here, not as an argument.
        m_bandTracker.m_rect = band;
        if (current >= 148 && current <= 150) {
            m_repeal.ClearRedo();
            PlaceKeyboard(current);
        } else if (current == 119) {
            m_repeal.ClearRedo();
            PlaceList();
        } else if (band.Width() >= 10 && band.Height() >= 10) {
            m_repeal.ClearRedo();
            m_elementTable.CreateElement(current, band.left, band.top, band.right, band.bottom, this);
        }
        return;
    }
    // The right and bottom grow by one more because a CRect leaves those edges out: 10 to 50
    // becomes 9 to 52.
    const CRect grown(band.left - 1, band.top - 1, band.right + 2, band.bottom + 2);
    CPageElement* last = m_elementTable.SelectInRect(grown, this);
    const int n = m_elementTable.GetSelectedCount();
    if (n > 1) {
        theApp.m_bMultiSelection = 1;
        theApp.ShowElementProperties(0, nullptr);
    } else if (n == 1) {
        theApp.m_bSingleSelection = 1;
        if (last)
            theApp.ShowElementProperties(last->m_elementType, last);
    }
}

CanvasMenu CWorkArea::OnRButtonDown(UINT flags, CPoint point, CPoint screenPoint)
{
    // A right press during a drag only cancels it and brings up no element menu.
    if (CancelDrag())
        return {};
    if (CPageElement* e = ElementWindowAt(point)) {
        const int submenu =
            e->OnRButtonDown(flags, CPoint(point.x - e->m_viewRect.left, point.y - e->m_viewRect.top), screenPoint);
        return {submenu, submenu > 0 ? e : nullptr};
    }
    // With elements selected, the first right press on the empty canvas just drops the selection;
    // the next one reaches the last return.
    if (m_elementTable.GetSelectedCount() > 0) {
        DeselectAllExcept(nullptr);
        return {};
    }
    return {0, nullptr};
}
