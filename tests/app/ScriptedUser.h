#pragma once
// A user who answers every dialog of the project commands from a script,
// and a main window whose program folder and projects live in a temporary
// folder. Every dialog shown is logged by kind: "prompt" (the save prompt),
// "new" (the new-project dialog), "open" and "save" (file dialogs),
// "welcome" (the welcome page) and "box:<text>" for any other message box.
#include "app/CMainFrame.h"
#include "app/COutputWnd.h"
#include "app/CWelcome.h"
#include "dialogs/CDlgCreateProject.h"
#include "dialogs/CDlgLoading.h"
#include "fw/sys/ProgramFolder.h"
#include "fw/ui/DialogHook.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <ostream>
#include <functional>
#include <memory>

struct ScriptedUser {
    int saveAnswer = IDCANCEL;       // the save prompt
    bool acceptNewProject = true;    // OK or Cancel of the new-project dialog
    int newProjectOks = -1;          // OK that many times, then Cancel; -1 always
    QString newProjectName = "Demo";
    QString newProjectLocation;      // chosen with the dialog's "..." button
    // The screen and model chosen in the new-project dialog; none: its defaults.
    std::function<void(CDlgCreateProject&)> chooseNewProjectModel;
    // The name and location the new-project dialog showed each time it
    // opened, as "name|location".
    std::vector<QString> newProjectShown;
    // The folder-copy progress boxes run (shown until they close): the
    // files each counted, and whether it closed itself with OK.
    std::vector<std::pair<int, bool>> progressBoxes;
    // false: each progress box is answered at once without showing, as
    // where no screen can show it (recorded as not closed by itself).
    bool runProgressBoxes = true;
    std::deque<QString> openPaths;   // file dialogs; empty: cancelled
    std::deque<QString> savePaths;
    std::deque<QStringList> openFileLists; // the multiple-selection open dialog
    // What the user does on the welcome page; the default cancels it.
    std::function<int(CWelcome&)> onWelcome;
    // Any other modal dialog; the default cancels it.
    std::function<int(QDialog&)> onOtherModal;
    // A message box it answers itself (logged as "box:<text>"); 0 leaves
    // the box to the rules above.
    std::function<int(const fw::DialogRequest&)> onBox;
    // The captions of the save-file dialogs shown.
    std::vector<QString> saveCaptions;
    std::vector<QString> log;

    ScriptedUser()
    {
        fw::SetDialogHook([this](const fw::DialogRequest& r) { return answer(r); });
    }
    ~ScriptedUser() { fw::SetDialogHook({}); }

    int count(const QString& kind) const { return static_cast<int>(std::count(log.begin(), log.end(), kind)); }

    fw::DialogAnswer answer(const fw::DialogRequest& r)
    {
        fw::DialogAnswer a;
        switch (r.kind) {
        case fw::DialogKind::MessageBox:
            if (const int own = onBox ? onBox(r) : 0) {
                log.push_back("box:" + r.text);
                a.result = own;
            } else if ((r.type & 0xF) == MB_YESNOCANCEL) {
                log.push_back("prompt");
                a.result = saveAnswer;
            } else {
                log.push_back("box:" + r.text);
                a.result = IDOK;
            }
            break;
        case fw::DialogKind::OpenFile:
        case fw::DialogKind::SaveFile: {
            auto& queue = r.kind == fw::DialogKind::OpenFile ? openPaths : savePaths;
            log.push_back(r.kind == fw::DialogKind::OpenFile ? "open" : "save");
            if (r.kind == fw::DialogKind::SaveFile)
                saveCaptions.push_back(r.caption);
            if (!queue.empty()) {
                a.path = queue.front();
                queue.pop_front();
            }
            break;
        }
        case fw::DialogKind::OpenFiles:
            log.push_back("open files");
            if (!openFileLists.empty()) {
                a.paths = openFileLists.front();
                openFileLists.pop_front();
            }
            break;
        case fw::DialogKind::ShellOpen:
            log.push_back("shell:" + r.initialPath);
            a.result = IDOK;
            break;
        case fw::DialogKind::Folder: a.path = newProjectLocation; break;
        case fw::DialogKind::Modal:
            if (auto* create = dynamic_cast<CDlgCreateProject*>(r.dialog)) {
                log.push_back("new");
                newProjectShown.push_back(create->NameEdit()->text() + "|" + create->m_strLocation);
                if (!acceptNewProject || newProjectOks == 0)
                    break;
                if (newProjectOks > 0)
                    --newProjectOks;
                create->OnBnClickedBrowse();
                create->NameEdit()->setText(newProjectName);
                if (chooseNewProjectModel)
                    chooseNewProjectModel(*create);
                create->OnBnClickedOk();
                a.result = create->result() == QDialog::Accepted ? IDOK : IDCANCEL;
            } else if (auto* progress = dynamic_cast<CDlgLoading*>(r.dialog); progress && !runProgressBoxes) {
                progressBoxes.push_back({progress->GetTotal(), false});
            } else if (auto* progress = dynamic_cast<CDlgLoading*>(r.dialog)) {
                // The box runs as the user sees it, over the copy under
                // way, until it closes itself; one that never does is ended
                // by the test after a minute, with a result of its own.
                QTimer::singleShot(60000, progress, [progress] { progress->done(99); });
                progress->exec();
                progressBoxes.push_back({progress->GetTotal(), progress->result() == QDialog::Accepted});
                a.result = progress->result() == QDialog::Accepted ? IDOK : IDCANCEL;
            } else if (auto* welcome = dynamic_cast<CWelcome*>(r.dialog)) {
                log.push_back("welcome");
                a.result = onWelcome ? onWelcome(*welcome) : IDCANCEL;
            } else if (r.dialog && onOtherModal) {
                a.result = onOtherModal(*r.dialog);
            }
            break;
        }
        return a;
    }
};

// The user's configuration folder and a folder for projects, both
// temporary; English texts.
struct CommandsFixture {
    testsupport::TempFolder dir;
    testsupport::ConfigHome config;
    QString user = config.userFolder();
    QString work = dir.path() + "work/";

    CommandsFixture()
    {
        QDir().mkpath(work);
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
    }

    std::unique_ptr<CMainFrame> openFrame()
    {
        auto frame = std::make_unique<CMainFrame>();
        frame->LoadFrame();
        return frame;
    }

    // The output pane's lines.
    static QStringList outputLines(CMainFrame& frame)
    {
        QCoreApplication::processEvents();
        QStringList lines;
        for (int i = 0; i < frame.m_wndOutput->List()->count(); ++i)
            lines << frame.m_wndOutput->List()->item(i)->text();
        return lines;
    }
};

inline CProjectManager& openProject() { return theApp.m_projectManager; }

// True when some line begins with the text.
inline bool hasLineStartingWith(const QStringList& lines, const QString& head)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(head); });
}
