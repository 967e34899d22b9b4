// The resource tree pane's context menus with their grey states, the click
// hints, the keys and the texts of the language in force.
#include "TreeTestSupport.h"

#include "tree/NodeImages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <gtest/gtest.h>

namespace tree_menus_test {

using namespace treetest;

namespace {

// "text" of each entry, "(text)" for a grey one, "-" for a separator.
QStringList menuLines(QMenu* menu)
{
    QStringList out;
    // A separator is a QAction too, so it has to be tested for first; otherwise its own text would
    // be listed instead of the dash.
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QString("-") : a->isEnabled() ? a->text() : "(" + a->text() + ")");
    return out;
}

// Writes each entry as "position:command", with " grey" added when it is disabled: a disabled
// 33122 at position 4 gives "4:33122 grey". The position is part of the text, so an entry that
// only moves within its menu fails the comparison as well.
QStringList entryLines(const CFileView::NodeMenu& m)
{
    QStringList out;
    for (const auto& e : m.entries)
        out << QString("%1:%2%3").arg(e.position).arg(e.command).arg(e.enabled ? "" : " grey");
    return out;
}

} // namespace

TEST(TreeMenus, EveryKindOfNodeGetsItsMenu)
{
    TreeProject t;
    // The menu is identified by a resource number and the index of a popup within it. Kinds
    // without a menu are expected to give 0, 0 and no entries, as the last four rows do.
    struct Case {
        int kind;
        int resource, popup;
        QStringList entries;
    };
    const Case cases[] = {
        {NODE_PROJECT, 312, 0, {"0:33124", "2:32795"}},
        {NODE_PAGES_ROOT, 313, 0, {"0:32800", "2:33123", "4:32801", "6:32802", "8:33125"}},
        {NODE_PAGE, 313, 2, {"0:32817", "2:32818", "4:32819", "6:33043", "8:33108", "10:33126"}},
        {NODE_GLOBAL_PAGES_ROOT, 490, 0, {"0:33148", "2:33149", "4:33150"}},
        {NODE_GLOBAL_PAGE, 490, 2, {"0:33153", "2:33154", "4:33155", "6:33156", "8:33157"}},
        {NODE_ICONS_ROOT, 315, 0, {"0:32830", "2:32831", "4:33098"}},
        {NODE_ICON, 315, 2, {"0:32838", "2:32840", "4:32839", "6:32911", "8:33022", "10:33101"}},
        {NODE_BACKGROUNDS_ROOT, 316, 0, {"0:32842", "2:32843", "4:33095"}},
        {NODE_BACKGROUND, 316, 2, {"0:32853", "2:32854", "4:32855", "6:32910", "8:33041", "10:33097"}},
        {NODE_ANIMATIONS_ROOT, 317, 0, {"0:32860", "2:33104"}},
        {NODE_ANIMATION, 317, 1, {"0:32861", "2:32862", "4:32863", "6:33103"}},
        {NODE_VP_ROOT, 318, 8, {"0:33107"}},
        {NODE_VP32_ROOT, 318, 0, {"0:32873", "2:33016", "4:33122", "6:32874"}},
        {NODE_VP64_ROOT, 318, 0, {"0:32873", "2:33016", "4:33122 grey", "6:32874"}},
        {NODE_VP16, 318, 2, {"0:32877", "2:32878"}},
        {NODE_BITMAP_VP_ROOT, 318, 3, {"0:32902"}},
        {NODE_BITMAP_VP, 318, 4, {"0:32904", "2:32905"}},
        {NODE_GRAPH_VP_ROOT, 318, 5, {"0:32921"}},
        {NODE_GRAPH_VP, 318, 6, {"0:32877", "2:32922"}},
        {NODE_FONT, 318, 7, {"0:32980"}},
        {NODE_USRBIN_ROOT, 368, 0, {"0:33003"}},
        {NODE_USRBIN_FILE, 368, 1, {"0:33006"}},
        {NODE_WAVES_ROOT, 417, 0, {"0:33088"}},
        {NODE_WAVE, 417, 1, {"0:33087"}},
        {NODE_LUA_FILE, 521, 1, {"0:33194", "1:33197"}},
        {NODE_ICONLIB_ROOT, 555, 0, {"0:33212", "2:33213"}},
        {NODE_ICONLIB_ICON, 555, 1, {"0:33214", "2:33209", "4:33210", "6:33215"}},
        {NODE_SYSREG, 0, 0, {}},
        {NODE_TIMER_VP, 0, 0, {}},
        {NODE_STRING_BUFFER, 0, 0, {}},
        {NODE_PAGE_TEMPLATE, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // The item belongs to no tree and has neither parent nor children. Its kind in the
        // UserRole data of column 0 is the only thing that differs between the rows, so the answer
        // has to come from there and not from the text "X".
        QTreeWidgetItem item(QStringList{"X"});
        item.setData(0, Qt::UserRole, c.kind);
        const CFileView::NodeMenu m = t.view->ContextMenuFor(&item);
        EXPECT_EQ(m.resource, c.resource) << c.kind;
        EXPECT_EQ(m.popup, c.popup) << c.kind;
        EXPECT_EQ(entryLines(m), c.entries) << c.kind;
    }
}

// Takes a folder of each kind through its life: made by the command, offered for deletion while
// empty, refused while it holds a child, and removed once it is empty again.
TEST(TreeMenus, DeleteFolderIsGreyWhileTheFolderHoldsChildren)
{
    TreeProject t;
    struct Case {
        int root, newFolder, folderKind;
        UINT deleteCommand;
    };
    const Case cases[] = {
        {NODE_PAGES_ROOT, 32801, NODE_PAGE_FOLDER, 32813},
        {NODE_GLOBAL_PAGES_ROOT, 33149, NODE_GLOBAL_PAGE_FOLDER, 33151},
        {NODE_ICONS_ROOT, 32831, NODE_ICON_FOLDER, 32834},
        {NODE_BACKGROUNDS_ROOT, 32843, NODE_BACKGROUND_FOLDER, 32849},
        {NODE_VP64_ROOT, 32874, NODE_VP64_FOLDER, 32876},
        {NODE_VP16_ROOT, 32874, NODE_VP16_FOLDER, 32876},
    };
    for (const Case& c : cases) {
        // OnCommand is given no node, so the selection made here decides which root the new folder
        // goes under.
        t.select(t.root(c.root));
        ASSERT_TRUE(t.view->OnCommand(c.newFolder));
        QTreeWidgetItem* folder = childWithText(t.root(c.root), "Folder");
        ASSERT_NE(folder, nullptr) << c.root;
        EXPECT_EQ(CFileView::KindOf(folder), c.folderKind);
        // The menu is built again on each call, so the answer follows the folder's present
        // children. A command that is missing from the menu is recorded as a failure; a plain
        // false would let the EXPECT_FALSE checks pass for an entry that is not there.
        auto enabledOf = [&](UINT command) {
            for (const auto& e : t.view->ContextMenuFor(folder).entries)
                if (e.command == command)
                    return e.enabled;
            ADD_FAILURE() << command;
            return false;
        };
        EXPECT_TRUE(enabledOf(c.deleteCommand)) << c.root;
        if (c.root == NODE_VP64_ROOT)
            EXPECT_FALSE(enabledOf(33122));
        // The child has kind 0 and not a kind that belongs in the folder: having any child at all
        // is enough to turn the entry grey.
        addNode(folder, "child", 0);
        EXPECT_FALSE(enabledOf(c.deleteCommand)) << c.root;
        // The command itself keeps a folder with children, with a warning.
        t.select(folder);
        // The grey state only concerns the menu. The command can still be reached by other ways,
        // so it is run here directly and has to refuse by itself.
        t.view->OnCommand(c.deleteCommand);
        EXPECT_EQ(childWithText(t.root(c.root), "Folder"), folder);
        EXPECT_EQ(t.lines.back(), "WARNING:Please first to delete children files!");
        // Deleting a QTreeWidgetItem also takes it out of its parent, so the folder is empty
        // again. It is still the selected node, and the next command therefore acts on it without
        // another select.
        delete folder->child(0);
        t.view->OnCommand(c.deleteCommand);
        // The folder is looked up by its text because the old pointer may not be used once the
        // delete has succeeded.
        EXPECT_EQ(childWithText(t.root(c.root), "Folder"), nullptr) << c.root;
    }
}

TEST(TreeMenus, TheLockOffersSetOrDeleteByThePassword)
{
    TreeProject t;
    QTreeWidgetItem* lock = t.root(NODE_USB_LOCK);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(entryLines(t.view->ContextMenuFor(lock)), QStringList{"0:32916"});
    // The menu is worked out from the password at the time of the call: setting "1234" changes the
    // single entry from 32916 to 32918 with no rebuild of the tree.
    t.p.m_strSysPassword = "1234";
    EXPECT_EQ(entryLines(t.view->ContextMenuFor(lock)), QStringList{"0:32918"});
    EXPECT_EQ(t.view->ContextMenuFor(lock).popup, 2);
}

TEST(TreeMenus, AddFileOfLuaIsGreyOnceTheScriptExists)
{
    TreeProject t;
    QTreeWidgetItem lua(QStringList{"Lua"});
    lua.setData(0, Qt::UserRole, NODE_LUA_ROOT);
    // The expected state is taken from the project and not written as a constant, so the check
    // holds whether or not the project's model reports a user bin. The second entry is enabled in
    // both cases.
    const bool userBin = t.p.GetModelUserBin() != 0;
    EXPECT_EQ(t.view->ContextMenuFor(&lua).entries.at(0).enabled, userBin);
    EXPECT_TRUE(t.view->ContextMenuFor(&lua).entries.at(1).enabled);
}

TEST(TreeMenus, ThePopupShowsTheTextsOfTheLanguageWithSeparators)
{
    TreeProject t;
    // The folder is given a page so that the popup has a grey entry to show, "(Delete Folder)",
    // and so that the page's own menu can be opened further down.
    QTreeWidgetItem* folder = addNode(t.root(NODE_PAGES_ROOT), "Folder", NODE_PAGE_FOLDER);
    addNode(folder, "PG0001", NODE_PAGE);
    // CreateContextMenu hands the menu over to its caller, so the unique_ptr has to delete it.
    std::unique_ptr<QMenu> menu(t.view->CreateContextMenu(folder));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuLines(menu.get()), (QStringList{"New Page", "-", "New Page(Array)", "-", "New Folder", "-",
                                                  "(Delete Folder)", "-", "Rename Folder", "-", "Paste Page", "-",
                                                  "Import Page"}));
    // The language is held in the global theApp and outlives this test's project. It is set back
    // to 0 below, or the tests that run afterwards would compare English texts with Chinese ones.
    theApp.m_Multilingual.SetLanguage(1);
    std::unique_ptr<QMenu> chinese(t.view->CreateContextMenu(folder->child(0)));
    EXPECT_EQ(menuLines(chinese.get()).mid(0, 3), (QStringList{QString::fromUtf8("重命名"), "-", QString::fromUtf8("复制")}));
    theApp.m_Multilingual.SetLanguage(0);
    QTreeWidgetItem sysreg(QStringList{"0xFFFF20-Buzzer"});
    sysreg.setData(0, Qt::UserRole, NODE_SYSREG);
    // For a kind without entries the result is a null pointer and not an empty menu, so callers
    // have to check it before showing anything.
    EXPECT_EQ(t.view->CreateContextMenu(&sysreg), nullptr);
}

TEST(TreeMenus, ARightClickOnEmptySpaceKeepsTheSelection)
{
    TreeProject t;
    // The click is tested against real geometry, so the view needs a size, has to be shown and
    // must have its events processed. At a height of 600 the point y = 590 lies near the bottom
    // edge, beneath the nodes.
    t.view->resize(300, 600);
    t.view->show();
    QApplication::processEvents();
    t.select(t.root(NODE_ICONS_ROOT));
    t.view->OnContextMenu(QPoint(150, 590));
    EXPECT_EQ(t.tree()->currentItem(), t.root(NODE_ICONS_ROOT));
}

TEST(TreeMenus, TheIconPackNoteIsPrintedEachTimeAndBoxedOncePerProject)
{
    {
        // The inner block destroys the first project before the second one is made, so the two
        // never exist together.
        TreeProject t;
        t.view->ShowIconPackNote();
        t.view->ShowIconPackNote();
        // Only the start of the line is compared, which leaves the version number after the "v"
        // open.
        const auto notes = std::count_if(t.lines.begin(), t.lines.end(),
                                         [](const QString& l) { return l.startsWith("Icon Pack is for v"); });
        EXPECT_EQ(notes, 2);
        EXPECT_EQ(t.boxes.size(), 1u);
    }
    TreeProject again;
    again.view->ShowIconPackNote();
    // The new project gets a box of its own. If the memory of having shown it outlived the first
    // project, this list would be empty.
    EXPECT_EQ(again.boxes.size(), 1u);
}

TEST(TreeMenus, ClickHintsByKind)
{
    TreeProject t;
    struct Case {
        int kind;
        const char* hint;
    };
    const Case cases[] = {
        {NODE_PAGES_ROOT, "Right click for new page"},
        {NODE_ICONS_ROOT, "Right click for import icon"},
        {NODE_BACKGROUNDS_ROOT, "Right click for import background image"},
        {NODE_ANIMATIONS_ROOT, "Right click for create animation"},
        {NODE_VP32_ROOT, "Right click for new numberical variables"},
        {NODE_VP64_ROOT, "Right click for new numberical variables"},
        {NODE_VP16_ROOT, "Right click for new numberical variables"},
        {NODE_VPSTR_ROOT, "Right click for new string variables"},
        {NODE_BITMAP_VP_ROOT, "Right click for create image area"},
        {NODE_GRAPH_VP_ROOT, "Right click for create graph"},
        {NODE_PAGE_TEMPLATE, "Right click for create page template"},
        {NODE_PAGE, ""},
        {NODE_VP_ROOT, ""},
    };
    for (const Case& c : cases) {
        QTreeWidgetItem item(QStringList{"X"});
        item.setData(0, Qt::UserRole, c.kind);
        EXPECT_EQ(t.view->ClickHint(&item), c.hint) << c.kind;
    }
    // From here on the hint goes through OnClick, which stores it for HintText, while the loop
    // above asked ClickHint directly.
    t.view->OnClick(t.tree()->topLevelItem(0));
    EXPECT_EQ(t.view->HintText(), "Right click for setting project config");
    t.view->OnClick(t.root(NODE_PAGES_ROOT)->parent()->child(0));
    EXPECT_EQ(t.view->HintText(), "Right click for new page");
    // This kind has no hint, and the click has to clear the text left by the one before.
    t.view->OnClick(t.root(NODE_VP_ROOT));
    EXPECT_EQ(t.view->HintText(), "");
    // Sounds: milliseconds alone below a second.
    EXPECT_EQ(CFileView::DurationHint(999), "Duration : 999ms");
    // 1000 is the first value with a seconds part, and its zero milliseconds are still written. In
    // the next case 61234 splits into 61 and 234: seconds are not carried into minutes.
    EXPECT_EQ(CFileView::DurationHint(1000), "Duration : 1s 0ms");
    EXPECT_EQ(CFileView::DurationHint(61234), "Duration : 61s 234ms");
    theApp.m_Multilingual.SetLanguage(1);
    EXPECT_EQ(CFileView::DurationHint(5), QString::fromUtf8("时长 : 5ms"));
    theApp.m_Multilingual.SetLanguage(0);
}

TEST(TreeMenus, KeysRunTheCommandsOfTheSelectedKind)
{
    TreeProject t;
    t.newPages(2);
    QTreeWidgetItem* pages = t.root(NODE_PAGES_ROOT);
    // Sends the key to the tree widget as Qt would deliver it, and returns once it has been
    // handled, so the result can be checked on the next line. Where the test calls OnKeyDown
    // directly, it is after the return value, which tells whether the key was taken.
    auto key = [&](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(t.tree(), &e);
    };
    // F2 starts the rename of a page; Delete does nothing while it runs.
    t.select(pages->child(1));
    key(Qt::Key_F2);
    EXPECT_TRUE(t.tree()->IsRenaming());
    EXPECT_FALSE(t.view->OnKeyDown(Qt::Key_Delete, Qt::NoModifier));
    // The rename has to be ended before the next steps, since keys such as Delete are not taken
    // while it runs.
    t.tree()->CancelRename();
    EXPECT_EQ(pages->childCount(), 2);
    // F2 on a root renames nothing.
    t.select(pages);
    EXPECT_FALSE(t.view->OnKeyDown(Qt::Key_F2, Qt::NoModifier));
    // Ctrl+C on a page, Ctrl+V on the root: a copy.
    t.select(pages->child(0));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(t.hasLine("SUCCESS:Copy successful!"));
    t.select(pages);
    key(Qt::Key_V, Qt::ControlModifier);
    // With PG0000 and PG0001 present the copy gets the next number, 2, and carries the name of its
    // source after the "@".
    EXPECT_EQ(texts(pages), (QStringList{"PG0000", "PG0001", "PG0002-@PG0000"}));
    // Delete on a page deletes it.
    t.select(childWithText(pages, "PG0001"));
    key(Qt::Key_Delete);
    EXPECT_EQ(texts(pages), (QStringList{"PG0000", "PG0002-@PG0000"}));
    // A deleted page has to be gone from three places: the tree, the disk and the project's page
    // list, where -1 means not found.
    EXPECT_FALSE(QFileInfo::exists(t.pagePath("PG0001")));
    EXPECT_EQ(t.p.GetPageId("PG0001"), -1);
    // Without a project no key is taken.
    t.p.m_bLoaded = 0;
    t.select(pages->child(0));
    EXPECT_FALSE(t.view->OnKeyDown(Qt::Key_Delete, Qt::NoModifier));
    t.p.m_bLoaded = 1;
}

TEST(TreeMenus, RootsOfTypeAndTheirLanguage)
{
    TreeProject t;
    EXPECT_EQ(t.view->GetRootOfType(NODE_PAGES_ROOT), t.root(NODE_PAGES_ROOT));
    EXPECT_EQ(t.view->GetRootOfType(NODE_USB_LOCK), t.root(NODE_USB_LOCK));
    // The folder test above works on this root through t.root, yet GetRootOfType answers null for
    // it here, so a caller has to be ready for null.
    EXPECT_EQ(t.view->GetRootOfType(NODE_GLOBAL_PAGES_ROOT), nullptr);
    EXPECT_EQ(t.view->GetRootOfType(NODE_PAGE), nullptr);
    t.view->SetProjectRootText(NODE_PROJECT, "Renamed");
    EXPECT_EQ(t.tree()->topLevelItem(0)->text(0), "Renamed");
    // Only the type NODE_PROJECT changes the top item; with another type its text stays as it was.
    t.view->SetProjectRootText(NODE_PAGES_ROOT, "Other");
    EXPECT_EQ(t.tree()->topLevelItem(0)->text(0), "Renamed");
}

TEST(TreeMenus, EveryNodeShowsThePictureOfItsKind)
{
    // Valid picture indices run from 0 to 44, and 45 is the first that yields a null picture.
    // Adding a picture means moving both limits.
    for (int i = 0; i < 45; ++i)
        EXPECT_FALSE(NodeImage(i).isNull()) << i;
    EXPECT_TRUE(NodeImage(45).isNull());
    struct Case {
        int kind, image;
    };
    // Several kinds may share a picture, as the pages and the global pages do with 3.
    // NODE_TIMER_VP + 7 shows that the timers take up a range of kinds and not a single one.
    const Case cases[] = {
        {NODE_PROJECT, 0}, {NODE_PAGE_FOLDER, 0}, {NODE_PAGES_ROOT, 2}, {NODE_PAGE, 3}, {NODE_GLOBAL_PAGE, 3},
        {NODE_ICON, 5}, {NODE_BACKGROUND, 7}, {NODE_ANIMATION, 9}, {NODE_VP16_ROOT, 27}, {NODE_VP16, 28},
        {NODE_STRING_BUFFER, 16}, {NODE_TIMER_VP + 7, 32}, {NODE_SYSREG, 40}, {NODE_WAVE, 42}, {NODE_LUA_ROOT, 41},
        {NODE_ICONLIB_ICON, 44}, {NODE_USRBIN_FILE, 30}, {NODE_FONT, 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NodeImageIndex(c.kind), c.image) << c.kind;
    // The lock has two pictures, and the second argument picks between them: 21 for false, 22 for
    // true.
    EXPECT_EQ(NodeImageIndex(NODE_USB_LOCK, false), 21);
    EXPECT_EQ(NodeImageIndex(NODE_USB_LOCK, true), 22);
    TreeProject t;
    EXPECT_FALSE(t.root(NODE_PAGES_ROOT)->icon(0).isNull());
}

} // namespace tree_menus_test
