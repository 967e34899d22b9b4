/*
 * Wires the open project's tables to the project object, empties the project, and gives the rest
 * of the program access to the current one. The constructor hands out the back pointers first and
 * then lets Reset set the starting state. Tables reach the main window through the node and image
 * calls here, which do nothing while no window is linked.
 */
#include "project/CProjectManager.h"

#include "app/core/CMainWindowLink.h"
#include "fw/base/ServiceSlot.h"
#include "fw/sys/ProgramFolder.h"


VQ_IMPLEMENT_SERIAL(CProjectManager, 0)

CProjectManager::CProjectManager()
{
    m_addressTable.SetProject(this);
    m_config.SetProject(this);
    setHosts();
    Reset();
}

// Destroying a std::thread that is still joinable ends the program, so the backups must finish
// before m_backups goes.
CProjectManager::~CProjectManager() { WaitForBackups(); }

void CProjectManager::setHosts()
{
    m_bkgImageTable.SetHost(this);
    m_iconTable.SetHost(this);
    m_animationTable.SetHost(this);
    m_iconLibraryTable.SetHost(this);
    m_usrBinTable.SetHost(this);
    m_luaScriptTable.SetHost(this);
    m_waveInfo.SetHost(this);
}

void CProjectManager::Reset()
{
    {
        // The folder getters also run on the save worker and change this path under the same lock.
        std::lock_guard<std::mutex> lock(m_pathLock);
        m_strProjectDir.clear();
    }
    m_strProjectName.clear();
    m_strPrevProjectName.clear();
    m_strWorkFolderName.clear();
    m_strLocation.clear();
    // The folder stays on disk but is no longer known as this instance's own, so a caller that
    // wants it deleted calls DeleteWorkingCopy before Reset.
    m_strOwnWorkingCopy.clear();
    // The note lies in the working copy, so it ends while the lock still keeps other programs from
    // taking the folder as a left-over.
    stopInUseNote();
    m_workingCopyLock.Release();
    m_workingCopyIdentity = {};
    m_bSavedFolderExpected = false;
    m_savedFolderStamps.clear();
    m_bSavedFolderStampUnknown = false;
    m_saveMarkAtOpen.clear();
    m_savedEntries.clear();
    m_workingEntries.clear();
    m_savedHashes.clear();
    m_workingHashes.clear();
    // False means never seen, which an empty entry list alone could not tell from an empty folder.
    m_bSavedEntriesKnown = false;
    m_bWorkingEntriesKnown = false;
    m_othersFilesNamed.clear();
    m_nScreenWidth = 0;
    m_nScreenHeight = 0;
    m_addressTable.RemoveAll();
    m_pageTable.Reset();
    m_globalPageTable.Reset();
    m_bkgImageTable.RemoveAll();
    m_iconTable.RemoveAll();
    m_animationTable.RemoveAll();
    m_iconLibraryTable.RemoveAll();
    m_usrBinTable.Clear();
    m_strSysPassword.clear();
    m_strLastNewPage.clear();
    m_bLoaded = 0;
    g_CurrentTool = 0;
    g_CurrentWorkArea = nullptr;
    m_iconPressList.clear();
    m_bkgImageRefList.clear();
    m_config.SetDefaults();
    m_waveInfo.RemoveAll();
    m_luaScriptTable.Clear();
    // Cleared after the tables are emptied, since a table's SetModified call to its host would set
    // it again.
    m_bModified = 0;
    m_bIconPackHintShown = 0;
    m_nIconSizeLimitDisable = 0;
    m_nIconConvertEnable = 0;
    m_strLoadError.clear();
    m_strLoadErrorFile.clear();
}

// Reset zeroes the screen size but keeps the old records, so this must run again once the new size
// is set.
void CProjectManager::RebuildKeyboards()
{
    const QString programFolder = fw::ProgramDataFolder();
    for (int i = 0; i < kKeyboardCount; ++i)
        m_keyboards[i] = BuildKeyboard(i, m_nScreenWidth, m_nScreenHeight, programFolder);
}

QList<int> CProjectManager::GetKeyboardPictureIds() const
{
    return {m_keyboards[kKeyboardNumber].wPictureId, m_keyboards[kKeyboardEnglish].wPictureId};
}

// The resource tree and the preview pane are windows of the main window;
// without one nothing is shown.
void CProjectManager::AddIconNode(const QString& name)
{
    if (CMainWindowLink* link = MainWindowLink())
        link->AddResourceNode(8, name);
}
void CProjectManager::AddBkgImageNode(const QString& name)
{
    if (CMainWindowLink* link = MainWindowLink())
        link->AddResourceNode(7, name);
}
void CProjectManager::ShowImage(const QString& path)
{
    if (CMainWindowLink* link = MainWindowLink())
        link->ShowImage(path, false);
}

namespace {
// Refers to a project owned elsewhere; its owner calls SetCurrentProject(nullptr) before
// destroying it.
fw::ServiceSlot<CProjectManager> g_currentProject;
}

CProjectManager& CurrentProject() { return g_currentProject.Get(); }

void SetCurrentProject(CProjectManager* project) { g_currentProject.Set(project); }
