#pragma once
// A report list in which one cell at a time is edited in place. A
// double-click on a cell that editing allows lays the edit box CListEdit
// over it, its text selected. The edit ends with Enter, when the box loses
// the focus, and before the list scrolls vertically; a changed text then
// goes to the owner's callback and into the cell. Escape drops the edit.
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

#include <functional>

class CListEdit : public QLineEdit {
public:
    explicit CListEdit(QWidget* parent = nullptr);
};

class CExListCtrl : public QTableWidget {
public:
    // (row, column, new text), before the cell shows the new text.
    using ChangedCallback = std::function<void(int row, int column, const QString& text)>;

    // A list made for label editing edits column 0 of any row, through
    // this list's editor only.
    explicit CExListCtrl(QWidget* parent = nullptr, bool editLabels = false);

    // Editing on or off, for one row and one column (-1: any).
    void EnableEditing(bool on, int row, int column);
    // Ends a running edit as a focus loss does; nothing when none runs.
    void EndEdit();
    bool IsEditing() const { return !m_edit.isNull(); }
    CListEdit* Editor() const { return m_edit; }

    // The report list's rows: texts by column, and a number kept with the
    // row.
    void InsertColumn(int column, const QString& heading, int width);
    int AppendRow(const QStringList& texts, qint64 data = 0);
    QString GetItemText(int row, int column) const;
    void SetItemText(int row, int column, const QString& text);
    qint64 GetItemData(int row) const;
    // The first selected row, -1 for none.
    int GetFirstSelectedRow() const;
    void DeleteItem(int row);
    void DeleteAllItems();

    ChangedCallback m_pfnChanged;
    int m_bEditable = 0;
    int m_nEditRow = -1;
    int m_nEditColumn = -1;
    int m_nCurRow = -1;    // the cell being edited
    int m_nCurColumn = -1;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // A press on no row clears the selection.
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class ListEditDelegate;
    void beginEdit(int row, int column);
    // The text an ending edit leaves.
    void finishEdit(int row, int column, const QString& text);

    QPointer<CListEdit> m_edit;
    QPersistentModelIndex m_editIndex;
};
