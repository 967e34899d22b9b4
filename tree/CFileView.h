#pragma once
// The resource tree pane: the open project as a tree of nodes whose item
// data is their kind (ProjectNodeType). So far it holds what the project
// commands need: the tree of a new project, its first page and automatic
// VPs, the tree file "<name>.xml" in the project folder, the root texts in
// the language in force and the two VP display forms. Its context menus and
// the commands behind them come with the resource tree.
#include "fw/ui/CDockablePane.h"
#include "tree/ProjectNodeType.h"

#include <map>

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
    // With a project open: selects the pages root and runs New Page.
    void AddFirstPage();
    // New Page on the selected root or folder: a page file, its node.
    void OnNewPage();
    // The next free VP of the node's kind (string, 16-, 32- or 64-bit root
    // or folder) as a new node under it; nothing for another node.
    void AddAutoVp(QTreeWidgetItem* parent);
    // The double-click on a node: a page or global page opens.
    void OnDoubleClick(QTreeWidgetItem* item);
    // Activates the open page of that title, or opens the page file as a
    // page document; a file that cannot be read takes its node away (1).
    int OpenPageDocument(const QString& path, const QString& title, QTreeWidgetItem* item);
    // Adds a node of a resource kind (1 string VP, 2 32-bit VP, 5 16-bit
    // VP, 6 page, 11 global page) under the parent, sorted by text.
    // The node added, or null.
    QTreeWidgetItem* AddResourceNode(QTreeWidgetItem* parent, int kind, const QString& text);

    // The tree file: reading replaces the tree (and drops pages whose page
    // file is gone from the project); nothing happens for a missing or
    // malformed file. Writing goes through a temporary file; false when the
    // file could not be written (an empty tree writes nothing and is no
    // failure).
    void LoadTree(const QString& path);
    bool SaveTree(const QString& path);

    // Set the project's VP display mode and rewrite every VP node.
    void ShowVpAddressesInAreaForm();
    void ShowVpAddressesInHexForm();
    // The VP text in the display form in force; "None" for no VP.
    static QString ToVpDisplayText(const QString& text);

    // The remembered root of a kind, or null.
    QTreeWidgetItem* Root(int kind) const;
    static int KindOf(const QTreeWidgetItem* item);
    QTreeWidget* Tree() const { return m_tree; }

    // One "TNode" of a tree file as read.
    struct XmlNode;

private:
    QTreeWidgetItem* insertNode(QTreeWidgetItem* parent, const QString& text, int kind, bool sorted = false,
                                QTreeWidgetItem* after = nullptr);
    QTreeWidgetItem* addRoot(QTreeWidgetItem* parent, int kind, QTreeWidgetItem* after = nullptr);
    void addTimers(QTreeWidgetItem* vp32Root, bool displayForm);
    void addSystemRegisters(QTreeWidgetItem* vpRoot);
    void rememberRoot(QTreeWidgetItem* item, int kind);
    void rewriteVpNodes(bool areaForm);
    void readTreeNode(QTreeWidgetItem* parent, const XmlNode& node, int level);
    void writeTreeNodes(QXmlStreamWriter& xml, QTreeWidgetItem* item);
    static bool isKnownRootName(const QString& name);
    // The text the tree file stores for a node: a fixed root's English
    // name, a VP node in the hex form, any other node's text as it is.
    static QString storedText(int kind, const QString& text);
    static QString rootTextForType(int kind, const QString& name);

    QTreeWidget* m_tree;
    std::map<int, QTreeWidgetItem*> m_roots;
    bool m_bHasLuaFile = false;
    // What a load found, for its repairs.
    struct ReadMarks {
        bool iconLibraryRoot = false, luaRoot = false, vp16Root = false, usrBin = false;
        bool addTimers = false, rebuildSystemRegisters = false;
    } m_marks;
};
