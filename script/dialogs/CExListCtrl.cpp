/*
 * Puts the item view's editing under the list's own control. A double-click that passes the row
 * and column test reaches beginEdit, which makes that one cell editable and has the delegate open
 * its editor. The text comes back through the delegate's setModelData to finishEdit, and
 * closeEditor resets the state however the edit ended. m_edit and m_editIndex describe the running
 * edit; as a guarded pointer and a persistent index they stay valid or turn null when the editor
 * or the row goes away.
 */
#include "script/dialogs/CExListCtrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>

CListEdit::CListEdit(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("ListEdit"));
    setFrame(true);
}

// The editor of the list's cells: the cell's text in a CListEdit over the
// cell, grown by 2 pixels at the top and the bottom. Enter, focus loss and
// Escape are the item delegate's own: Enter and focus loss hand the text
// over, Escape drops it.
class ListEditDelegate : public QStyledItemDelegate {
public:
    explicit ListEditDelegate(CExListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new CListEdit(parent);
        edit->setFont(m_list->font());
        // beginEdit looks at this pointer after edit() to learn whether an editor was really
        // opened.
        m_list->m_edit = edit;
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(index.data(Qt::DisplayRole).toString());
            edit->selectAll();
        }
    }
    // Does not write to the model itself: finishEdit calls the owner first and then sets the cell.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            m_list->finishEdit(index.row(), index.column(), edit->text());
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // A cell at y 40 with a height of 20 gets an editor at y 38 with a height of 24.
        editor->setGeometry(option.rect.adjusted(0, -2, 0, 2));
    }

private:
    CExListCtrl* m_list;
};

CExListCtrl::CExListCtrl(QWidget* parent, bool editLabels) : QTableWidget(parent)
{
    // The view does not own its delegate; the list is its parent and deletes it.
    setItemDelegate(new ListEditDelegate(this));
    // Never the view's own editing: only a double-click on an allowed cell
    // edits, through this list's editor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    if (editLabels)
        EnableEditing(true, -1, 0);
}

void CExListCtrl::EnableEditing(bool on, int row, int column)
{
    // Taken even when editing is already on, so a second call can move the permission to another
    // row or column.
    m_nEditRow = row;
    m_nEditColumn = column;
    if ((on ? 1 : 0) == m_bEditable)
        return;
    m_bEditable = on ? 1 : 0;
    // Switching editing off drops the running edit; its text does not reach the callback.
    if (!on && m_edit)
        closeEditor(m_edit, QAbstractItemDelegate::RevertModelCache);
}

void CExListCtrl::EndEdit()
{
    if (!m_edit)
        return;
    // A copy, because closeEditor clears m_edit. The text is committed first, while the editor
    // still exists.
    QWidget* editor = m_edit;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void CExListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableWidget::mouseDoubleClickEvent(event);
    if (!m_bEditable || event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    // Noted before the permission test, so the cell double-clicked last is kept even if no edit
    // follows.
    m_nCurRow = index.row();
    m_nCurColumn = index.column();
    if ((m_nEditColumn != -1 && m_nEditColumn != m_nCurColumn) || (m_nEditRow != -1 && m_nEditRow != m_nCurRow))
        return;
    beginEdit(m_nCurRow, m_nCurColumn);
}

void CExListCtrl::beginEdit(int row, int column)
{
    // Comes before the cell is fetched: ending the earlier edit runs the owner's callback, which
    // may change the list.
    EndEdit();
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    // The cell is editable while its edit runs.
    cell->setFlags(cell->flags() | Qt::ItemIsEditable);
    // Persistent, so closeEditor still finds the cell when rows are inserted or removed above it
    // during the edit.
    m_editIndex = indexFromItem(cell);
    edit(m_editIndex);
    // No editor was opened, so the editable flag is taken back here; closeEditor will not run for
    // this cell.
    if (!m_edit) {
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        m_editIndex = QPersistentModelIndex();
        return;
    }
    m_edit->setFocus(Qt::OtherFocusReason);
}

// An unchanged text causes neither a callback nor a write. During the callback the cell still
// holds the old text, so the owner can read both.
void CExListCtrl::finishEdit(int row, int column, const QString& text)
{
    if (text == GetItemText(row, column))
        return;
    if (m_pfnChanged)
        m_pfnChanged(row, column, text);
    // The callback may have changed the list.
    if (row < rowCount() && column < columnCount())
        SetItemText(row, column, text);
}

// The common end of an edit, reached from the delegate and from this class. It takes back the flag
// that beginEdit set, so the cell is read-only again.
void CExListCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (QTableWidgetItem* cell = m_editIndex.isValid() ? item(m_editIndex.row(), m_editIndex.column()) : nullptr)
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    m_editIndex = QPersistentModelIndex();
    // The edit never moves on to another cell.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    QTableWidget::closeEditor(editor, hint);
    // The base class only schedules the editor for deletion, so the guarded pointer would stay set
    // for a while. Clearing it here makes IsEditing false at once.
    if (editor == m_edit)
        m_edit = nullptr;
}

void CExListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (!indexAt(event->position().toPoint()).isValid())
        clearSelection();
    QTableWidget::mousePressEvent(event);
}

void CExListCtrl::scrollContentsBy(int dx, int dy)
{
    // Only vertical scrolling ends the edit, and it does so before the cells move; a horizontal
    // scroll leaves it running.
    if (dy != 0)
        EndEdit();
    QTableWidget::scrollContentsBy(dx, dy);
}

void CExListCtrl::InsertColumn(int column, const QString& heading, int width)
{
    insertColumn(column);
    setHorizontalHeaderItem(column, new QTableWidgetItem(heading));
    setColumnWidth(column, width);
}

// Missing texts give empty cells and surplus ones are ignored. The number is kept in the cell of
// column 0, so the columns have to be inserted first.
int CExListCtrl::AppendRow(const QStringList& texts, qint64 data)
{
    const int row = rowCount();
    insertRow(row);
    for (int c = 0; c < columnCount(); ++c) {
        auto* cell = new QTableWidgetItem(texts.value(c));
        cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        setItem(row, c, cell);
    }
    if (QTableWidgetItem* first = item(row, 0))
        first->setData(Qt::UserRole, data);
    return row;
}

QString CExListCtrl::GetItemText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void CExListCtrl::SetItemText(int row, int column, const QString& text)
{
    if (QTableWidgetItem* cell = item(row, column))
        cell->setText(text);
}

qint64 CExListCtrl::GetItemData(int row) const
{
    // A row without a first cell gives 0, which looks the same as a stored 0.
    const QTableWidgetItem* first = item(row, 0);
    return first ? first->data(Qt::UserRole).toLongLong() : 0;
}

int CExListCtrl::GetFirstSelectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    int first = -1;
    // The selection model promises no order, so the smallest row is searched for.
    for (const QModelIndex& r : rows)
        if (first < 0 || r.row() < first)
            first = r.row();
    return first;
}

void CExListCtrl::DeleteItem(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // An edit in the row to be removed is dropped, not committed. An edit in another row goes on,
    // and its persistent index follows the shift.
    if (m_edit && m_editIndex.row() == row)
        closeEditor(m_edit, QAbstractItemDelegate::RevertModelCache);
    removeRow(row);
}

void CExListCtrl::DeleteAllItems()
{
    // Dropped without a commit, so the callback is not run for a row that is about to go.
    if (m_edit)
        closeEditor(m_edit, QAbstractItemDelegate::RevertModelCache);
    setRowCount(0);
}
