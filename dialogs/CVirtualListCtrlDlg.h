#pragma once
// The List tool's dialog "Create Table" (template 539): rows and columns
// (1 to 170), the order in which the cells take their string addresses,
// the first address, the cells' alignment, font and colour, and the
// table's border, cell spacing and fill. OK leaves the result in
// m_settings.
#include "canvas/ListGridSettings.h"

#include <QDialog>

#include <cstdint>

class CmyColorButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

class CVirtualListCtrlDlg : public QDialog {
public:
    explicit CVirtualListCtrlDlg(QWidget* parent = nullptr);

    // The first string address from which n cells, 128 address units
    // apart, find no string VP of the project: the first gap wide enough
    // between the allocated string VPs, else the address after the last.
    static uint32_t FindFirstFreeStringAddress(uint32_t n);

    void OnRowsChanged();
    void OnColumnsChanged();
    void OnOrder(char order);
    void OnBorderToggled();
    void OnFillToggled();
    void OnOK();

    ListGridSettings m_settings;
    int m_nRows = 3;
    int m_nCols = 3;
    int m_nLastRows = 3;
    int m_nLastCols = 3;
    char m_chAddressOrder = 'Z';
    QString m_strFirstAddress;

    QLineEdit* m_wndRows;
    QLineEdit* m_wndColumns;
    QRadioButton* m_wndOrderZ;     // 1428
    QToolButton* m_wndPictureZ;    // 1443
    QRadioButton* m_wndOrderN;     // 1148
    QToolButton* m_wndPictureN;    // 1444
    QLineEdit* m_wndFirstAddress;
    QComboBox* m_wndAlign;
    QCheckBox* m_wndAutoHeight;
    QComboBox* m_wndFont;
    CmyColorButton* m_wndFontColor;
    QCheckBox* m_wndBorder;
    QComboBox* m_wndBorderWidth;
    CmyColorButton* m_wndBorderColor;
    QComboBox* m_wndSpacing;
    QCheckBox* m_wndFill;
    CmyColorButton* m_wndFillColor;

private:
    static constexpr int kMaxCount = 170; // rows or columns
    void takeCount(const QLineEdit* edit, int* count, int last);
    void readEdits();
    void writeEdits();
    void proposeAddress();
};
