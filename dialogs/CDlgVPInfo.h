#pragma once
// "Page Context": the page's initial VP values. The lower list offers the
// project's VPs of the chosen type (32-bit, string, 64-bit numbers); "Use
// VP" (its context menu, or a double-click) puts one on the page with an
// empty value, newest first in the page's list. The upper list shows the
// page's entries; their values are edited in place and "Delete" (its
// context menu) removes one. A VP may be used more than once; each row
// edits and deletes its own entry. Both lists show the VPs in the form the
// resource tree shows them; the page keeps the hex form. Edits go straight
// to the page; the opener makes them one undo step.
#include <QDialog>
#include <QStringList>

#include <vector>

class CExListCtrl;
class CVPElement;
class CWorkArea;
class QComboBox;
class QPushButton;

class CDlgVPInfo : public QDialog {
public:
    // Without a work area nothing is listed or added.
    explicit CDlgVPInfo(CWorkArea* area, QWidget* parent = nullptr);

    // The dialog on the page, modal.
    static void Run(CWorkArea& area);

    // The type text of a type code ("32bit Numberical Variables" ...);
    // empty for any other code.
    static QString TypeText(int typeCode);
    // The type code of a position of the type list.
    static int TypeCodeAt(int position);

    // The available list shows the VPs of the type chosen.
    void OnCbnSelchangeType();
    // "Use VP": the selected available VP goes on the page.
    void OnUseVp();
    // "Delete": the selected page entry goes.
    void OnDeleteVp();
    // A value's in-place edit ended with a changed text.
    void OnValueEdited(int row, int column, const QString& text);
    // The item a right-click on a list offers: none without a selected row.
    QStringList ContextMenuOf(const CExListCtrl* list) const;

    CExListCtrl* PageList() const { return m_lstPageVps; }
    CExListCtrl* AvailableList() const { return m_lstAvailable; }
    QComboBox* TypeBox() const { return m_cbType; }
    QPushButton* CloseButton() const { return m_btnClose; }

    CWorkArea* m_pWorkArea;

private:
    void fillPageVps();
    void appendPageRow(CVPElement* record);
    // The page entry a row shows, null when it is gone.
    CVPElement* recordOfRow(int row) const;
    void showContextMenu(CExListCtrl* list, const QPoint& at);

    CExListCtrl* m_lstPageVps;
    CExListCtrl* m_lstAvailable;
    QComboBox* m_cbType;
    QPushButton* m_btnClose;
    // The entry of each row of the page list, in row order.
    std::vector<CVPElement*> m_rowRecords;
    // The VP of each row of the available list, in the hex form the page
    // keeps.
    QStringList m_availableVps;
};
