// The settings commands, and what follows the project's module model.
#include "app/CMainFrame.h"
#include "dialogs/CDlgFontTab.h"
#include "dialogs/CDlgResolutionResize.h"
#include "dialogs/CSetting.h"
#include "fw/ui/DialogHook.h"
#include "properties/CPropertiesWnd.h"
#include "tree/CFileView.h"

void CMainFrame::mapSettingCommands()
{
    // The standard toolbar's button and the Tools menu's item; both are
    // enabled while a project is open.
    for (UINT id : {33050u, 33064u})
        MapCommand(id, [this] { OnProjectSetting(); });
    // The standard toolbar's button, the Tools menu's item and the command
    // of the same name.
    for (UINT id : {33059u, 33063u, 32975u})
        MapCommand(id, [this] { OnFontSetting(); });
    MapCommand(32985, [this] { OnOption(); });
    MapCommand(33165, [this] { OnResizeResolution(); });
}

void CMainFrame::OnResizeResolution()
{
    // The copy is made from the saved files: the open pages are saved first.
    CProjectManager& p = theApp.m_projectManager;
    if (!p.m_bLoaded || !p.WorkingCopyAtHand() || !SaveProjectFiles())
        return;
    CDlgResolutionResize dialog(this);
    fw::DoModal(dialog);
}

void CMainFrame::OnProjectSetting()
{
    if (theApp.m_projectManager.m_bLoaded && theApp.m_projectManager.WorkingCopyAtHand())
        CSetting().ShowProjectSetting();
}

void CMainFrame::OnFontSetting()
{
    if (!theApp.m_projectManager.m_bLoaded || !theApp.m_projectManager.WorkingCopyAtHand())
        return;
    CDlgFontTab dialog(this);
    fw::DoModal(dialog);
}

void CMainFrame::OnOption() { CSetting().ShowEditorSetting(); }

void CMainFrame::ApplyModelChange(const QString& modelName)
{
    CProjectManager& p = theApp.m_projectManager;
    m_wndFileView->RebuildLuaBranch(modelName);
    m_wndFileView->RebuildIconLibraryBranch(modelName);
    m_wndProperties->BuildAllPropertyGrids();
    m_wndProperties->RelabelAllPropertyGrids();
    if (CDeviceModelTable::IsBitNModel(modelName)) {
        m_wndProperties->RelabelTouchKeyProperties();
        m_wndProperties->RelabelVirtualKeyProperties();
    }
    fw::PostMessage(m_wndProperties->GetSafeHwnd(), WM_REBUILD_OPTION_LISTS,
                    static_cast<WPARAM>(theApp.m_devModels.GetModelGuiKeyboard(modelName, p.m_nRotation)), 0);
    PostMessage(WM_FONT_LIST_CHANGED, 0, 0);
}
