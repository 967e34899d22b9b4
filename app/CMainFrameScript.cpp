// The main window's share in the script editor: the one editor window,
// made on first use, shown and hidden with the main window while it is
// open, and deleted with it.
#include "app/CMainFrame.h"

#include "script/editor/CDlgScriptEditor.h"

#include <QEvent>
#include <QWindowStateChangeEvent>

void CMainFrame::OnScriptEditor()
{
    // The editor reads the script from the working copy and saves into it.
    if (!theApp.m_projectManager.m_bLoaded || !theApp.m_projectManager.WorkingCopyAtHand())
        return;
    if (!g_pScriptEditor)
        g_pScriptEditor = new CDlgScriptEditor(this);
    CDlgScriptEditor& editor = *g_pScriptEditor;
    editor.show();
    editor.move(frameGeometry().center() - editor.rect().center());
    editor.raise();
    editor.activateWindow();
    editor.m_bOpen = 1;
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !g_pScriptEditor || !g_pScriptEditor->m_bOpen)
        return;
    if (isMinimized())
        g_pScriptEditor->hide();
    else
        g_pScriptEditor->show();
}

void CMainFrame::destroyScriptEditor()
{
    delete g_pScriptEditor;
    g_pScriptEditor = nullptr;
}
