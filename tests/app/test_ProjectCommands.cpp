#include "SavedProjectTesting.h"
#include "ScriptedUser.h"

#include "fw/files/AtomicFile.h"
#include "app/COutputWnd.h"
#include "properties/CPropertiesWnd.h"
#include "tree/CFileView.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace project_commands_test {

using testsupport::readFile;

namespace {

// The texts of the nodes below the first node of that kind.
QStringList childTexts(CFileView& tree, int kind)
{
    QStringList texts;
    if (QTreeWidgetItem* root = tree.Root(kind))
        for (int i = 0; i < root->childCount(); ++i)
            texts << root->child(i)->text(0);
    return texts;
}

bool exists(const QString& path) { return QFileInfo::exists(path); }

// A project "name" made and saved through the commands, left open with one
// more page that is not saved yet.
void makeModifiedProject(CMainFrame& frame, ScriptedUser& user, const QString& location, const QString& name)
{
    ASSERT_NO_FATAL_FAILURE(savedproject::MakeProjectAndSave(frame, user, location, name));
    ASSERT_NO_FATAL_FAILURE(savedproject::AddPage(frame));
    user.log.clear();
}

} // namespace

// New, a page, Save, Close, the project again from the welcome page's
// history, Close, Open through the file dialog, Save As, Exit: every step as
// the user reaches it, in a temporary folder.
TEST(ProjectCommands, ScenarioFromNewToExit)
{
    CommandsFixture f;
    ScriptedUser user;
    user.newProjectLocation = f.work;
    auto frame = f.openFrame();
    frame->show();
    CFileView& tree = *frame->m_wndFileView;
    const QString copy = f.work + "Demo_0.tmp/";
    const QString saved = f.work + "Demo/";

    // File > New Project.
    frame->Router().Route(32791);
    ASSERT_EQ(user.log, std::vector<QString>{"new"});
    CProjectManager& p = openProject();
    ASSERT_TRUE(p.m_bLoaded);
    EXPECT_EQ(p.m_strWorkFolderName, "Demo_0.tmp");
    EXPECT_EQ(p.m_nScreenWidth, 800);
    EXPECT_EQ(p.m_nScreenHeight, 480);
    EXPECT_EQ(p.m_nEnableWave, 1);
    EXPECT_TRUE(exists(copy + "Demo.vz9"));
    EXPECT_TRUE(exists(copy + "Demo.xml"));
    EXPECT_TRUE(exists(copy + "Resource/Pages/PG0000"));
    EXPECT_FALSE(exists(saved)) << "nothing is saved yet";
    EXPECT_EQ(tree.Tree()->topLevelItem(0)->text(0), "Demo");
    EXPECT_EQ(childTexts(tree, NODE_PAGES_ROOT), QStringList{"PG0000"});
    EXPECT_EQ(childTexts(tree, NODE_VP32_ROOT).mid(0, 2), (QStringList{"0x020000", "0x020004"}));
    EXPECT_EQ(childTexts(tree, NODE_VP32_ROOT).size(), 10) << "and the eight timers";
    EXPECT_EQ(childTexts(tree, NODE_VP16_ROOT), (QStringList{"0x080000", "0x080002"}));
    EXPECT_EQ(childTexts(tree, NODE_VPSTR_ROOT).size(), 3) << "the buffer and two strings";
    EXPECT_TRUE(frame->m_wndProperties->ArePropertyGridsBuilt());
    EXPECT_EQ(QString::fromUtf8(readFile(f.user + "editor.ini")), f.work.chopped(1) + QChar(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->m_wndProperties->GetOptionListsKeyboard(),
              theApp.m_devModels.GetModelGuiKeyboard(p.m_config.m_strDeviceModel, 0));

    // A page from the tree, then File > Save.
    tree.Tree()->setCurrentItem(tree.Root(NODE_PAGES_ROOT));
    tree.OnNewPage();
    EXPECT_EQ(childTexts(tree, NODE_PAGES_ROOT), (QStringList{"PG0000", "PG0001"}));
    EXPECT_TRUE(p.m_bModified);
    frame->Router().Route(32945);
    EXPECT_FALSE(p.m_bModified);
    for (const char* file : {"Demo.vz9", "Demo.xml", "Resource/Pages/PG0000", "Resource/Pages/PG0001"})
        EXPECT_TRUE(exists(saved + file)) << file;
    EXPECT_EQ(theApp.m_strProjectPath, saved + "Demo.vz9");
    EXPECT_TRUE(CommandsFixture::outputLines(*frame).contains("> SUCCESS:Save succeed"));
    const QByteArray treeFile = readFile(saved + "Demo.xml");
    EXPECT_TRUE(treeFile.contains("<TNode name=\"PG0001\" type=\"258\"/>")) << treeFile.constData();
    if (testsupport::haveProgram("xmllint")) {
        EXPECT_EQ(testsupport::run("xmllint", {"--noout", saved + "Demo.xml"}).exitCode, 0);
    }

    // File > Close Project: no prompt, the history gets the project, the
    // working copy goes and the welcome page opens; there the user opens
    // the project again from the history.
    user.log.clear();
    user.onWelcome = [](CWelcome& welcome) {
        EXPECT_EQ(welcome.HistoryList()->currentItem()->text(), theApp.m_strProjectPath);
        welcome.OnOpen();
        return IDCANCEL;
    };
    frame->Router().Route(33191);
    EXPECT_EQ(user.log, std::vector<QString>{"welcome"});
    EXPECT_FALSE(p.m_bLoaded);
    EXPECT_FALSE(exists(copy));
    EXPECT_EQ(tree.Tree()->topLevelItem(0)->text(0), "No Project");
    QCoreApplication::processEvents(); // WM_OPEN_PROJECT_PATH
    ASSERT_TRUE(p.m_bLoaded);
    EXPECT_EQ(childTexts(tree, NODE_PAGES_ROOT), (QStringList{"PG0000", "PG0001"}));
    EXPECT_EQ(childTexts(tree, NODE_VP32_ROOT).size(), 10) << "eight timers and two VPs";
    EXPECT_EQ(tree.Root(NODE_SYSREG_ROOT)->childCount(), 27);

    // Close again (the welcome page is cancelled), then File > Open.
    user.onWelcome = nullptr;
    frame->Router().Route(33191);
    EXPECT_FALSE(p.m_bLoaded);
    user.log.clear();
    user.openPaths = {saved + "Demo.vz9"};
    frame->Router().Route(32792);
    EXPECT_EQ(user.log, std::vector<QString>{"open"});
    ASSERT_TRUE(p.m_bLoaded);
    EXPECT_TRUE(exists(copy + "Demo.vz9"));
    EXPECT_EQ(QString::fromUtf8(readFile(f.user + "editor.ini")), f.work.chopped(1) + QChar(0));

    // File > Save As into another folder: the copy holds the files of the
    // new name only, and it is the project now open.
    const QString other = f.dir.path() + "other/";
    QDir().mkpath(other);
    user.savePaths = {other + "Copy.vz9"};
    frame->Router().Route(32793);
    ASSERT_TRUE(p.m_bLoaded);
    EXPECT_EQ(p.m_strProjectName, "Copy");
    EXPECT_EQ(p.m_strWorkFolderName, "Copy_0.tmp");
    EXPECT_TRUE(exists(other + "Copy/Copy.vz9"));
    EXPECT_TRUE(exists(other + "Copy/Copy.xml"));
    EXPECT_TRUE(exists(other + "Copy/Resource/Pages/PG0001"));
    EXPECT_FALSE(exists(other + "Copy/Demo.vz9"));
    EXPECT_FALSE(exists(other + "Copy/Demo.xml"));
    EXPECT_FALSE(exists(copy)) << "the old working copy is gone";
    EXPECT_TRUE(exists(saved + "Demo.vz9")) << "the old project stays";
    EXPECT_EQ(tree.Tree()->topLevelItem(0)->text(0), "Copy");
    EXPECT_EQ(theApp.m_strProjectPath, other + "Copy/Copy.vz9");
    CWelcome history;
    history.LoadHistory();
    EXPECT_EQ(history.RecordText(0), other + "Copy/Copy.vz9");
    EXPECT_EQ(history.RecordText(1), saved + "Demo.vz9");

    // File > Exit with a change: Yes saves it, and the window closes.
    tree.Tree()->setCurrentItem(tree.Root(NODE_PAGES_ROOT));
    tree.OnNewPage();
    user.log.clear();
    user.saveAnswer = IDYES;
    frame->Router().Route(32959);
    EXPECT_EQ(user.log, std::vector<QString>{"prompt"});
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(p.m_bLoaded);
    EXPECT_TRUE(exists(other + "Copy/Resource/Pages/PG0002"));
    EXPECT_FALSE(exists(other + "Copy_0.tmp"));
}

// The save prompt's three answers for each command that may drop a
// modified project.
TEST(ProjectCommands, SavePromptAnswersForEveryCommand)
{
    enum Command { New, Open, Close, Exit };
    struct Case {
        Command command;
        int answer;
        bool stillOpen;     // the project and its working copy remain
        bool pageSaved;     // the unsaved page reached the saved folder
        const char* next;   // the dialog that follows the prompt, or ""
        bool windowOpen;
    };
    const Case cases[] = {
        {New, IDYES, false, true, "new", true},     {New, IDNO, false, false, "new", true},
        {New, IDCANCEL, true, false, "", true},     {Open, IDYES, false, true, "open", true},
        {Open, IDNO, false, false, "welcome", true}, {Open, IDCANCEL, true, false, "", true},
        {Close, IDYES, false, true, "welcome", true}, {Close, IDNO, false, false, "welcome", true},
        {Close, IDCANCEL, true, false, "", true},   {Exit, IDYES, false, true, "", false},
        {Exit, IDNO, false, false, "", false},      {Exit, IDCANCEL, true, false, "", true},
    };
    const UINT commands[] = {32791, 32792, 33191, 32959};
    CommandsFixture f;
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row);
        ScriptedUser user;
        auto frame = f.openFrame();
        frame->show();
        const QString name = QString("P%1").arg(row++);
        makeModifiedProject(*frame, user, f.work, name);
        const QString copy = f.work + openProject().m_strWorkFolderName;
        user.saveAnswer = c.answer;
        user.acceptNewProject = false;

        frame->Router().Route(commands[c.command]);
        ASSERT_FALSE(user.log.empty());
        EXPECT_EQ(user.log[0], "prompt");
        const QString next = user.log.size() > 1 ? user.log[1] : QString();
        EXPECT_EQ(next, QString(c.next));
        EXPECT_EQ(user.log.size(), next.isEmpty() ? 1u : 2u);
        EXPECT_EQ(openProject().m_bLoaded != 0, c.stillOpen);
        EXPECT_EQ(exists(copy), c.stillOpen);
        if (c.stillOpen) {
            EXPECT_TRUE(openProject().m_bModified);
        }
        EXPECT_EQ(exists(f.work + name + "/Resource/Pages/PG0001"), c.pageSaved);
        EXPECT_EQ(frame->isVisible(), c.windowOpen);
        if (openProject().m_bLoaded) {
            user.saveAnswer = IDNO;
            frame->close();
        }
    }
}

// No prompt for a project without changes; New with one open deletes its
// working copy and records nothing in the history.
TEST(ProjectCommands, NoPromptWithoutChanges)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    makeModifiedProject(*frame, user, f.work, "First");
    frame->Router().Route(32945);
    theApp.m_strProjectPath.clear();
    user.newProjectName = "Second";
    frame->Router().Route(32791);
    EXPECT_EQ(user.log, std::vector<QString>{"new"});
    EXPECT_FALSE(exists(f.work + "First_0.tmp"));
    EXPECT_TRUE(exists(f.work + "Second_0.tmp"));
    EXPECT_FALSE(exists(CWelcome::HistoryFilePath()));

    // Save without changes says so and writes nothing.
    frame->Router().Route(32945);
    frame->Router().Route(32945);
    EXPECT_TRUE(CommandsFixture::outputLines(*frame).contains("> The project has been saved!"));
}

// A working copy of the same name that another instance owns is never
// taken by New: the new project gets the next number.
TEST(ProjectCommands, NewTakesTheNextWorkingCopyNumber)
{
    CommandsFixture f;
    ScriptedUser user;
    user.newProjectLocation = f.work;
    QDir().mkpath(f.work + "Demo_0.tmp");
    QDir().mkpath(f.work + "Demo_3.tmp");
    testsupport::writeFile(f.work + "Demo_0.tmp/Demo.vz9", "other instance");
    auto frame = f.openFrame();
    frame->Router().Route(32791);
    ASSERT_TRUE(openProject().m_bLoaded);
    EXPECT_EQ(openProject().m_strWorkFolderName, "Demo_4.tmp");
    user.saveAnswer = IDNO;
    EXPECT_EQ(readFile(f.work + "Demo_0.tmp/Demo.vz9"), "other instance");
    frame->Router().Route(33191);
    EXPECT_FALSE(exists(f.work + "Demo_4.tmp"));
    EXPECT_TRUE(exists(f.work + "Demo_0.tmp/Demo.vz9"));

    // With the number 9 taken there is none left.
    QDir().mkpath(f.work + "Demo_9.tmp");
    user.log.clear();
    frame->Router().Route(32791);
    EXPECT_FALSE(openProject().m_bLoaded);
    ASSERT_EQ(user.log.size(), 2u);
    EXPECT_TRUE(user.log[1].startsWith("box:"));
}

// Save As into the working copy, or onto something that exists, shows its
// box and the file dialog again; cancelled with changes it saves in place.
TEST(ProjectCommands, SaveAsRefusalsAndCancel)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    makeModifiedProject(*frame, user, f.work, "Demo");
    testsupport::writeFile(f.work + "Taken", "x");
    user.savePaths = {f.work + "Demo_0.tmp/Inside.vz9", f.work + "Taken.vz9"};
    frame->Router().Route(32793);
    ASSERT_EQ(user.log.size(), 5u);
    EXPECT_EQ(user.log[0], "save");
    EXPECT_EQ(user.log[1], "box:Cannot overwrite opened project!\nPlease select another directory to save project.");
    EXPECT_EQ(user.log[2], "save");
    EXPECT_EQ(user.log[3], "box:There is already a file with the same name as the folder name you specified.\n"
                           "Specify a different name.");
    EXPECT_EQ(user.log[4], "save");
    EXPECT_EQ(openProject().m_strProjectName, "Demo");
    EXPECT_TRUE(exists(f.work + "Demo/Resource/Pages/PG0001"));
    EXPECT_FALSE(exists(f.work + "Demo_0.tmp/Inside"));
}

// Save As into the working copy named another way than the editor names
// it: through a link to its location, or through "..". It is refused as
// the plain path is (the working copy goes when the project closes, and
// the new project with it).
TEST(ProjectCommands, SaveAsIntoTheWorkingCopyNamedAnotherWayIsRefused)
{
    const struct {
        const char* what;
        QString folder; // relative to the test folder
    } rows[] = {
        {"through a link to the location", "linked/Demo_0.tmp/"},
        {"through \"..\"", "work/Other/../Demo_0.tmp/"},
        {"a folder below it through a link", "linked/Demo_0.tmp/Resource/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CommandsFixture f;
        ScriptedUser user;
        auto frame = f.openFrame();
        ProjectCloser closer{*frame};
        makeModifiedProject(*frame, user, f.work, "Demo");
        ASSERT_TRUE(QFile::link(f.work, f.dir.path() + "linked"));
        ASSERT_TRUE(QDir().mkpath(f.work + "Other"));
        ASSERT_TRUE(QFileInfo(f.dir.path() + row.folder).isDir());
        user.log.clear();
        user.savePaths = {f.dir.path() + row.folder + "Inside.vz9"};
        frame->Router().Route(32793);
        ASSERT_GE(user.log.size(), 2u);
        EXPECT_EQ(user.log[1], "box:Cannot overwrite opened project!\nPlease select another directory to save project.");
        EXPECT_EQ(openProject().m_strProjectName, "Demo");
        EXPECT_FALSE(exists(f.dir.path() + row.folder + "Inside"));
    }
}

// Save As cancelled with changes, alone on the project, saves it in place
// and says so; after that save nothing is left to save, so Close does not
// ask.
TEST(ProjectCommands, ASaveAsCancelledAloneLeavesNothingToSave)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    makeModifiedProject(*frame, user, f.work, "Demo");
    QCoreApplication::processEvents();
    frame->m_wndOutput->List()->clear();
    frame->Router().Route(32793);
    EXPECT_EQ(user.log, std::vector<QString>{"save"});
    EXPECT_EQ(CommandsFixture::outputLines(*frame), QStringList{"> SUCCESS:Save succeed"});
    EXPECT_TRUE(exists(f.work + "Demo/Resource/Pages/PG0001"));
    EXPECT_FALSE(openProject().m_bModified);
    user.log.clear();
    frame->Router().Route(33191);
    EXPECT_EQ(user.log, std::vector<QString>{"welcome"}) << "no save prompt";
}

// A Save As whose copy fails leaves the open project open as it was and
// says so; the part of the copy that was made goes again. The copy fails
// here on paths the system cannot take: the new folder's files lie past
// the longest path there is.
TEST(ProjectCommands, SaveAsWhoseCopyFailsKeepsTheProject)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    makeModifiedProject(*frame, user, f.work, "Demo");
    constexpr int kFolderLength = 4076; // "<folder>Copy/Resource/Pages/PG0000" is past 4095
    QString other = f.dir.path();
    while (other.size() < kFolderLength - 251)
        other += QString(250, 'd') + '/';
    other += QString(kFolderLength - other.size() - 1, 'e') + '/';
    ASSERT_TRUE(QDir().mkpath(other));
    user.savePaths = {other + "Copy.vz9"};
    QCoreApplication::processEvents();
    frame->ClearOutput();
    EXPECT_FALSE(frame->SaveProjectAs());

    CProjectManager& p = openProject();
    EXPECT_TRUE(p.m_bLoaded);
    EXPECT_EQ(p.m_strProjectName, "Demo");
    EXPECT_EQ(p.m_strPrevProjectName, "");
    EXPECT_EQ(p.m_strWorkFolderName, "Demo_0.tmp");
    EXPECT_TRUE(p.m_bModified);
    EXPECT_TRUE(exists(f.work + "Demo_0.tmp/Demo.vz9"));
    EXPECT_TRUE(exists(f.work + "Demo_0.tmp/Demo.xml"));
    EXPECT_FALSE(exists(f.work + "Demo_0.tmp/Copy.vz9"));
    EXPECT_FALSE(exists(f.work + "Demo_0.tmp/Copy.xml"));
    EXPECT_FALSE(exists(other + "Copy"));
    EXPECT_EQ(frame->m_wndFileView->Tree()->topLevelItem(0)->text(0), "Demo");
    const QStringList lines = CommandsFixture::outputLines(*frame);
    EXPECT_EQ(lines, QStringList{"> ERROR:Save failed! " + other + "Copy could not be written: File name too long"});

    // It is still the same project: a later Save goes to its own folder.
    frame->Router().Route(32945);
    EXPECT_TRUE(exists(f.work + "Demo/Resource/Pages/PG0001"));
}

// A save that cannot bring the saved folder up to date keeps the working
// copy: closing with Yes then leaves the project open instead of deleting
// the only copy of the changes.
TEST(ProjectCommands, ASaveThatFailsKeepsTheWorkingCopy)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    makeModifiedProject(*frame, user, f.work, "Demo");
    // The saved folder's place is taken by a file.
    QDir(f.work + "Demo").removeRecursively();
    testsupport::writeFile(f.work + "Demo", "not a folder");
    user.saveAnswer = IDYES;
    frame->Router().Route(33191);
    EXPECT_TRUE(openProject().m_bLoaded);
    EXPECT_TRUE(openProject().m_bModified);
    EXPECT_TRUE(exists(f.work + "Demo_0.tmp/Resource/Pages/PG0001"));
    EXPECT_EQ(user.count("welcome"), 0);
    EXPECT_TRUE(hasLineStartingWith(CommandsFixture::outputLines(*frame), "> ERROR:Save failed!"));
}

// The welcome page's requests reach the commands; any other number does
// nothing. A stored path is not opened over an open project.
TEST(ProjectCommands, WelcomeAndOpenPathMessages)
{
    CommandsFixture f;
    ScriptedUser user;
    user.acceptNewProject = false;
    auto frame = f.openFrame();
    for (WPARAM w : {WPARAM(0), WPARAM(1290), WPARAM(1226), WPARAM(5)})
        fw::PostMessage(frame->GetSafeHwnd(), WM_WELCOME_COMMAND, w, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(user.log, (std::vector<QString>{"new", "open"}));

    user.acceptNewProject = true;
    user.newProjectLocation = f.work;
    frame->Router().Route(32791);
    const QString folder = openProject().m_strWorkFolderName;
    frame->AppendOutput("line");
    theApp.m_strProjectPath = f.work + "elsewhere.vz9";
    fw::PostMessage(frame->GetSafeHwnd(), WM_OPEN_PROJECT_PATH, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->m_wndOutput->List()->count(), 0) << "the output is emptied";
    EXPECT_EQ(openProject().m_strWorkFolderName, folder);
}

// The enabling of the project commands and of the Welcome item.
TEST(ProjectCommands, EnablingFollowsTheOpenProject)
{
    CommandsFixture f;
    ScriptedUser user;
    user.newProjectLocation = f.work;
    auto frame = f.openFrame();
    auto enabled = [&](UINT id) { return frame->Router().Query(id).m_bEnabled; };
    for (UINT id : {33014u, 32945u, 32793u, 33047u})
        EXPECT_FALSE(enabled(id)) << id;
    for (UINT id : {32791u, 32792u, 33191u, 32959u, 33192u, 33021u, 33013u})
        EXPECT_TRUE(enabled(id)) << id;
    frame->Router().Route(32791);
    for (UINT id : {33014u, 32945u, 32793u, 33047u})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_FALSE(enabled(33192));
}

// The default location is the documents folder, which a fresh home folder
// lacks: every missing level is made.
TEST(ProjectCommands, NewProjectMakesEveryMissingLevelOfItsLocation)
{
    CommandsFixture f;
    ScriptedUser user;
    user.newProjectLocation = f.work + "fresh/home/Documents";
    auto frame = f.openFrame();
    frame->Router().Route(32791);
    ASSERT_TRUE(openProject().m_bLoaded);
    EXPECT_EQ(openProject().m_strLocation, f.work + "fresh/home/Documents/");
    EXPECT_TRUE(exists(f.work + "fresh/home/Documents/Demo_0.tmp/Demo.vz9"));
    EXPECT_EQ(user.count("box:" + theApp.m_Multilingual.Dialog(DialogText::CloseOtherProjects)), 0);
    frame->CloseProjectNoSave();
}

// A location that cannot be made is named with the reason, and the dialog
// comes back with what the user typed; nothing is made or opened.
TEST(ProjectCommands, ALocationThatCannotBeMadeIsNamedAndTheDialogKeepsItsFields)
{
    CommandsFixture f;
    ASSERT_TRUE(testsupport::writeFile(f.work + "plain-file", "x"));
    ScriptedUser user;
    user.newProjectLocation = f.work + "plain-file/Projects";
    user.newProjectName = "Typed";
    user.newProjectOks = 1;
    auto frame = f.openFrame();
    frame->Router().Route(32791);
    EXPECT_FALSE(openProject().m_bLoaded);
    ASSERT_EQ(user.newProjectShown.size(), 2u) << "shown again after the failure";
    EXPECT_EQ(user.newProjectShown[1], "Typed|" + f.work + "plain-file/Projects");
    ASSERT_EQ(user.log.size(), 3u);
    EXPECT_EQ(user.log[1], "box:The folder " + f.work + "plain-file/Projects/ cannot be made: Not a directory")
        << user.log[1].toStdString();
    EXPECT_EQ(user.log[2], "new");
    EXPECT_EQ(readFile(f.work + "plain-file"), "x");
}

// Opening a project of more than ten files shows the folder-copy progress
// box over the copy, once the copy is there, and the box closes itself.
TEST(ProjectCommands, OpeningALargeProjectShowsTheCopyProgress)
{
    CommandsFixture f;
    ScriptedUser user;
    user.newProjectLocation = f.work;
    auto frame = f.openFrame();
    frame->Router().Route(32791);
    ASSERT_TRUE(openProject().m_bLoaded);
    frame->Router().Route(32945);
    const QString saved = f.work + "Demo/";
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(testsupport::writeFile(saved + QString("Resource/USRBIN/f%1.bin").arg(i), "x"));
    ASSERT_TRUE(QDir().mkpath(saved + "Output/KDRV"));
    ASSERT_TRUE(testsupport::writeFile(saved + "Output/KDRV/PAGES.BIN", "not counted"));
    const int files = CDlgLoading::CountFiles(saved);
    EXPECT_GT(files, 12);
    frame->CloseProjectNoSave();
    QCoreApplication::processEvents();
    user.progressBoxes.clear();

    theApp.m_strProjectPath = saved + "Demo.vz9";
    fw::PostMessage(frame->GetSafeHwnd(), WM_OPEN_PROJECT_PATH, 0, 0);
    QCoreApplication::processEvents(); // the open, which posts the progress box
    QCoreApplication::processEvents();
    ASSERT_TRUE(openProject().m_bLoaded);
    ASSERT_EQ(user.progressBoxes.size(), 1u);
    EXPECT_EQ(user.progressBoxes[0].first, files);
    EXPECT_TRUE(user.progressBoxes[0].second) << "closed itself once every file was there";
    frame->CloseProjectNoSave();
}

// The box counts files at any depth, passing over "Output" folders, and is
// not worth showing for ten files or fewer; it cannot be cancelled.
TEST(ProjectCommands, CopyProgressBoxCountsAndCloses)
{
    testsupport::TempFolder dir;
    const QString source = dir.path() + "src/";
    const QString target = dir.path() + "dst/";
    ASSERT_TRUE(QDir().mkpath(source + "a/Output/b"));
    ASSERT_TRUE(QDir().mkpath(target));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(testsupport::writeFile(source + QString("a/%1").arg(i), "x"));
    ASSERT_TRUE(testsupport::writeFile(source + "a/Output/b/skipped", "x"));
    CDlgLoading box;
    EXPECT_EQ(CDlgLoading::CountFiles(source), 10);
    EXPECT_EQ(box.InitCopyProgress(source, target), 0) << "ten files";
    ASSERT_TRUE(testsupport::writeFile(source + "eleventh", "x"));
    EXPECT_EQ(box.InitCopyProgress(source, dir.path() + "missing/"), 0);
    ASSERT_EQ(box.InitCopyProgress(source, target), 1);
    EXPECT_EQ(box.GetTotal(), 11);
    box.OnInitDialog();
    EXPECT_EQ(box.ProgressBar()->maximum(), 11);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(testsupport::writeFile(target + QString("%1").arg(i), "x"));
    box.OnTimer();
    EXPECT_EQ(box.ProgressBar()->value(), 5);
    EXPECT_NE(box.result(), QDialog::Accepted);
    box.reject();
    EXPECT_NE(box.result(), QDialog::Accepted) << "Escape does nothing";
    for (int i = 5; i < 11; ++i)
        ASSERT_TRUE(testsupport::writeFile(target + QString("%1").arg(i), "x"));
    box.OnTimer();
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

namespace {

QString g_newFolder;
QString g_oldCopy;
QStringList g_oldCopyFiles;

void recordOldCopy(const char* event, const QString& path)
{
    if (QByteArray(event) == "rename" && path == g_newFolder)
        g_oldCopyFiles = QDir(g_oldCopy).entryList(QDir::Files);
}

} // namespace

// Save As never writes the new project's files into the old working copy:
// when the new folder appears, which a kill may follow at once, the old
// copy still holds its own project file, so that it is offered back only
// as the project it holds.
TEST(ProjectCommands, SaveAsLeavesTheOldCopyTheOldProject)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    makeModifiedProject(*frame, user, f.work, "Demo");
    const QString other = f.dir.path() + "other/";
    QDir().mkpath(other);
    user.savePaths = {other + "Copy.vz9"};
    g_newFolder = other + "Copy";
    g_oldCopy = f.work + "Demo_0.tmp";
    g_oldCopyFiles.clear();
    fw::SetDurabilityObserver(recordOldCopy);
    EXPECT_TRUE(frame->SaveProjectAs());
    fw::SetDurabilityObserver(nullptr);
    EXPECT_TRUE(g_oldCopyFiles.contains("Demo.vz9")) << g_oldCopyFiles.join(' ').toStdString();
    EXPECT_TRUE(g_oldCopyFiles.contains("Demo.xml"));
    EXPECT_FALSE(g_oldCopyFiles.contains("Copy.vz9"));
    EXPECT_FALSE(g_oldCopyFiles.contains("Copy.xml"));
    EXPECT_EQ(openProject().m_strProjectName, "Copy");
    EXPECT_TRUE(exists(other + "Copy/Copy.vz9"));
    EXPECT_TRUE(exists(other + "Copy/Copy.xml"));
    EXPECT_FALSE(exists(other + "Copy/Demo.vz9"));
    EXPECT_FALSE(exists(other + "Copy/Demo.xml"));
    EXPECT_TRUE(exists(other + "Copy/Resource/Pages/PG0001")) << "the unsaved page went with it";
    EXPECT_EQ(QDir(other).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Copy", "Copy_0.tmp"}));
}

// A saved tree file that no longer parses: the open says so, the tree is
// rebuilt from the project's tables and written into the working copy, and
// the next save brings the rebuilt tree into the saved folder.
TEST(ProjectCommands, ADamagedTreeFileIsRebuiltAndWrittenAgain)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    makeModifiedProject(*frame, user, f.work, "Demo");
    frame->Router().Route(32945);
    frame->Router().Route(33191);
    ASSERT_FALSE(openProject().m_bLoaded);
    const QString saved = f.work + "Demo/";
    testsupport::writeFile(saved + "Demo.xml", "<Project><TNode name=\"Demo\" type=\"0\"><TNode name=");

    user.openPaths = {saved + "Demo.vz9"};
    frame->Router().Route(32792);
    ASSERT_TRUE(openProject().m_bLoaded);
    CFileView& tree = *frame->m_wndFileView;
    const QStringList lines = CommandsFixture::outputLines(*frame);
    EXPECT_TRUE(hasLineStartingWith(lines, "> WARNING:The tree file " + saved + "Demo.xml is damaged ("))
        << lines.join('\n').toStdString();
    EXPECT_EQ(tree.Tree()->topLevelItem(0)->text(0), "Demo");
    EXPECT_EQ(childTexts(tree, NODE_PAGES_ROOT), (QStringList{"PG0000", "PG0001"}));
    EXPECT_EQ(childTexts(tree, NODE_VP16_ROOT), (QStringList{"0x080000", "0x080002"}));
    EXPECT_EQ(childTexts(tree, NODE_VP32_ROOT).size(), 10) << "two VPs and the eight timers";
    EXPECT_TRUE(openProject().m_bModified) << "the save prompt offers to keep the rebuilt tree";
    const QByteArray written = readFile(f.work + "Demo_0.tmp/Demo.xml");
    EXPECT_TRUE(written.contains("<TNode name=\"PG0001\" type=\"258\"/>")) << written.constData();

    frame->Router().Route(32945);
    const QByteArray savedTree = readFile(saved + "Demo.xml");
    EXPECT_TRUE(savedTree.contains("<TNode name=\"PG0001\" type=\"258\"/>")) << savedTree.constData();
    if (testsupport::haveProgram("xmllint")) {
        EXPECT_EQ(testsupport::run("xmllint", {"--noout", saved + "Demo.xml"}).exitCode, 0);
    }
}

// A left-over copy taken back whose page file neither it, the saved folder
// nor its mirror holds: the page is left out of the project whether the
// tree file names it or is rebuilt from the project, and one line says so.
TEST(ProjectCommands, APageLostEverywhereGetsOneTrueLine)
{
    const struct {
        const char* what;
        bool treeFile;
    } cases[] = {{"the tree file names the page", true}, {"the tree file is missing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandsFixture f;
        ScriptedUser user;
        auto frame = f.openFrame();
        makeModifiedProject(*frame, user, f.work, "Demo");
        frame->Router().Route(32945);
        frame->Router().Route(33191);
        ASSERT_FALSE(openProject().m_bLoaded);
        // What a program killed with the project open leaves: its copy,
        // with no program holding it.
        const QString saved = f.work + "Demo";
        const QString copy = f.work + "Demo_0.tmp";
        ASSERT_TRUE(CProjectManager::CopyFolderTree(saved, copy));
        for (const QString& folder : {saved, saved + ".bak", copy})
            QFile::remove(folder + "/Resource/Pages/PG0001");
        if (!c.treeFile) {
            ASSERT_TRUE(QFile::remove(copy + "/Demo.xml"));
        }

        user.onBox = [](const fw::DialogRequest& r) { return (r.type & 0xF) == MB_YESNO ? IDYES : 0; };
        user.openPaths = {saved + "/Demo.vz9"};
        frame->Router().Route(32792);
        ASSERT_TRUE(openProject().m_bLoaded);
        ASSERT_EQ(openProject().m_strWorkFolderName, "Demo_0.tmp") << "the left-over copy was taken back";
        QStringList aboutThePage;
        for (const QString& line : CommandsFixture::outputLines(*frame))
            if (line.contains("PG0001"))
                aboutThePage << line;
        EXPECT_EQ(aboutThePage, QStringList{"> WARNING:The page file PG0001 is missing from the working copy taken "
                                            "back, and neither the saved folder nor its .bak holds it: the page "
                                            "PG0001 was left out of the project"});
        EXPECT_EQ(openProject().GetPageId("PG0001"), -1);
        EXPECT_EQ(childTexts(*frame->m_wndFileView, NODE_PAGES_ROOT), QStringList{"PG0000"});
        user.saveAnswer = IDNO;
        frame->Router().Route(33191);
        EXPECT_FALSE(openProject().m_bLoaded);
    }
}

namespace {

// The open page document of that title, or null.
CPageDocumentLink* openPage(const QString& title)
{
    for (CPageDocumentLink* d : theApp.GetPageDocuments())
        if (d->GetTitle() == title)
            return d;
    return nullptr;
}

} // namespace

// A page whose file cannot be written keeps its window and its changes,
// and Close and Exit stop with the working copy kept; once the file can be
// written again, both go on.
TEST(ProjectCommands, APageThatCannotBeSavedStopsCloseAndExit)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    frame->show();
    makeModifiedProject(*frame, user, f.work, "Demo");
    CFileView& tree = *frame->m_wndFileView;
    const QString copy = f.work + "Demo_0.tmp/";
    const QString pageFile = copy + "Resource/Pages/PG0001";
    tree.OpenPageDocument(pageFile, "PG0001", nullptr);
    ASSERT_NE(openPage("PG0001"), nullptr);
    // A folder in the page file's place: the file cannot be replaced.
    QFile::remove(pageFile);
    ASSERT_TRUE(QDir().mkpath(pageFile + "/held"));

    const auto expectStillOpen = [&](const char* step, bool projectKept) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(openProject().m_bLoaded);
        EXPECT_TRUE(exists(copy));
        EXPECT_NE(openPage("PG0001"), nullptr);
        const QStringList lines = CommandsFixture::outputLines(*frame);
        EXPECT_TRUE(hasLineStartingWith(lines, "> ERROR:The page PG0001 was not saved: " + pageFile +
                                                   " could not be written ("))
            << lines.join('\n').toStdString();
        EXPECT_EQ(lines.contains("> ERROR:The project was not closed, since a page could not be saved; its working "
                                 "copy " + copy + " is kept"),
                  projectKept)
            << lines.join('\n').toStdString();
        frame->m_wndOutput->List()->clear();
    };

    // The page's own window.
    QMdiSubWindow* window = nullptr;
    for (QMdiSubWindow* w : frame->m_wndMdiArea->subWindowList())
        if (w->windowTitle() == "PG0001")
            window = w;
    ASSERT_NE(window, nullptr);
    window->close();
    QCoreApplication::processEvents();
    expectStillOpen("window", false);
    EXPECT_TRUE(frame->m_wndMdiArea->subWindowList().contains(window));

    // Close, saving.
    user.saveAnswer = IDYES;
    frame->Router().Route(33191);
    expectStillOpen("close", true);
    EXPECT_EQ(user.count("welcome"), 0);

    // Exit, saving.
    frame->Router().Route(32959);
    expectStillOpen("exit", true);
    EXPECT_TRUE(frame->isVisible());

    // The file can be written again: Close saves the page and goes on.
    QDir(pageFile).removeRecursively();
    frame->Router().Route(33191);
    EXPECT_FALSE(openProject().m_bLoaded);
    EXPECT_FALSE(exists(copy));
    EXPECT_TRUE(exists(f.work + "Demo/Resource/Pages/PG0001"));
}

// Closing without saving drops the changes of a page that cannot be
// written, as it drops the others: the project closes, and the output says
// nothing of a page that stays open, since none does.
TEST(ProjectCommands, ClosingUnsavedClosesAPageThatCannotBeSaved)
{
    const struct {
        const char* what;
        UINT command;
    } cases[] = {{"Close", 33191}, {"New", 32791}, {"Open", 32792}, {"Exit", 32959}};
    CommandsFixture f;
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedUser user;
        auto frame = f.openFrame();
        frame->show();
        const QString name = QString("Demo%1").arg(row++);
        makeModifiedProject(*frame, user, f.work, name);
        const QString copy = f.work + openProject().m_strWorkFolderName;
        const QString pageFile = copy + "/Resource/Pages/PG0001";
        frame->m_wndFileView->OpenPageDocument(pageFile, "PG0001", nullptr);
        ASSERT_NE(openPage("PG0001"), nullptr);
        QFile::remove(pageFile);
        ASSERT_TRUE(QDir().mkpath(pageFile + "/held"));
        frame->m_wndOutput->List()->clear();
        user.saveAnswer = IDNO;
        user.acceptNewProject = false;
        frame->Router().Route(c.command);
        QCoreApplication::processEvents();
        EXPECT_FALSE(openProject().m_bLoaded);
        EXPECT_EQ(openPage("PG0001"), nullptr);
        EXPECT_TRUE(theApp.GetPageDocuments().empty());
        EXPECT_FALSE(exists(copy));
        const QStringList lines = CommandsFixture::outputLines(*frame);
        EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
            return l.contains("stays open") || l.contains("was not saved");
        })) << lines.join('\n').toStdString();
    }
}

} // namespace project_commands_test
