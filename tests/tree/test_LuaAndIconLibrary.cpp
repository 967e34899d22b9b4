// The Lua and icon library commands of the resource tree, run as the menu
// runs them, each scenario checking the tree, the table, the files and the
// output line; and the two branches following the module model.
#include "ScratchMounts.h"
#include "TreeTestSupport.h"

#include "fw/sys/ProgramFolder.h"

#include <gtest/gtest.h>

namespace lua_and_icon_library_test {

using namespace treetest;
using testsupport::writeFile;

namespace {

// RebuildLuaBranch and RebuildIconLibraryBranch take a model name: given this one they leave both
// roots in the tree, given the one below they take them out.
constexpr const char* kWithBoth = "LM800x480-12";   // Lua and icon libraries
constexpr const char* kWithNeither = "LM800x480-01";

// A project of a model with Lua and icon libraries, its tree built for it.
struct LuaProject : TreeProject {
    // Each dialog request lands here in order, whatever its kind, so `back()` is the latest dialog
    // a command showed.
    std::vector<fw::DialogRequest> requests;
    QStringList opened;
    // Answers a dialog that takes several files; `answerFile` answers one that takes a single
    // path, to open or to save. The hook hands over both each time, and the dialog's kind decides
    // which one counts.
    QStringList answerFiles;
    QString answerFile;

    LuaProject() : TreeProject(800, 480)
    {
        // The base constructor has already built a tree for the model set before, so the model
        // changes first and the tree is built again, or the Lua and icon library roots could be
        // absent. The base keeps the earlier model in `savedModel` and puts it back at the end.
        p.m_config.m_strDeviceModel = kWithBoth;
        view->BuildDefaultTree();
        // Takes the place of the base's hook. It answers IDOK to every kind of request, so
        // `onModal` is not asked here and a test cancels nothing.
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            requests.push_back(r);
            fw::DialogAnswer a;
            if (r.kind == fw::DialogKind::MessageBox)
                boxes.push_back(r.text);
            a.result = IDOK;
            a.path = answerFile;
            a.paths = answerFiles;
            return a;
        });
        CFileView::SetShellOpen([this](const QString& path) {
            opened << path;
            // Counts as a successful start: shell results above 32 are successes, and
            // OpenLuaShowsTheShellsFailureTexts expects no message for 33.
            return 42;
        });
    }
    // The shell hook is static and captures this fixture, so it must be cleared before `opened` is
    // destroyed.
    ~LuaProject() { CFileView::SetShellOpen({}); }

    QTreeWidgetItem* lua() const { return root(NODE_LUA_ROOT); }
    QTreeWidgetItem* libraries() const { return root(NODE_ICONLIB_ROOT); }
    QTreeWidgetItem* project() const { return root(NODE_PROJECT); }
    // Writes a one-line script directly into the test's temporary folder, "-- a.lua" for a.lua,
    // and returns its path. The commands are expected to put their own copy into the user bin
    // folder.
    QString script(const QString& name) const
    {
        const QString path = dir.file(name);
        writeFile(path, "-- " + name.toUtf8() + "\n");
        return path;
    }
};

} // namespace

TEST(LuaCommands, AddFileAddsEveryChosenScriptAndGraysItself)
{
    LuaProject t;
    ASSERT_TRUE(t.lua());
    t.answerFiles = {t.script("a.lua"), t.script("b.lua"), t.script("c.lua")};
    // Commands act on the tree's current item, so each test selects a node before it runs one.
    t.select(t.lua());
    t.view->OnCommand(33196);
    ASSERT_FALSE(t.requests.empty());
    EXPECT_EQ(t.requests.back().kind, fw::DialogKind::OpenFiles);
    EXPECT_EQ(t.requests.back().filter, "Lua file(*.lua)|*.lua||");
    EXPECT_EQ(texts(t.lua()), (QStringList{"a.lua", "b.lua", "c.lua"}));
    EXPECT_EQ(t.tree()->currentItem()->text(0), "c.lua");
    // One chosen script has to show up in three places, the node, the table entry and the copied
    // file, and the test checks each of them.
    EXPECT_EQ(t.p.m_luaScriptTable.GetList().size(), 3);
    for (const char* name : {"a.lua", "b.lua", "c.lua"})
        EXPECT_TRUE(QFileInfo(t.p.GetUserBinDir() + name).isFile()) << name;
    EXPECT_TRUE(t.view->HasLuaFile());
    EXPECT_TRUE(t.p.m_bModified);
    const CFileView::NodeMenu menu = t.view->ContextMenuFor(t.lua());
    ASSERT_FALSE(menu.entries.empty());
    EXPECT_FALSE(menu.entries[0].enabled) << "Add File is grayed while a script node is shown";
}

TEST(LuaCommands, NewLuaFileCopiesTheTemplateOnceAndOpensIt)
{
    LuaProject t;
    testsupport::TempFolder program;
    ASSERT_TRUE(writeFile(program.file("luamain.lua"), "-- template\n"));
    // The program folder is a setting of the whole process. It names the template's folder just
    // for this command and is reset at once, before the temporary folder goes and before another
    // test could see it.
    fw::SetProgramFolder(program.path());
    t.select(t.lua());
    t.view->OnCommand(33226);
    fw::SetProgramFolder(QString());
    EXPECT_EQ(texts(t.lua()), QStringList{"luamain.lua"});
    EXPECT_EQ(testsupport::readFile(t.p.GetUserBinDir() + "luamain.lua"), "-- template\n");
    EXPECT_EQ(t.opened, QStringList{t.p.GetUserBinDir() + "luamain.lua"});
    EXPECT_TRUE(t.view->HasLuaFile());
    // With a script there, New Lua File does nothing.
    t.p.m_bModified = 0;
    // The flag was cleared just above, so an unchanged flag, one child and still one opened path
    // together show that the second call neither copied nor opened anything.
    t.select(t.lua());
    t.view->OnNewLuaFile();
    EXPECT_EQ(t.lua()->childCount(), 1);
    EXPECT_FALSE(t.p.m_bModified);
    EXPECT_EQ(t.opened.size(), 1);
}

TEST(LuaCommands, OpenLuaShowsTheShellsFailureTexts)
{
    LuaProject t;
    // The node is added by hand, with no file or table entry behind it: the path given to the
    // shell is the user bin folder plus the node's text.
    QTreeWidgetItem* item = addNode(t.lua(), "main.lua", NODE_LUA_FILE);
    struct Case {
        int value;
        const char* text;
    };
    // The result of the shell call picks the message: 0, 2, 31 and 32 have a text each, while 4
    // and 33 must show no box at all.
    const Case cases[] = {{0, "操作系统内存或资源不足"}, {2, "指定的文件未找到"}, {31, "没有与给定文件扩展名关联的应用程序"},
                          {32, "找不到指定的DLL"},       {4, nullptr},         {33, nullptr}};
    for (const Case& c : cases) {
        CFileView::SetShellOpen([&](const QString& path) {
            EXPECT_EQ(path, t.p.GetUserBinDir() + "main.lua");
            return c.value;
        });
        // Emptied each round, so that the comparison below sees the boxes of this row alone.
        t.boxes.clear();
        t.select(item);
        t.view->OnCommand(33194);
        EXPECT_EQ(t.boxes, c.text ? std::vector<QString>{QString::fromUtf8(c.text)} : std::vector<QString>{}) << c.value;
    }
    // A double click opens it too.
    int opens = 0;
    CFileView::SetShellOpen([&](const QString&) { return ++opens, 42; });
    t.view->OnDoubleClick(item);
    EXPECT_EQ(opens, 1);
}

TEST(LuaCommands, DeleteLuaRemovesTheScriptAndClearsTheFlag)
{
    LuaProject t;
    // Added through the command rather than by hand, so that the node, the table entry and the
    // copied file all exist for the deletion to remove.
    t.answerFiles = {t.script("a.lua")};
    t.select(t.lua());
    t.view->OnAddLuaFile();
    ASSERT_EQ(t.lua()->childCount(), 1);
    t.p.m_bModified = 0;
    t.select(t.lua()->child(0));
    t.view->OnCommand(33197);
    EXPECT_EQ(t.lua()->childCount(), 0);
    EXPECT_TRUE(t.p.m_luaScriptTable.GetList().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(t.p.GetUserBinDir() + "a.lua"));
    EXPECT_FALSE(t.view->HasLuaFile());
    EXPECT_TRUE(t.p.m_bModified);
    // A node the table does not know goes from the tree all the same.
    t.p.m_bModified = 0;
    // Only the node exists here. Removing it changes nothing in the table, so the project must not
    // become modified.
    t.select(addNode(t.lua(), "ghost.lua", NODE_LUA_FILE));
    t.view->OnDeleteLua();
    EXPECT_EQ(t.lua()->childCount(), 0);
    EXPECT_FALSE(t.p.m_bModified);
}

TEST(LuaCommands, TheBranchFollowsTheModel)
{
    LuaProject t;
    t.answerFiles = {t.script("a.lua"), t.script("b.lua")};
    t.select(t.lua());
    t.view->OnAddLuaFile();
    ASSERT_EQ(t.lua()->childCount(), 2);
    // Dropping the branch also empties the script table, which is why the branch made again below
    // starts without children. The icon libraries behave differently: their list outlives the
    // branch.
    t.view->RebuildLuaBranch(kWithNeither);
    EXPECT_EQ(t.lua(), nullptr);
    EXPECT_EQ(CFileView::FindLuaRoot(t.project()), nullptr);
    // Every script of the branch leaves the table with it.
    EXPECT_TRUE(t.p.m_luaScriptTable.GetList().isEmpty());
    EXPECT_FALSE(t.view->HasLuaFile());
    t.view->RebuildLuaBranch(kWithBoth);
    ASSERT_TRUE(t.lua());
    EXPECT_EQ(t.project()->child(t.project()->childCount() - 1), t.lua()) << "appended at the end";
    EXPECT_EQ(t.lua()->childCount(), 0);
    // An existing branch stays as it is.
    addNode(t.lua(), "kept.lua", NODE_LUA_FILE);
    t.view->RebuildLuaBranch(kWithBoth);
    EXPECT_EQ(texts(t.lua()), QStringList{"kept.lua"});
}

TEST(IconLibraryCommands, CreateExportImportAndDelete)
{
    LuaProject t;
    ASSERT_TRUE(t.libraries());
    t.select(t.libraries());
    t.view->OnCommand(33212);
    EXPECT_EQ(texts(t.libraries()), QStringList{"ICO001"});
    EXPECT_TRUE(t.p.FindIconLibrary("ICO001"));
    EXPECT_TRUE(t.p.m_bModified);

    // Export proposes the node's text as the file name.
    t.answerFile = t.dir.file("lib.Licon");
    t.select(t.libraries()->child(0));
    t.view->OnCommand(33215);
    ASSERT_FALSE(t.requests.empty());
    EXPECT_EQ(t.requests.back().kind, fw::DialogKind::SaveFile);
    EXPECT_EQ(t.requests.back().initialPath, "ICO001");
    EXPECT_EQ(t.lines.back(), "SUCCESS:Export successfully!");
    ASSERT_TRUE(QFileInfo(t.answerFile).isFile());

    // Importing the package twice gives two libraries.
    for (const char* expected : {"ICO002", "ICO003"}) {
        t.select(t.libraries());
        t.view->OnCommand(33213);
        EXPECT_EQ(t.lines.back(), "SUCCESS:Import successfully!") << expected;
        EXPECT_TRUE(childWithText(t.libraries(), expected)) << expected;
        EXPECT_EQ(t.tree()->currentItem()->text(0), expected);
    }
    // A file that is no package must leave both counts at three, in the tree and in the project's
    // list, with no ICO004 left half made.
    writeFile(t.dir.file("junk.Licon"), "not a package");
    t.answerFile = t.dir.file("junk.Licon");
    t.select(t.libraries());
    t.view->OnImportIconLibrary();
    EXPECT_EQ(t.lines.back(), "ERROR:Import failed!");
    EXPECT_EQ(t.libraries()->childCount(), 3);
    EXPECT_EQ(t.p.GetIconLibraryList().size(), 3) << "no library without a node stays";
    EXPECT_FALSE(t.p.FindIconLibrary("ICO004"));

    // The parent folders do not exist, so the file cannot be created and the export has to report
    // the failure.
    t.answerFile = t.dir.file("no/such/folder/x.Licon");
    t.select(childWithText(t.libraries(), "ICO002"));
    t.view->OnExportIconLibrary();
    EXPECT_TRUE(t.lines.back().startsWith("ERROR:Export failed!")) << t.lines.back().toStdString();

    t.p.m_bModified = 0;
    t.select(childWithText(t.libraries(), "ICO002"));
    t.view->OnCommand(33210);
    // Deleting from the middle does not renumber: ICO003 keeps its name.
    EXPECT_EQ(texts(t.libraries()), (QStringList{"ICO001", "ICO003"}));
    EXPECT_FALSE(t.p.FindIconLibrary("ICO002"));
    EXPECT_TRUE(t.p.m_bModified);
}

// An icon library exported into a folder this user cannot write, onto a
// read-only file system or a full disk: the line says why, and a package
// already there stays as it was.
TEST(IconLibraryCommands, AnExportThatCannotBeWrittenSaysWhyAndKeepsTheFileThere)
{
    using Kind = testsupport::Unwritable;
    const QByteArray previous = "an earlier package";
    // Each row gets a project of its own, but a skip inside the loop returns from the whole test,
    // so the rows after it do not run either.
    for (const auto& row : testsupport::kUnwritableFolders) {
        SCOPED_TRACE(row.what);
        LuaProject t;
        t.select(t.libraries());
        t.view->OnCommand(33212);
        ASSERT_TRUE(t.p.FindIconLibrary("ICO001"));
        const QString folder = t.dir.file("out/");
        const QString file = folder + "ICO001.Licon";
        // Declared after `t`, so both are destroyed before it, while the temporary folder they
        // work on still exists.
        std::unique_ptr<testsupport::ScratchTmpfs> disk;
        std::unique_ptr<testsupport::Unprivileged> rights;
        if (row.kind == Kind::NoWriteBit) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(writeFile(file, previous));
            // Read and execute for everyone, write for no one. The earlier package has to be
            // written before this, and before the rights are dropped.
            QFile::setPermissions(folder, QFileDevice::Permissions(0x5555));
            rights = std::make_unique<testsupport::Unprivileged>(t.dir.path());
            if (!testsupport::Unprivileged::BitsBind())
                GTEST_SKIP() << "permission bits do not bind for this user";
        } else {
            disk = std::make_unique<testsupport::ScratchTmpfs>(folder, "64k");
            if (!disk->mounted())
                GTEST_SKIP() << disk->why;
            ASSERT_TRUE(writeFile(file, previous));
            // The earlier package goes in first, since nothing could be written once the disk is
            // full or read-only.
            ASSERT_TRUE(row.kind == Kind::FullDisk ? disk->leaveFree(0) : disk->setReadOnly(true));
        }
        t.answerFile = file;
        t.select(childWithText(t.libraries(), "ICO001"));
        t.view->OnExportIconLibrary();
        // Ended right after the export, so that the checks and the permission change below do not
        // run under the reduced rights.
        rights.reset();
        ASSERT_FALSE(t.lines.empty());
        EXPECT_TRUE(t.lines.back().startsWith("ERROR:Export failed! ")) << t.lines.back().toStdString();
        EXPECT_TRUE(t.lines.back().contains(file)) << t.lines.back().toStdString();
        EXPECT_TRUE(t.lines.back().contains(row.reason)) << t.lines.back().toStdString();
        EXPECT_EQ(testsupport::readFile(file), previous);
        // Hidden files are listed too, so a partly written file left beside the package would be
        // seen.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"ICO001.Licon"});
        // Gives the write bits back: entries of a folder without them cannot be deleted when the
        // temporary folder is removed.
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
    }
}

TEST(IconLibraryCommands, CreateBeyondTheLastNumberShowsTheMessage)
{
    LuaProject t;
    // Uses up every number. NewIconLibrary returns the number it gave, and a value not above zero
    // once none is left. It adds no nodes, so the tree still has no library when the command runs.
    while (t.p.NewIconLibrary() > 0) {
    }
    t.select(t.libraries());
    t.p.m_bModified = 0;
    t.view->OnCreateIconLibrary();
    EXPECT_EQ(t.boxes, std::vector<QString>{"Error:Create failed,ID out of range"});
    EXPECT_EQ(t.libraries()->childCount(), 0);
    EXPECT_FALSE(t.p.m_bModified);
}

TEST(IconLibraryCommands, TheBranchFollowsTheModelAndKeepsTheLibraries)
{
    LuaProject t;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(t.p.NewIconLibrary(), i + 1);
    // The changed name shows that the nodes made later take their texts from the project's list
    // and not from the numbers.
    t.p.RenameIconLibrary("ICO002", "ICO002 arrows");
    t.view->RebuildIconLibraryBranch(kWithNeither);
    EXPECT_EQ(t.libraries(), nullptr);
    EXPECT_EQ(CFileView::FindIconLibraryRoot(t.project()), nullptr);
    EXPECT_EQ(t.p.GetIconLibraryList().size(), 3);
    t.view->RebuildIconLibraryBranch(kWithBoth);
    ASSERT_TRUE(t.libraries());
    QTreeWidgetItem* icons = CFileView::FindIconsRoot(t.project());
    ASSERT_TRUE(icons);
    // The icon library root returns to its place directly after the icons root, whereas the Lua
    // root is appended as the last child.
    EXPECT_EQ(t.project()->indexOfChild(t.libraries()), t.project()->indexOfChild(icons) + 1);
    EXPECT_EQ(texts(t.libraries()), (QStringList{"ICO001", "ICO002 arrows", "ICO003"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CFileView::KindOf(t.libraries()->child(i)), NODE_ICONLIB_ICON);
}

TEST(LuaCommands, RelabelGivesPrefixedNodesTheirOffsetsAndLeavesPlainNames)
{
    LuaProject t;
    // The length matters: a.lua starts at offset 0 and holds 26 bytes, which is 0x1A, so b.lua
    // must be labelled 0x00001A.
    ASSERT_TRUE(writeFile(t.dir.file("a.lua"), QByteArray(26, 'a')));
    ASSERT_FALSE(t.p.m_luaScriptTable.AddLuaScript(t.dir.file("a.lua")).isEmpty());
    ASSERT_FALSE(t.p.m_luaScriptTable.AddLuaScript(t.script("b.lua")).isEmpty());
    t.p.m_luaScriptTable.RecalcOffsets();
    // Both prefixes are wrong on purpose, so each has to be rewritten. The third node has no
    // prefix and must keep its plain name, although the table knows b.lua.
    addNode(t.lua(), "0xFFFFFF_a.lua", NODE_LUA_FILE);
    addNode(t.lua(), "0x000000_b.lua", NODE_LUA_FILE);
    addNode(t.lua(), "b.lua", NODE_LUA_FILE);
    t.view->RelabelScriptNodes(t.lua());
    EXPECT_EQ(texts(t.lua()), (QStringList{"0x000000_a.lua", "0x00001A_b.lua", "b.lua"}));
}

} // namespace lua_and_icon_library_test
