#pragma once
// The Change ID warning ("On ID change, all references will be updated!"):
// Continue ends with IDOK, Cancel with IDCANCEL. Its box "Show this warning
// next time" switches the program-wide flag at once, also when the dialog
// is then cancelled.
#include <QDialog>

class QCheckBox;

class CDlgTips : public QDialog {
public:
    explicit CDlgTips(QWidget* parent = nullptr);

    // The program-wide flag of the "Set ID" commands: while it is 0 they
    // do not show this warning. 1 when the program starts, not stored.
    static int s_bShowChangeIdWarning;

    void OnShowNextTime(bool on);

    int m_bShowNextTime = 1;

private:
    QCheckBox* m_wndShowNextTime;
};
