// Start-up and shutdown of the application object.
#include "app/CMainFrame.h"
#include "app/CWelcome.h"
#include "app/Startup.h"
#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "fw/files/FileGroup.h"
#include "fw/sys/Profile.h"
#include "fw/ui/DialogHook.h"
#include "project/FileGroupTelling.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <mutex>
#include <vector>

namespace {

// What the recoveries of start-up did (the per-user configuration folder
// is swept at its first use, before the settings file is read and before
// the output pane exists): told to standard error as it happens, and kept
// to be told again in the pane, in the language the settings give.
std::mutex g_startupOutcomesLock;
std::vector<fw::FileGroupOutcome> g_startupOutcomes;

void holdStartupOutcome(const fw::FileGroupOutcome& outcome)
{
    {
        std::lock_guard<std::mutex> lock(g_startupOutcomesLock);
        g_startupOutcomes.push_back(outcome);
    }
    TellFileGroupOutcome(outcome);
}

// From here on the recoveries tell the output pane at once; what they did
// before is told there now.
void tellHeldStartupOutcomes()
{
    fw::SetFileGroupTeller(&TellFileGroupOutcome);
    std::vector<fw::FileGroupOutcome> held;
    {
        std::lock_guard<std::mutex> lock(g_startupOutcomesLock);
        held.swap(g_startupOutcomes);
    }
    for (const fw::FileGroupOutcome& outcome : held)
        TellFileGroupOutcome(outcome);
}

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

    // What the recoveries of the configuration folder did, and values of
    // the settings set back to their defaults, are told once the output
    // pane is there, in the language the settings give.
    fw::SetFileGroupTeller(&holdStartupOutcome);
    LoadElementLimits();
    const QStringList settingNotes = m_editorState.Load(GetUserFolder());
    m_bEditorStateLoaded = true;

    auto* frame = new CMainFrame;
    if (!frame->LoadFrame()) {
        delete frame;
        tellHeldStartupOutcomes();
        return false;
    }
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    tellHeldStartupOutcomes();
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
    // The extension of the file's own name: a folder on the way may hold a
    // "." too. In any case, as the file dialog takes it: the Windows
    // program's projects are often named in capitals.
    const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? fileName : name.mid(dot);
    if (extension.compare(QLatin1String(".vzk"), Qt::CaseInsensitive) == 0 ||
        extension.compare(QLatin1String(".vz9"), Qt::CaseInsensitive) == 0) {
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
    if (!m_bEditorStateLoaded)
        return 0;
    // A folder the user cannot write or a full disk is said with its
    // reason; the user may put it right and try again.
    QString why;
    while (!m_editorState.Save(GetUserFolder(), &why)) {
        const QString text = OutputTextOf(OutputText::SettingsNotSaved, {why});
        if (fw::MessageBox(nullptr, text, m_strProductName, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            break;
    }
    return 0;
}
