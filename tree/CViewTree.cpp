/*
 * Shows the project as a tree whose nodes carry a kind number, and lets the user rename nodes in
 * place and move them by dragging. A rename runs from BeginRename, which lays one shared line edit
 * over the node, to EndRename or CancelRename; EndRename checks the entry, has CommitRename change
 * the project, and changes the node's text once that worked. A drag runs from startDrag through
 * the drag events to DropItem, which copies the subtree to its new place and deletes the old one.
 * The running rename is held as a persistent index and the running drag as an item pointer, and
 * both are cleared when the action ends.
 */
#include "tree/CViewTree.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/files/PlainFileName.h"
#include "project/ProjectTexts.h"
#include "tree/ProjectNodeType.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QToolTip>

namespace {

// Column 0 holds the kind under this role. Code that creates nodes has to set it, since the rename
// and drop rules depend on it.
constexpr int kKindRole = Qt::UserRole;
// Counts the typed part without the key in front. A page text may thus reach 6 + 1 + 64 = 71
// characters.
constexpr int kRenameLimit = 64;
const char* const kDragFormat = "application/x-velquin-tree-node";

// The category roots are not folders here. CommitRename has no case for them either, so it returns
// false for a root.
bool isFolderKind(int kind)
{
    switch (kind) {
    case NODE_PAGE_FOLDER: case NODE_GLOBAL_PAGE_FOLDER: case NODE_ICON_FOLDER: case NODE_BACKGROUND_FOLDER:
    case NODE_ANIMATION_FOLDER: case NODE_VP32_FOLDER: case NODE_VP64_FOLDER: case NODE_VPSTR_FOLDER:
    case NODE_VP16_FOLDER:
        return true;
    default:
        return false;
    }
}

CProjectManager& project() { return theApp.m_projectManager; }

// Names that become file names: the project file's loader takes those of
// the project, animations and icon libraries as file names (a name that
// breaks its rule would keep the saved project from opening again), and a
// page package stores the names of pages and pictures as entry names,
// pictures also as files of their own ("<name>.bmp").
bool isFileNamedKind(int kind)
{
    switch (kind) {
    case NODE_PROJECT: case NODE_ANIMATION: case NODE_ICONLIB_ICON: case NODE_PAGE: case NODE_ICON:
    case NODE_BACKGROUND:
        return true;
    default:
        return false;
    }
}

void printNameRefused(const QString& name)
{
    const CMultilingual& texts = theApp.m_Multilingual;
    theApp.PrintOutput(FillTextMarkers(texts.Output(OutputText::NameNotTaken),
                                       {name, texts.Output(OutputText::PlainNameRule)}));
}

// The open page documents titled `oldText` take the new text as their
// page name and title.
void retitleOpenPages(const QString& oldText, const QString& newText)
{
    // Documents are matched by their title, so this has to run with the old text after the project
    // accepted the rename. A document without a work area still gets the new title.
    for (CPageDocumentLink* d : theApp.GetPageDocuments()) {
        if (d->GetTitle() != oldText)
            continue;
        if (CWorkArea* area = d->GetWorkArea())
            area->m_strPageName = newText;
        d->SetTitle(newText);
    }
}

} // namespace

// The edit box is a child of the viewport, so the rectangles from visualItemRect fit it without
// conversion and Qt deletes it with the tree.
CViewTree::CViewTree(QWidget* parent) : QTreeWidget(parent), m_wndEdit(new QLineEdit(viewport()))
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    m_wndEdit->setObjectName(QStringLiteral("renameEdit"));
    // No length limit on the box itself: it would cut a longer name, typed
    // or pasted, without a word. A longer name is refused when the rename
    // ends.
    m_wndEdit->setGeometry(0, 0, 1, 1);
    m_wndEdit->hide();
    m_wndEdit->installEventFilter(this);
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, &CViewTree::cancelRenameUnder);
    // QTreeWidget::clear resets the model without announcing removed rows, so the reset needs its
    // own connection to end a running rename.
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { CancelRename(); });
}

// The model goes with the base class, after this class: it must not call
// back into it.
CViewTree::~CViewTree() { disconnect(model(), nullptr, this, nullptr); }

// Gives null when no rename runs or when the node has left the tree, because the persistent index
// turns invalid with its row.
QTreeWidgetItem* CViewTree::RenameItem() const
{
    return m_renameIndex.isValid() ? itemFromIndex(m_renameIndex) : nullptr;
}

void CViewTree::cancelRenameUnder(const QModelIndex& parent, int first, int last)
{
    if (!m_bRenaming)
        return;
    // Walks from the renamed node up to the top level, since removing a folder also removes what
    // lies below it. With rows 2 to 4 going from a parent, a rename two levels below row 3 is
    // found when the walk reaches row 3.
    for (QModelIndex at = m_renameIndex; at.isValid(); at = at.parent()) {
        if (at.parent() == parent && at.row() >= first && at.row() <= last) {
            CancelRename();
            return;
        }
    }
}

// A null item gives -1, while an item without a stored kind gives 0.
int CViewTree::KindOf(const QTreeWidgetItem* item) { return item ? item->data(0, kKindRole).toInt() : -1; }

// Length of the fixed key at the start of a node's text, which the user can't edit. -1 means the
// whole text is editable.
int CViewTree::RenamePrefixWidth(int kind)
{
    if (kind == NODE_PROJECT || isFolderKind(kind))
        return -1;
    switch (kind) {
    case NODE_VP32: case NODE_VP64: case NODE_VPSTR: case NODE_VP16: case NODE_BITMAP_VP: case NODE_GRAPH_VP:
        return 8;
    case NODE_GLOBAL_PAGE:
        return 11;
    default:
        return 6;
    }
}

QString CViewTree::RenameEditText(int kind, const QString& text)
{
    const int prefix = RenamePrefixWidth(kind);
    // The extra 1 skips the dash after the key. A page "ABCDEF-Main" offers "Main"; a bare
    // "ABCDEF" offers an empty box, as mid() past the end gives an empty string.
    return prefix < 0 ? text : text.mid(prefix + 1);
}

// Reverse of RenameEditText: the key comes from the old text, so it survives the rename. For a
// page, "ABCDEF-Main" with entry "Start" gives "ABCDEF-Start", and an empty entry gives "ABCDEF"
// without a dash.
QString CViewTree::RenamedText(int kind, const QString& oldText, const QString& entry)
{
    const int prefix = RenamePrefixWidth(kind);
    if (prefix < 0)
        return entry;
    const QString key = oldText.left(prefix);
    return entry.isEmpty() ? key : key + QLatin1Char('-') + entry;
}

void CViewTree::BeginRename()
{
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    const int width = QFontMetrics(font()).horizontalAdvance(QLatin1Char('a'));
    QRect r = visualItemRect(item);
    r.setWidth(kRenameLimit * width);
    m_wndEdit->setGeometry(r);
    m_wndEdit->setText(RenameEditText(KindOf(item), item->text(0)));
    m_wndEdit->show();
    m_renameIndex = indexFromItem(item);
    m_bRenaming = true;
    m_wndEdit->setFocus();
    m_wndEdit->selectAll();
}

// Flag, index and box visibility change together here. EndRename may call this only after
// CommitRename, which finds its node through the index.
void CViewTree::finishRename()
{
    m_wndEdit->hide();
    m_bRenaming = false;
    m_renameIndex = QPersistentModelIndex();
}

void CViewTree::CancelRename()
{
    if (!m_bRenaming)
        return;
    m_wndEdit->clear();
    finishRename();
    setFocus();
}

// Returns false when the new name was refused; the box closes in that case too. With no rename
// running it does nothing and returns true, which lets mousePressEvent call it on every click.
bool CViewTree::EndRename()
{
    QTreeWidgetItem* item = RenameItem();
    if (!m_bRenaming || !item) {
        CancelRename();
        return true;
    }
    const int kind = KindOf(item);
    const QString old = item->text(0);
    const QString entry = m_wndEdit->text();
    CProjectManager& p = project();
    bool modified = false;
    bool refused = false;
    const QString wanted = kind == NODE_PROJECT ? entry : RenamedText(kind, old, entry);
    // An unchanged entry passes even when it is over the limit, so a node that already has a long
    // name can be opened and closed without an error line.
    if (entry.size() > kRenameLimit && entry != RenameEditText(kind, old)) {
        // The node and its owner keep their names.
        theApp.PrintOutput(NameTooLongLine(entry, kRenameLimit));
        refused = true;
    } else if (isFileNamedKind(kind) && !fw::IsPlainFileName(wanted)) {
        // The node, the project and its files stay as they were.
        printNameRefused(wanted);
        refused = true;
    } else if (kind == NODE_PROJECT) {
        // The old name has to be saved before the next line overwrites it.
        p.m_strPrevProjectName = p.m_strProjectName;
        p.m_strProjectName = entry;
        item->setText(0, entry);
        modified = entry != old;
    } else if (isFolderKind(kind)) {
        item->setText(0, entry);
        modified = entry != old;
    } else {
        const QString renamed = RenamedText(kind, old, entry);
        // The project changes first and the node follows on success, so a refusal leaves nothing
        // to undo.
        if (CommitRename(old, renamed)) {
            item->setText(0, renamed);
            theApp.RefreshProperties();
            // The owner's entry changed with the node, an emptied name too.
            if (renamed != old)
                p.m_bModified = 1;
        } else if (renamed != old) {
            // The table entry, the file and the node stay as they were.
            theApp.PrintOutput(theApp.m_Multilingual.Output(66) + QLatin1Char(' ') + old);
            refused = true;
        }
    }
    if (modified && !entry.isEmpty())
        p.m_bModified = 1;
    finishRename();
    setFocus();
    return !refused;
}

// Changes the project's own entry for the node under rename and leaves the node's text to the
// caller. It needs a running rename, since the kind comes from RenameItem, and it returns false
// for empty texts and for kinds without a case.
bool CViewTree::CommitRename(const QString& oldText, const QString& newText)
{
    QTreeWidgetItem* item = RenameItem();
    if (oldText.isEmpty() || newText.isEmpty() || !item)
        return false;
    CProjectManager& p = project();
    switch (KindOf(item)) {
    case NODE_PAGE_FOLDER: case NODE_GLOBAL_PAGE_FOLDER: case NODE_ICON_FOLDER: case NODE_BACKGROUND_FOLDER:
    case NODE_ANIMATION_FOLDER: case NODE_VP32_FOLDER: case NODE_VP64_FOLDER: case NODE_VPSTR_FOLDER:
    case NODE_VP16_FOLDER:
        return true;
    case NODE_PAGE:
        if (!p.RenamePage(oldText, newText))
            return false;
        retitleOpenPages(oldText, newText);
        theApp.RefreshProperties();
        return true;
    case NODE_GLOBAL_PAGE:
        if (!p.RenameGlobalPage(oldText, newText))
            return false;
        retitleOpenPages(oldText, newText);
        theApp.RefreshProperties();
        return true;
    case NODE_ICON: return p.RenameIcon(oldText, newText) != 0;
    case NODE_BACKGROUND: return p.RenameBkgImage(oldText, newText) != 0;
    case NODE_ANIMATION: return p.RenameAnimation(oldText, newText) != 0;
    case NODE_VP16: return p.RenameVpN16(oldText, newText) != 0;
    case NODE_VP32: return p.RenameVpN32(oldText, newText) != 0;
    case NODE_VP64: return p.RenameVpN64(oldText, newText) != 0;
    case NODE_VPSTR: return p.RenameVpString(oldText, newText) != 0;
    case NODE_BITMAP_VP: return p.RenameVpBitmap(oldText, newText) != 0;
    case NODE_GRAPH_VP: return p.RenameVpArray(oldText, newText) != 0;
    case NODE_WAVE: return p.m_waveInfo.RenameWave(oldText, newText) != 0;
    case NODE_ICONLIB_ICON: return p.RenameIconLibrary(oldText, newText) != 0;
    default: return false;
    }
}

bool CViewTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_wndEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            EndRename();
            // Returning true consumes the key, so neither the line edit nor the tree acts on it
            // again.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            CancelRename();
            return true;
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

void CViewTree::mousePressEvent(QMouseEvent* event)
{
    // A click in the tree commits the open entry rather than dropping it. It runs before the base
    // class, which may change the current item.
    EndRename();
    QTreeWidget::mousePressEvent(event);
}

// Kinds absent from the table, such as waves and icon libraries, can't be dropped anywhere. A page
// goes into a page folder or the pages root, but not into a global page folder.
bool CViewTree::AcceptsDrop(int dragged, int target)
{
    // Each category's items and folders go into that category's folders
    // or its root.
    struct Pair {
        int item, folder, root;
    };
    static constexpr Pair kPairs[] = {
        {NODE_PAGE, NODE_PAGE_FOLDER, NODE_PAGES_ROOT},
        {NODE_GLOBAL_PAGE, NODE_GLOBAL_PAGE_FOLDER, NODE_GLOBAL_PAGES_ROOT},
        {NODE_BACKGROUND, NODE_BACKGROUND_FOLDER, NODE_BACKGROUNDS_ROOT},
        {NODE_ICON, NODE_ICON_FOLDER, NODE_ICONS_ROOT},
        {NODE_ANIMATION, NODE_ANIMATION_FOLDER, NODE_ANIMATIONS_ROOT},
        {NODE_VPSTR, NODE_VPSTR_FOLDER, NODE_VPSTR_ROOT},
        {NODE_VP16, NODE_VP16_FOLDER, NODE_VP16_ROOT},
        {NODE_VP32, NODE_VP32_FOLDER, NODE_VP32_ROOT},
        {NODE_VP64, NODE_VP64_FOLDER, NODE_VP64_ROOT},
    };
    for (const Pair& p : kPairs)
        if ((dragged == p.item || dragged == p.folder) && (target == p.folder || target == p.root))
            return true;
    return false;
}

bool CViewTree::DropItem(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    if (!dragged || !target || target == dragged || target == dragged->parent())
        return false;
    // A folder can't move into its own subtree: the copy would be placed inside the source and
    // deleted along with it.
    for (QTreeWidgetItem* up = target->parent(); up; up = up->parent())
        if (up == dragged)
            return false;
    if (!AcceptsDrop(KindOf(dragged), KindOf(target)))
        return false;
    // The copy has to be complete before the source is deleted. Afterwards the caller's pointer to
    // the dragged item is dangling.
    QTreeWidgetItem* copy = CopySubtree(target, dragged);
    delete dragged;
    setCurrentItem(copy);
    project().m_bModified = 1;
    return true;
}

void CViewTree::InsertSorted(QTreeWidgetItem* parent, QTreeWidgetItem* item)
{
    const QString text = item->text(0);
    int at = 0;
    // Expects the children to be in order already and stops at the first greater text. Equal texts
    // are passed, so "b" put among "A", "B", "c" lands at index 2, after "B".
    while (at < parent->childCount() && parent->child(at)->text(0).compare(text, Qt::CaseInsensitive) <= 0)
        ++at;
    parent->insertChild(at, item);
}

// Carries over text, kind, icon, font and expanded state; any other data on a node would have to
// be added here. The text is cut to 259 characters.
QTreeWidgetItem* CViewTree::CopySubtree(QTreeWidgetItem* parent, QTreeWidgetItem* source)
{
    auto* item = new QTreeWidgetItem(QStringList{source->text(0).left(259)});
    item->setData(0, kKindRole, source->data(0, kKindRole));
    item->setIcon(0, source->icon(0));
    item->setFont(0, source->font(0));
    InsertSorted(parent, item);
    for (int i = 0; i < source->childCount(); ++i)
        CopySubtree(item, source->child(i));
    // Expanding works only on an item that is already in a tree, so this follows InsertSorted.
    item->setExpanded(source->isExpanded());
    return item;
}

void CViewTree::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* item = currentItem();
    if (!item || KindOf(item) == NODE_PROJECT)
        return;
    // Kept apart from the current item, because dragMoveEvent moves the current item along with
    // the pointer.
    m_dragItem = item;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    // The data is empty and serves as a marker; the node itself travels in m_dragItem.
    data->setData(QString::fromLatin1(kDragFormat), QByteArray());
    drag->setMimeData(data);
    QPixmap image(visualItemRect(item).size().expandedTo(QSize(1, 1)));
    image.fill(Qt::transparent);
    viewport()->render(&image, QPoint(), QRegion(visualItemRect(item)));
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(8, 8));
    // Blocks until the drag ends, so the drag and drop events arrive during this call while
    // m_dragItem is set.
    drag->exec(Qt::MoveAction);
    m_dragItem = nullptr;
}

void CViewTree::dragEnterEvent(QDragEnterEvent* event)
{
    // The format alone is not enough: without m_dragItem the drag did not start in this tree, and
    // there would be no node to move.
    if (m_dragItem && event->mimeData()->hasFormat(QString::fromLatin1(kDragFormat)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CViewTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_dragItem) {
        event->ignore();
        return;
    }
    if (QTreeWidgetItem* over = itemAt(event->position().toPoint()))
        setCurrentItem(over, 0, QItemSelectionModel::NoUpdate);
    event->acceptProposedAction();
}

void CViewTree::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    QTreeWidgetItem* dragged = m_dragItem;
    m_dragItem = nullptr;
    // The drop is ours: the view's own move never runs.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // After a successful drop the dragged item is deleted, and the test order keeps it from being
    // used. After a refused one it becomes current again, undoing what dragMoveEvent did. A drop
    // on empty space has a null target and is refused.
    if (!DropItem(dragged, target) && dragged)
        setCurrentItem(dragged);
    viewport()->update();
}

// Gives the project folder for the top-level project node of a loaded project, and an empty string
// elsewhere.
QString CViewTree::ToolTipAt(const QPoint& point) const
{
    QTreeWidgetItem* item = itemAt(point);
    if (!item || KindOf(item) != NODE_PROJECT || item->parent() || !project().m_bLoaded)
        return QString();
    return project().GetProjectDir();
}

bool CViewTree::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = ToolTipAt(help->pos());
        if (!tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, viewport(), visualItemRect(itemAt(help->pos())));
            return true;
        }
    }
    // With an empty tip the event goes on to the base class, which handles tooltips set on the
    // items themselves.
    return QTreeWidget::viewportEvent(event);
}
