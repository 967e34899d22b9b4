// The element table's share of the canvas: rubber-band selection, the
// nudge of the arrow keys, the selection walks, the element windows and
// the layout commands of the selection.
#include "canvas/CElementTable.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "page/CPageServices.h"

#include <algorithm>

// Marks the visible elements that lie wholly inside the band and puts them in the tracker in list
// order. Returns the last one added; without a work area elements are still marked, but the result
// is null.
CPageElement* CElementTable::SelectInRect(const CRect& band, CWorkArea* area)
{
    // A band of at most 25 by 25 pixels selects nothing and leaves the tracker as it is. One long
    // side is enough: 200 by 10 still counts.
    if (band.Width() <= 25 && band.Height() <= 25)
        return nullptr;
    if (area)
        area->m_multiTracker.RemoveAll();
    CPageElement* last = nullptr;
    for (CPageElement* e : m_elements) {
        if (!IsElementInRect(e, band))
            continue;
        e->m_bSelected = 1;
        e->ShowPipChildren(0);
        e->Redraw();
        if (area) {
            area->m_multiTracker.Add(e);
            last = e;
        }
    }
    return last;
}

bool CElementTable::IsElementInRect(const CPageElement* element, const CRect& rect)
{
    if (!element || !element->m_bVisible)
        return false;
    const CRect& v = element->m_viewRect;
    const auto inside = [&](int x, int y) { return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom; };
    // All four corners must lie inside, and the band's right and bottom edges are exclusive. In a
    // band of 0..100, an element ending at 99 is taken and one ending at 100 is not.
    return inside(v.left, v.top) && inside(v.right, v.top) && inside(v.left, v.bottom) && inside(v.right, v.bottom);
}

// Moves every selected element by one command. The changes are recorded only if
// m_bRecordNextChange was set, and the flag is cleared at the end, so further nudges go unrecorded
// until it is set again.
void CElementTable::NudgeSelected(int direction)
{
    CPageRepeal* history = m_pWorkArea ? &m_pWorkArea->m_repeal : nullptr;
    const bool record = history && history->m_bRecordNextChange;
    const int group = record ? history->NewGroup() : 0;
    bool first = true;
    for (CPageElement* e : m_elements) {
        if (!e->m_bSelected)
            continue;
        // A copy, because the command below may change m_rect, and the history needs the rectangle
        // from before.
        const CRect before = e->m_rect;
        e->OnElementCommand(static_cast<WPARAM>(direction), 1);
        // With several elements selected, only the first one's geometry is shown.
        if (first)
            theApp.ShowElementGeometry(e);
        first = false;
        if (record) {
            e->m_rectBeforeEdit = before;
            history->RecordChange(group, e);
        }
    }
    if (history)
        history->m_bRecordNextChange = 0;
}

void CElementTable::CreateElementWindows(CWorkArea* area)
{
    for (CPageElement* e : m_elements)
        e->CreateElementWindow(area);
}

namespace {

void showInPane(CPageElement* e)
{
    if (e)
        theApp.ShowElementProperties(e->m_elementType, e);
}

} // namespace

namespace {

// The elements the walks pass through: those the kind filter shows, in
// drawing order. A hidden element is never selected.
QList<CPageElement*> shownElements(const QList<CPageElement*>& all)
{
    QList<CPageElement*> shown;
    for (CPageElement* e : all)
        if (e->m_bVisible)
            shown.append(e);
    return shown;
}

// Tab's walk over the list in one direction: past the last selected
// element to the next one, from the far end to the page.
void walkSelection(bool forward)
{
    CWorkArea* area = theApp.m_projectManager.g_CurrentWorkArea;
    if (!area)
        return;
    QList<CPageElement*> list = shownElements(area->m_elementTable.GetElementList());
    if (list.isEmpty())
        return;
    // Reversing the list lets the code below serve both directions: "last" then means the first
    // element drawn.
    if (!forward)
        std::reverse(list.begin(), list.end());
    // At the far end the walk goes to the page with nothing selected, so the next step starts
    // again from the first element of the list.
    if (list.back()->m_bSelected) {
        area->DeselectAllExcept(nullptr);
        theApp.ShowPageProperties(area);
        return;
    }
    int n = 0;
    for (const CPageElement* e : list)
        n += e->m_bSelected ? 1 : 0;
    // Skips elements until all n selected ones are behind. With B and C selected among A to E, n
    // is 2 and the target is D; with none selected it is A. The last element is not selected at
    // this point, so a target is always found.
    int passed = 0;
    CPageElement* target = nullptr;
    for (CPageElement* e : list) {
        if (passed == n) {
            target = e;
            break;
        }
        if (e->m_bSelected)
            ++passed;
    }
    if (!target)
        return;
    area->DeselectAllExcept(nullptr);
    area->m_multiTracker.RemoveAll();
    target->SetSelected(1);
    showInPane(target);
}

} // namespace

// Both walks work on the current work area's table, whichever table they are called on.
void CElementTable::SelectNext() { walkSelection(true); }

void CElementTable::SelectPrevious() { walkSelection(false); }

// Steps down through the elements stacked under a point in page coordinates, and from the bottom
// one back to the top. Returns the newly selected element, or null if fewer than two lie there or
// none of them was selected.
CPageElement* CElementTable::SelectNextAtPoint(int x, int y)
{
    std::vector<CPageElement*> hits; // top-most first
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        const CRect& r = (*it)->m_rect;
        if ((*it)->m_bVisible && r.left <= x && x < r.right && r.top <= y && y < r.bottom)
            hits.push_back(*it);
    }
    if (hits.size() < 2)
        return nullptr;
    CPageElement* target = nullptr;
    if (hits.back()->m_bSelected) {
        hits.back()->SetSelected(0);
        target = hits.front();
    } else {
        // Takes the first unselected element below a selected one, deselecting those passed on the
        // way. With A, B and C from the top and A selected, the target is B.
        bool afterSelected = false;
        for (CPageElement* e : hits) {
            if (e->m_bSelected) {
                e->SetSelected(0);
                afterSelected = true;
            } else if (afterSelected) {
                target = e;
                break;
            }
        }
    }
    if (!target)
        return nullptr;
    target->SetSelected(1);
    showInPane(target);
    return target;
}

// Sends one command to every selected element and records the changes under one history group. The
// align, centre and same-size commands all end here.
void CElementTable::applyToSelected(int code, LPARAM value)
{
    CPageRepeal* history = m_pWorkArea ? &m_pWorkArea->m_repeal : nullptr;
    const int group = history ? history->NewGroup() : 0;
    // Walks a copy of the list, so a command that alters m_elements cannot upset the loop.
    const QList<CPageElement*> elements = m_elements;
    for (CPageElement* e : elements) {
        if (!e->m_bSelected)
            continue;
        const CRect before = e->m_rect;
        e->OnElementCommand(static_cast<WPARAM>(code), value);
        e->m_rectBeforeEdit = before;
        if (history)
            history->RecordChange(group, e);
    }
}

void CElementTable::AlignLeft()
{
    // Starts at the largest int so that any selected left edge replaces it. With nothing selected
    // the value is not used, as applyToSelected finds no element.
    int target = 2147483647;
    for (const CPageElement* e : m_elements)
        if (e->m_bSelected && e->m_rect.left < target)
            target = e->m_rect.left;
    applyToSelected(kCmdSetLeft, target);
}

void CElementTable::AlignRight()
{
    int target = 0;
    for (const CPageElement* e : m_elements)
        if (e->m_bSelected && e->m_rect.right > target)
            target = e->m_rect.right;
    applyToSelected(kCmdSetRight, target);
}

void CElementTable::AlignTop()
{
    int target = 2147483647;
    for (const CPageElement* e : m_elements)
        if (e->m_bSelected && e->m_rect.top < target)
            target = e->m_rect.top;
    applyToSelected(kCmdSetTop, target);
}

void CElementTable::AlignBottom()
{
    int target = 0;
    for (const CPageElement* e : m_elements)
        if (e->m_bSelected && e->m_rect.bottom > target)
            target = e->m_rect.bottom;
    applyToSelected(kCmdSetBottom, target);
}

// Spaces the centres of the selected elements evenly between the two outermost, which stay where
// they are.
void CElementTable::distribute(bool horizontal)
{
    struct Centre {
        float centre;
        CPageElement* e;
    };
    std::vector<Centre> records;
    for (CPageElement* e : m_elements) {
        if (!e->m_bSelected)
            continue;
        const CRect& r = e->m_rect;
        const int c = horizontal ? r.left + r.Width() / 2 : r.top + r.Height() / 2;
        records.push_back({static_cast<float>(c), e});
    }
    const size_t n = records.size();
    for (size_t j = 0; j < n; ++j)
        for (size_t k = j + 1; k < n; ++k)
            if (records[j].centre > records[k].centre)
                std::swap(records[j], records[k]);
    CPageRepeal* history = m_pWorkArea ? &m_pWorkArea->m_repeal : nullptr;
    const int group = history ? history->NewGroup() : 0;
    // With fewer than three elements there is none between the outer two; this also keeps n - 1
    // below from being zero.
    if (n < 3)
        return;
    // Centres 10, 40 and 110 give a step of 50, so the middle one moves to 60. Each target is
    // counted from the first centre, so cutting to whole pixels does not add up along the row.
    const float step = (records.back().centre - records.front().centre) / static_cast<float>(n - 1);
    for (size_t l = 1; l + 1 < n; ++l) {
        CPageElement* e = records[l].e;
        const CRect before = e->m_rect;
        const auto value = static_cast<int>(static_cast<float>(l) * step + records.front().centre);
        e->OnElementCommand(horizontal ? kCmdSetCenterX : kCmdSetCenterY, value);
        e->m_rectBeforeEdit = before;
        if (history)
            history->RecordChange(group, e);
    }
}

void CElementTable::DistributeHorizontally() { distribute(true); }

void CElementTable::DistributeVertically() { distribute(false); }

void CElementTable::CollectSelectedViewRects(std::vector<CRect>& rects) const
{
    for (const CPageElement* e : m_elements)
        if (e->m_bSelected)
            rects.push_back(e->m_viewRect);
}

// The argument goes in as a view rectangle and comes out as the page rectangle of the first
// selected element with that view. Without a match it stays unchanged.
void CElementTable::GetSelectedPageRect(CRect& rect) const
{
    for (const CPageElement* e : m_elements)
        if (e->m_bSelected && e->m_viewRect == rect) {
            rect = e->m_rect;
            return;
        }
}

// Lets the canvas window pick one of the selected rectangles as the reference and hands it back in
// page coordinates. On false, page is untouched and the callers do nothing.
bool CElementTable::pickReference(CRect& page) const
{
    if (m_elements.isEmpty())
        return false;
    CWorkArea* area = m_elements.front()->GetParentArea();
    CCanvasWindow* window = area ? area->GetCanvasWindow() : nullptr;
    if (!window)
        return false;
    std::vector<CRect> candidates;
    CollectSelectedViewRects(candidates);
    if (candidates.empty())
        return false;
    CRect picked = candidates.front();
    if (window->PickReferenceRectangle(candidates, picked) != 1)
        return false;
    GetSelectedPageRect(picked);
    page = picked;
    return true;
}

void CElementTable::CenterHorizontally()
{
    CRect ref;
    // Lining up along a horizontal line means sharing a vertical centre, hence the Y command here
    // and the X command in CenterVertically.
    if (pickReference(ref))
        applyToSelected(kCmdMoveCenterYTo, (ref.top + ref.bottom) / 2);
}

void CElementTable::CenterVertically()
{
    CRect ref;
    if (pickReference(ref))
        applyToSelected(kCmdMoveCenterXTo, (ref.left + ref.right) / 2);
}

void CElementTable::MakeSameSize()
{
    CRect ref;
    // Width and height travel in one value, the width in the upper part: 100 by 50 is 100 * 65536
    // + 50 = 6553650. The height must stay below 65536 to keep the two apart.
    if (pickReference(ref))
        applyToSelected(kCmdSetSize, static_cast<LPARAM>(ref.Width()) * 65536 + ref.Height());
}

void CElementTable::MakeSameWidth()
{
    CRect ref;
    if (pickReference(ref))
        applyToSelected(kCmdSetWidth, ref.Width());
}

void CElementTable::MakeSameHeight()
{
    CRect ref;
    if (pickReference(ref))
        applyToSelected(kCmdSetHeight, ref.Height());
}
