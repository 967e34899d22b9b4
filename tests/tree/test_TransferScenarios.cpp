// One scenario per command of the clipboard, Lua, icon library and page
// package branches, run through the pane's command dispatch as the menu
// runs them: the tree after it, the table's count, a file that the command
// makes or removes, and the output line it prints.
#include "TreeTestSupport.h"

#include "canvas/CClipboardTransfer.h"
#include "fw/sys/ProgramFolder.h"

#include <QImage>
#include <gtest/gtest.h>

namespace transfer_scenarios_test {

using namespace treetest;
using testsupport::writeFile;

namespace {

// One throwaway project for a single scenario. It stands in for the user and the system: the
// dialog hook answers with whatever paths the scenario's setup stored, the shell opener is a stub,
// and the program folder is a temporary one holding a Lua template.
struct Fixture : TreeProject {
    QString answerFile;
    QStringList answerFiles;
    testsupport::TempFolder program;
    testsupport::TempFolder outside;

    Fixture() : TreeProject(800, 480)
    {
        // Set before BuildDefaultTree so that the model is already known when the branches are
        // created.
        p.m_config.m_strDeviceModel = "LM800x480-12"; // Lua and icon libraries
        view->BuildDefaultTree();
        // The hook captures this and reads the answer members when a dialog opens, not when the
        // hook is installed. A setup can therefore fill them in after construction, as long as it
        // does so before the command runs.
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            fw::DialogAnswer a;
            if (r.kind == fw::DialogKind::MessageBox)
                boxes.push_back(r.text);
            // The low four bits of a message box type hold its button set; icon flags sit above
            // them. MB_YESNO with a question icon is 0x24, and 0x24 & 0xF gives 4, which is
            // MB_YESNO, so the answer is IDYES.
            a.result = (r.type & 0xF) == MB_YESNO ? IDYES : IDOK;
            a.path = answerFile;
            a.paths = answerFiles;
            return a;
        });
        // The stub returns at once, so opening a Lua file starts no external program during the
        // test.
        CFileView::SetShellOpen([](const QString&) { return 42; });
        writeFile(program.file("luamain.lua"), "-- template\n");
        fw::SetProgramFolder(program.path());
    }
    ~Fixture()
    {
        // Both settings live outside the fixture and would outlast it. They are cleared while the
        // program folder member still exists, since members are destroyed after this body.
        CFileView::SetShellOpen({});
        fw::SetProgramFolder(QString());
    }
    // Writes a solid cyan BMP and returns its path. The file's base name ends up in the node text:
    // sky.bmp becomes DP0000-sky.
    QString picture(const QString& name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::cyan);
        const QString path = dir.file(name);
        image.save(path, "BMP");
        return path;
    }
    // The parameter root hides the member function of that name, hence the explicit this->.
    QTreeWidgetItem* node(int root, const QString& text, int kind) { return addNode(this->root(root), text, kind); }
};

// One row of the table. Rows are initialised by position, so a change in the order of these fields
// has to be made in the rows as well.
struct Scenario {
    const char* name;
    UINT command;
    // Prepares the project and returns the node the command runs on.
    std::function<QTreeWidgetItem*(Fixture&)> setup;
    int root;            // the branch whose node texts are checked
    QStringList tree;    // its node texts afterwards
    // A function rather than a value, because the rows are built before a fixture exists. The same
    // holds for setup and file.
    std::function<int(Fixture&)> count; // the table's count afterwards
    int expectedCount;
    // An empty path means that the row has no file to check.
    std::function<QString(Fixture&)> file; // a file, and whether it is there
    bool fileThere;
    QString line;        // the last output line; empty for none at all
};

// These counts come from the project's tables, not from the tree, so a command that updates one
// and forgets the other fails its row.
int bkgCount(Fixture& f) { return f.p.GetBkgImageList().size(); }
int iconCount(Fixture& f) { return f.p.GetIconList().size(); }
int animationCount(Fixture& f) { return f.p.GetAnimationList().size(); }
int scriptCount(Fixture& f) { return f.p.m_luaScriptTable.GetList().size(); }
int libraryCount(Fixture& f) { return f.p.GetIconLibraryList().size(); }
int pageCount(Fixture& f) { return f.p.GetPageList().size(); }

// Table and tree are filled separately: AddBkgImage registers the picture and returns index 0, and
// node() then adds the tree item with the matching text.
QTreeWidgetItem* skyPicture(Fixture& f)
{
    EXPECT_EQ(f.p.AddBkgImage(f.picture("sky.bmp", QSize(800, 480))), 0);
    return f.node(NODE_BACKGROUNDS_ROOT, "DP0000-sky", NODE_BACKGROUND);
}

QTreeWidgetItem* starIcon(Fixture& f)
{
    EXPECT_EQ(f.p.AddIcon(f.picture("star.bmp", QSize(20, 10))), 0);
    return f.node(NODE_ICONS_ROOT, "DI0000-star", NODE_ICON);
}

QTreeWidgetItem* walkAnimation(Fixture& f)
{
    EXPECT_EQ(f.p.NewAnimation(), 0);
    CAniPackage* a = f.p.FindAnimation("ANI000");
    // A space follows the key here instead of a hyphen. The paste row relies on it: its copy is
    // expected as "ANI001 walk", with the key replaced and the rest kept.
    a->SetName("ANI000 walk");
    QImage frame(8, 8, QImage::Format_RGB32);
    frame.fill(Qt::red);
    // The frame has to lie in the animation's own folder, as AddFrame is given the bare file name.
    // The folder getter's result ends with a separator, since names are appended to it directly.
    frame.save(f.p.GetAnimationsDir() + "ANI000/f.bmp", "BMP");
    a->AddFrame("f.bmp");
    a->m_nWidth = a->m_nHeight = 8;
    return f.node(NODE_ANIMATIONS_ROOT, "ANI000 walk", NODE_ANIMATION);
}

// A page with one Touch Key on the page picture sky.
QTreeWidgetItem* keyPage(Fixture& f)
{
    // The picture comes first because the page area below refers to it by the name DP0000-sky.
    skyPicture(f);
    EXPECT_EQ(f.p.NewPage(), 0);
    f.p.RenamePage("PG0000", "PG0000-Keys");
    CWorkArea area;
    area.m_strPageName = "PG0000-Keys";
    area.m_strBkgImage = "DP0000-sky";
    auto* key = new CPageElement;
    key->m_elementType = 100;
    key->m_rect = CRect(1, 2, 30, 40);
    area.m_elementTable.GetElementList().append(key);
    // Writes the page file directly, without an editor, so that the export has a page to pack. The
    // path is found by the bare key PG0000, although the area carries the full name.
    EXPECT_TRUE(StorePageFile(f.pagePath("PG0000"), f.p.m_config.m_nProjectVersion, area));
    return f.node(NODE_PAGES_ROOT, "PG0000-Keys", NODE_PAGE);
}

} // namespace

TEST(TransferScenarios, EveryCommandChangesTreeTableFileAndOutputAsItShould)
{
    // Takes the folder getter as a member pointer, so a row can name a folder before its project
    // exists. Rows capture this lambda by reference; it outlives the loop that calls them.
    auto dir = [](Fixture& f, QString (CProjectManager::*folder)(), const char* name) {
        return (f.p.*folder)() + QString::fromUtf8(name);
    };
    const Scenario scenarios[] = {
        {"Copy page picture", 33097, skyPicture, NODE_BACKGROUNDS_ROOT, {"DP0000-sky"}, bkgCount, 1,
         [](Fixture&) { return QString(); }, false, "SUCCESS:Copy successful!"},
        {"Paste page picture", 33095,
         [](Fixture& f) {
             // Paste needs a filled clipboard, so the copy runs here on the current item, and the
             // branch root is returned as the paste target. The pasted node reads
             // DP0001-@DP0000-sky, while its file name has no "@".
             f.tree()->setCurrentItem(skyPicture(f));
             f.view->OnCopyBkgImage();
             return f.root(NODE_BACKGROUNDS_ROOT);
         },
         NODE_BACKGROUNDS_ROOT, {"DP0000-sky", "DP0001-@DP0000-sky"}, bkgCount, 2,
         [&](Fixture& f) { return dir(f, &CProjectManager::GetBkgImagesDir, "DP0001-DP0000-sky.bmp"); }, true,
         "SUCCESS:Import DP0001-DP0000-sky OK"},
        {"Copy icon", 33101, starIcon, NODE_ICONS_ROOT, {"DI0000-star"}, iconCount, 1,
         [](Fixture&) { return QString(); }, false, "SUCCESS:Copy successful!"},
        {"Paste icon", 33098,
         [](Fixture& f) {
             // Same route as for the page picture, but a pasted icon prints no line, so the row
             // expects empty output.
             f.tree()->setCurrentItem(starIcon(f));
             f.view->OnCopyIcon();
             return f.root(NODE_ICONS_ROOT);
         },
         NODE_ICONS_ROOT, {"DI0000-star", "DI0001-@DI0000-star"}, iconCount, 2,
         [&](Fixture& f) { return dir(f, &CProjectManager::GetIconsDir, "DI0001-DI0000-star.bmp"); }, true, ""},
        {"Copy animation", 33103, walkAnimation, NODE_ANIMATIONS_ROOT, {"ANI000 walk"}, animationCount, 1,
         [](Fixture&) { return QString(); }, false, "SUCCESS:Copy successful!"},
        {"Paste animation", 33104,
         [](Fixture& f) {
             f.tree()->setCurrentItem(walkAnimation(f));
             f.view->OnCopyAnimation();
             return f.root(NODE_ANIMATIONS_ROOT);
         },
         NODE_ANIMATIONS_ROOT, {"ANI000 walk", "ANI001 walk"}, animationCount, 2,
         [&](Fixture& f) { return dir(f, &CProjectManager::GetAnimationsDir, "ANI001/f.bmp"); }, true, ""},
        {"Add Lua file", 33196,
         [](Fixture& f) {
             // This command takes its files from the answer's list of paths, so answerFiles is
             // filled and not answerFile.
             writeFile(f.dir.file("a.lua"), "x");
             f.answerFiles = {f.dir.file("a.lua")};
             return f.root(NODE_LUA_ROOT);
         },
         NODE_LUA_ROOT, {"a.lua"}, scriptCount, 1,
         [&](Fixture& f) { return dir(f, &CProjectManager::GetUserBinDir, "a.lua"); }, true, ""},
        {"New Lua file", 33226, [](Fixture& f) { return f.root(NODE_LUA_ROOT); }, NODE_LUA_ROOT, {"luamain.lua"},
         scriptCount, 1, [&](Fixture& f) { return dir(f, &CProjectManager::GetUserBinDir, "luamain.lua"); }, true,
         ""},
        {"Open Lua", 33194,
         [](Fixture& f) {
             // The node to open is made by the New Lua file handler, which works on the current
             // item; child(0) is valid only after that call.
             f.tree()->setCurrentItem(f.root(NODE_LUA_ROOT));
             f.view->OnNewLuaFile();
             return f.root(NODE_LUA_ROOT)->child(0);
         },
         NODE_LUA_ROOT, {"luamain.lua"}, scriptCount, 1,
         [&](Fixture& f) { return dir(f, &CProjectManager::GetUserBinDir, "luamain.lua"); }, true, ""},
        {"Delete Lua", 33197,
         [](Fixture& f) {
             f.tree()->setCurrentItem(f.root(NODE_LUA_ROOT));
             f.view->OnNewLuaFile();
             return f.root(NODE_LUA_ROOT)->child(0);
         },
         NODE_LUA_ROOT, {}, scriptCount, 0,
         [&](Fixture& f) { return dir(f, &CProjectManager::GetUserBinDir, "luamain.lua"); }, false, ""},
        {"Create icon library", 33212, [](Fixture& f) { return f.root(NODE_ICONLIB_ROOT); }, NODE_ICONLIB_ROOT,
         {"ICO001"}, libraryCount, 1, [&](Fixture& f) { return dir(f, &CProjectManager::GetIconLibraryDir, "ICO001"); },
         true, ""},
        {"Export icon library", 33215,
         [](Fixture& f) {
             // Library keys start at 1, so the first one is ICO001. The export goes to a folder
             // outside the project, where nothing else could have put the file.
             f.p.NewIconLibrary();
             f.answerFile = f.outside.file("ICO001.Licon");
             return f.node(NODE_ICONLIB_ROOT, "ICO001", NODE_ICONLIB_ICON);
         },
         NODE_ICONLIB_ROOT, {"ICO001"}, libraryCount, 1, [](Fixture& f) { return f.outside.file("ICO001.Licon"); },
         true, "SUCCESS:Export successfully!"},
        {"Import icon library", 33213,
         [](Fixture& f) {
             // The library is exported and then imported into the same project. Its key ICO001 is
             // still taken, so the import has to come in as ICO002.
             f.p.NewIconLibrary();
             f.p.m_iconLibraryTable.ExportLibrary(f.outside.file("lib.Licon"), "ICO001");
             f.answerFile = f.outside.file("lib.Licon");
             f.node(NODE_ICONLIB_ROOT, "ICO001", NODE_ICONLIB_ICON);
             return f.root(NODE_ICONLIB_ROOT);
         },
         NODE_ICONLIB_ROOT, {"ICO001", "ICO002"}, libraryCount, 2,
         [&](Fixture& f) { return dir(f, &CProjectManager::GetIconLibraryDir, "ICO002"); }, true,
         "SUCCESS:Import successfully!"},
        {"Delete icon library", 33210,
         [](Fixture& f) {
             f.p.NewIconLibrary();
             return f.node(NODE_ICONLIB_ROOT, "ICO001", NODE_ICONLIB_ICON);
         },
         NODE_ICONLIB_ROOT, {}, libraryCount, 0,
         [&](Fixture& f) { return dir(f, &CProjectManager::GetIconLibraryDir, "ICO001"); }, false, ""},
        {"Export page", 33126,
         [](Fixture& f) {
             f.answerFile = f.outside.file("keys.kbd");
             return keyPage(f);
         },
         NODE_PAGES_ROOT, {"PG0000-Keys"}, pageCount, 1, [](Fixture& f) { return f.outside.file("keys.kbd"); }, true,
         "SUCCESS:Export successfully!"},
        {"Import page", 33125,
         [](Fixture& f) {
             // One path answers two dialogs: the export in this setup writes keys.kbd, and the
             // tested import reads it back. PG0000 is in use, so the page returns as PG0001 with
             // its name part Keys kept.
             f.answerFile = f.outside.file("keys.kbd");
             f.tree()->setCurrentItem(keyPage(f));
             f.view->OnExportPage();
             return f.root(NODE_PAGES_ROOT);
         },
         NODE_PAGES_ROOT, {"PG0000-Keys", "PG0001-Keys"}, pageCount, 2,
         [](Fixture& f) { return f.pagePath("PG0001"); }, true, "SUCCESS:Import successfully!"},
    };
    for (const Scenario& s : scenarios) {
        // A new project for each row, so keys start again at their first number and no clipboard
        // or table content of the fixture carries over.
        Fixture f;
        QTreeWidgetItem* target = s.setup(f);
        ASSERT_TRUE(target) << s.name;
        // Drops what the setup printed, such as the line of a preparatory copy, so that the checks
        // below see the command's output alone.
        f.lines.clear();
        f.p.m_bModified = 0;
        f.select(target);
        EXPECT_TRUE(f.view->OnCommand(s.command)) << s.name;
        EXPECT_EQ(texts(f.root(s.root)), s.tree) << s.name;
        EXPECT_EQ(s.count(f), s.expectedCount) << s.name;
        if (const QString file = s.file(f); !file.isEmpty()) {
            EXPECT_EQ(QFileInfo::exists(file), s.fileThere) << s.name << " " << file.toStdString();
        }
        if (s.line.isEmpty()) {
            EXPECT_TRUE(f.lines.empty()) << s.name << ": " << (f.lines.empty() ? "" : f.lines.back().toStdString());
        } else {
            // The emptiness test comes first because back() on an empty vector is undefined.
            // Earlier lines are not compared.
            EXPECT_TRUE(!f.lines.empty() && f.lines.back() == s.line)
                << s.name << ": " << (f.lines.empty() ? "(none)" : f.lines.back().toStdString());
        }
        // Holds for the delete rows too: they are expected to finish without a message box.
        EXPECT_TRUE(f.boxes.empty()) << s.name;
        // Has to run before the fixture goes out of scope at the end of this pass.
        f.closeDocuments();
    }
}

} // namespace transfer_scenarios_test
