#pragma once
// "Page Functions": the page's functions (up to 64 VP operations that the
// module runs for the page) listed by id and name, added, renamed in place,
// deleted, and edited in a property grid: the operation, its VP (the list
// follows the operation) and its value. Edits go straight to the page's
// functions; the opener makes them one undo step.
#include "fw/ui/PropertyGrid.h"

#include <QDialog>

class CExListCtrl;
class CPageEvent;
class CWorkArea;
class QGroupBox;
class QPushButton;
namespace fw {
class CPropertyGridView;
}

class CDlgPageEvent : public QDialog {
public:
    // Grid rows, by their tags.
    enum Row : int { kRowId = 1, kRowCall, kRowVpAddress, kRowValue, kRowCompileAs, kRowBitPosition };

    // Without a work area the list stays empty and the buttons do nothing.
    explicit CDlgPageEvent(CWorkArea* area, QWidget* parent = nullptr);

    // The dialog on the page, modal.
    static void Run(CWorkArea& area);

    // "Add ": a function with the next free id; nothing once 64 exist.
    void OnAdd();
    // "Delete" and the Delete key in the list: the selected function.
    void OnDelete();
    // A click on a row shows its function; -1 (no row) resets the grid.
    void ShowRow(int row);
    // The name cell's in-place edit ended with a changed text.
    void OnRename(int row, int column, const QString& text);
    // A user's commit in the grid.
    void OnPropertyChanged(fw::CMFCPropertyGridProperty* property);

    CExListCtrl* List() const { return m_list; }
    fw::CMFCPropertyGridCtrl& Grid() { return m_grid; }
    fw::CMFCPropertyGridProperty* GridRow(Row row) const { return m_grid.FindItemByData(row); }
    fw::CPropertyGridView* GridView() const { return m_gridView; }
    QPushButton* AddButton() const { return m_btnAdd; }
    QPushButton* DeleteButton() const { return m_btnDelete; }
    QPushButton* CloseButton() const { return m_btnClose; }

    CWorkArea* m_pWorkArea;
    CPageEvent* m_pCurrent = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillList();
    void applyTexts();
    // The grid for a function, or all rows disabled and empty for none.
    void buildGrid(const CPageEvent* function);
    CPageEvent* functionOfRow(int row) const;

    CExListCtrl* m_list;
    fw::CMFCPropertyGridCtrl m_grid{1058};
    fw::CPropertyGridView* m_gridView;
    QGroupBox* m_boxList;
    QGroupBox* m_boxProperties;
    QPushButton* m_btnAdd;
    QPushButton* m_btnDelete;
    QPushButton* m_btnClose;
};
