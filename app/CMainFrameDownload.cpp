// The download command and the USB device dialog.
#include "app/CMainFrame.h"
#include "app/COutputWnd.h"
#include "build/dialogs/CDlgUsb.h"
#include "build/dialogs/CSerialPort.h"
#include "fw/ui/DialogHook.h"

namespace {
// Build modes of m_nBuildMode.
constexpr int kDownloadWithoutCompile = 34;
constexpr int kCompileThenDownload = 51;
} // namespace

void CMainFrame::mapDownloadCommands()
{
    // The compile toolbar's button and the Tools menu's item; F9 arrives
    // as the menu's command through the message filter.
    for (UINT id : {32982u, 33062u})
        MapCommand(id, [this] { OnDownload(); });
    // Sent by no menu, toolbar or key.
    MapCommand(32977, [this] { OnUsbDevice(); });
}

void CMainFrame::OnDownload()
{
    if (!m_pDlgUsb || !EndOpenEdits())
        return;
    // The output sent is the working copy's, which must be the project's.
    if (!theApp.m_projectManager.WorkingCopyAtHand())
        return;
    m_pDlgUsb->FocusStartButton();
    if (m_pDlgUsb->isVisible())
        return;
    if (theApp.m_editorState.m_bCompileBeforeDownload) {
        m_nBuildMode = kCompileThenDownload;
        m_bCompiling = 1;
        if (m_wndOutput)
            m_wndOutput->ShowPane(true, true);
        // The compile's end starts the module search (StartModuleSearch)
        // when it succeeded and its output fits the module's disk.
        CompileAndPackage(this);
        return;
    }
    m_nBuildMode = kDownloadWithoutCompile;
    StartModuleSearch();
}

void CMainFrame::StartModuleSearch()
{
    if (!m_pDlgUsb)
        return;
    m_pDlgUsb->SetTimer(CDlgUsb::kSearchTimer, CDlgUsb::kSearchTimerMs);
    m_pDlgUsb->SearchAndShow();
}

void CMainFrame::OnUsbDevice()
{
    CSerialPort dialog(this);
    fw::DoModal(dialog);
}
