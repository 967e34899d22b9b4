#pragma once
// "Alloc VP": one VP of a given kind (1 string, 2 32-bit, 3 64-bit, 5
// 16-bit) at an address the user types, as an offset from the area's base
// in the VP form or as a word count in the area form (display mode 1). Ok
// checks the value and reserves the address in the project's allocator
// itself; a taken address is refused and the dialog stays open.
#include <QDialog>

class QLabel;
class QLineEdit;

class CDlgManualAllocVP : public QDialog {
public:
    explicit CDlgManualAllocVP(int vpKind, QWidget* parent = nullptr);

    // The preview line for the text in the edit.
    void UpdatePreview();
    void OnOk();

    QLineEdit* AddressEdit() const { return m_wndAddress; }
    QLabel* PrefixLabel() const { return m_wndPrefix; }
    QLabel* HintLabel() const { return m_wndHint; }
    QLabel* PreviewLabel() const { return m_wndPreview; }

    int m_nVpKind;
    int m_nAddress = 0;    // the reserved byte address
    int m_nRegister = 0;   // the typed value, area form only
    int m_bAllocated = 0;  // 1 once an address is reserved

private:
    bool areaForm() const;

    QLineEdit* m_wndAddress;
    QLabel* m_wndPrefix;
    QLabel* m_wndHint;
    QLabel* m_wndPreview;
};
