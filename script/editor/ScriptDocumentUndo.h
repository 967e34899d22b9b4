#pragma once
// The undo steps of the script document: the script before and after each
// edit, with the selection, and the scope that records one edit.
#include "script/editor/CScriptDocument.h"

constexpr size_t kMaxUndoSteps = 200;

struct CScriptDocument::Snapshot {
    QList<_tScriptMapObj> mapObjects;
    QList<_tScriptMapObj> freeVps;
    QList<_tScriptMapObj> allVps;
    QList<_tScriptLgcObj> usedPages;
    QList<_tScriptLgcObj> freePages;
    QList<_tScriptLgcObj> allPages;
    QList<_tScriptLgcObj> logicObjects;
    _tScriptConfig config;
    uint32_t nextMapId = 0;
    uint32_t nextLogicId = 0;
    QList<int> sections; // the tree's order
    int selectedKind = 0;
    int selectedKey = 0;

    // The same script: what the files and the tree show. Derived fields
    // (a map object's mblenMax, a logic object's export mark) and the
    // selection do not count.
    bool SameScript(const Snapshot& o) const;
};

struct CScriptDocument::Step {
    Snapshot before;
    Snapshot after;
};

// One edit: the script before it is kept, and when the script differs at
// the end of the scope, the edit becomes an undo step and marks the script
// modified. Scopes nest; only the outermost records.
class CScriptDocument::EditScope {
public:
    explicit EditScope(CScriptDocument& doc);
    ~EditScope();
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

private:
    CScriptDocument& m_doc;
    bool m_bOutermost;
    Snapshot m_before;
};
