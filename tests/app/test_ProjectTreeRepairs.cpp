// Tree files that lack roots, met as the user meets them: a project opened,
// saved and opened again through the project commands of the main window.
#include "SavedProjectTesting.h"
#include "ScriptedUser.h"

#include "fw/files/FileFailure.h"
#include "project/ProjectTexts.h"
#include "tree/CFileView.h"

#include "../tree/OlderTreeFile.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace project_tree_repairs_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

using treetest::childKinds;
using treetest::childTexts;
using treetest::olderTreeFile;

// The lines of the output pane that speak of a tree file.
QStringList treeFileLines(CMainFrame& frame)
{
    return CommandsFixture::outputLines(frame).filter("tree file");
}

// The project file with its version stamp (a 32-bit word after the start
// page) turned into `stamp`, as the program of that version wrote it: the
// layout is the same from 2018936 on.
bool setStamp(const QString& projectFile, uint32_t stamp)
{
    const auto word = [](uint32_t v) {
        QByteArray b;
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return b;
    };
    QByteArray bytes = readFile(projectFile);
    const QByteArray current = word(2018941);
    if (bytes.count(current) != 1)
        return false;
    return writeFile(projectFile, bytes.replace(current, word(stamp)));
}

struct ProjectTrees : testing::Test {
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    ProjectCloser closer{*frame};
    QString saved = f.work + "Demo/";
    // The kinds of the roots of a new project's tree: under the project
    // node and under "Variables(VP)".
    QList<int> projectRoots, variableRoots;

    // A new project "Demo" made, saved and closed through the commands.
    void SetUp() override
    {
        user.newProjectLocation = f.work;
        frame->Router().Route(32791);
        ASSERT_TRUE(openProject().m_bLoaded);
        CFileView& tree = *frame->m_wndFileView;
        projectRoots = childKinds(tree.Tree()->topLevelItem(0));
        variableRoots = childKinds(tree.Root(NODE_VP_ROOT));
        frame->Router().Route(32945);
        close();
    }

    void open()
    {
        user.openPaths = {saved + "Demo.vz9"};
        frame->Router().Route(32792);
        ASSERT_TRUE(openProject().m_bLoaded);
    }
    void save()
    {
        frame->Router().Route(32945);
        ASSERT_FALSE(openProject().m_bModified);
    }
    void close()
    {
        frame->Router().Route(33191);
        ASSERT_FALSE(openProject().m_bLoaded);
    }
    // A page picture of the screen's size in `color` made as `name` and
    // imported through the tree, as the user imports one.
    void importPicture(const QString& name, QRgb color)
    {
        CProjectManager& p = openProject();
        const QString file = f.dir.path() + name;
        ASSERT_TRUE(writeFile(file, BmpBytes(color, p.m_nScreenWidth, p.m_nScreenHeight)));
        CFileView& tree = *frame->m_wndFileView;
        tree.Tree()->setCurrentItem(tree.Root(NODE_BACKGROUNDS_ROOT));
        user.openFileLists = {{file}};
        const qsizetype pictures = p.GetBkgImageList().size();
        tree.OnImportBkgImage();
        ASSERT_EQ(p.GetBkgImageList().size(), pictures + 1);
        ASSERT_TRUE(p.m_bModified);
    }

    // The tree shows the user's folder with its page, and every root of a
    // new project's tree in its place.
    void expectWholeTreeWithFolder()
    {
        CFileView& tree = *frame->m_wndFileView;
        EXPECT_EQ(childKinds(tree.Tree()->topLevelItem(0)), projectRoots);
        EXPECT_EQ(childKinds(tree.Root(NODE_VP_ROOT)), variableRoots);
        EXPECT_EQ(childTexts(tree.Root(NODE_PAGES_ROOT)), QStringList{"Menus"});
        ASSERT_NE(tree.Root(NODE_PAGES_ROOT), nullptr);
        EXPECT_EQ(childTexts(tree.Root(NODE_PAGES_ROOT)->child(0)), QStringList{"PG0000"});
    }
};

} // namespace

// An older project (2018936) whose tree file lacks each of the roots of
// later versions, or all four, or none: open, save, open again. No open
// calls the tree damaged, the user's folder stays, and the saved tree
// holds every root.
TEST_F(ProjectTrees, AnOlderProjectKeepsItsFoldersAndSavesEveryRoot)
{
    const QStringList later{"64 Bit Number Variables", "Graph Variables", "Bitmap Variables", "USB Access Lock"};
    QList<QStringList> cases{later, {}};
    for (const QString& root : later)
        cases.append({root});
    for (const QStringList& leftOut : cases) {
        SCOPED_TRACE(("left out: " + leftOut.join(", ")).toStdString());
        ASSERT_TRUE(setStamp(saved + "Demo.vz9", 2018936));
        ASSERT_TRUE(writeFile(saved + "Demo.xml", olderTreeFile(leftOut)));

        open();
        EXPECT_EQ(theApp.m_nOriginalProjectVersion, 2018936) << "opened as an older project";
        EXPECT_EQ(treeFileLines(*frame), QStringList{});
        expectWholeTreeWithFolder();
        save();
        const QByteArray savedTree = readFile(saved + "Demo.xml");
        for (const QString& root : later)
            EXPECT_TRUE(savedTree.contains(("<TNode name=\"" + root + "\" type=\"").toUtf8())) << root.toStdString();
        EXPECT_TRUE(savedTree.contains("<TNode name=\"Menus\" type=\"257\"><TNode name=\"PG0000\" type=\"258\"/>"))
            << savedTree.constData();
        close();

        open();
        EXPECT_EQ(treeFileLines(*frame), QStringList{});
        expectWholeTreeWithFolder();
        close();
        openProject().WaitForBackups();
    }
}

// A project of this version whose tree file lacks the 16-bit root: the
// open says that the file is damaged and gives the project's 16-bit VPs
// their nodes back, keeping the rest of the tree; once saved, the next open
// reads the tree as it stands.
TEST_F(ProjectTrees, ATreeWithoutThe16BitRootIsToldAndItsVpsComeBack)
{
    QByteArray tree = readFile(saved + "Demo.xml");
    const QByteArray vp16 = "<TNode name=\"16 Bit Number Variables\" type=\"1297\"><TNode name=\"0x080000\" "
                            "type=\"1299\"/><TNode name=\"0x080002\" type=\"1299\"/></TNode>";
    ASSERT_EQ(tree.count(vp16), 1) << tree.constData();
    const QByteArray page = "<TNode name=\"PG0000\" type=\"258\"/>";
    ASSERT_EQ(tree.count(page), 1);
    tree.replace(vp16, "").replace(page, "<TNode name=\"Menus\" type=\"257\">" + page + "</TNode>");
    ASSERT_TRUE(writeFile(saved + "Demo.xml", tree));

    open();
    EXPECT_EQ(treeFileLines(*frame),
              QStringList{"> WARNING:The tree file " + saved + "Demo.xml is damaged (its root node \"16 Bit Number "
                          "Variables\" is missing): the root was put back with every VP of its kind the project "
                          "holds; the folders it held and their order are lost"});
    expectWholeTreeWithFolder();
    EXPECT_EQ(childTexts(frame->m_wndFileView->Root(NODE_VP16_ROOT)), (QStringList{"0x080000", "0x080002"}));
    EXPECT_TRUE(openProject().m_bModified) << "the repaired tree is offered to the save";
    save();
    EXPECT_TRUE(readFile(saved + "Demo.xml").contains(vp16));
    close();

    open();
    EXPECT_EQ(treeFileLines(*frame), QStringList{});
    expectWholeTreeWithFolder();
    EXPECT_EQ(childTexts(frame->m_wndFileView->Root(NODE_VP16_ROOT)), (QStringList{"0x080000", "0x080002"}));
}

namespace {

using savedproject::AddPage;
using savedproject::BoxesOf;

// The files of `folder` and below with their bytes.
QMap<QString, QByteArray> filesOf(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path.mid(folder.size())] = readFile(path);
    }
    return files;
}

// The names of the files that differ between `a` and `b`, or that only
// one holds.
QStringList changedFiles(const QMap<QString, QByteArray>& a, const QMap<QString, QByteArray>& b)
{
    QStringList names;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (b.value(it.key()) != it.value() || !b.contains(it.key()))
            names << it.key();
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key()))
            names << it.key();
    return names;
}

} // namespace

// A file of the project cannot be read once its working copy is made (its
// disk taken away for a moment, a read error): the tree file, a page file,
// a picture, or none. The open says what could not be read and why, never
// that a file was written again or a save failed, and marks nothing
// modified; Close asks nothing, and the saved files stay as they were. A
// tree that could not be read is shown rebuilt from the project, and a
// save after a change writes the rest of the project but never that tree
// over the tree file: the saved tree file keeps the user's folder. Opened
// again, the page and the picture added in that session are in the tree.
TEST_F(ProjectTrees, AFileThatCannotBeReadAtTheOpenChangesNothing)
{
    open();
    frame->m_wndFileView->Tree()->setCurrentItem(frame->m_wndFileView->Root(NODE_PAGES_ROOT));
    frame->m_wndFileView->OnNewPageFolder();
    ASSERT_NO_FATAL_FAILURE(importPicture("sky.bmp", qRgb(10, 120, 200)));
    const QString picture = "Resource/Background Images/DP0000-sky.bmp";
    ASSERT_TRUE(QFileInfo::exists(openProject().GetProjectDir() + picture));
    save();
    close();
    const QByteArray tree = readFile(saved + "Demo.xml");
    ASSERT_TRUE(tree.contains("type=\"257\"")) << "a folder that only the tree file keeps";
    const QMap<QString, QByteArray> before = filesOf(saved);
    const QString sea = "DP0001-sea"; // its node; its file adds ".bmp"

    const struct {
        const char* what;
        const char* file; // the end of its path; "" for none
        bool change;      // a page and a picture added and saved before the close
    } rows[] = {
        {"the tree file", "/Demo.xml", false},
        {"a page file", "/PG0000", false},
        {"a picture", "/DP0000-sky.bmp", false},
        {"none", "", false},
        {"the tree file, and a change saved", "/Demo.xml", true},
    };
    const auto readsAgain = qScopeGuard([] { fw::FailReadsForTests({}, 0); });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString file = QString::fromUtf8(row.file);
        fw::FailReadsForTests(file, file.isEmpty() ? 0 : EIO);
        open();
        fw::FailReadsForTests({}, 0);
        const QStringList lines = CommandsFixture::outputLines(*frame);
        const std::string said = lines.join('\n').toStdString();
        const QString reason = FailureReasonText(EIO);
        if (file == "/Demo.xml")
            EXPECT_EQ(treeFileLines(*frame),
                      QStringList{"> " + GetProjectText(ProjectText::TreeFileUnreadable,
                                                        openProject().SavedPath(openProject().ProjectFile(".xml")),
                                                        reason)})
                << said;
        else
            EXPECT_EQ(treeFileLines(*frame), QStringList{}) << said;
        if (file == "/DP0000-sky.bmp")
            EXPECT_TRUE(lines.contains("> " + GetProjectText(ProjectText::ProjectPartUnreadable, picture, reason)))
                << said;
        EXPECT_EQ(lines.filter(reason).isEmpty(), file.isEmpty()) << said;
        EXPECT_EQ(lines.filter("missing"), QStringList{}) << said;
        EXPECT_EQ(lines.filter("written again"), QStringList{}) << said;
        EXPECT_EQ(lines.filter("Save failed"), QStringList{}) << said;
        EXPECT_FALSE(openProject().m_bModified);
        EXPECT_NE(frame->m_wndFileView->Root(NODE_PAGES_ROOT), nullptr);
        if (row.change) {
            ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
            ASSERT_NO_FATAL_FAILURE(importPicture("sea.bmp", qRgb(0, 60, 120)));
            ASSERT_TRUE(
                QFileInfo::exists(openProject().GetProjectDir() + "Resource/Background Images/" + sea + ".bmp"));
            const qsizetype from = CommandsFixture::outputLines(*frame).size();
            frame->Router().Route(32945);
            EXPECT_TRUE(CommandsFixture::outputLines(*frame).mid(from).contains("> SUCCESS:Save succeed"));
            EXPECT_TRUE(QFileInfo::exists(saved + "Resource/Pages/PG0001")) << "the rest of the project saved";
        }
        user.log.clear();
        close();
        EXPECT_EQ(BoxesOf(user), QStringList{}) << "nothing to ask about";
        EXPECT_EQ(readFile(saved + "Demo.xml"), tree) << "the tree file as it was";
        if (!row.change)
            EXPECT_EQ(changedFiles(before, filesOf(saved)), QStringList{}) << "the saved files as they were";
        openProject().WaitForBackups();
        if (!row.change)
            continue;
        // The tree file read again: the page and the picture of that
        // session get their nodes, the line names them, and the next save
        // writes them into it, the user's folder kept.
        open();
        const CFileView& view = *frame->m_wndFileView;
        EXPECT_EQ(treeFileLines(*frame),
                  QStringList{"> " + GetProjectText(ProjectText::TreeNodesPutBack,
                                                    openProject().SavedPath(openProject().ProjectFile(".xml")),
                                                    "PG0001, " + sea)})
            << CommandsFixture::outputLines(*frame).join('\n').toStdString();
        EXPECT_TRUE(childTexts(view.Root(NODE_PAGES_ROOT)).contains("PG0001"));
        EXPECT_TRUE(childTexts(view.Root(NODE_BACKGROUNDS_ROOT)).contains(sea));
        EXPECT_TRUE(openProject().m_bModified) << "the nodes put back are offered to the save";
        save();
        close();
        open();
        EXPECT_EQ(treeFileLines(*frame), QStringList{});
        EXPECT_FALSE(openProject().m_bModified);
        EXPECT_TRUE(childTexts(view.Root(NODE_PAGES_ROOT)).contains("PG0001"));
        EXPECT_TRUE(childTexts(view.Root(NODE_BACKGROUNDS_ROOT)).contains(sea));
        EXPECT_TRUE(readFile(saved + "Demo.xml").contains("type=\"257\"")) << "the folder kept";
        close();
        openProject().WaitForBackups();
    }
}

} // namespace project_tree_repairs_test

namespace project_tree_repairs_test {

// A file of the project cannot be read during a Save As (its disk taken
// away for a moment, a read error): a picture, the folder of the pictures,
// a page file, or none. The Save As names the file as one that could not be
// read, with the system's reason, never as missing; nothing of the new
// project is left beside it, and the open project stays as it was, its
// change not saved.
TEST_F(ProjectTrees, ASaveAsThatCannotReadAFileSaysSoAndLeavesNothing)
{
    open();
    ASSERT_NO_FATAL_FAILURE(importPicture("sky.bmp", qRgb(10, 120, 200)));
    save();
    const struct {
        const char* what;
        const char* file; // the end of its path; "" for none
        const char* shown; // as the line names it, inside the project
    } rows[] = {
        {"a picture", "/DP0000-sky.bmp", "Resource/Background Images/DP0000-sky.bmp"},
        {"the folder of the pictures", "/Background Images", "Resource/Background Images"},
        {"a page file", "/PG0000", "Resource/Pages/PG0000"},
        {"none", "", ""},
    };
    const auto readsAgain = qScopeGuard([] { fw::FailReadsForTests({}, 0); });
    const auto entries = [this] {
        return QDir(f.work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString file = QString::fromUtf8(row.file);
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        const QStringList before = entries();
        user.savePaths = {f.work + "Copy.vz9"};
        frame->ClearOutput();
        fw::FailReadsForTests(file, file.isEmpty() ? 0 : EIO);
        frame->Router().Route(32793);
        fw::FailReadsForTests({}, 0);
        const QStringList lines = CommandsFixture::outputLines(*frame);
        const std::string said = lines.join('\n').toStdString();
        if (file.isEmpty()) {
            EXPECT_EQ(openProject().m_strProjectName, "Copy") << said;
            EXPECT_TRUE(QFileInfo::exists(f.work + "Copy/Resource/Background Images/DP0000-sky.bmp")) << said;
            break;
        }
        EXPECT_EQ(lines.filter("ERROR"), QStringList{"> " + GetProjectText(ProjectText::SaveAsSourceUnreadable,
                                                           {row.shown, f.work + "Copy", FailureReasonText(EIO)})})
            << said;
        EXPECT_TRUE(lines.join('\n').contains("Input/output error")) << said;
        EXPECT_EQ(lines.filter("missing"), QStringList{}) << said;
        EXPECT_EQ(entries(), before) << "nothing of the new project is left beside it";
        EXPECT_EQ(openProject().m_strProjectName, "Demo");
        EXPECT_TRUE(openProject().m_bModified) << "the change is not saved";
        EXPECT_EQ(frame->m_wndFileView->Tree()->topLevelItem(0)->text(0), "Demo");
    }
    close();
}

} // namespace project_tree_repairs_test

namespace project_tree_repairs_test {

namespace {

// The file's time an hour back, as a file the last save did not just
// write has: its state then tells whether it changed, without its bytes.
bool setTimeAnHourBack(const QString& path)
{
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

// A file of the working copy cannot be read at Ctrl+S (a read error, its
// rights taken away by a backup program): a picture unchanged since the
// last save, or one changed since. The unchanged one need not be read, the
// saved folder holds it: the save saves the session's page and succeeds.
// The changed one is named as not read, with the system's reason; the
// saved folder keeps its version, every other change is saved, and the
// project stays modified until a save that can read it. Close, answered
// Yes, saves past an unchanged one as Ctrl+S does.
TEST_F(ProjectTrees, ASaveThatCannotReadAWorkingFileSavesEverythingElse)
{
    open();
    ASSERT_NO_FATAL_FAILURE(importPicture("sky.bmp", qRgb(10, 120, 200)));
    const QString picture = "Resource/Background Images/DP0000-sky.bmp";
    const QString working = openProject().GetProjectDir() + picture;
    ASSERT_TRUE(setTimeAnHourBack(working));
    save();
    const QByteArray savedPicture = readFile(saved + picture);
    ASSERT_FALSE(savedPicture.isEmpty());
    const QByteArray changedPicture =
        BmpBytes(qRgb(200, 30, 30), openProject().m_nScreenWidth, openProject().m_nScreenHeight / 2);
    const struct {
        const char* what;
        const char* page; // the page the session adds
        bool changed;     // the picture changed since the last save
    } rows[] = {
        {"an unchanged picture", "PG0001", false},
        {"a changed picture", "PG0002", true},
    };
    const auto readsAgain = qScopeGuard([] { fw::FailReadsForTests({}, 0); });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        if (row.changed)
            ASSERT_TRUE(writeFile(working, changedPicture));
        frame->ClearOutput();
        fw::FailReadsForTests(working, EIO);
        frame->Router().Route(32945);
        fw::FailReadsForTests({}, 0);
        const QStringList lines = CommandsFixture::outputLines(*frame);
        const std::string said = lines.join('\n').toStdString();
        EXPECT_TRUE(QFileInfo::exists(saved + "Resource/Pages/" + row.page)) << "the session's page saved\n" << said;
        EXPECT_EQ(readFile(saved + picture), savedPicture) << "the saved folder's version kept";
        if (!row.changed) {
            EXPECT_TRUE(lines.contains("> SUCCESS:Save succeed")) << said;
            EXPECT_EQ(lines.filter("ERROR"), QStringList{}) << said;
            EXPECT_FALSE(openProject().m_bModified);
            continue;
        }
        EXPECT_EQ(lines.filter("ERROR"),
                  QStringList{"> " + GetProjectText(ProjectText::ChangedFileNotRead,
                                                    {working, FailureReasonText(EIO), saved.chopped(1)})})
            << said;
        EXPECT_TRUE(lines.join('\n').contains(" could not be read (Input/output error)")) << said;
        EXPECT_FALSE(lines.contains("> SUCCESS:Save succeed")) << said;
        EXPECT_TRUE(openProject().m_bModified) << "the picture's change is not saved";

        // Readable again, the next save takes it.
        ASSERT_TRUE(setTimeAnHourBack(working));
        frame->ClearOutput();
        frame->Router().Route(32945);
        EXPECT_TRUE(CommandsFixture::outputLines(*frame).contains("> SUCCESS:Save succeed"))
            << CommandsFixture::outputLines(*frame).join('\n').toStdString();
        EXPECT_FALSE(openProject().m_bModified);
        EXPECT_EQ(readFile(saved + picture), changedPicture);
    }
    // Close, answered Yes, while the picture, unchanged, cannot be read: the
    // save it asks for saves the session's page, and the project closes.
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    user.saveAnswer = IDYES;
    fw::FailReadsForTests(working, EIO);
    frame->Router().Route(33191);
    fw::FailReadsForTests({}, 0);
    EXPECT_TRUE(QFileInfo::exists(saved + "Resource/Pages/PG0003"));
    EXPECT_FALSE(openProject().m_bLoaded) << CommandsFixture::outputLines(*frame).join('\n').toStdString();
    if (openProject().m_bLoaded)
        close();
}

// Save As to another folder while a file of the working copy that is
// unchanged since the last save cannot be read: the saved folder's copy is
// read instead, and the new project holds it with the session's page.
TEST_F(ProjectTrees, ASaveAsReadsTheSavedCopyOfAnUnchangedFileItCannotRead)
{
    open();
    ASSERT_NO_FATAL_FAILURE(importPicture("sky.bmp", qRgb(10, 120, 200)));
    const QString picture = "Resource/Background Images/DP0000-sky.bmp";
    const QString working = openProject().GetProjectDir() + picture;
    ASSERT_TRUE(setTimeAnHourBack(working));
    save();
    const QByteArray savedPicture = readFile(saved + picture);
    ASSERT_FALSE(savedPicture.isEmpty());
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    user.savePaths = {f.work + "Copy.vz9"};
    frame->ClearOutput();
    const auto readsAgain = qScopeGuard([] { fw::FailReadsForTests({}, 0); });
    fw::FailReadsForTests(working, EIO);
    frame->Router().Route(32793);
    fw::FailReadsForTests({}, 0);
    const QStringList lines = CommandsFixture::outputLines(*frame);
    const std::string said = lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("ERROR"), QStringList{}) << said;
    EXPECT_EQ(openProject().m_strProjectName, "Copy") << said;
    EXPECT_EQ(readFile(f.work + "Copy/" + picture), savedPicture) << said;
    EXPECT_TRUE(QFileInfo::exists(f.work + "Copy/Resource/Pages/PG0001")) << "the session's page" << said;
    EXPECT_FALSE(openProject().m_bModified);
    close();
}

} // namespace project_tree_repairs_test
