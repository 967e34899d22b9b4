/*
 * Turns each edit of a page into a record on the undo list and plays records back on request. The
 * Record functions choose the kind and group number and mostly end in AddUndoRecord, which
 * discards the redo steps and keeps the list near its limit. Undo and Redo take the records of the
 * last group off one list and hand them to replay, which applies each and usually pushes its
 * inverse on the other list. Callers must set an element's m_rectBeforeEdit before recording,
 * because that is the rectangle a record saves.
 */
#include "canvas/CPageRepeal.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "page/CPageServices.h"

#include <algorithm>

// The element is not deleted here, not even for a deletion record. Whoever discards such a record
// must call ReleaseElement first, while replay clears the pointer once the element goes back to
// the table.
COperation::~COperation()
{
    m_pElement = nullptr;
    m_pClone.reset();
    m_rectSaved = CRect();
}

// Records of other kinds point to an element that is still in use on the page, so only a deletion
// record may delete its element.
void COperation::ReleaseElement()
{
    if (m_nKind != OPERATION_DELETE || !m_pElement)
        return;
    m_pElement->DestroyView();
    delete m_pElement;
    m_pElement = nullptr;
}

CPageRepeal::~CPageRepeal() { Clear(); }

// After this the next merged change gets a record of its own, even if it concerns the same element
// as the last one.
void CPageRepeal::resetMerge()
{
    m_bMergeBreak = 1;
    m_pLastMerged = nullptr;
}

void CPageRepeal::clearList(std::deque<std::unique_ptr<COperation>>& list)
{
    // The elements must be released before the records go, since the record's destructor only
    // forgets its pointer.
    for (auto& record : list)
        record->ReleaseElement();
    list.clear();
}

int CPageRepeal::NewGroup()
{
    // The limit counts records, not groups: at 10000 records the whole oldest group goes, however
    // many it holds.
    if (CountRecords() > kMaxRecords - 1)
        DropOldestGroup();
    return ++m_nLastGroup;
}

int CPageRepeal::NextRedoGroup()
{
    if (m_nLastRedoGroup > kMaxRecords)
        return -1;
    return ++m_nLastRedoGroup;
}

void CPageRepeal::DropOldestGroup()
{
    if (m_undoList.empty())
        return;
    const int group = m_undoList.front()->m_nGroup;
    // Records of the group may stand anywhere: a redo puts re-inserted
    // elements into groups of their own between those of its step.
    auto keep = std::stable_partition(m_undoList.begin(), m_undoList.end(),
                                      [group](const std::unique_ptr<COperation>& r) { return r->m_nGroup != group; });
    // After stable_partition the dropped records still stand complete behind `keep`. With
    // std::remove_if that tail could hold moved-from null pointers, and the deleted elements could
    // no longer be released.
    for (auto it = keep; it != m_undoList.end(); ++it)
        (*it)->ReleaseElement();
    m_undoList.erase(keep, m_undoList.end());
}

// Stops at the second record of the group. A group without records also counts as single.
bool CPageRepeal::IsSingleRecordGroup(int group, const std::deque<std::unique_ptr<COperation>>& list)
{
    int n = 0;
    for (const auto& r : list)
        if (r->m_nGroup == group && ++n > 1)
            return false;
    return true;
}

void CPageRepeal::Clear()
{
    clearList(m_undoList);
    clearList(m_redoList);
    // Numbering can start again because no record with an old number is left in either list.
    m_nLastGroup = 0;
    m_nLastRedoGroup = 0;
}

void CPageRepeal::ClearRedo() { clearList(m_redoList); }

// Takes the snapshot for one element record. The element must not be null; the callers check that.
// For a deletion this also removes the element's window, so it changes the element and not just
// the history.
std::unique_ptr<COperation> CPageRepeal::makeRecord(int kind, int group, CPageElement* element)
{
    auto record = std::make_unique<COperation>();
    record->m_nKind = kind;
    record->m_nGroup = group;
    record->m_pElement = element;
    if (kind == OPERATION_DELETE) {
        // The deleted element leaves the canvas; the record keeps it with
        // its pop-up children, which come back with it.
        const int pipAlive = element->m_bPIPAlive;
        element->DestroyView();
        for (CPageElement* child : {element->PipTitle(), element->PipWindow(), element->PipTip()}) {
            if (!child)
                continue;
            child->DestroyView();
            child->m_bSelected = 0;
        }
        // The flag is put back before the clone is made, so that both the kept element and its
        // clone carry the value from before the views were destroyed.
        element->m_bPIPAlive = pipAlive;
    }
    record->m_pClone = element->Clone();
    record->m_nElementType = element->m_elementType;
    // The rectangle before the edit is saved, not the current one. If an element was dragged from
    // x = 10 to x = 50 and m_rectBeforeEdit holds 10, the record saves 10 and undo returns the
    // element there.
    record->m_rectSaved = element->m_rectBeforeEdit;
    return record;
}

std::unique_ptr<COperation> CPageRepeal::makePageDataRecord(int group, const PageDataState& state)
{
    auto record = std::make_unique<COperation>();
    record->m_nKind = OPERATION_PAGE_DATA;
    record->m_nGroup = group;
    // The record gets its own copy of the state, so the caller's object may go away afterwards.
    record->m_pPageData = std::make_unique<PageDataState>(state);
    return record;
}

int CPageRepeal::AddUndoRecord(int kind, int group, CPageElement* element)
{
    const int before = CountRecords();
    // A new edit makes the redo steps obsolete. While Redo itself runs, m_bKeepRedo is set, as the
    // inverse records made then must not clear the list that is being replayed.
    if (!m_bKeepRedo)
        ClearRedo();
    // Whole groups are dropped, so that no step is left half undoable. With 10000 records and an
    // oldest group of three, 9997 remain and the new record makes 9998.
    if (before >= kMaxRecords)
        DropOldestGroup();
    if (!element)
        return 0;
    m_undoList.push_back(makeRecord(kind, group, element));
    return 1;
}

int CPageRepeal::AddRedoRecord(int kind, int group, CPageElement* element)
{
    resetMerge();
    if (!element)
        return 0;
    // Suppressed recording still reports success; 0 is returned only for a null element.
    if (!m_bRecordNextChange)
        return 1;
    if (CountRecords() > kMaxRecords - 1)
        DropOldestGroup();
    m_redoList.push_back(makeRecord(kind, group, element));
    return 1;
}

int CPageRepeal::RecordCreate(CPageElement* element)
{
    if (!element)
        return 0;
    m_bRecordNextChange = 1;
    resetMerge();
    return AddUndoRecord(OPERATION_CREATE, ++m_nLastGroup, element);
}

// The caller supplies the group number, so several creations can share one number and be undone as
// one step.
int CPageRepeal::RecordCreateInGroup(int group, CPageElement* element)
{
    if (!element)
        return 0;
    m_bRecordNextChange = 1;
    resetMerge();
    return AddUndoRecord(OPERATION_CREATE, group, element);
}

// Joins the redo group that is current, without opening a new one.
int CPageRepeal::RecordCreateForRedo(CPageElement* element)
{
    if (!element)
        return 0;
    m_bRecordNextChange = 1;
    resetMerge();
    return AddRedoRecord(OPERATION_CREATE, m_nLastRedoGroup, element);
}

int CPageRepeal::RecordDelete(CPageElement* element)
{
    if (!element)
        return 0;
    m_bRecordNextChange = 1;
    resetMerge();
    return AddUndoRecord(OPERATION_DELETE, ++m_nLastGroup, element);
}

int CPageRepeal::RecordDeleteInGroup(int group, CPageElement* element)
{
    if (!element)
        return 0;
    m_bRecordNextChange = 1;
    resetMerge();
    return AddUndoRecord(OPERATION_DELETE, group, element);
}

int CPageRepeal::RecordMove(CPageElement* element)
{
    if (!element)
        return 0;
    m_bRecordNextChange = 1;
    resetMerge();
    return AddUndoRecord(OPERATION_MOVE, ++m_nLastGroup, element);
}

int CPageRepeal::RecordChange(int group, CPageElement* element)
{
    if (!element)
        return 0;
    resetMerge();
    // Unlike the other Record functions, this one obeys the flag instead of setting it. A
    // suppressed change returns 1 and leaves both lists alone.
    if (!m_bRecordNextChange)
        return 1;
    return AddUndoRecord(OPERATION_CHANGE, group, element);
}

int CPageRepeal::RecordMergedChange(CPageElement* element)
{
    if (!element)
        return 0;
    m_bRecordNextChange = 1;
    // A run of changes to one element shares its first record. If that record saved x = 10 and the
    // element then goes to 11, 12 and 13, a single undo brings it back to 10. The remembered
    // pointer is only compared, never followed.
    if (!m_bMergeBreak && element == m_pLastMerged)
        return 1;
    const int result = AddUndoRecord(OPERATION_CHANGE_MERGED, ++m_nLastGroup, element);
    m_bMergeBreak = 0;
    m_pLastMerged = element;
    return result;
}

int CPageRepeal::RecordPropertyChange(CPageElement* element)
{
    if (!element)
        return 0;
    m_bRecordNextChange = 1;
    resetMerge();
    return AddUndoRecord(OPERATION_PROPERTIES, ++m_nLastGroup, element);
}

int CPageRepeal::RecordPageData(const PageDataState& before)
{
    m_bRecordNextChange = 1;
    resetMerge();
    // Page data does not pass through AddUndoRecord, so the limit is enforced by NewGroup and the
    // redo list is cleared here.
    const int group = NewGroup();
    ClearRedo();
    m_undoList.push_back(makePageDataRecord(group, before));
    return 1;
}

void CPageRepeal::Undo()
{
    if (m_undoList.empty())
        return;
    m_bRecordNextChange = 1;
    resetMerge();
    if (!m_undoList.back())
        return;
    // Opens the redo group before the replay, because the inverse records are filed under
    // m_nLastRedoGroup.
    NextRedoGroup();
    const int group = m_undoList.back()->m_nGroup;
    // Counted before the loop, while all records of the group are still in the list.
    const bool single = IsSingleRecordGroup(group, m_undoList);
    g_bCanvasPaintEnabled = 0;
    while (!m_undoList.empty() && m_undoList.back()->m_nGroup == group) {
        // The record leaves the list before it is replayed, because adding the inverse may drop a
        // group from this same undo list. The local pointer keeps it alive until replay returns.
        std::unique_ptr<COperation> record = std::move(m_undoList.back());
        m_undoList.pop_back();
        NoteProjectModified();
        replay(*record, single, false);
    }
    // Each record redrew its element where it was and where it is: the
    // page is painted again only there.
    g_bCanvasPaintEnabled = 1;
}

void CPageRepeal::Redo()
{
    if (m_redoList.empty())
        return;
    // Has to be reset on every way out, otherwise later edits would no longer clear the redo list.
    m_bKeepRedo = true;
    m_bRecordNextChange = 1;
    resetMerge();
    if (!m_redoList.back()) {
        m_bKeepRedo = false;
        return;
    }
    const int group = m_redoList.back()->m_nGroup;
    const bool single = IsSingleRecordGroup(group, m_redoList);
    // One new undo group takes the inverse records that replay adds for this step, so they can be
    // undone together again.
    ++m_nLastGroup;
    g_bCanvasPaintEnabled = 0;
    while (!m_redoList.empty() && m_redoList.back()->m_nGroup == group) {
        std::unique_ptr<COperation> record = std::move(m_redoList.back());
        m_redoList.pop_back();
        NoteProjectModified();
        replay(*record, single, true);
    }
    g_bCanvasPaintEnabled = 1;
    m_bKeepRedo = false;
}

// Applies one record that its caller has already taken off the list. `single` tells whether the
// step has just one record, which decides if the element's properties are shown and is passed on
// when a deleted element is put back.
void CPageRepeal::replay(COperation& record, bool single, bool redo)
{
    CPageElement* e = record.m_pElement;
    CWorkArea* area = m_pWorkArea;
    // The inverse record of a step goes to the other list: the redo list
    // under the current redo group, or the undo list under the group that
    // Redo opened.
    const auto inverse = [&](int kind) {
        if (redo)
            AddUndoRecord(kind, m_nLastGroup, e);
        else
            AddRedoRecord(kind, m_nLastRedoGroup, e);
    };
    switch (record.m_nKind) {
    case OPERATION_CREATE: {
        if (!e) {
            if (!redo)
                theApp.ShowMessage(QStringLiteral("NULL NULL NULL"));
            break;
        }
        // The inverse is a deletion record, which saves m_rectBeforeEdit, so the present place is
        // copied there first.
        e->m_rectBeforeEdit = e->m_rect;
        inverse(OPERATION_DELETE);
        // The inverse record now points to this element, so the element has to outlive its removal
        // from the table.
        const int removed = area ? area->m_elementTable.DeleteElement(e, false) : 0;
        if (!removed && !redo)
            theApp.ShowMessage(QStringLiteral("删除失败"));
        theApp.ShowElementProperties(0, nullptr);
        break;
    }
    case OPERATION_DELETE:
        if (!e || !area)
            break;
        // Cleared before the insertion, so the record no longer claims an element that the page
        // uses again. This case pushes no inverse record itself.
        record.m_pElement = nullptr; // back in the table
        if (redo)
            area->m_elementTable.InsertElement(record.m_nElementType, record.m_rectSaved, area, e, single);
        else
            area->m_elementTable.RestoreElement(record.m_nElementType, record.m_rectSaved, area, e, single);
        break;
    case OPERATION_MOVE:
    case OPERATION_CHANGE:
    case OPERATION_CHANGE_MERGED: {
        if (!e)
            break;
        // Must come before SetPageRect. With the element at x = 50 and a saved x = 10, this keeps
        // 50 for the inverse record, and the element then moves to 10.
        e->m_rectBeforeEdit = e->m_rect;
        if (e->GetParentArea())
            e->SetPageRect(record.m_rectSaved);
        else if (redo)
            theApp.ShowMessage(QStringLiteral("m_hwnd == null"));
        e->Redraw();
        if (single && area) {
            if (CPageElement* first = area->m_elementTable.GetFirstSelected())
                theApp.ShowElementProperties(first->m_elementType, first);
        } else {
            theApp.ShowElementProperties(0, nullptr);
        }
        // All three kinds only restore a rectangle, so a plain move serves as the inverse of each.
        inverse(OPERATION_MOVE);
        break;
    }
    case OPERATION_PROPERTIES: {
        if (!e || !record.m_pClone)
            break;
        if (!e->GetParentArea() && area)
            e->CreateElementWindow(area);
        // Recorded before CopyFrom overwrites the element, since the inverse needs a clone of the
        // present properties.
        inverse(OPERATION_PROPERTIES);
        // With a different call key the open pop-ups no longer fit the element, so they are closed
        // before the old properties return.
        if (e->m_strCallKey != record.m_pClone->m_strCallKey)
            for (CPageElement* child : {e->PipTitle(), e->PipWindow(), e->PipTip()})
                if (child) {
                    child->m_bSelected = 0;
                    child->DestroyView();
                }
        // Selection is not part of the undone change, so the current state survives the copy.
        const int selected = e->m_bSelected;
        e->CopyFrom(record.m_pClone.get());
        e->m_bSelected = selected;
        e->ApplyFont();
        if (e->m_bPIPAlive)
            e->ShowPipWindows();
        theApp.RefreshElementProperties(e->m_elementType, e);
        if (e->GetParentArea()) {
            // The copy may have brought back another page rectangle, so the view rectangle is
            // derived again before drawing.
            e->m_viewRect = e->PageToViewRect(e->m_rect);
            e->Redraw();
        }
        break;
    }
    case OPERATION_PAGE_DATA: {
        if (!area || !record.m_pPageData)
            break;
        // The inverse keeps the state being replaced.
        const PageDataState now = PageDataState::Of(*area);
        record.m_pPageData->ApplyTo(*area);
        if (redo)
            m_undoList.push_back(makePageDataRecord(m_nLastGroup, now));
        else
            m_redoList.push_back(makePageDataRecord(m_nLastRedoGroup, now));
        break;
    }
    default: break;
    }
}
