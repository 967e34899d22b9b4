// Start-up and shutdown of the application object.
#include "app/CMainFrame.h"
#include "app/CWelcome.h"
#include "app/Startup.h"
#include "app/core/CCorvaneApp.h"
#include "fw/sys/Profile.h"
#include "fw/ui/DialogHook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

CDiskAccessHooks systemHooks()
{
    return {[] { return fw::DiskAccessOfUser(); }};
}

fw::DiskAccessWay notedWay = fw::DiskAccessWay::Udisks;

} // namespace

CDiskAccessHooks& DiskAccessHooks()
{
    static CDiskAccessHooks hooks = systemHooks();
    return hooks;
}

void ResetDiskAccessHooks() { DiskAccessHooks() = systemHooks(); }

bool IsUserAdministrator() { return DiskAccessHooks().accessWay() == fw::DiskAccessWay::Direct; }

bool NeedsElevationForOs() { return true; }

bool EnableManageVolumePrivilege() { return IsUserAdministrator(); }

fw::DiskAccessWay NoteDiskAccess()
{
    notedWay = DiskAccessHooks().accessWay();
    return notedWay;
}

fw::DiskAccessWay NotedDiskAccess() { return notedWay; }

QString CommandLineFileName(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith('-'))
            continue;
        // The path is kept in the history and "editor.ini", which outlive
        // the working folder it was given against.
        return arguments[i].isEmpty() ? QString() : QDir::cleanPath(QDir::current().absoluteFilePath(arguments[i]));
    }
    return QString();
}

bool CCorvaneApp::InitInstance()
{
    // The file is handled here, after the window is shown, never by the
    // framework.
    const QString fileName = CommandLineFileName(QCoreApplication::arguments());
    // The download opens the module's disk directly or through udisks2,
    // whichever applies; nothing here asks for more.
    NoteDiskAccess();

    QCoreApplication::setOrganizationName(QString::fromLatin1(fw::kProfileCompany));
    QCoreApplication::setApplicationName(QString::fromLatin1(fw::kProfileApplication));

    LoadElementLimits();
    // Values set back to their defaults are told once the output pane is
    // there.
    const QStringList settingNotes = m_editorState.Load(GetUserFolder());
    m_bEditorStateLoaded = true;

    auto* frame = new CMainFrame;
    if (!frame->LoadFrame()) {
        delete frame;
        return false;
    }
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    for (const QString& line : settingNotes)
        PrintOutput(line);
    RefreshFileAssociation();
    frame->raise();
    frame->activateWindow();
    OpenCommandLineFile(fileName);
    return true;
}

void CCorvaneApp::OpenCommandLineFile(const QString& fileName)
{
    if (fileName.isEmpty()) {
        RunWelcomePage(nullptr);
        return;
    }
    if (!QFileInfo::exists(fileName))
        return;
    const qsizetype dot = fileName.lastIndexOf('.');
    const QString extension = dot < 0 ? fileName : fileName.mid(dot);
    if (extension == QLatin1String(".vzk") || extension == QLatin1String(".vz9")) {
        m_strProjectPath = fileName;
        PostMainWindowMessage(WM_OPEN_PROJECT_PATH);
        return;
    }
    fw::MessageBox(CMainFrame::GetMainFrame(),
                   m_Multilingual.Dialog(DialogText::UnknownProjectFileExtension) + QStringLiteral(" (") + extension +
                       ')');
}

int CCorvaneApp::ExitInstance()
{
    // A backup still copying prints through members that go before the
    // project object: it ends here, while they are all there.
    m_projectManager.WaitForBackups();
    // Settings that were never read would be written as the defaults over
    // the user's own.
    if (m_bEditorStateLoaded)
        m_editorState.Save(GetUserFolder());
    return 0;
}
