#pragma once
// The resource tree pane: the open project as a tree of nodes whose item
// data is their kind (ProjectNodeType): the tree of a new project, the tree
// file "<name>.xml" in the project folder, the root texts in the language in
// force, the two VP display forms, the context menu, click hint,
// double-click action and keys of every kind of node, and the page, global
// page and Set ID commands behind them.
#include "fw/ui/CDockablePane.h"
#include "fw/ui/Messages.h"
#include "tree/CImExportPage.h"
#include "tree/CViewTree.h"
#include "page/ExportVpInfo.h"
#include "tree/ProjectNodeType.h"

#include <QList>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

class CWorkArea;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QXmlStreamWriter;

class CFileView : public fw::CDockablePane {
public:
    explicit CFileView(const QString& caption, QWidget* parent = nullptr);

    // Clears the tree and shows the single root "No Project".
    void ResetToEmptyProject();
    // The tree of a new project.
    void BuildDefaultTree();
    // Sets the texts of the fixed nodes again from the UI text table.
    void RelabelRoots();
    void SetProjectRootText(const QString& name);
    // For NODE_PROJECT the text of the first root item; nothing otherwise.
    void SetProjectRootText(int nodeType, const QString& text);
    // With a project open: selects the pages root and runs New Page.
    void AddFirstPage();

    // ---- Context menus, hints, double-click, keys ----
    struct MenuEntry {
        int position; // within the popup, separators counted
        QString text;
        UINT command;
        bool enabled = true;
    };
    struct NodeMenu {
        int resource = 0; // 0: the node has no menu
        int popup = 0;
        std::vector<MenuEntry> entries;
    };
    // The menu of a node: its entries in the language in force, with the
    // grey states of the moment.
    NodeMenu ContextMenuFor(QTreeWidgetItem* item) const;
    // The popup of a node's menu, owned by the caller; null for none.
    QMenu* CreateContextMenu(QTreeWidgetItem* item);
    // A right click at a viewport point (or the menu key): selects the node
    // there and runs its menu; nothing on empty space or without a project.
    void OnContextMenu(const QPoint& viewportPoint);
    // The icon library device note shown before that root's menu opens.
    void ShowIconPackNote();
    // The hint a left click on the node shows.
    QString ClickHint(QTreeWidgetItem* item) const;
    // The hint of a sound of that length.
    static QString DurationHint(int milliseconds);
    void OnClick(QTreeWidgetItem* item);
    const QString& HintText() const { return m_strHint; }
    // A page or global page opens; a picture shows in the preview pane.
    void OnDoubleClick(QTreeWidgetItem* item);
    // F2, Delete, Ctrl+C and Ctrl+V on the selected node; true when taken.
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Runs a command of the pane on the selected node; false for a command
    // the pane does not have.
    bool OnCommand(UINT id);
    // A selected icon or page picture into the image preview pane.
    void PreviewSelectedImage(bool activate = false);
    // The in-place rename of the selected node.
    void OnRename();

    // ---- Page commands ----
    // New Page on the selected root or folder: a page file, its node.
    void OnNewPage();
    // New Page(Array) on a page root or folder: a row of pages.
    void OnNewPageArray();
    void OnNewPageFolder();
    void OnCopyPage();
    void OnPastePage();
    void OnDeletePageFolder();
    void OnDeletePage();
    void OnPageFunction();
    // ---- Global page commands ----
    void OnNewGlobalPage();
    void OnNewGlobalPageFolder();
    void OnPasteGlobalPage();
    void OnDeleteGlobalPageFolder();
    void OnCopyGlobalPage();
    void OnDeleteGlobalPage();
    void OnGlobalPageFunction();
    void OnSetPageRange();
    // ---- Set ID ----
    void OnSetIconId();
    void OnSetPictureId();
    void OnSetPageId();
    // True when some page, icon or page picture node below the item (in
    // folders too) shows that number.
    static bool IsIdShownUnder(QTreeWidgetItem* item, int number);

    // ---- Resource commands ----
    void OnImportWave();
    void OnRemoveWave();
    void OnImportIcon();
    void OnNewIconFolder();
    void OnDeleteIconFolder();
    void OnDeleteIcon();
    void OnReplaceIcon();
    void OnImportBkgImage();
    void OnNewBkgFolder();
    void OnDeleteBkgFolder();
    void OnDeleteBkgImage();
    void OnReplaceBkgImage();
    void OnCreateAnimation();
    void OnAnimationProperty();
    void OnDeleteAnimation();
    void OnSetPassword();
    void OnDeletePassword();
    void OnSelectFont();
    void OnAddUserFile();
    void OnDeleteUserFile();
    // Every open page redraws and loads its background picture again.
    void RefreshOpenPageBackgrounds();
    // The folder's user-file nodes show the offsets of the user file table.
    void RefreshUserFileTexts(QTreeWidgetItem* folder);
    // ---- VP commands ----
    void OnNewVpAuto();
    void OnNewVpManual();
    // New VP(Array) on a VP root or folder; on a page root or folder the
    // page array.
    void OnNewVpArray();
    void OnNewVpFolder();
    void OnDeleteVpFolder();
    void OnDeleteVp();
    void OnNewBitmapVp();
    void OnDeleteBitmapVp();
    void OnNewGraphVp();
    void OnDeleteGraphVp();
    // Export VP (CSV): every VP use of every page into a CSV file.
    void OnExportVpCsv();
    // Appends the rows of the page's elements; nothing when the page file
    // is missing or unreadable.
    void CollectPageVpRows(const QString& pageName, QList<ExportVpInfo>& rows);
    // The picture index a node shows (NodeImages.h).
    static int NodeImageOf(const QTreeWidgetItem* item);

    // What Page Function runs on a page in place of the page's own "Page
    // Functions" command; tests install one, empty restores the command.
    using PageFunctionEditor = std::function<void(CWorkArea&)>;
    static void SetPageFunctionEditor(PageFunctionEditor editor);

    // The root of a node type (GetRootOfType of the tree's callers), or null;
    // the global pages root is never given.
    QTreeWidgetItem* GetRootOfType(int nodeType) const;
    // Background images, icons and animations added by AddResourceNode go
    // under the background images root.
    void TargetBackgroundRoot();
    // A page picture (7), icon (8) or animation (9) made by an import: under
    // the insertion target when it lies in the kind's branch, else under the
    // kind's root.
    void AddImportedNode(int kind, const QString& text);
    // The next free VP of the node's kind (string, 16-, 32- or 64-bit root
    // or folder) as a new node under it; nothing for another node.
    void AddAutoVp(QTreeWidgetItem* parent);
    // Activates the open page of that title, or opens the page file as a
    // page document; a file that cannot be read takes its node away (1).
    int OpenPageDocument(const QString& path, const QString& title, QTreeWidgetItem* item);
    // Adds a node of a resource kind (1 string VP, 2 32-bit VP, 5 16-bit
    // VP, 6 page, 11 global page under the parent; 7 page picture, 8 icon,
    // 9 animation under the insertion target), sorted by text; the new item,
    // or null.
    QTreeWidgetItem* AddResourceNode(QTreeWidgetItem* parent, int kind, const QString& text);

    // The tree file: reading replaces the tree (and drops pages whose page
    // file is gone from the project, and puts back the roots a file of an
    // older program lacks, each with the project's entries of its kind); a
    // missing or malformed file leaves the tree as it was and says so in
    // the result (*why: what is wrong).
    // Writing goes through a temporary file; false when the file could not
    // be written (an empty tree writes nothing and is no failure: an open
    // project always has its tree, rebuilt when its file was lost).
    // Unreadable: the file is there (or cannot be looked at) but its read
    // failed, which is neither a missing file nor a damaged one.
    enum class TreeFileState { Read, Missing, Damaged, Unreadable };
    TreeFileState LoadTree(const QString& path, QString* why = nullptr);
    bool SaveTree(const QString& path);
    // The tree of the project's tables in place of a tree file that was
    // missing or damaged: the fixed roots with every page, global page,
    // picture, icon, icon library, animation, VP, user file and Lua script
    // of the project (folders and the order of the file are lost). The
    // output says so and the tree file is written again; the project is
    // marked modified, so that the next save keeps the rebuilt tree.
    void RecoverTreeFile(const QString& path, TreeFileState state, const QString& why);
    void RebuildTreeFromProject();

    // Set the project's VP display mode and rewrite every VP node.
    void ShowVpAddressesInAreaForm();
    void ShowVpAddressesInHexForm();
    // Rewrite the VP nodes below one VP root or folder of that node type.
    void RewriteVpNodesToAreaForm(QTreeWidgetItem* item, int nodeType);
    void RewriteVpNodesToHexForm(QTreeWidgetItem* item, int nodeType);
    // The VP text in the display form in force; "None" for no VP.
    static QString ToVpDisplayText(const QString& text);

    // ---- Copy and paste of pictures, icons and animations ----
    void OnCopyBkgImage();
    void OnCopyIcon();
    void OnCopyAnimation();
    void OnPasteBkgImage();
    void OnPasteIcon();
    void OnPasteAnimation();
    // ---- Lua scripts and icon libraries ----
    void OnAddLuaFile();
    void OnNewLuaFile();
    void OnOpenLua();
    void OnDeleteLua();
    void OnCreateIconLibrary();
    void OnEditIconLibrary();
    void OnImportIconLibrary();
    void OnExportIconLibrary();
    void OnDeleteIconLibrary();
    // After the project's module model changed: the branch is added or
    // removed as the model of that name supports Lua / icon libraries.
    void RebuildLuaBranch(const QString& modelName);
    void RebuildIconLibraryBranch(const QString& modelName);
    // The first child of the node with exactly that text, or null.
    static QTreeWidgetItem* FindLuaRoot(QTreeWidgetItem* node);
    static QTreeWidgetItem* FindIconLibraryRoot(QTreeWidgetItem* node);
    static QTreeWidgetItem* FindIconsRoot(QTreeWidgetItem* node);
    void RemoveScriptOfNode(const QString& text);
    void RelabelScriptNodes(QTreeWidgetItem* parent);
    bool HasLuaFile() const { return m_bHasLuaFile; }
    // How a file is opened with its associated program: the shell's
    // result, above 32 for success. Tests install their own.
    using ShellOpen = std::function<int(const QString& path)>;
    static void SetShellOpen(ShellOpen open);
    // The message Open Lua shows for a shell result; empty for none.
    static QString ShellOpenErrorText(int value);
    // ---- Page packages ----
    void OnExportPage();
    void OnImportPage();
    CImExportPage& ImExportPage();

    // The remembered root of a kind, or null.
    QTreeWidgetItem* Root(int kind) const;
    static int KindOf(const QTreeWidgetItem* item);
    CViewTree* Tree() const { return m_tree; }

    // One "TNode" of a tree file as read.
    struct XmlNode;

protected:
    friend class CImExportPage;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // New Folder of a category under the selected node.
    void newFolder(int folderKind);
    // Delete Folder: an empty folder goes, one with children stays.
    void deleteFolder();
    // The page file of a node: its key in the pages or global pages folder,
    // in whatever case the folder has it.
    QString pageFileOf(QTreeWidgetItem* item) const;
    void copyPageFile(QTreeWidgetItem* item);
    void pasteInto(bool globalPage);
    void deletePageNode(bool globalPage);
    void runPageFunctions(bool globalPage);
    void setResourceId(int kind);
    void setNodeImage(QTreeWidgetItem* item, int index);
    void rewriteVpBranch(QTreeWidgetItem* item, int nodeType, bool areaForm);
    QTreeWidgetItem* insertNode(QTreeWidgetItem* parent, const QString& text, int kind, bool sorted = false,
                                QTreeWidgetItem* after = nullptr);
    QTreeWidgetItem* addRoot(QTreeWidgetItem* parent, int kind, QTreeWidgetItem* after = nullptr);
    // A new node under `parent`, shown, and the project marked as changed.
    void addChangedNode(QTreeWidgetItem* parent, const QString& text, int kind);
    void pastePictureNode(bool icon);
    // Import of icons or page pictures under the selected node, and Replace
    // of one's file keeping its node and number.
    void importPictures(bool icon);
    void replacePicture(bool icon);
    void addTimers(QTreeWidgetItem* vp32Root, bool displayForm);
    // A root the tree lacks, under `parent` where `order` (the kinds of
    // its roots in a new project's tree) puts it.
    QTreeWidgetItem* putBackRoot(QTreeWidgetItem* parent, int kind, std::span<const int> order);
    // Every page, picture, icon, icon library and animation of the project
    // that the tree read from the file `path` has no node for gets one
    // where the tree rebuilt from the project puts it; the line says which,
    // and the project is marked changed.
    void putBackUnlistedNodes(const QString& path);
    // The nodes, in the hex form and sorted, of the project's VPs of a VP
    // node kind under `parent` (none for a null parent); the timers and the
    // string buffer are left out, as nodes of their own.
    void addVpNodes(QTreeWidgetItem* parent, int kind);
    void addSystemRegisters(QTreeWidgetItem* vpRoot);
    void rememberRoot(QTreeWidgetItem* item, int kind);
    void readTreeNode(QTreeWidgetItem* parent, const XmlNode& node, int level);
    void writeTreeNodes(QXmlStreamWriter& xml, QTreeWidgetItem* item);
    static bool isKnownRootName(const QString& name);
    // The kind a root node stored under `name` has; -1 for a name no root
    // is stored under.
    static int knownRootKind(const QString& name);
    // Why a tree file read as the project node `projectNode` is damaged, or
    // an empty text: a kind that is no number, a project node of another
    // kind, a root with an unknown name or not of its name's kind, or a
    // root every tree file holds missing.
    static QString treeFileProblem(const XmlNode& projectNode);
    // The stored name of the first root that the project node lacks of
    // those every tree file holds; empty when it has them all.
    static QString missingRoot(const XmlNode& projectNode);
    // The text the tree file stores for a node: a fixed root's English
    // name, a VP node in the hex form, any other node's text as it is.
    static QString storedText(int kind, const QString& text);
    static QString rootTextForType(int kind, const QString& name);

    CViewTree* m_tree;
    std::map<int, QTreeWidgetItem*> m_roots;
    QTreeWidgetItem* m_hInsertTarget = nullptr;
    QString m_strHint;
    bool m_bHasLuaFile = false;
    // The tree shown was rebuilt because its file could not be read; the
    // saves leave that file as it is.
    bool m_bTreeFileNotRead = false;
    // Commands of the clipboard, Lua, icon library and page package
    // branches; false for another command.
    bool onTransferCommand(UINT id);
    std::unique_ptr<CImExportPage> m_pImExportPage;
    // What a load found, for its repairs.
    struct ReadMarks {
        bool iconLibraryRoot = false, luaRoot = false, vp16Root = false, usrBin = false;
        bool addTimers = false, rebuildSystemRegisters = false;
    } m_marks;
};
