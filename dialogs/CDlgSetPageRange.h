#pragma once
// The "Set Page Range" dialog of a global page: its first and last page,
// each with a spin box. While editing, the first page stays between 0 and
// the last page, and the last page between the first page and the highest
// page number in use (0 when there are no pages).
#include <QDialog>

class QSpinBox;

class CDlgSetPageRange : public QDialog {
public:
    // `highestPage` is the highest page number in use, -1 for none.
    CDlgSetPageRange(int first, int last, int highestPage, QWidget* parent = nullptr);

    QSpinBox* FirstPageSpin() const { return m_wndFirst; }
    QSpinBox* LastPageSpin() const { return m_wndLast; }

    int m_nFirstPage;
    int m_nLastPage;

private:
    // Both spin boxes take the bounds of the values in force.
    void applyBounds();

    int m_nHighestPage;
    QSpinBox* m_wndFirst;
    QSpinBox* m_wndLast;
};
