// The working copy of an open project moved away, deleted, replaced by
// another folder or a link, or gone with its disk, and then a command that
// reads from or writes into it, from the real main window: the compile
// (saving first, with the disk image, before a download), Project Setting
// OK, a new page, a picture, a page package or a user file brought in, a
// page opened from the tree, the script editor opened or its script saved,
// the resolution resize. None runs: no success is said, nothing is made or
// changed anywhere, nothing goes through a link, every edit stays open,
// and the line says that the project's folder was moved or is gone.
#include "SavedProjectTesting.h"
#include "ScratchMounts.h"

#include "FakeSysfs.h"

#include "build/dialogs/CDlgUsb.h"
#include "dialogs/CDlgProjectSetting.h"
#include "script/editor/CDlgScriptEditor.h"
#include "fw/sys/DiskSearch.h"
#include "fw/sys/ProgramFolder.h"

#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace commands_on_a_moved_working_copy_test {

using namespace savedproject;
using testsupport::ScratchTmpfs;

namespace {

// Moves what the row moves; `location` ends in "/", `copy` is the working
// copy's path without one.
struct Change {
    const char* what;
    bool onTmpfs;
    std::function<bool(const QString& location, const QString& copy, ScratchTmpfs* disk)> move;
};

const Change kChanges[] = {
    {"the location renamed", false,
     [](const QString& l, const QString&, ScratchTmpfs*) { return QDir().rename(l.chopped(1), l.chopped(1) + "-moved"); }},
    {"the working copy deleted", false,
     [](const QString&, const QString& c, ScratchTmpfs*) { return QDir(c).removeRecursively(); }},
    {"the working copy replaced by a copy of it", false,
     [](const QString&, const QString& c, ScratchTmpfs*) {
         return QDir().rename(c, c + "-old") && QProcess::execute("cp", {"-a", c + "-old", c}) == 0;
     }},
    {"the working copy replaced by a link", false,
     [](const QString&, const QString& c, ScratchTmpfs*) {
         return QDir().rename(c, c + "-real") && QFile::link(c + "-real", c);
     }},
    {"a removable disk taken away", true,
     [](const QString&, const QString&, ScratchTmpfs* disk) { return disk->takeAway(); }},
};

// What a row works in: the real main window, shown, and the folders of
// the row's project, which lies in `location`, below `projects`; for a
// removable disk that is a tmpfs mounted there.
struct RowFolders {
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    QString projects;
    QString location;
    std::unique_ptr<ScratchTmpfs> disk;

    // False (with the reason in disk->why) when the row's disk cannot be
    // mounted.
    bool make(const Change& change)
    {
        frame->show();
        projects = f.dir.path() + "projects/";
        location = projects + "work/";
        QDir().mkpath(location);
        if (!change.onTmpfs)
            return true;
        disk = std::make_unique<ScratchTmpfs>(projects + "stick", "8m");
        location = projects + "stick/";
        return disk->mounted();
    }
};

// The saved project made and opened in `location`, with a second page open.
void openProjectWithTwoPages(CMainFrame& frame, ScriptedUser& user, const QString& location)
{
    ASSERT_NO_FATAL_FAILURE(MakeSavedProject(frame, user, location));
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(frame, user, location + "Demo"));
    ASSERT_NO_FATAL_FAILURE(AddPage(frame));
    frame.m_wndFileView->OpenPageDocument(openProject().GetPagesDir() + "PG0001", "PG0001", nullptr);
    ASSERT_TRUE(OpenPages().contains("PG0001"));
}

// What every row shows once the command ran on the changed folder: no
// success, the line that the working copy `copy` moved, the project open
// with the pages it had, nothing compiling.
void expectNotDoneAndSaid(CMainFrame& frame, const QString& copy, const QStringList& pages)
{
    const QStringList lines = CommandsFixture::outputLines(frame);
    const QString all = lines.join('\n');
    EXPECT_FALSE(hasLineStartingWith(lines, "> SUCCESS")) << all.toStdString();
    EXPECT_TRUE(hasLineStartingWith(lines, "> ERROR:Not done! The project's working copy " + copy +
                                               " is no longer where this editor made it"))
        << all.toStdString();
    EXPECT_TRUE(openProject().m_bLoaded);
    EXPECT_EQ(OpenPages(), pages);
    EXPECT_EQ(frame.m_bCompiling, 0);
    EXPECT_EQ(openProject().m_bCompileBusy, 0);
}

// What a command needs from the user, set before the folder changes.
struct Scene {
    CMainFrame& frame;
    ScriptedUser& user;
    QString outside; // a folder of the user's files, apart from the project
    std::function<bool()> move;
    bool moved = false;
    QStringList pages; // the page windows open when the folder changed
};

struct Command {
    const char* what;
    std::function<void(Scene&)> run;
};

CFileView& tree(Scene& s) { return *s.frame.m_wndFileView; }

void select(Scene& s, int root) { tree(s).Tree()->setCurrentItem(tree(s).Root(root)); }

// The move, then the command.
void moveThen(Scene& s, const std::function<void()>& command)
{
    s.moved = s.move();
    if (s.moved)
        command();
}

// The settings of a compile here (nothing saved first, no folder opened,
// no download; the disk image as asked), and the program's fonts and the
// image library as the build lays them out; all as before at its end.
struct CompileSettings {
    EditorStateData& settings = theApp.m_editorState;
    const EditorStateData kept = settings;

    explicit CompileSettings(bool image)
    {
        settings.m_bSaveBeforeCompile = 0;
        settings.m_bOpenOutputFolder = 0;
        settings.m_bOutputImageFile = image ? 1 : 0;
        settings.m_bCompileBeforeDownload = 0;
        fw::SetProgramFolder(QCoreApplication::applicationDirPath() + "/../bin/");
    }
    ~CompileSettings()
    {
        fw::SetProgramFolder(QString());
        settings = kept;
    }
};

void compileWith(Scene& s, const std::function<void(EditorStateData&)>& set, UINT id)
{
    CompileSettings compile(false);
    set(compile.settings);
    moveThen(s, [&] { s.frame.Router().Route(id); });
}

QString writePicture(const QString& file, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(file, "BMP");
    return file;
}

const Command kCommands[] = {
    {"F7 Compile", [](Scene& s) { compileWith(s, [](EditorStateData&) {}, 33058); }},
    {"F7 Compile saving first", [](Scene& s) {
         compileWith(s, [](EditorStateData& e) {
             e.m_bSaveBeforeCompile = 1;
             e.m_bRememberSaveChoice = 1;
         }, 33058);
     }},
    {"F7 Compile again with every page saved and closed", [](Scene& s) {
         // The pages' save is then no step that could stop the compile, and
         // the last output holds every folder the compile fills.
         ASSERT_TRUE(openProject().SavePageDocuments());
         openProject().DiscardPageDocuments();
         const auto move = s.move;
         s.move = [] { return true; };
         compileWith(s, [](EditorStateData&) {}, 33058);
         ASSERT_TRUE(hasLineStartingWith(CommandsFixture::outputLines(s.frame), "> SUCCESS:Compile Done"));
         s.frame.ClearOutput();
         s.move = move;
         compileWith(s, [](EditorStateData&) {}, 33058);
     }},
    {"F7 Compile with the disk image",
     [](Scene& s) { compileWith(s, [](EditorStateData& e) { e.m_bOutputImageFile = 1; }, 33058); }},
    {"Compile and Download",
     [](Scene& s) { compileWith(s, [](EditorStateData& e) { e.m_bCompileBeforeDownload = 1; }, 33062); }},
    {"Download of the last output", [](Scene& s) {
         // A module is there: the download dialog would offer it the
         // output of a folder that is not the project's.
         testsupport::TempFolder bus;
         testsupport::FakeSysfs sys{bus};
         ASSERT_TRUE(sys.plug({.name = "sdb"}));
         fw::SetSysfsRoot(sys.root());
         theApp.m_editorState.m_bCompileBeforeDownload = 0;
         moveThen(s, [&] { s.frame.Router().Route(32982); });
         fw::SetSysfsRoot(QString());
         CDlgUsb& dialog = *s.frame.m_pDlgUsb;
         EXPECT_FALSE(dialog.isVisible());
         if (dialog.isVisible())
             dialog.OnClose();
     }},
    {"Project Setting OK", [](Scene& s) {
         // The folder goes while the dialog is open; OK keeps it open.
         int shown = 0;
         s.user.onOtherModal = [&](QDialog& d) {
             auto* setting = dynamic_cast<CDlgProjectSetting*>(&d);
             if (!setting)
                 return IDCANCEL;
             ++shown;
             s.moved = s.move();
             setting->OnBnClickedOk();
             EXPECT_NE(setting->result(), QDialog::Accepted) << "the dialog stays open";
             return IDCANCEL;
         };
         s.frame.Router().Route(33064);
         s.user.onOtherModal = {};
         EXPECT_EQ(shown, 1);
     }},
    {"a new page", [](Scene& s) {
         select(s, NODE_PAGES_ROOT);
         moveThen(s, [&] { tree(s).OnCommand(32800); });
     }},
    {"an icon imported", [](Scene& s) {
         select(s, NODE_ICONS_ROOT);
         s.user.openFileLists = {{writePicture(s.outside + "arrow.bmp", 16, 16)}};
         moveThen(s, [&] { tree(s).OnCommand(32830); });
     }},
    {"a background picture imported", [](Scene& s) {
         select(s, NODE_BACKGROUNDS_ROOT);
         s.user.openFileLists = {{writePicture(s.outside + "back.bmp", 800, 480)}};
         moveThen(s, [&] { tree(s).OnCommand(32842); });
     }},
    {"a page package imported", [](Scene& s) {
         // Exported from the project while its folder is in place.
         const QString package = s.outside + "page.kbd";
         QTreeWidgetItem* pages = tree(s).Root(NODE_PAGES_ROOT);
         ASSERT_TRUE(pages && pages->childCount() > 0);
         tree(s).Tree()->setCurrentItem(pages->child(0));
         s.user.savePaths = {package};
         tree(s).OnCommand(33126);
         ASSERT_TRUE(QFileInfo(package).isFile());
         s.frame.ClearOutput();
         select(s, NODE_PAGES_ROOT);
         s.user.openPaths = {package};
         moveThen(s, [&] { tree(s).OnCommand(33125); });
     }},
    {"a USR BIN file added", [](Scene& s) {
         QFile file(s.outside + "table.bin");
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("a table of the user's");
         file.close();
         select(s, tree(s).Root(NODE_USRBIN_ROOT) ? NODE_USRBIN_ROOT : NODE_PAGES_ROOT);
         s.user.openFileLists = {{file.fileName()}};
         moveThen(s, [&] { tree(s).OnCommand(33003); });
     }},
    {"a page opened from the tree", [](Scene& s) {
         // Every page written into the working copy and closed first, so
         // that the double-click would read one from the folder.
         ASSERT_TRUE(openProject().SavePageDocuments());
         openProject().DiscardPageDocuments();
         QTreeWidgetItem* pages = tree(s).Root(NODE_PAGES_ROOT);
         ASSERT_TRUE(pages && pages->childCount() > 0);
         QTreeWidgetItem* page = pages->child(0);
         moveThen(s, [&] { tree(s).OnDoubleClick(page); });
     }},
    {"the script editor opened", [](Scene& s) {
         moveThen(s, [&] { s.frame.Router().Route(33248); });
         EXPECT_TRUE(!g_pScriptEditor || !g_pScriptEditor->isVisible()) << "no editor of a folder not the project's";
     }},
    {"a script saved and exported in the script editor open since before", [](Scene& s) {
         s.frame.Router().Route(33248);
         ASSERT_NE(g_pScriptEditor, nullptr);
         moveThen(s, [&] {
             EXPECT_FALSE(g_pScriptEditor->m_doc.OnSave());
             g_pScriptEditor->m_doc.OnExport();
         });
         g_pScriptEditor->hide();
         g_pScriptEditor->m_bOpen = 0;
     }},
    {"Resize Project Resolution", [](Scene& s) {
         int shown = 0;
         s.user.onOtherModal = [&](QDialog&) {
             ++shown;
             return IDCANCEL;
         };
         moveThen(s, [&] { s.frame.Router().Route(33165); });
         s.user.onOtherModal = {};
         EXPECT_EQ(shown, 0) << "no resize dialog";
     }},
};

// A folder change with what runs on it (a command, a compile step).
template <typename What>
struct CellOf {
    const Change* change;
    const What* what;
};

// Every folder change with every one of `whats`.
template <typename What, size_t N>
std::vector<CellOf<What>> cellsOf(const What (&whats)[N])
{
    std::vector<CellOf<What>> out;
    for (const Change& change : kChanges)
        for (const What& what : whats)
            out.push_back({&change, &what});
    return out;
}

using Cell = CellOf<Command>;

class CommandsOnAMovedWorkingCopy : public testing::TestWithParam<Cell> {};

} // namespace

TEST_P(CommandsOnAMovedWorkingCopy, NothingRunsAndTheLineSaysTheFolderMoved)
{
    const Change& change = *GetParam().change;
    const Command& command = *GetParam().what;
    // Every folder a project of this test lies in, and only those.
    RowFolders folders;
    if (!folders.make(change))
        GTEST_SKIP() << folders.disk->why;
    CommandsFixture& f = folders.f;
    ScriptedUser& user = folders.user;
    const std::unique_ptr<CMainFrame>& frame = folders.frame;
    const QString& projects = folders.projects;
    const QString& location = folders.location;
    ScratchTmpfs* disk = folders.disk.get();
    const QString outside = f.dir.path() + "mine/";
    QDir().mkpath(outside);
    {
        ProjectCloser closer{*frame};
        ASSERT_NO_FATAL_FAILURE(openProjectWithTwoPages(*frame, user, location));
        const QString copy = location + openProject().m_strWorkFolderName;
        QStringList before;
        Scene scene{*frame, user, outside, {}};
        scene.move = [&] {
                        if (!change.move(location, copy, disk))
                            return false;
                        before = ChecksumListing(projects);
                        scene.pages = OpenPages();
                        return true;
                    };
        frame->ClearOutput();
        user.log.clear();
        ASSERT_NO_FATAL_FAILURE(command.run(scene));
        ASSERT_TRUE(scene.moved);

        expectNotDoneAndSaid(*frame, copy, scene.pages);
        for (const QString& shown : user.log)
            EXPECT_FALSE(shown.startsWith("box:")) << shown.toStdString();
        EXPECT_EQ(ChecksumListing(projects), before) << "nothing made, changed or deleted";
        EXPECT_TRUE(openProject().m_bModified);
    }
    EXPECT_FALSE(openProject().m_bLoaded);
}

namespace {

using Step = CMainFrame::CompileStep;

// The steps after which the folder changes while the compile runs: the
// first (the output folders are made next), two in the middle, and the last
// before the new output is put in place.
const std::pair<const char*, Step> kStepsBeforeTheChange[] = {
    {"the last output kept", Step::KeepLastOutput},
    {"the pages", Step::Pages},
    {"the Modbus script", Step::ModbusScript},
    {"the end of the configuration", Step::ConfigEnd},
};

using CompileCell = CellOf<std::pair<const char*, Step>>;

// What the listing holds beside the staging entries of the compile itself,
// which it made before the change and which go with the folder they are in.
QStringList withoutStaging(QStringList listing)
{
    listing.removeIf([](const QString& line) { return line.contains(QLatin1String(".velquin-")); });
    return listing;
}

class CompileOnAMovingWorkingCopy : public testing::TestWithParam<CompileCell> {};

} // namespace

// F7 from the real main window, the folder changing partway through the
// compile: the next step does not run, nothing is made at the old place,
// no success is said, and the line says that the folder moved.
TEST_P(CompileOnAMovingWorkingCopy, TheCompileStopsAtTheNextStepAndMakesNothingAtTheOldPlace)
{
    const Change& change = *GetParam().change;
    const Step after = GetParam().what->second;
    RowFolders folders;
    if (!folders.make(change))
        GTEST_SKIP() << folders.disk->why;
    ScriptedUser& user = folders.user;
    const std::unique_ptr<CMainFrame>& frame = folders.frame;
    const QString& projects = folders.projects;
    const QString& location = folders.location;
    const CompileSettings compile(true);
    const auto restore = qScopeGuard([&] { frame->m_compileFaultHook = {}; });
    {
        ProjectCloser closer{*frame};
        ASSERT_NO_FATAL_FAILURE(openProjectWithTwoPages(*frame, user, location));
        const QString copy = location + openProject().m_strWorkFolderName;
        // The project compiles while its folder stays.
        frame->ClearOutput();
        frame->Router().Route(33058);
        ASSERT_TRUE(hasLineStartingWith(CommandsFixture::outputLines(*frame), "> SUCCESS:Compile Done"));
        frame->ClearOutput();

        bool moved = false;
        QStringList before;
        QStringList pages;
        frame->m_compileFaultHook = [&](Step step) {
            if (step == after && !moved) {
                moved = change.move(location, copy, folders.disk.get());
                before = withoutStaging(ChecksumListing(projects));
                pages = OpenPages();
            }
            return false;
        };
        frame->Router().Route(33058);
        ASSERT_TRUE(moved);

        expectNotDoneAndSaid(*frame, copy, pages);
        EXPECT_EQ(withoutStaging(ChecksumListing(projects)), before) << "nothing made, changed or deleted";
    }
    EXPECT_FALSE(openProject().m_bLoaded);
}

INSTANTIATE_TEST_SUITE_P(Compile, CompileOnAMovingWorkingCopy, testing::ValuesIn(cellsOf(kStepsBeforeTheChange)),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(info.param.change->what) + "_after_" +
                                            info.param.what->first;
                             name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
                             return name.toStdString();
                         });

INSTANTIATE_TEST_SUITE_P(Commands, CommandsOnAMovedWorkingCopy, testing::ValuesIn(cellsOf(kCommands)), [](const auto& info) {
    QString name = QString::fromLatin1(info.param.change->what) + "_" + info.param.what->what;
    name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
    return name.toStdString();
});

} // namespace commands_on_a_moved_working_copy_test
