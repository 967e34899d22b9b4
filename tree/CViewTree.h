#pragma once
// The tree control of the resource tree pane: an in-place rename with its
// own edit box that keeps a node's identifier prefix out of reach, the drag
// and drop of nodes between folders of one category, and the project folder
// as the tooltip of the project root.
#include <QPersistentModelIndex>
#include <QTreeWidget>

class QLineEdit;

class CViewTree : public QTreeWidget {
public:
    explicit CViewTree(QWidget* parent = nullptr);
    ~CViewTree() override;

    // The item data of an item (its ProjectNodeType), -1 for none.
    static int KindOf(const QTreeWidgetItem* item);

    // Renaming. The prefix of a node kind is the part of its text the user
    // cannot edit: -1 for a complete rename (project root, folders), else
    // its width in characters.
    static int RenamePrefixWidth(int kind);
    // What the edit box shows for a node of that kind and text.
    static QString RenameEditText(int kind, const QString& text);
    // The node's new text from the entry.
    static QString RenamedText(int kind, const QString& oldText, const QString& entry);

    void BeginRename();
    // The node under rename; null when none, or when it has been deleted.
    QTreeWidgetItem* RenameItem() const;
    // Commits the rename in progress (Enter, a click in the tree); false
    // when the name was refused with its line (the node keeps its text).
    bool EndRename();
    // Escape: the node keeps its text and nothing is marked modified.
    void CancelRename();
    bool IsRenaming() const { return m_bRenaming; }
    QLineEdit* RenameEdit() const { return m_wndEdit; }
    // Hands the rename of a data-bound node to its owner; false when the
    // owner refuses (the node then keeps its text).
    bool CommitRename(const QString& oldText, const QString& newText);

    // Drag and drop. True when a node of kind `dragged` may be dropped on
    // one of kind `target`.
    static bool AcceptsDrop(int dragged, int target);
    // Moves `dragged` with its subtree under `target` when the drop is
    // accepted; false (and the tree unchanged) otherwise.
    bool DropItem(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    // A copy of `source` with its subtree under `parent`, sorted by text.
    QTreeWidgetItem* CopySubtree(QTreeWidgetItem* parent, QTreeWidgetItem* source);
    // Inserts an item under `parent` at the place its text sorts to.
    static void InsertSorted(QTreeWidgetItem* parent, QTreeWidgetItem* item);

    // The tooltip of the item at a viewport point: the project folder over
    // the project root, empty elsewhere.
    QString ToolTipAt(const QPoint& point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finishRename();
    // A rename whose node (or one of its parents) is about to go, or the
    // whole tree with it, is cancelled first.
    void cancelRenameUnder(const QModelIndex& parent, int first, int last);

    QLineEdit* m_wndEdit;
    // Held by index: items are deleted by whoever rebuilds a branch.
    QPersistentModelIndex m_renameIndex;
    bool m_bRenaming = false;
    QTreeWidgetItem* m_dragItem = nullptr;
};
