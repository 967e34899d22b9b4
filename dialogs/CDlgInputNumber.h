#pragma once
// The New ID dialog: the caller presets the current number and may set the
// largest allowed one. Ok takes a decimal number that differs from the
// preset one and is not above the largest (compared unsigned, so negative
// numbers are too large); it refuses the preset number and a larger one
// with a message and stays open. Whether the number is used by another
// resource is the caller's test.
#include <QDialog>

class QLineEdit;

class CDlgInputNumber : public QDialog {
public:
    explicit CDlgInputNumber(QWidget* parent = nullptr);

    void showEvent(QShowEvent* event) override;
    void OnOk();
    QLineEdit* NumberEdit() const { return m_wndNumber; }

    unsigned m_nNumber = 0;
    unsigned m_nMax = 1999;

private:
    QLineEdit* m_wndNumber;
};
