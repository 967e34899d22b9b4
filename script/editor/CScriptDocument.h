#pragma once
// What the script editor window shows and edits, without the window: the
// script model, the tree of the script (an item model the window's tree
// view observes), the property grid of the selected item, the toolbar's
// commands and the undo stack. Tree items are told apart by their kind and
// key (an object's identifier, a section's page), never by their texts, so
// they are recognised the same in either language; the selection and the
// copy memory refer to objects by identifier too.
#include "fw/ui/PropertyGrid.h"
#include "script/CScriptModel.h"

#include <QStandardItemModel>

#include <functional>
#include <vector>

class QWidget;

// What the current selection is.
enum ScriptNodeKind : uint8_t {
    SNK_NONE = 0,
    SNK_MAP_OBJECT = 100,
    SNK_LOGIC_OBJECT = 101,
    SNK_SECTION = 102,
    SNK_SETTINGS = 103,
};

class CScriptDocument : public CScriptModel {
public:
    // The kinds of tree items.
    enum ItemKind : int {
        kItemRoot = 1,
        kItemMapBranch,
        kItemLogicBranch,
        kItemGlobal,
        kItemPage,
        kItemMap,
        kItemLogic,
    };
    // Item data roles: the kind, and the key (an object's identifier; a
    // section's page, -1 for the global one).
    static constexpr int kRoleKind = Qt::UserRole + 1;
    static constexpr int kRoleKey = Qt::UserRole + 2;

    // Rows of the grids, told apart by their tag.
    enum GridRow : int {
        kRowGroupMapping = 1,
        kRowGroupLogic,
        kRowGroupConfig,
        kRowOperationPage,
        kRowVpResource,
        kRowVpAddress,
        kRowVpLen,
        kRowModbusType,
        kRowModbusAddress,
        kRowModbusLen,
        kRowSlaveId,
        kRowLabel,
        kRowPerformRange,
        kRowPerformOperation,
        kRowPerformCondition,
        kRowConditionVariable,
        kRowConditionValue,
        kRowOperationVariable,
        kRowOperationValueType,
        kRowOperationValue,
        kRowInterval,
        kRowReadMode,
        kRowDefaultSlaveId,
        kRowRtcCalibration,
        kRowCommandInterval,
    };

    CScriptDocument();
    ~CScriptDocument();
    CScriptDocument(const CScriptDocument&) = delete;
    CScriptDocument& operator=(const CScriptDocument&) = delete;

    // ---- What the document needs from outside ----
    // The project's VPs and pages at each load (by default the open
    // project's).
    std::function<ScriptProjectData()> m_projectData;
    // The parent of message boxes and file dialogs (none in tests).
    QWidget* m_pDialogParent = nullptr;
    // Told when the document selects an item itself (Add, Move, Paste, a
    // delete, an undo), so that a view follows; null for none.
    std::function<void(QStandardItem*)> m_onSelect;
    // Told after the tree was built anew.
    std::function<void()> m_onRebuilt;
    // Marks the project modified (so that saving the project keeps the
    // script); by default the open project's flag.
    std::function<void()> m_markProjectModified;
    // The flag the compile's copy of "Modbus.xml" holds; by default the
    // open project's.
    std::function<int&()> m_exportBusy;

    // ---- Loading ----
    // Sets the two file paths in the folder (ending in "/").
    void SetResourceFolder(const QString& folder);
    // Loads the file as the editor's script: the project's VPs and pages
    // listed again, the file read (its refusals reported in one box), the
    // tree built anew, the grid emptied, the undo steps forgotten. False
    // when the file is missing or could not be read (also reported).
    bool LoadScript(const QString& path);
    // Empties the lists and forgets the selection and the copy memory.
    void ResetScript();

    // ---- The tree ----
    QStandardItemModel m_tree;
    void RebuildTree();
    QStandardItem* RootItem() const;
    QStandardItem* MapBranch() const;
    QStandardItem* LogicBranch() const;
    // The section item of a page (-1 the global one), or null.
    QStandardItem* SectionItem(int page) const;
    // The item of a kind and key, or null.
    QStandardItem* FindItem(int kind, int key) const;
    static int KindOf(const QStandardItem* item);
    static int KeyOf(const QStandardItem* item);
    // "Script", "*" while modified, "(Interval=...,SlaveID=...,EnRTC=...,
    // CmdInTime=...)".
    QString FormatSettingsText() const;
    // The same after the word the root was built with.
    QString FormatSettingsText(const QString& word) const;
    static QString MapItemText(const _tScriptMapObj& o);
    static QString LogicItemText(const _tScriptLgcObj& o);
    void WriteRootText();

    // ---- Selection ----
    void OnTreeSelChanged(QStandardItem* item);
    QStandardItem* CurrentItem() const { return m_hCurrentItem; }
    ScriptNodeKind SelectedKind() const { return m_nSelKind; }
    // The selected object, or null.
    _tScriptMapObj* SelectedMapObject();
    _tScriptLgcObj* SelectedLogicObject();

    // ---- The grid ----
    fw::CMFCPropertyGridCtrl m_grid;
    void OnPropertyChanged(fw::CMFCPropertyGridProperty* property);
    // A row of the grid by its tag, or null.
    fw::CMFCPropertyGridProperty* FindGridProperty(GridRow row) const;
    // Gives the rows the names of the language in force.
    void RelabelGrid();
    void BuildEmptyGrid();
    void BuildSectionGrid();
    void BuildMapGrid();
    void BuildLogicGrid();
    void BuildSettingsGrid();
    void FillSectionGrid(int page);
    void FillMapGrid(_tScriptMapObj& o);
    void FillLogicGrid(_tScriptLgcObj& o);
    void FillSettingsGrid();
    void UpdateLogicRowStates(const _tScriptLgcObj& o);
    static void ClampVpLength(_tScriptMapObj& o);
    static void ClampModbusLength(_tScriptMapObj& o);

    // ---- Commands ----
    void OnImport();
    // False when the script could not be written (reported).
    bool OnSave();
    void OnExport();
    void OnAddObject();
    void OnDelete();
    void OnCopy();
    void OnPaste();
    void OnClearAll();
    void OnSortMapObjects();
    void OnMoveUp();
    void OnMoveDown();
    void OnToggleMergeReads();
    // Asks whether to save a modified script: true to go on (saved, or
    // not wanted), false for Cancel or a save that failed.
    bool AskToSave();
    // Sorts by VP address, as unsigned numbers, equal ones keeping their
    // order; sets m_bModified when asked and two objects changed places.
    bool SortMapObjectsByVp(QList<_tScriptMapObj>& list, bool mark);

    // ---- Undo ----
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();

    // The sections in the order of the tree (for the files).
    QList<int> TreeSectionOrder() const;

private:
    struct Snapshot;
    struct Step;
    class EditScope;

    QStandardItem* newItem(const QString& text, int kind, int key) const;
    void InsertMapItem(QStandardItem* parent, int afterRow, const _tScriptMapObj& o, bool select);
    void InsertLogicItem(QStandardItem* parent, int afterRow, const _tScriptLgcObj& o, bool select);
    void InsertSectionItem(int page);
    // The row after which a section of the page goes, or -1 for none.
    int FindSectionPosition(int page) const;
    static int sectionPosition(const QStandardItem* branch, int page);
    void select(QStandardItem* item);
    void moveSelected(int delta);
    void removeItem(QStandardItem* item);
    void refreshObjectItems();
    void RefreshMapItemEverywhere(uint32_t id);
    void RefreshLogicItemEverywhere(uint32_t id);
    QString text(int dialogNumber) const;
    QString gridText(int number) const;
    QString rowName(GridRow row) const;

    // Grid edits.
    void OnSectionChanged(fw::CMFCPropertyGridProperty* property);
    void OnMapChanged(_tScriptMapObj& o, fw::CMFCPropertyGridProperty* property);
    void OnLogicChanged(_tScriptLgcObj& o, fw::CMFCPropertyGridProperty* property);
    void OnSettingsChanged(fw::CMFCPropertyGridProperty* property);
    fw::CMFCPropertyGridProperty* addRow(fw::CMFCPropertyGridProperty* group, GridRow row, const QVariant& value);
    fw::CMFCPropertyGridProperty* addGroup(GridRow row);
    void setRow(GridRow row, const QVariant& value);
    void enableRow(GridRow row, bool enable);
    void fillVpOptions(GridRow row, const QList<_tScriptMapObj>& entries, int type = -1);
    void fillModbusOptions(GridRow row) const;
    void setVpLenRowForType(_tScriptMapObj& o, bool clamp);
    void followModbusLength(_tScriptMapObj& o);
    void exchangeVp(_tScriptMapObj& o, const _tScriptMapObj& freeEntry);
    void showMessage(const QString& text) const;

    // Undo.
    Snapshot snapshot() const;
    void restore(const Snapshot& s);
    void pushStep(Snapshot before);
    void resetUndo();

    QStandardItem* m_hCurrentItem = nullptr;
    ScriptNodeKind m_nSelKind = SNK_NONE;
    // The parent of the previous selection (kind and key); a change of it
    // rebuilds the grid.
    int m_lastParentKind = 0;
    int m_lastParentKey = 0;
    // What Copy remembered: a logic object's identifier or a section's
    // page.
    ScriptNodeKind m_nClipKind = SNK_NONE;
    int m_nClip = 0;
    bool m_bClipValid = false;

    std::vector<Step> m_undo;
    size_t m_nUndoIndex = 0;
    // Where the script was last loaded or saved; -1 once out of reach.
    long long m_nCleanIndex = 0;
    bool m_bRestoring = false;
    int m_nEditDepth = 0;
};
