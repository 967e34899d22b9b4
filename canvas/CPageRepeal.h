#pragma once
// The page's undo and redo history, as the canvas records into it. The
// history itself (its operation records, groups, undo and redo) comes with
// the undo code; until then every recording is accepted and nothing is
// kept, so Undo and Redo change nothing.
class CPageElement;
class CWorkArea;

class CPageRepeal {
public:
    void Clear() {}
    void ClearRedo() {}
    void NewGroup() {}
    void RecordMove(CPageElement* element) { (void)element; }
    void RecordMergedChange(CPageElement* element) { (void)element; }
    void RecordChange(CPageElement* element) { (void)element; }
    // A property change of the element from the properties pane, recorded
    // before the change (a full copy of the element as it is).
    void RecordPropertyChange(CPageElement* element) { (void)element; }
    void Undo() {}
    void Redo() {}

    // Only the first change of a run of nudges is recorded.
    int m_bRecordNextChange = 1;
    CWorkArea* m_pOwner = nullptr;
};
