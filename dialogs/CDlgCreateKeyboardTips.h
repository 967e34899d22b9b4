#pragma once
// The keyboard background prompt (dialog 520): "Do you want generate
// Keyboard Background Image?" with Yes (ends with IDOK), No (clears the
// box's value, ends with IDCANCEL) and the box "Reserved edge pixels".
#include <QDialog>

class QCheckBox;

class CDlgCreateKeyboardTips : public QDialog {
public:
    explicit CDlgCreateKeyboardTips(QWidget* parent = nullptr);

    void OnYes();
    void OnNo();

    // The box's value, read by the caller once the dialog closed.
    int m_bReserveEdge = 1;
    QCheckBox* m_wndReserveEdge;
};
