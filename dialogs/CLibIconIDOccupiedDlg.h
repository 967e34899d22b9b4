#pragma once
// Asked by the icon-library editor's import when an icon number is taken:
// Cover (choice 1) or AutoAllocation (choice 2) end with IDOK, Concel with
// IDCANCEL and choice 0. The two boxes: allocate consecutive numbers, and
// do the same for the rest of this import.
#include <QDialog>

class QCheckBox;

class CLibIconIDOccupiedDlg : public QDialog {
public:
    explicit CLibIconIDOccupiedDlg(int id, QWidget* parent = nullptr);

    // Reads the boxes and ends the dialog with that choice.
    void Choose(int choice);

    int m_nId;
    int m_nChoice = 0;
    int m_bConsecutive = 1;
    int m_bRemember = 1;

private:
    QCheckBox* m_wndConsecutive;
    QCheckBox* m_wndRemember;
};
