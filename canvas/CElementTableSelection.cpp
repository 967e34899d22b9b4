// The element table's share of the canvas: rubber-band selection, the
// nudge of the arrow keys, the element windows and the creation of an
// element with a tool.
#include "canvas/CElementTable.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "page/CPageServices.h"

CPageElement* CElementTable::SelectInRect(const CRect& band, CWorkArea* area)
{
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
    return inside(v.left, v.top) && inside(v.right, v.top) && inside(v.left, v.bottom) && inside(v.right, v.bottom);
}

void CElementTable::NudgeSelected(int direction)
{
    CPageRepeal* history = m_pWorkArea ? &m_pWorkArea->m_repeal : nullptr;
    const bool record = history && history->m_bRecordNextChange;
    if (record)
        history->NewGroup();
    bool first = true;
    for (CPageElement* e : m_elements) {
        if (!e->m_bSelected)
            continue;
        const CRect before = e->m_rect;
        e->OnElementCommand(static_cast<WPARAM>(direction), 1);
        if (first)
            theApp.ShowElementGeometry(e);
        first = false;
        if (record) {
            e->m_rectBeforeEdit = before;
            history->RecordChange(e);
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

CPageElement* CElementTable::CreateElement(int tool, int left, int top, int right, int bottom, CWorkArea* area)
{
    if (!IsPageElementKind(tool) || tool == kTypePage)
        return nullptr;
    const int id = AllocateElementId(tool);
    if (id < 0)
        return nullptr;
    auto* e = new CPageElement;
    e->m_elementType = tool;
    e->m_elementID = id;
    e->m_rect = e->ViewToPageRect(CRect(left, top, right, bottom));
    m_elements.append(e);
    if (area) {
        e->CreateElementWindow(area);
        area->DeselectAllExcept(nullptr);
        area->m_multiTracker.RemoveAll();
        e->SetSelected(1);
        theApp.m_bSingleSelection = 1;
    } else {
        e->InitDefaultNames();
    }
    theApp.ShowElementProperties(tool, e);
    theApp.PostMainWindowMessage(WM_RESET_TOOL, 0, 0);
    NoteProjectModified();
    return e;
}
