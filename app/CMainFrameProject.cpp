// The project commands of the main window: New, Open, Save, Save As, Close
// and the closing of the window, with their save prompt, the recent-project
// history and "editor.ini".
#include "app/CMainFrame.h"

#include "app/COutputWnd.h"
#include "app/CWelcome.h"
#include "app/core/TextTable.h"
#include "build/dialogs/CDlgUsb.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "dialogs/CDlgCreateProject.h"
#include "dialogs/CDlgLoading.h"
#include "fw/base/WorkPoint.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FolderListing.h"
#include "fw/files/FolderLock.h"
#include "fw/files/FolderTree.h"
#include "fw/text/StrToL.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/LongWork.h"
#include "fw/ui/PropertyGridView.h"
#include "project/CProjectFileSync.h"
#include "project/ProjectTexts.h"
#include "project/WorkingCopyNote.h"
#include "properties/CPropertiesWnd.h"
#include "script/editor/CDlgScriptEditor.h"
#include "tree/CFileView.h"
#include "tree/CViewTree.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

CProjectManager& project() { return theApp.m_projectManager; }

QString parentOf(const QString& path) { return path.left(path.lastIndexOf(u'/')); }
QString withoutSlash(const QString& path) { return path.endsWith(u'/') ? path.chopped(1) : path; }

// The box of an open that reads for longer than a second after its copy.
fw::LongWork::BoxMaker openBox(QWidget* parent)
{
    return [parent] { return CDlgLoading::ForWork(parent, UiTexts().Output(OutputText::CopyProgressTitle)); };
}

// Makes the folder with every missing level; false with the system's reason.
bool makeFolderPath(const QString& path, QString* why)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path.toStdString()), error);
    if (!error && QFileInfo(path).isDir())
        return true;
    *why = FailureReasonText(error ? error.value() : fw::kReasonNotAFolder);
    return false;
}

// The system's reason why a folder inside an existing one could not be
// made, found by trying once more.
QString whyFolderCannotBeMade(const QString& path)
{
    std::error_code error;
    if (std::filesystem::create_directory(std::filesystem::path(path.toStdString()), error)) {
        QDir().rmdir(path);
        return QString();
    }
    return FailureReasonText(error ? error.value() : EEXIST);
}

// Whether the folder `path` is `folder` or lies below it, by their real
// paths (through every link and ".."); false where either is not there.
bool isInsideFolder(const QString& path, const QString& folder)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    return !real.isEmpty() && !realFolder.isEmpty() &&
           (real + QLatin1Char('/')).startsWith(realFolder + QLatin1Char('/'));
}

// The form the project's model shows VP addresses in: the area form on the
// models that are Modbus slaves, the hex form on the others.
void showVpAddressesAsModelAsks(CFileView& tree, const QString& model)
{
    if (CDeviceModelTable::IsModbusSlaveModel(model))
        tree.ShowVpAddressesInAreaForm();
    else
        tree.ShowVpAddressesInHexForm();
}

// Whether the file `relative` of the saved folder is no page file or one
// that reads as a page of the open project; else why not.
bool pageFileReads(const QString& folder, const QString& relative, QString* why)
{
    if (!relative.startsWith(QLatin1String("Resource/Pages/"), Qt::CaseInsensitive) &&
        !relative.startsWith(QLatin1String("Resource/Global Pages/"), Qt::CaseInsensitive))
        return true;
    const QString path = folder + QLatin1Char('/') + relative;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = FailureReasonText(fw::ReadFailureReason(path));
        return false;
    }
    CWorkArea scratch;
    return LoadPageBytes(file.readAll(), project().m_config.m_nProjectVersion, scratch, why);
}

} // namespace

void CMainFrame::mapProjectCommands()
{
    for (UINT id : {33021u, 32791u})
        MapCommand(id, [this] { OnNewProject(); });
    for (UINT id : {33013u, 32792u})
        MapCommand(id, [this] { OnOpenProject(); });
    for (UINT id : {33047u, 33191u})
        MapCommand(id, [this] { OnCloseProject(); });
    for (UINT id : {33014u, 32945u})
        MapCommand(id, [this] { OnSaveProject(); });
    MapCommand(32793, [this] { OnSaveProjectAs(); });
    MapCommand(32959, [this] { OnExit(); });
    MapCommand(1224, [this] { SaveProjectFiles(); });
    MapCommand(33192, [this] { OnWelcome(); });

    const auto loaded = [](fw::CCmdUI& ui) { ui.Enable(project().m_bLoaded != 0); };
    for (UINT id : {33014u, 32945u, 32793u, 33047u, 33058u, 33062u})
        MapUpdate(id, loaded);
    // The F7 and F9 buttons also wait for a compile to end.
    for (UINT id : {32864u, 32982u})
        MapUpdate(id, [this](fw::CCmdUI& ui) { ui.Enable(project().m_bLoaded && !m_bCompiling); });
    MapUpdate(33192, [](fw::CCmdUI& ui) { ui.Enable(!project().m_bLoaded); });
}

int CMainFrame::askSaveCurrentProject()
{
    const CMultilingual& texts = theApp.m_Multilingual;
    return fw::MessageBox(this, texts.Dialog(21), texts.Dialog(22), MB_YESNOCANCEL);
}

bool CMainFrame::projectHasChanges()
{
    CProjectManager& p = project();
    if (p.m_bLoaded && !p.m_bModified && theApp.m_fileSync.LuaScriptChanged())
        p.m_bModified = 1;
    return p.m_bModified != 0;
}

void CMainFrame::addHistoryRecord()
{
    CWelcome history;
    history.AddToHistory(theApp.m_strProjectPath);
}

// The font library owns the country and code page: "Config.ini" is read
// into it and written from it; a reset returns them to 17 and 256.
void CMainFrame::resetFontLibrary() { theApp.m_fontLibrary.Reset(); }

void CMainFrame::loadProjectFonts() { theApp.m_fontLibrary.LoadProjectFonts(); }

bool CMainFrame::saveFontConfig() { return theApp.m_fontLibrary.SaveFontConfig(); }

int CMainFrame::closeAskingToSave(bool recordHistory)
{
    // The script editor's changes first: saving them changes the project,
    // whose own question follows.
    if (g_pScriptEditor && !g_pScriptEditor->CanCloseProject())
        return IDCANCEL;
    const int answer = projectHasChanges() ? askSaveCurrentProject() : IDNO;
    if (answer == IDCANCEL)
        return IDCANCEL;
    return closeProject(answer == IDYES, recordHistory) ? answer : IDCANCEL;
}

bool CMainFrame::closeProject(bool save, bool recordHistory)
{
    // The window is drawn and its timers run while the close writes the
    // pages, saves and deletes the working copy; after a second a box says
    // so.
    const fw::LongWork work(
        [this] { return CDlgLoading::ForWork(this, theApp.m_Multilingual.Toolbar(ToolbarText::CloseProject)); });
    CProjectManager& p = project();
    if (!save) {
        // The working copy goes with the pages' changes: they are not
        // written into it first.
        p.DiscardPageDocuments();
    } else if (const int why = p.WhyWorkingCopyIsNotOwn()) {
        // Moved away or gone with its disk: nothing can be saved, and the
        // changes stay open until the folder is back.
        theApp.PrintOutput(p.WorkingCopyGoneLine(why));
        return false;
    } else if (!p.SavePageDocuments()) {
        // The working copy is the only place that holds the changes: it is
        // not deleted while a page that keeps its changes could not be
        // written into it.
        theApp.PrintOutput(FillTextMarkers(theApp.m_Multilingual.Output(OutputText::ProjectNotClosed),
                                           {p.GetProjectDir()}));
        return false;
    }
    // The pages stay open until the project is saved: a save that cannot
    // be made leaves every edit where the user left it.
    if (save && !OnSaveProject())
        return false;
    if (save)
        p.DiscardPageDocuments();
    // After the save: a new project's first save makes the file the
    // history records.
    if (recordHistory)
        addHistoryRecord();
    m_wndFileView->ResetToEmptyProject();
    // The editor's script and its files belong to the project that goes.
    if (g_pScriptEditor)
        g_pScriptEditor->OnProjectClosed();
    p.DeleteWorkingCopy();
    p.Reset();
    resetFontLibrary();
    deleteSaveAsLeftovers();
    return true;
}

void CMainFrame::CloseProjectNoSave()
{
    addHistoryRecord();
    closeProject(false);
}

bool CMainFrame::EndOpenEdits()
{
    if (m_wndProperties && m_wndProperties->GetGridView() && !m_wndProperties->GetGridView()->FinishEdit())
        return false;
    if (m_wndFileView && !m_wndFileView->Tree()->EndRename())
        return false;
    return !g_pScriptEditor || !g_pScriptEditor->m_grid || g_pScriptEditor->m_grid->FinishEdit();
}

void CMainFrame::OnNewProject()
{
    if (!EndOpenEdits())
        return;
    CProjectManager& p = project();
    if (p.m_bLoaded && closeAskingToSave(false) == IDCANCEL)
        return;

    // A folder that cannot be made is shown with the reason, and the dialog
    // comes back with what the user typed.
    CDlgCreateProject dialog(this);
    QString location, claimed;
    fw::FolderLock held;
    for (;;) {
        if (fw::DoModal(dialog) != IDOK)
            return;
        location = dialog.m_strLocation + QLatin1Char('/');
        QString unmade, why;
        if (!makeFolderPath(location, &why)) {
            unmade = location;
        } else {
            // Never a fixed number: a copy of that name may be another
            // instance's.
            claimed = CProjectManager::ClaimWorkingCopy(location, dialog.m_strProjectName, &unmade, &held);
            if (!unmade.isEmpty())
                why = whyFolderCannotBeMade(unmade);
        }
        if (unmade.isEmpty())
            break;
        fw::MessageBox(this, GetProjectText(ProjectText::FolderNotMade, unmade, why), QString(),
                       MB_OK | MB_ICONWARNING);
    }
    if (claimed.isEmpty()) {
        fw::MessageBox(this, theApp.m_Multilingual.Dialog(DialogText::CloseOtherProjects));
        return;
    }
    p.Reset();
    const QString workFolder = claimed.mid(claimed.lastIndexOf(u'/') + 1);
    p.m_strProjectName = dialog.m_strProjectName;
    p.m_strWorkFolderName = workFolder;
    p.m_strLocation = location;
    p.AdoptWorkingCopy(location + workFolder, std::move(held));
    p.m_nScreenHeight = dialog.m_nHeight;
    p.m_nScreenWidth = dialog.m_nWidth;
    p.m_nRotation = dialog.m_nRotation;
    p.m_nEnableWave = 1;

    const QString& model = p.m_config.m_strDeviceModel;
    m_wndProperties->BuildAllPropertyGrids();
    m_wndProperties->RelabelAllPropertyGrids();
    if (CDeviceModelTable::IsBitNModel(model)) {
        m_wndProperties->RelabelTouchKeyProperties();
        m_wndProperties->RelabelVirtualKeyProperties();
    }

    fw::FileFailureCapture failure;
    p.m_bLoaded = p.CreateProjectFolders() ? 1 : 0;
    if (!p.m_bLoaded) {
        p.DeleteWorkingCopy();
        theApp.PrintOutput(SaveFailedLine(location + workFolder, failure.Reason()));
        return;
    }
    // No saved folder yet: its first save compares against none.
    p.RememberSavedFolderStamp(CProjectFileSync::SavedFolderStamp(location + dialog.m_strProjectName));
    m_wndFileView->BuildDefaultTree();
    // Before the first VPs and the first save, as an opened project has it.
    showVpAddressesAsModelAsks(*m_wndFileView, model);
    loadProjectFonts();
    fw::PostMessage(m_wndProperties->GetSafeHwnd(), WM_REBUILD_OPTION_LISTS,
                    static_cast<WPARAM>(theApp.m_devModels.GetModelGuiKeyboard(model, p.m_nRotation)), 0);
    PostMessage(WM_FONT_LIST_CHANGED, 0, 0);
    SaveProjectFiles();
    m_wndFileView->AddFirstPage();
    for (int kind : {NODE_VPSTR_ROOT, NODE_VP16_ROOT, NODE_VP32_ROOT}) {
        m_wndFileView->AddAutoVp(m_wndFileView->Root(kind));
        m_wndFileView->AddAutoVp(m_wndFileView->Root(kind));
    }
}

void CMainFrame::OpenProjectWithDialog()
{
    if (!EndOpenEdits())
        return;
    CProjectManager& p = project();
    if (p.m_bLoaded) {
        const bool modified = projectHasChanges();
        const int answer = closeAskingToSave(true);
        if (answer == IDCANCEL)
            return;
        // Dropping the changes leads back to the welcome page, not to the
        // file dialog.
        if (modified && answer == IDNO) {
            RunWelcomePage(this);
            return;
        }
    }
    ClearOutput();
    const QString path =
        fw::GetOpenFileName(this, QString(), QStringLiteral("Project(*.vz9;*.vzk)|*.vz9;*.vzk||"));
    if (path.isEmpty())
        return;
    theApp.m_strProjectPath = path;
    const fw::LongWork work(openBox(this));
    if (!openWorkingCopy(path))
        return;
    projectOpenSequence(OpenVariant::Dialog);
}

bool CMainFrame::openWorkingCopy(const QString& path)
{
    // Each folder's names read once for the open's lookups.
    const fw::FolderLookupScope lookups;
    CProjectManager& p = project();
    // The open refuses a path that names no file without a word: it is
    // said here, with the path as it was given.
    if (!QFileInfo(path).isFile()) {
        fw::MessageBox(this, CProjectManager::ProjectFileNotThereText(path));
        return false;
    }
    if (!p.OpenWorkingCopy(path) || !p.m_bLoaded)
        return false;
    fw::WorkPoint();
    if (!p.UpgradeProject()) {
        p.DeleteWorkingCopy();
        p.Reset();
        return false;
    }
    return p.m_config.m_nProjectVersion == static_cast<uint32_t>(theApp.m_nFileVersionStamp);
}

bool CMainFrame::projectOpenSequence(OpenVariant variant, QString* why)
{
    const fw::FolderLookupScope lookups;
    CProjectManager& p = project();
    const QString treeFile = p.ProjectFile(QStringLiteral(".xml"));
    QString treeDamage;
    fw::WorkPoint();
    const CFileView::TreeFileState treeState = m_wndFileView->LoadTree(treeFile, &treeDamage);
    fw::WorkPoint();
    // A new copy that cannot be read just after Save As made it (its disk
    // taken away) is no project to go on with.
    if (variant == OpenVariant::AfterSaveAs && treeState == CFileView::TreeFileState::Unreadable) {
        if (why)
            *why = OutputTextOf(OutputText::QuotedNotRead, {p.SavedPath(treeFile), treeDamage});
        return false;
    }
    // The tree file's root holds the name the project recorded; a project
    // that took the name of its file shows that name.
    if (treeState == CFileView::TreeFileState::Read)
        m_wndFileView->SetProjectRootText(p.m_strProjectName);

    // "editor.ini": the folder that holds the project's folder.
    CDlgCreateProject::WriteLastLocation(parentOf(parentOf(theApp.m_strProjectPath)));

    const QString& model = p.m_config.m_strDeviceModel;
    if (variant != OpenVariant::AfterSaveAs) {
        m_wndProperties->BuildAllPropertyGrids();
        m_wndProperties->RelabelAllPropertyGrids();
    }
    fw::WorkPoint();
    loadProjectFonts();
    fw::WorkPoint();
    p.m_usrBinTable.LoadUsrBinIndex();
    fw::WorkPoint();
    if (variant != OpenVariant::Dialog || theApp.m_devModels.GetModelUserBin(model, p.m_nRotation))
        p.m_luaScriptTable.LoadLuaIndex();
    fw::WorkPoint();
    showVpAddressesAsModelAsks(*m_wndFileView, model);
    // Rebuilt from the tables, so after the user files and scripts are read
    // and the display form is chosen.
    m_wndFileView->RecoverTreeFile(treeFile, treeState, treeDamage);
    fw::WorkPoint();
    fw::PostMessage(m_wndProperties->GetSafeHwnd(), WM_REBUILD_OPTION_LISTS,
                    static_cast<WPARAM>(theApp.m_devModels.GetModelGuiKeyboard(model, p.m_nRotation)), 0);
    if (variant != OpenVariant::AfterSaveAs)
        PostMessage(WM_FONT_LIST_CHANGED, 0, 0);
    addHistoryRecord();
    return true;
}

void CMainFrame::OnCopyProjectFolder()
{
    // Sent by the open while its copy runs; a message that comes after the
    // copy (posted by anyone) has nothing to show.
    const CProjectManager& p = project();
    if (!p.CopyUnderWay())
        return;
    CDlgLoading progress(this);
    // Ten files or fewer: no box, and the open waits for the short copy.
    if (!progress.InitCopyProgress(p.m_strCopySource, p.m_strCopyTarget))
        return;
    // The copy counts what it has copied, so that the box need not walk the
    // new folder on a slow disk; it ends with the copy, however the copy
    // ends, and a box closed through the window system before comes back.
    progress.CountWith([&p] { return p.FilesCopied(); });
    progress.EndWhen([&p] { return !p.CopyUnderWay(); });
    do {
        fw::DoModal(progress);
        // A box answered without showing (no screen) is not asked for again
        // and again while the copy lasts: the open waits for the copy here,
        // serving the window's events as the box would.
        if (!progress.WasShown() && p.CopyUnderWay()) {
            QEventLoop wait;
            QTimer poll;
            poll.setInterval(2);
            QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
                if (!p.CopyUnderWay())
                    wait.quit();
            });
            poll.start();
            wait.exec();
        }
    } while (p.CopyUnderWay());
}

void CMainFrame::ShowCopyProgress() { OnCopyProjectFolder(); }

void CMainFrame::OnOpenProjectPath()
{
    ClearOutput();
    if (project().m_bLoaded)
        return;
    const fw::LongWork work(openBox(this));
    if (!openWorkingCopy(theApp.m_strProjectPath))
        return;
    projectOpenSequence(OpenVariant::StoredPath);
}

bool CMainFrame::OpenProjectFile(const QString& path, QString* why)
{
    theApp.m_strProjectPath = path;
    ClearOutput();
    const fw::LongWork work(openBox(this));
    return openWorkingCopy(path) && projectOpenSequence(OpenVariant::AfterSaveAs, why);
}

void CMainFrame::OnWelcomeCommand(WPARAM command)
{
    if (command == CWelcome::kOpenProjectCommand)
        OnOpenProject();
    else if (command == CWelcome::kNewProjectCommand)
        OnNewProject();
}

void CMainFrame::OnWelcome() { RunWelcomePage(this); }

void CMainFrame::OnCloseProject()
{
    if (!EndOpenEdits())
        return;
    CProjectManager& p = project();
    // A project whose folder is gone closes at once, unless it holds
    // changes: a folder moved or a disk taken away may come back, and the
    // user is asked as for any other.
    if (!p.ProjectDirExists() && !p.m_bModified) {
        CloseProjectNoSave();
        RunWelcomePage(this);
        return;
    }
    if (!p.m_bLoaded || closeAskingToSave(true) == IDCANCEL)
        return;
    RunWelcomePage(this);
}

bool CMainFrame::OnSaveProject()
{
    if (!EndOpenEdits())
        return false;
    const fw::FolderLookupScope lookups;
    // The window is drawn and its timers run while the save writes; after
    // a second the box says so.
    const fw::LongWork work([this] { return CDlgLoading::ForWork(this, theApp.m_Multilingual.Dialog(15)); });
    CProjectManager& p = project();
    if (!p.m_bLoaded)
        return false;
    const bool changes = projectHasChanges();
    const unsigned begun = p.m_bModified.Sets();
    if (!changes) {
        // Nothing to save, in place or under another name.
        theApp.PrintOutput(theApp.m_Multilingual.Output(47));
    } else {
        QString other;
        switch (p.FindOtherWorkingCopy(&other)) {
        case CProjectManager::OtherCopy::OtherEditor:
            return SaveProjectAs(GetProjectText(ProjectText::SaveAsOtherEditor));
        case CProjectManager::OtherCopy::TempFolder:
            return SaveProjectAs(GetProjectText(ProjectText::SaveAsTempFolder, other));
        case CProjectManager::OtherCopy::None:
            break;
        }
        if (!saveInPlace())
            return false;
    }
    noteProjectSaved(begun);
    return true;
}

void CMainFrame::noteProjectSaved(unsigned begun)
{
    CProjectManager& p = project();
    // A change made while the save ran may be in none of the files it
    // wrote: the project keeps it as a change still to save.
    m_bChangedDuringSave = p.m_bModified.Sets() != begun;
    if (m_bChangedDuringSave)
        theApp.PrintOutput(GetProjectText(ProjectText::ChangedDuringSave));
    else
        p.m_bModified = 0;
    theApp.m_strProjectPath = p.ProjectFileIn(p.GetOriginalProjectDir() + QLatin1Char('/'), QStringLiteral(".vz9"));
}

// The working copy's files, the mirror of the saved folder and the saved
// folder itself; a step that failed has printed why, and the saved folder
// is not touched after files that could not be written or a mirror that
// could not be brought up to date.
bool CMainFrame::saveInPlace()
{
    // The check comes first: a folder of the copy that is gone would have
    // the files' writing fail before it.
    if (!workingCopyHoldsTheProject(project().GetOriginalProjectDir()) || !SaveProjectFiles())
        return false;
    CProjectFileSync& sync = theApp.m_fileSync;
    bool saved = sync.SaveToSavedFolder(1);
    if (!saved && sync.SavedFolderGone()) {
        // Renamed, moved or deleted while the project was open: nothing is
        // made in its place before the user has said what to do.
        const QString folder = project().GetOriginalProjectDir();
        const int answer = fw::MessageBox(this, GetProjectText(ProjectText::SavedFolderGoneAsk, folder),
                                          theApp.m_strProductName, MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDYES)
            return sync.SaveToSavedFolder(1, false, true);
        sync.PrintNotReplaced();
        if (answer == IDNO)
            return SaveProjectAs(GetProjectText(ProjectText::SaveAsSavedFolderGone));
        theApp.PrintOutput(GetProjectText(ProjectText::ProjectNotSaved));
        return false;
    }
    if (saved || !sync.SavedFolderChangedElsewhere())
        return saved;
    if (sync.SavedFolderChangedByOtherProgram())
        return saveOverOtherProgramsChanges();
    // Another editor saved into the saved folder since this one opened it,
    // or this copy cannot tell: that work is not replaced unasked. Where
    // only files this editor did not write changed there, the question
    // names them instead; a save keeps them either way.
    const bool unknown = sync.SavedFolderStateUnknown();
    const bool othersFiles = sync.SavedFolderHoldsOthersFilesOnly();
    const QString folder = project().GetOriginalProjectDir();
    const QStringList files = sync.OthersFiles();
    QString question;
    if (othersFiles) {
        question = GetProjectText(ProjectText::OthersFilesAsk, folder, files.join(QStringLiteral(", ")));
        project().OthersFilesNamed().unite(QSet<QString>(files.begin(), files.end()));
    } else {
        question = GetProjectText(unknown ? ProjectText::StampUnknownAsk : ProjectText::ChangedElsewhereAsk, folder,
                                  folder + QStringLiteral(".bak"));
    }
    const int answer = fw::MessageBox(this, question, theApp.m_strProductName, MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDNO)
        return sync.SaveToSavedFolder(1, true);
    // Said once answered, where it stays true: the saved folder is kept.
    sync.PrintNotReplaced();
    if (answer == IDYES)
        return SaveProjectAs(GetProjectText(othersFiles ? ProjectText::SaveAsOthersFiles
                                            : unknown   ? ProjectText::SaveAsStampUnknown
                                                        : ProjectText::SaveAsChangedElsewhere));
    theApp.PrintOutput(GetProjectText(ProjectText::ProjectNotSaved));
    return false;
}

bool CMainFrame::saveOverOtherProgramsChanges()
{
    CProjectFileSync& sync = theApp.m_fileSync;
    const QString folder = project().GetOriginalProjectDir();
    const QString kept = CProjectFileSync::KeptFolder(folder);
    const QString comma = QStringLiteral(", ");
    const QStringList changed = sync.ChangedFiles();
    const QStringList removed = sync.RemovedFiles();
    // What the editor writes from what it holds is written again by the
    // save: a version made elsewhere is kept, never taken. So is a page
    // file the other program left in a form no page reads in.
    QStringList takeable, notTaken, unreadable;
    for (const QString& file : changed) {
        QString why;
        if (CProjectFileSync::IsWrittenFromProject(file))
            notTaken << file;
        else if (!pageFileReads(folder, file, &why))
            unreadable << GetProjectText(ProjectText::PageNotReadPart, file, why);
        else
            takeable << file;
    }
    QStringList parts;
    if (!changed.isEmpty())
        parts << GetProjectText(ProjectText::ChangedFilesPart, changed.join(comma));
    if (!removed.isEmpty())
        parts << GetProjectText(ProjectText::RemovedFilesPart, removed.join(comma));
    if (!notTaken.isEmpty())
        parts << GetProjectText(ProjectText::NotTakenFilesPart, kept, notTaken.join(comma));
    if (!unreadable.isEmpty())
        parts << GetProjectText(ProjectText::NotTakenPagesPart, kept, unreadable.join(comma));
    const QString question =
        GetProjectText(ProjectText::ChangedByOtherProgramAsk, {folder, parts.join(QLatin1Char('\n')), kept});
    const int answer = fw::MessageBox(this, question, theApp.m_strProductName, MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer != IDYES && answer != IDNO) {
        sync.PrintNotReplaced();
        theApp.PrintOutput(GetProjectText(ProjectText::ProjectNotSaved));
        return false;
    }
    if (answer == IDYES && !takeable.isEmpty()) {
        QStringList taken;
        const bool tookAll = sync.TakeFromSavedFolder(takeable, &taken);
        showTakenFiles(taken);
        if (!tookAll)
            return false;
    }
    return sync.SaveKeepingChangedFiles(1);
}

void CMainFrame::showTakenFiles(const QStringList& taken)
{
    if (taken.isEmpty())
        return;
    CProjectManager& p = project();
    const QString working = p.GetProjectDir();
    const QSet<QString> files(taken.begin(), taken.end());
    // The page's window goes without writing the page and opens again from
    // the file taken.
    QStringList reopen;
    const std::vector<CPageDocumentLink*> documents = theApp.GetPageDocuments();
    for (CPageDocumentLink* d : documents) {
        const CWorkArea* area = d->GetWorkArea();
        const QString file = area ? p.PageFile(area->m_strPageName) : QString();
        if (file.startsWith(working) && files.contains(file.mid(working.size()))) {
            reopen << d->GetTitle();
            d->DiscardDocument();
        }
    }
    // The properties pane shows no element of a page that went.
    if (!reopen.isEmpty())
        ShowElementProperties(0, nullptr);
    for (const QString& title : reopen)
        m_wndFileView->OpenPageDocument(p.PageFile(title), title, nullptr);
    // Pictures are read again at the next paint, which this asks for.
    m_wndFileView->RefreshOpenPageBackgrounds();
    for (CPageDocumentLink* d : theApp.GetPageDocuments())
        if (CWorkArea* area = d->GetWorkArea())
            area->InvalidateAll();
}

bool CMainFrame::workingCopyHoldsTheProject(const QString& target)
{
    // Files deleted from the working copy while the project was open (a
    // cleaning tool, a user's file manager) would be deleted from the
    // saved folder, or left out of a Save As: nothing is saved, and they
    // come back from the saved folder, which still holds them.
    CProjectManager& p = project();
    const QStringList missing = p.NamedFilesMissingFromWorkingCopy();
    if (missing.isEmpty())
        return true;
    theApp.PrintOutput(GetProjectText(ProjectText::SaveStoppedFilesGone,
                                      {target, withoutSlash(p.GetProjectDir()), missing.join(QStringLiteral(", "))}));
    p.BringBackFromSavedFolder(missing);
    return false;
}

bool CMainFrame::SaveProjectFiles()
{
    CProjectManager& p = project();
    if (const int why = p.WhyWorkingCopyIsNotOwn()) {
        theApp.PrintOutput(p.WorkingCopyGoneLine(why));
        return false;
    }
    QString failed;
    int reason = 0;
    if (writeProjectFiles(&failed, &reason))
        return true;
    theApp.PrintOutput(SaveFailedLine(failed, reason));
    return false;
}

bool CMainFrame::writeProjectFiles(QString* failedFile, int* reason)
{
    CProjectManager& p = project();
    p.m_config.m_nProjectVersion = static_cast<uint32_t>(theApp.m_nFileVersionStamp);
    const QString folder = p.GetProjectDir();
    // Under the names they were found under, in whatever case.
    const QString treeFile = p.ProjectFileIn(folder, QStringLiteral(".xml"));
    const QString projectFile = p.ProjectFileIn(folder, QStringLiteral(".vz9"));
    // Each file with the reason of the first failure its writing met.
    QStringList failed;
    QList<int> reasons;
    const auto write = [&](const QString& file, const std::function<bool()>& work) {
        fw::WorkPoint();
        fw::FileFailureCapture failure;
        if (work())
            return;
        failed << file;
        reasons << failure.Reason();
    };
    write(treeFile, [&] { return m_wndFileView->SaveTree(treeFile); });
    write(p.GetPagesDir(), [&] { return p.SavePageDocuments(); });
    QString why;
    write(projectFile, [&] { return p.SaveProjectFile(&why); });
    if (!failed.isEmpty() && failed.last() == projectFile && reasons.last() == 0 && !why.isEmpty())
        failed.last() += QStringLiteral(" (") + why + QLatin1Char(')');
    write(p.GetFontDir() + QStringLiteral("fconfg.qxf"), [&] { return saveFontConfig(); });
    write(folder + QStringLiteral("Usrbin.qxb"), [&] { return p.m_usrBinTable.SaveUsrBinIndex(); });
    write(folder + QStringLiteral("luaScript.qxb"), [&] { return p.m_luaScriptTable.SaveLuaIndex(); });

    // After a Save As the files of the previous name go, once those of the
    // new name are there.
    const QString& previous = p.m_strPrevProjectName;
    if (!previous.isEmpty() && previous != p.m_strProjectName) {
        for (const char* extension : {".xml", ".vz9"}) {
            const QString current = p.ProjectFileIn(folder, QLatin1String(extension));
            const QString old = fw::FileIn(folder, previous + QLatin1String(extension));
            // A name that differs only in case was written over, not beside.
            if (old != current && QFileInfo::exists(current) && QFileInfo::exists(old))
                QFile::remove(old);
        }
    }
    if (failed.isEmpty())
        return true;
    *failedFile = failed.first();
    *reason = reasons.first();
    return false;
}

CMainFrame::SaveAsSource CMainFrame::saveAsSource(const QString& path, const QString& folder, int notOwn,
                                                 QString* source)
{
    CProjectManager& p = project();
    const QString copy = withoutSlash(p.GetProjectDir());
    if (!notOwn) {
        *source = p.m_strLocation + p.m_strWorkFolderName;
        return workingCopyHoldsTheProject(path) ? SaveAsSource::WorkingCopy : SaveAsSource::None;
    }
    // A working copy moved away (renamed by another program, or by an
    // editor on another machine) is saved from where it is now: this
    // editor still holds it open.
    if (const QString movedTo = p.WorkingCopyNowAt(); !movedTo.isEmpty()) {
        if (isInsideFolder(folder, movedTo + u'/')) {
            fw::MessageBox(this, theApp.m_Multilingual.Dialog(220), QString(), MB_OK | MB_ICONWARNING);
            return SaveAsSource::AskAgain;
        }
        if (!p.WriteInto(movedTo, [&] { return workingCopyHoldsTheProject(path); }))
            return SaveAsSource::None;
        theApp.PrintOutput(GetProjectText(ProjectText::SaveAsFromMovedCopy, {copy, movedTo, path}));
        *source = movedTo;
        return SaveAsSource::MovedCopy;
    }
    // Gone altogether (deleted, or gone with its disk): what this editor
    // holds (the project file, the tree, the open pages and the indexes it
    // writes) is saved over the project's last save.
    const QString saved = p.GetOriginalProjectDir();
    *source = QFileInfo(saved).isDir() && !QFileInfo(saved).isSymLink() ? saved : QString();
    theApp.PrintOutput(GetProjectText(source->isEmpty() ? ProjectText::SaveAsFromWhatIsHeldAlone
                                                        : ProjectText::SaveAsFromWhatIsHeld,
                                      {copy, FailureReasonText(notOwn), path, saved}));
    return SaveAsSource::WhatIsHeld;
}

void CMainFrame::deleteSaveAsLeftovers()
{
    m_saveAsLeftovers.removeIf([](const QPair<QString, QString>& left) {
        const fw::FolderResult gone = fw::DeleteFolder(left.first, left.second);
        // One refused (its place is no longer what it was) is never tried again.
        return gone.ok || !gone.refusal.isEmpty();
    });
}

bool CMainFrame::SaveProjectAs(const QString& why)
{
    if (!EndOpenEdits())
        return false;
    CProjectManager& p = project();
    deleteSaveAsLeftovers();
    if (!p.m_bLoaded)
        return false;
    // A cancelled Save As saves a changed script as it saves other changes.
    projectHasChanges();
    const CMultilingual& texts = theApp.m_Multilingual;
    for (;;) {
        QString path = fw::GetSaveFileName(this, why, QStringLiteral("Save as all(*.vz9)|*.vz9||"), QString());
        if (path.isEmpty()) {
            // Cancelled: a modified project is saved in place, unless the
            // Save As stood for a save in place that must not be made; an
            // unchanged one has nothing to save or to keep.
            if (!p.m_bModified)
                return false;
            if (why.isEmpty() && !p.HasOtherWorkingCopy()) {
                const unsigned begun = p.m_bModified.Sets();
                if (!saveInPlace())
                    return false;
                noteProjectSaved(begun);
                return true;
            }
            theApp.PrintOutput(GetProjectText(ProjectText::SaveAsCancelled));
            return false;
        }
        const QFileInfo chosen(path);
        QString name = chosen.fileName();
        const QString folder = chosen.path() + QLatin1Char('/');
        if ((folder + QLatin1Char('/')).contains(p.GetProjectDir()) || isInsideFolder(folder, p.GetProjectDir())) {
            fw::MessageBox(this, texts.Dialog(220), QString(), MB_OK | MB_ICONWARNING);
            continue;
        }
        if (path.endsWith(QLatin1String(".vz9")))
            path.chop(4);
        if (name.endsWith(QLatin1String(".vz9")))
            name.chop(4);
        if (QFileInfo::exists(path)) {
            fw::MessageBox(this, texts.Dialog(221), QString(), MB_OK | MB_ICONWARNING);
            continue;
        }
        // A name whose working copy or left-over names the file system
        // there would not take: the new project could never be opened.
        if (const QString tooLong = CProjectManager::ProjectNameTooLongText(parentOf(path), name); !tooLong.isEmpty()) {
            fw::MessageBox(this, tooLong, QString(), MB_OK | MB_ICONWARNING);
            continue;
        }

        // The working copy stays the copy of this project under its own
        // name, so that a kill from here on leaves it a left-over of this
        // project and of nothing else: the new project is made under a
        // hidden name beside its folder, from a copy of the working copy
        // into which the project's files are written under the new name,
        // and appears whole under its name. Only a whole working copy, the
        // folder this editor made, is copied. The script editor's changes
        // go with it when the user wants them.
        if (g_pScriptEditor && !g_pScriptEditor->CanCloseProject())
            return false;
        const int notOwn = p.WhyWorkingCopyIsNotOwn();
        QString source;
        if (const SaveAsSource from = saveAsSource(path, folder, notOwn, &source); from == SaveAsSource::None)
            return false;
        else if (from == SaveAsSource::AskAgain)
            continue;
        const QString oldName = p.m_strProjectName;
        const QString oldPrevious = p.m_strPrevProjectName;
        const auto takeOldName = [&] {
            p.m_strProjectName = oldName;
            p.m_strPrevProjectName = oldPrevious;
            m_wndFileView->SetProjectRootText(oldName);
        };
        const QString parent = parentOf(path);
        fw::FolderLock held;
        fw::FileFailureCapture failure;
        const QString staging = fw::MakeStagingFolder(parent, QStringLiteral("saveas"), &held);
        // Another machine's open there, which the lock does not reach,
        // leaves it be while it is being made.
        fw::KeptFolderNote stagingNote;
        if (!staging.isEmpty())
            KeepInUseNote(stagingNote, held);
        bool made = false;
        QString failedFile = path;
        int reason = failure.Reason();
        // Why the copy was refused before it wrote anything (two names the
        // new place would take for one).
        QString refusal;
        // The file of the project the copy could not read, inside it.
        QString unreadable;
        if (!staging.isEmpty()) {
            fw::CopyFolderOptions options = CProjectManager::ProjectCopyOptions();
            options.writable = true;
            // A file unchanged since the last save that cannot be read is
            // read from the saved folder.
            options.copyInstead = [&p](const QString& file) { return p.SavedCopyOfUnchangedFile(file); };
            // Nothing to start from (a new project's copy gone before its
            // first save): the files this editor holds are all there is.
            const fw::FolderResult copied =
                source.isEmpty() ? fw::FolderResult{true} : fw::CopyFolder(source, staging, options);
            CProjectManager::ReportLeftOutLinks(copied);
            reason = copied.reason;
            refusal = copied.refusal;
            // A file of the project that could not be read (its disk gone
            // for a moment, a read error) is named as such, not as a
            // failed write of the new project.
            const QString sourceFolder = QDir::cleanPath(source) + u'/';
            if (!copied.ok && refusal.isEmpty() && failure.Failed() && failure.Path().startsWith(sourceFolder))
                unreadable = failure.Path().mid(sourceFolder.size());
            if (copied.ok) {
                p.m_strPrevProjectName = oldName;
                p.m_strProjectName = name;
                m_wndFileView->SetProjectRootText(name);
                QString failedInStaging;
                made = p.WriteInto(staging, [&] { return writeProjectFiles(&failedInStaging, &reason); });
                // A file of the new project is named where it is to be.
                if (!made && failedInStaging.startsWith(staging))
                    failedFile = path + failedInStaging.mid(staging.size());
                failure.Clear();
                stagingNote.Stop(true);
                // The reason of each step as it failed, not as errno is
                // by the time the line is made.
                int why = 0;
                bool taken = false;
                if (made && !fw::SyncFolderEntries(staging, &why)) {
                    made = false;
                    reason = why;
                } else if (made && !fw::RenameNoReplace(staging, path, &taken)) {
                    made = false;
                    reason = taken ? EEXIST : failure.Reason();
                }
            }
        }
        // The new folder's lock goes before it is opened, which takes it.
        stagingNote.Stop(true);
        held.Release();
        if (!made) {
            // The open project stays as it was; the part of the new one that
            // was made goes.
            if (!staging.isEmpty() && !fw::DeleteFolder(staging, parent).ok)
                m_saveAsLeftovers.append({staging, parent});
            takeOldName();
            theApp.PrintOutput(!refusal.isEmpty()
                                   ? FillTextMarkers(texts.Output(OutputText::ErrorLine), {refusal})
                               : !unreadable.isEmpty()
                                   ? GetProjectText(ProjectText::SaveAsSourceUnreadable,
                                                    {unreadable, path, FailureReasonText(failure.Reason())})
                                   : SaveFailedLine(failedFile, reason));
            return false;
        }
        fw::SyncFolderEntries(parent);
        takeOldName();
        // The project as it stands goes into its working copy, under its
        // own name, as a save's first step writes it: should the new
        // project not open from its place (a stick pulled just then), the
        // project is taken back from there with all its changes. A working
        // copy that does not take it (a disk turned read-only, a full one)
        // keeps the Save As from nothing: the new project is all there is
        // to go on with then.
        // A copy moved away keeps nothing at its old place, where another
        // folder may stand now.
        QString notKept = FailureReasonText(notOwn ? notOwn : fw::WhyFolderTakesNoNewFiles(p.GetProjectDir()));
        if (notKept.isEmpty()) {
            QString failedFile;
            int notKeptReason = 0;
            if (!writeProjectFiles(&failedFile, &notKeptReason))
                notKept = notKeptReason ? FailureReasonText(notKeptReason) : failedFile;
        }
        return reopenAfterSaveAs(path + QLatin1Char('/') + name + QStringLiteral(".vz9"), path, oldName, notKept);
    }
}

bool CMainFrame::reopenAfterSaveAs(const QString& newFile, const QString& newFolder, const QString& oldName,
                                   const QString& notKept)
{
    CProjectManager& p = project();
    const QString copy = withoutSlash(p.GetProjectDir());
    CProjectManager::HeldWorkingCopy kept;
    if (notKept.isEmpty())
        kept = p.HoldWorkingCopy();
    const QString oldPath = theApp.m_strProjectPath;
    CloseProjectNoSave();
    QString why;
    if (OpenProjectFile(newFile, &why) && p.m_bLoaded) {
        p.DeleteHeldCopy(kept);
        theApp.PrintOutput(theApp.m_Multilingual.Output(41));
        return true;
    }
    // What the open made of the new copy goes; the project comes back from
    // its own working copy, with its changes, as it was before the Save As.
    if (p.m_bLoaded)
        closeProject(false);
    else
        p.Reset();
    const QString shownWhy = why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')';
    if (!kept.IsHeld()) {
        theApp.PrintOutput(GetProjectText(ProjectText::SaveAsNotReopenedNothingOpen,
                                          {newFolder, shownWhy, copy, notKept, newFile}));
        return false;
    }
    theApp.m_strProjectPath = oldPath;
    if (p.TakeBackHeldCopy(kept)) {
        projectOpenSequence(OpenVariant::AfterSaveAs);
        p.m_bModified = 1;
        theApp.PrintOutput(GetProjectText(ProjectText::SaveAsNotReopened, {newFolder, shownWhy, oldName}));
    }
    return false;
}

bool CMainFrame::OnClose()
{
    // A download that ran on would write the module's disk for a program
    // that is gone, and stopping it half-way would leave the disk half
    // written: the window stays until it has ended.
    if (m_pDlgUsb && m_pDlgUsb->IsBusy()) {
        fw::MessageBox(this, theApp.m_Multilingual.Dialog(181), theApp.m_strProductName, MB_OK);
        return false;
    }
    if (!EndOpenEdits())
        return false;
    CProjectManager& p = project();
    if ((p.ProjectDirExists() || p.m_bModified) && p.m_bLoaded && closeAskingToSave(true) == IDCANCEL)
        return false;
    // The program must not end while the files a save replaced are being
    // deleted on the synchroniser's thread; the wait says so.
    theApp.m_fileSync.WaitForReplacedFiles();
    deleteSaveAsLeftovers();
    return true;
}

void CMainFrame::OnProjectSaved()
{
    if (std::exchange(m_bChangedDuringSave, false))
        return;
    if (project().m_bLoaded)
        theApp.PrintOutput(theApp.m_Multilingual.Output(41));
}
