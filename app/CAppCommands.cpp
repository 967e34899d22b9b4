/*
 * Maps the about command to a modal box and hands out one shared target, built on first use.
 */
#include "app/CAppCommands.h"

#include "app/CAboutDlg.h"
#include "fw/ui/DialogHook.h"

CAppCommands::CAppCommands() { MapCommand(57664, [this] { OnAppAbout(); }); }

void CAppCommands::OnAppAbout()
{
    CAboutDlg dlg(m_pParent);
    fw::DoModal(dlg);
}

CAppCommands& AppCommands()
{
    static CAppCommands commands;
    return commands;
}
