#pragma once
// The page's undo and redo history. Each record remembers one change of one
// element (its creation, deletion, a change of its rectangle or of its
// properties) with a clone of the element as it was, or the page's
// functions and VP values as they were before a dialog changed them; the
// records of one group number are one step, undone and redone together.
// The history owns every record; a record of a deletion keeps its element
// alive (and without a window) while it stands in a list.
#include "canvas/PageDataState.h"
#include "fw/base/Geometry.h"

#include <deque>
#include <memory>

class CPageElement;
class CWorkArea;

enum OperationKind : int {
    OPERATION_CREATE = 500,
    OPERATION_DELETE = 501,
    OPERATION_MOVE = 504,
    OPERATION_CHANGE = 505,
    OPERATION_CHANGE_MERGED = 506,
    OPERATION_PROPERTIES = 507,
    OPERATION_PAGE_DATA = 508,
};

class COperation {
public:
    COperation() = default;
    ~COperation();
    COperation(const COperation&) = delete;
    COperation& operator=(const COperation&) = delete;

    // Where a list is cleared or a group dropped: the element of a deletion
    // record goes with the record.
    void ReleaseElement();

    int m_nKind = 0;
    int m_nGroup = 0;
    CPageElement* m_pElement = nullptr;
    std::unique_ptr<CPageElement> m_pClone;
    int m_nElementType = 0;
    CRect m_rectSaved;
    std::unique_ptr<PageDataState> m_pPageData; // OPERATION_PAGE_DATA
};

class CPageRepeal {
public:
    static constexpr int kMaxRecords = 10000;

    CPageRepeal() = default;
    ~CPageRepeal();
    CPageRepeal(const CPageRepeal&) = delete;
    CPageRepeal& operator=(const CPageRepeal&) = delete;

    // A new undo group number; drops the oldest group first when the undo
    // list is full.
    int NewGroup();
    // The next redo group number, or -1 once 10001 were handed out.
    int NextRedoGroup();
    int CountRecords() const { return static_cast<int>(m_undoList.size()); }
    int CountRedoRecords() const { return static_cast<int>(m_redoList.size()); }
    void DropOldestGroup();
    static bool IsSingleRecordGroup(int group, const std::deque<std::unique_ptr<COperation>>& list);
    void Clear();
    void ClearRedo();

    int AddUndoRecord(int kind, int group, CPageElement* element);
    int AddRedoRecord(int kind, int group, CPageElement* element);

    int RecordCreate(CPageElement* element);
    int RecordCreateInGroup(int group, CPageElement* element);
    int RecordCreateForRedo(CPageElement* element);
    int RecordDelete(CPageElement* element);
    int RecordDeleteInGroup(int group, CPageElement* element);
    int RecordMove(CPageElement* element);
    int RecordChange(int group, CPageElement* element);
    int RecordMergedChange(CPageElement* element);
    int RecordPropertyChange(CPageElement* element);
    // One step that brings the page's functions and VP values back to
    // `before`.
    int RecordPageData(const PageDataState& before);

    void Undo();
    void Redo();

    const std::deque<std::unique_ptr<COperation>>& UndoList() const { return m_undoList; }
    const std::deque<std::unique_ptr<COperation>>& RedoList() const { return m_redoList; }

    int m_nLastGroup = 0;
    // RecordChange records only while set; a keyboard nudge clears it, every
    // other record operation sets it again.
    int m_bRecordNextChange = 1;
    int m_bMergeBreak = 1;
    CPageElement* m_pLastMerged = nullptr;
    CWorkArea* m_pWorkArea = nullptr;
    bool m_bKeepRedo = false;
    int m_nLastRedoGroup = 0;

private:
    std::unique_ptr<COperation> makeRecord(int kind, int group, CPageElement* element);
    static std::unique_ptr<COperation> makePageDataRecord(int group, const PageDataState& state);
    void resetMerge();
    static void clearList(std::deque<std::unique_ptr<COperation>>& list);
    // Replays one record; `redo` when it came from the redo list.
    void replay(COperation& record, bool single, bool redo);

    std::deque<std::unique_ptr<COperation>> m_undoList;
    std::deque<std::unique_ptr<COperation>> m_redoList;
};
