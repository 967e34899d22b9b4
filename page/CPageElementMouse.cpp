// The mouse on an element's window: selection, Ctrl+click toggling, moving
// and resizing, the context menus and their commands.
#include "page/CPageElement.h"

#include "app/core/AppState.h"
#include "app/core/CMainWindowLink.h"
#include "canvas/CWorkArea.h"
#include "project/CProjectManager.h"

namespace {

CProjectManager& project() { return CurrentProject(); }

bool isPipPart(int kind) { return kind == kTypePipTitle || kind == kTypePipWindow || kind == kTypePipChineseTip; }

} // namespace

// The common end of a plain press, a move and a resize: the element is selected and the clock
// timer stopped by OnLButtonDown runs again. For a drag it must run from the completion callback,
// not right after the drag has begun.
void CPageElement::endPlainPress()
{
    ShowPipChildren(1);
    m_bSelected = 1;
    Redraw();
    if (!m_pParent)
        return;
    m_pParent->StartClockTimer();
    if (m_pParent->m_elementTable.GetSelectedCount() == 1)
        SetSingleSelection(1);
}

// Sorts a press by precedence: PIP parts first, then an active drawing tool, Ctrl+click, a drag of
// an existing multiple selection, and last a plain press that selects, moves or resizes this
// element alone.
void CPageElement::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_bLocked || !m_pParent)
        return;
    CWorkArea* area = m_pParent;
    area->StopClockTimer();
    keyboardPreviewPress(flags);
    if (isPipPart(m_elementType)) {
        onPipChildPress(flags, point);
        return;
    }
    m_nActivePipChild = 0;
    // The point is relative to this element's window; adding the window's corner gives work area
    // coordinates.
    const CPoint inArea(point.x + m_viewRect.left, point.y + m_viewRect.top);
    // With a tool chosen, the press starts a rubber band even on top of an existing element, and
    // the selection is not touched.
    if (project().g_CurrentTool != 0) {
        area->TrackRubberBand(inArea);
        return;
    }
    SetSingleSelection(0);
    SetMultiSelection(0);
    CMultiRectTracker& multi = area->m_multiTracker;
    CElementTable& table = area->m_elementTable;

    if ((flags & (MK_CONTROL | MK_LBUTTON)) == (MK_CONTROL | MK_LBUTTON)) {
        if (m_bSelected) {
            SetSelected(0);
            multi.Remove(this);
        } else {
            m_bSelected = 1;
            ShowPipChildren(0);
            Redraw();
            multi.Add(this);
        }
        const int n = table.GetSelectedCount();
        if (n == 1) {
            SetSingleSelection(1);
            // After a toggle the one element left may be another than this one, so the properties
            // come from the table.
            CPageElement* left = table.GetFirstSelected();
            ShowElementProperties(left->m_elementType, left);
            multi.RemoveAll();
        } else {
            ShowElementProperties(0, nullptr);
            if (n >= 2)
                SetMultiSelection(1);
        }
        return;
    }

    // This test must come before DeselectAllExcept, or pressing a member of a group would break up
    // the group instead of dragging it.
    if (m_bSelected && table.GetSelectedCount() >= 2) {
        TrackSelection(flags, point);
        SetMultiSelection(1);
        return;
    }

    ShowElementProperties(m_elementType, this);
    area->DeselectAllExcept(this);
    ResetTrackerRect();
    const int hit = m_tracker.HitTest(point);
    if (hit == fw::gfx::CRectTracker::hitMiddle) {
        m_bSelected = 1;
        ShowPipChildren(1);
        Redraw();
        // Kept so that the callback can tell a drag from a click: RecordMove runs only if left or
        // top has changed.
        m_rectBeforeEdit = m_rect;
        multi.RemoveAll();
        multi.Add(this);
        TrackSelection(static_cast<UINT>(fw::gfx::CRectTracker::hitMiddle), point, [this] {
            ShowElementGeometry(this, m_elementType);
            if (m_rect.left != m_rectBeforeEdit.left || m_rect.top != m_rectBeforeEdit.top)
                if (m_pParent)
                    m_pParent->m_repeal.RecordMove(this);
            endPlainPress();
        });
        return;
    }
    // Hits 0 to 7 are passed on as the handle being dragged; other results fall through to a plain
    // selection.
    if (hit >= 0 && hit <= 7) {
        area->BeginElementResize(this, hit, point, [this, hit](bool changed, CRect tracked) {
            if (changed) {
                const CRect r = FitToImage(GetTrackedRect(hit, tracked));
                // The comparison uses the fitted rectangle, so a drag that fitting brings back to
                // the old size records nothing and leaves the project unmodified.
                if (r != m_viewRect) {
                    m_rectBeforeEdit = m_rect;
                    if (m_pParent)
                        m_pParent->m_repeal.RecordMergedChange(this);
                    // Redraw runs before and after the change, so that both the old and the new
                    // area are repainted. The change is recorded first, while m_rect still holds
                    // the old position.
                    Redraw();
                    m_viewRect = r;
                    m_rect = ViewToPageRect(r);
                    Redraw();
                    NoteProjectModified();
                    ShowElementGeometry(this, m_elementType);
                }
            }
            endPlainPress();
        });
        return;
    }
    endPlainPress();
}

// Moves the selection from a point in window coordinates. When no move begins, done runs at once;
// when BeginSelectionMove accepts, done belongs to its callback. Callers therefore put whatever
// depends on the final position into done.
void CPageElement::TrackSelection(UINT flags, CPoint point, std::function<void()> done)
{
    CWorkArea* area = m_pParent;
    if (!area) {
        if (done)
            done();
        return;
    }
    const CPoint p(point.x + m_viewRect.left, point.y + m_viewRect.top);
    CMultiRectTracker& multi = area->m_multiTracker;
    const bool inside = p.x > 0 && p.x < area->m_rectCanvas.Width() && p.y > 0 && p.y < area->m_rectCanvas.Height();
    if (multi.HitTest(p) == fw::gfx::CRectTracker::hitNothing) {
        if (!(flags & MK_CONTROL))
            multi.RemoveAll();
    } else if (inside) {
        const CRect before = m_rect;
        if (area->BeginSelectionMove(p, [this, before, done](bool) {
                // The starting rectangle was captured by value, so a move that ends where it began
                // does not mark the project as modified.
                if (m_rect != before)
                    NoteProjectModified();
                if (done)
                    done();
            }))
            return;
    }
    if (done)
        done();
}

// Returns the number of the menu to show: 1 for the touch key family and virtual keys, 4 for other
// kinds, 0 when no selected element lies under the pointer, and -1 for PIP parts, a missing parent
// or a multiple selection.
int CPageElement::OnRButtonDown(UINT, CPoint point, CPoint screenPoint)
{
    if (isPipPart(m_elementType) || !m_pParent)
        return -1;
    CElementTable& table = m_pParent->m_elementTable;
    if (table.GetSelectedCount() > 1)
        return -1;
    m_pParent->m_ptMenu = screenPoint;
    const auto menuOf = [](int kind) { return IsTouchKeyFamily(kind) || kind == kTypeVirtualKey ? 1 : 4; };
    if (m_bSelected)
        return menuOf(m_elementType);
    const CPoint inArea(point.x + m_viewRect.left, point.y + m_viewRect.top);
    // Elements can overlap, so a selected element under the pointer supplies the menu even though
    // the press reached this window.
    if (CPageElement* selected = table.GetFirstSelected())
        if (selected->m_viewRect.PtInRect(inArea))
            return menuOf(selected->m_elementType);
    return 0;
}

// Commands act on the first selected element, which need not be the one that received them.
// Unknown ids are ignored.
void CPageElement::OnCommand(UINT id)
{
    if (!m_pParent)
        return;
    CWorkArea* area = m_pParent;
    CElementTable& table = area->m_elementTable;
    CPageElement* first = table.GetFirstSelected();
    switch (id) {
    case 32887:
        if (first) {
            ShowPropertiesPane();
            ShowElementProperties(first->m_elementType, first);
        }
        break;
    case 32885:
        if (first) {
            if (area->DeleteElement(first) == 0)
                DestroyView();
            ShowPageProperties(area);
        }
        break;
    case 32940:
        if (first) {
            // The rectangle is copied before the selection is cleared; the new touch key then
            // covers the same view area as the selected element.
            const CRect r = first->m_viewRect;
            area->DeselectAllExcept(nullptr);
            table.CreateElement(kTypeTouchKey, r.left, r.top, r.right, r.bottom, area);
        }
        break;
    case 32994: area->SelectNextAtMenuPoint(); break;
    case 33090:
        if (first) {
            // Table order and window order change together, here and in the opposite command
            // below, so that the two stay in step.
            table.MoveToTop(first);
            first->BringToTop();
            first->Redraw();
        }
        break;
    case 33091:
        if (first) {
            table.MoveToBottom(first);
            first->SendToBottom();
            first->Redraw();
        }
        break;
    default: break;
    }
}
