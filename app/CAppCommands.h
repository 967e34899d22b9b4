#pragma once
// The application's own commands, the last link of the command chain.
#include "fw/ui/CommandRouting.h"

class QWidget;

class CAppCommands : public fw::CCmdTarget {
public:
    CAppCommands();
    // Command 57664: the about box.
    void OnAppAbout();
    void SetDialogParent(QWidget* parent) { m_pParent = parent; }

private:
    QWidget* m_pParent = nullptr;
};

CAppCommands& AppCommands();
