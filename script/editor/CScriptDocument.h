#pragma once
// What the script editor window shows and edits, without the window: the
// script model, the tree of the script (an item model the window's tree
// view observes), the property grid of the selected item, the toolbar's
// commands and the undo stack. Tree items are told apart by their kind and
// key (an object's identifier, a section's page), never by their texts, so
// they are recognised the same in either language; the selection and the
// copy memory refer to objects by identifier too.
#include "fw/ui/PropertyGrid.h"
#include "properties/PropertyCells.h"
#include "script/CScriptModel.h"
#include "script/ScriptPageSections.h"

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

class CScriptDocument : public CScriptModel, public CCellWindow, public CScriptSectionFollower {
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

    // The grids: one for each kind of tree item with properties, and an
    // empty one.
    enum GridKind : int { kGridEmpty = 1, kGridSection, kGridMap, kGridLogic, kGridSettings };
    // The cells of the grids, told apart by their id.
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
        kRowBlank, // the one cell of the empty grid
    };

    CScriptDocument();
    ~CScriptDocument() override;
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
    // Lets go of the script and of its files, as when its project closes:
    // an empty script, no file paths, no undo steps, not modified.
    void CloseScript();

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
    const _tScriptMapObj* SelectedMapObject() const;
    const _tScriptLgcObj* SelectedLogicObject() const;

    // ---- The grid ----
    // One grid, built from the table of the selected item's kind.
    fw::CMFCPropertyGridCtrl m_grid;
    GridKind CurrentGridKind() const { return m_nGridKind; }
    void OnPropertyChanged(fw::CMFCPropertyGridProperty* property);
    // A cell of the grid by its id, or null.
    fw::CMFCPropertyGridProperty* FindGridProperty(GridRow row) const;
    // Gives the cells the names and texts of the language in force.
    void RelabelGrid();
    void BuildEmptyGrid();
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

    // ---- The project's pages changed (Set ID, Delete) ----
    // The held script's sections follow, in the undo steps too, and the
    // tree shows them; whether the script is modified stays as it was.
    int CommandsOfPage(int page) const override;
    void PageRenumbered(int from, int to) override;
    void PagesDeleted(const QList<int>& pages) override;

    // ---- Undo ----
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();

    // The sections in the order of the tree (for the files).
    QList<int> TreeSectionOrder() const;

    // ---- The grid's host ----
    fw::CMFCPropertyGridCtrl* GridOfKind(int kind) override;
    void NoteLoaderChange(CCellWindow* model) override;
    // Loads the grid again from the selected item.
    void RefreshAfterEdit() override;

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

    // The grids: their tables, the grid built and loaded.
    static const TCellSet<CCellWindow>& gridCells(int kind);
    void buildGrid(GridKind kind);
    void loadGrid();
    // Loads and edits of cells (the rules of the tables).
    void loadOperationVariable(const _tScriptLgcObj& o, fw::CMFCPropertyGridProperty* p);
    void loadOperationValue(const _tScriptLgcObj& o, fw::CMFCPropertyGridProperty* p);
    void loadLogicVpLen(const TCellContext<CCellWindow>& ctx, _tScriptLgcObj& o, fw::CMFCPropertyGridProperty* p);
    void loadMapVpLen(const TCellContext<CCellWindow>& ctx, _tScriptMapObj& o);
    void loadMapModbusLen(const TCellContext<CCellWindow>& ctx, _tScriptMapObj& o, fw::CMFCPropertyGridProperty* p);
    void applySectionPage(fw::CMFCPropertyGridProperty* property);
    void applyVpResource(_tScriptMapObj& o, const QString& value);
    void applyVpAddress(_tScriptMapObj& o, const QString& value);
    void applyMapVpLen(_tScriptMapObj& o, fw::CMFCPropertyGridProperty* property);
    void applyModbusType(_tScriptMapObj& o, const QString& value);
    void applyModbusAddress(_tScriptMapObj& o, const QString& value);
    void applyMapModbusLen(_tScriptMapObj& o, fw::CMFCPropertyGridProperty* property);
    void applyCommand(_tScriptLgcObj& o, const QString& value);
    void applyOperationVariable(_tScriptLgcObj& o, fw::CMFCPropertyGridProperty* property);
    void applyValueType(_tScriptLgcObj& o, const QString& value);
    void applyOperationValue(_tScriptLgcObj& o, const QString& value);
    void applyDefaultSlave(fw::CMFCPropertyGridProperty* property);
    void moveReads(uint32_t from, uint32_t to);
    void setRow(GridRow row, const QVariant& value);
    void enableRow(GridRow row, bool enable);
    void fillVpOptions(GridRow row, const QList<_tScriptMapObj>& entries, int type = -1);
    void fillModbusOptions(GridRow row) const;
    void setVpLenRowForType(_tScriptMapObj& o, bool clamp);
    void followModbusLength(_tScriptMapObj& o);
    void exchangeVp(_tScriptMapObj& o, const _tScriptMapObj& freeEntry);
    void showMessage(const QString& text) const;

    // Applies a change of the project's pages to the script, to its undo
    // steps, to the section Copy remembered and to the selection.
    void followPages(const PageMap& map);

    // Undo.
    Snapshot snapshot() const;
    void restore(const Snapshot& s);
    void pushStep(Snapshot before);
    void resetUndo();

    QStandardItem* m_hCurrentItem = nullptr;
    GridKind m_nGridKind = kGridEmpty;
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

    // Save's and Export's writing: "Script.xml" and, with `modbus` given,
    // that export as "Modbus.xml", replaced together (and an unreadable
    // "Script.xml" kept beside as its last copy). False with the reason
    // when nothing was written.
    bool writeScriptFiles(const QByteArray* modbus, QString* error);
    // The project's "Script.xml" could not be read at the last load: it is
    // not written over until the editor holds a script of the user's (an
    // edit, or an import).
    bool m_bScriptFileUnreadable = false;
    bool m_bScriptImported = false;

    std::vector<Step> m_undo;
    size_t m_nUndoIndex = 0;
    // Where the script was last loaded or saved; -1 once out of reach.
    long long m_nCleanIndex = 0;
    bool m_bRestoring = false;
    int m_nEditDepth = 0;
};
