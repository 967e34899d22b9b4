#pragma once
// What a page holds besides its elements and settings and its dialogs
// edit: the page functions with their numbering, and the initial VP values
// with the numbering of each type. The undo history keeps one of these for
// a dialog's edits, so that they are undone as one step.
#include "canvas/CPageEvent.h"
#include "project/CSequenceFactory.h"
#include "project/CVPElement.h"

#include <vector>

class CWorkArea;

class PageDataState {
public:
    // A copy of the page's state.
    static PageDataState Of(const CWorkArea& area);
    // Puts this state in place of the page's.
    void ApplyTo(CWorkArea& area) const;
    // The same functions and values; the numbering is not compared (an id
    // taken and given back again changes nothing the page shows or compiles).
    bool operator==(const PageDataState& other) const;

private:
    std::vector<CPageEvent> m_functions; // in list order
    CSequenceFactory m_functionIds;
    std::vector<CVPElement> m_values; // newest first, as the page keeps them
    CSequenceFactory m_int32Ids;
    CSequenceFactory m_int64Ids;
    CSequenceFactory m_stringIds;
};
