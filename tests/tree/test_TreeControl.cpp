// The tree control: the in-place rename that keeps a node's prefix out of
// reach, Escape, the 64-character limit with its line for a longer name, drag and drop between folders of
// one category, and the project folder as the project root's tooltip.
#include "KeyboardSupport.h"
#include "TreeTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace tree_control_test {

using namespace treetest;

namespace {

// Delivers the key synchronously and straight to the widget, so its effects are complete on return
// and neither focus nor visibility is needed.
void press(QWidget* w, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
}

// Renames the node through the edit box: what the box showed first.
QString renameTo(TreeProject& t, QTreeWidgetItem* item, const QString& entry, int key = Qt::Key_Return)
{
    // The box's first text is read before setText replaces it, as it is what the callers compare.
    // Return ends the rename with the entry; callers pass Escape to abandon it.
    t.select(item);
    t.tree()->BeginRename();
    const QString shown = t.tree()->RenameEdit()->text();
    t.tree()->RenameEdit()->setText(entry);
    press(t.tree()->RenameEdit(), key);
    return shown;
}

} // namespace

TEST(TreeControl, RenameKeepsThePrefixOfEachKind)
{
    // A row covers both directions: what the box offers for a node text, and what text results
    // when an entry is put back behind the prefix.
    struct Case {
        int kind;
        const char* text;
        const char* shown;
        const char* entry;
        const char* renamed;
    };
    // The part in front of the name stays fixed and the entry is joined with a hyphen: PG0003-Main
    // with Start gives PG0003-Start. An empty entry drops the hyphen too, giving PG0003. For
    // 0x040000_(16x16) the box shows the size, and the entry Logo replaces it. The (0,7) of a
    // global page belongs to its prefix. Folders and the project have no prefix.
    const Case cases[] = {
        {NODE_PAGE, "PG0003-Main", "Main", "Start", "PG0003-Start"},
        {NODE_PAGE, "PG0003-Main", "Main", "", "PG0003"},
        {NODE_PAGE, "PG0003", "", "Key", "PG0003-Key"},
        {NODE_ICON, "DI0012-arrow", "arrow", "left", "DI0012-left"},
        {NODE_WAVE, "WAV007-beep", "beep", "", "WAV007"},
        {NODE_VP32, "0x020004-Speed", "Speed", "Rpm", "0x020004-Rpm"},
        {NODE_VP16, "0x080000", "", "Level", "0x080000-Level"},
        {NODE_BITMAP_VP, "0x040000_(16x16)", "(16x16)", "Logo", "0x040000-Logo"},
        {NODE_GRAPH_VP, "0x060010-(array=8)", "(array=8)", "", "0x060010"},
        {NODE_GLOBAL_PAGE, "GPG001(0,7)-Bar", "Bar", "Top", "GPG001(0,7)-Top"},
        {NODE_GLOBAL_PAGE, "GPG001(0,7)", "", "", "GPG001(0,7)"},
        {NODE_PAGE_FOLDER, "Folder", "Folder", "Keys", "Keys"},
        {NODE_PROJECT, "Demo", "Demo", "", ""},
    };
    // Both functions are static and work on kind and text alone, so no project or tree is needed
    // here.
    for (const Case& c : cases) {
        EXPECT_EQ(CViewTree::RenameEditText(c.kind, c.text), c.shown) << c.text;
        EXPECT_EQ(CViewTree::RenamedText(c.kind, c.text, c.entry), c.renamed) << c.text << " " << c.entry;
    }
}

TEST(TreeControl, ARenameThroughTheEditBoxReachesThePageTable)
{
    TreeProject t;
    t.newPages(1);
    QTreeWidgetItem* page = t.root(NODE_PAGES_ROOT)->child(0);
    ASSERT_EQ(page->text(0), "PG0000");
    // Creating the page is part of the preparation; with the flag cleared, a set flag below can
    // only come from the rename.
    t.p.m_bModified = 0;

    // PG0000 has no name part yet, so the box opens empty.
    EXPECT_EQ(renameTo(t, page, "Main"), "");
    EXPECT_EQ(page->text(0), "PG0000-Main");
    EXPECT_EQ(t.p.GetPageName("PG0000"), "PG0000-Main");
    EXPECT_TRUE(t.p.m_bModified);
    EXPECT_FALSE(t.tree()->IsRenaming());
    EXPECT_FALSE(t.tree()->RenameEdit()->isVisible());

    t.p.m_bModified = 0;
    // An empty entry is a valid rename for a page: it removes the name part and leaves the bare
    // key.
    EXPECT_EQ(renameTo(t, page, ""), "Main");
    EXPECT_EQ(page->text(0), "PG0000");
    EXPECT_EQ(t.p.GetPageName("PG0000"), "PG0000");
    EXPECT_TRUE(t.p.m_bModified);
    // The same text again changes nothing.
    t.p.m_bModified = 0;
    renameTo(t, page, "");
    EXPECT_FALSE(t.p.m_bModified);

    // A box 64 "a" wide.
    t.select(page);
    t.tree()->BeginRename();
    // The width follows the tree's font: if an "a" were 7 pixels wide, the box would be 448.
    EXPECT_EQ(t.tree()->RenameEdit()->width(), 64 * QFontMetrics(t.tree()->font()).horizontalAdvance('a'));
    // Ends the rename opened for the measurement, so the project is not torn down with the box
    // still open.
    t.tree()->CancelRename();
}

// A name is 64 characters at most. A longer one, typed or pasted, reaches
// the box whole and is refused with a line when the rename ends: the node
// and its owner keep their names, never a name cut to 64 characters.
TEST(TreeControl, ANameLongerThanTheTreeTakesIsRefusedWithALine)
{
    // The limit applies to the entry, not to the node text. For a page, 64 characters behind
    // PG0000- make a text of 71, and that is accepted; 65 typed characters are not.
    const QString longest(64, QLatin1Char('m'));
    const QString tooLong = longest + QLatin1Char('x');
    struct Case {
        const char* node;
        QString entry;
        bool paste;
        bool taken;
    };
    // Both ways of entry are tried because text can reach the box by key presses or in one piece,
    // and the limit must treat them alike.
    const Case cases[] = {
        {"page", tooLong, true, false},    {"page", tooLong, false, false}, {"page", longest, true, true},
        {"vp", tooLong, true, false},      {"vp", tooLong + "yz", false, false},
        {"vp", longest, false, true},      {"folder", tooLong, true, false}, {"folder", longest, false, true},
        {"project", tooLong, true, false}, {"project", longest, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, %2 characters%3")
                         .arg(QLatin1String(c.node))
                         .arg(c.entry.size())
                         .arg(c.paste ? QStringLiteral(" pasted") : QString())
                         .toStdString());
        TreeProject t;
        QTreeWidgetItem* item = nullptr;
        // Stays empty for the folder and the project, which are renamed whole, so the comparison
        // of prefix plus entry below works for all four kinds.
        QString prefix;
        const QString node = QLatin1String(c.node);
        if (node == "page") {
            t.newPages(1);
            item = t.root(NODE_PAGES_ROOT)->child(0);
            prefix = "PG0000-";
        } else if (node == "vp") {
            // The first automatic address of this branch is 0x020000, which the lookup below
            // depends on.
            t.view->AddAutoVp(t.root(NODE_VP32_ROOT));
            item = childWithText(t.root(NODE_VP32_ROOT), "0x020000");
            prefix = "0x020000-";
        } else if (node == "folder") {
            // OnNewPageFolder works on the selected node, so the branch has to be selected first.
            t.select(t.root(NODE_PAGES_ROOT));
            t.view->OnNewPageFolder();
            item = t.root(NODE_PAGES_ROOT)->child(0);
        } else {
            item = t.tree()->topLevelItem(0);
        }
        ASSERT_NE(item, nullptr);
        const QString before = item->text(0);
        t.p.m_bModified = 0;
        // The list of lines is compared as a whole further down, so output from the preparation
        // has to go.
        t.lines.clear();
        t.select(item);
        t.tree()->BeginRename();
        QLineEdit* edit = t.tree()->RenameEdit();
        // The steps of renameTo are spelled out here because the box has to be inspected between
        // the entry and Enter.
        testsupport::enterText(edit, c.entry, c.paste);
        // A box that cut its input at 64 would hold a valid name by the time Enter arrives, and
        // the rename would pass with a name the user did not enter.
        EXPECT_EQ(edit->text(), c.entry) << "nothing typed or pasted is dropped";
        press(edit, Qt::Key_Return);
        EXPECT_FALSE(t.tree()->IsRenaming());
        if (c.taken) {
            EXPECT_EQ(item->text(0), prefix + c.entry);
            EXPECT_TRUE(t.p.m_bModified);
            EXPECT_TRUE(t.lines.empty());
        } else {
            EXPECT_EQ(item->text(0), before);
            EXPECT_FALSE(t.p.m_bModified);
            // Comparing the whole vector also proves that the refusal is printed once, with
            // nothing before or after it.
            EXPECT_EQ(t.lines, std::vector<QString>{"ERROR:The name \"" + c.entry + "\" was not taken: it has more "
                                                    "than the 64 characters a name may have"});
        }
        // The node's text alone is not enough: the table or project field that owns the name must
        // agree with it. The folder has no such owner to check here.
        if (node == "page") {
            EXPECT_EQ(t.p.GetPageName("PG0000"), c.taken ? prefix + c.entry : before);
        } else if (node == "vp") {
            EXPECT_EQ(t.p.GetVpName("0x020000"), c.taken ? prefix + c.entry : before);
        } else if (node == "project") {
            EXPECT_EQ(t.p.m_strProjectName, c.taken ? c.entry : before);
        }
    }
}

// A node whose name is already longer (an icon imported from a file of a
// long title) shows its whole name, and Enter leaves it as it is.
TEST(TreeControl, ANameAlreadyLongerIsShownWholeAndKeptByEnter)
{
    TreeProject t;
    t.newPages(1);
    QTreeWidgetItem* page = t.root(NODE_PAGES_ROOT)->child(0);
    const QString remark(80, QLatin1Char('r'));
    // RenamePage accepts the 80 characters, so the limit of 64 belongs to the rename in the tree
    // and not to this operation. The node's text is set separately to match.
    ASSERT_TRUE(t.p.RenamePage("PG0000", "PG0000-" + remark));
    page->setText(0, "PG0000-" + remark);
    t.p.m_bModified = 0;
    t.lines.clear();
    // An entry equal to the shown text must count as no change before its length is judged;
    // otherwise Enter alone would print a refusal for a name already in use.
    EXPECT_EQ(renameTo(t, page, remark), remark);
    EXPECT_EQ(page->text(0), "PG0000-" + remark);
    EXPECT_EQ(t.p.GetPageName("PG0000"), "PG0000-" + remark);
    EXPECT_FALSE(t.p.m_bModified);
    EXPECT_TRUE(t.lines.empty());
}

TEST(TreeControl, EscapeLeavesTheNodeAndTheProjectAsTheyWere)
{
    TreeProject t;
    t.newPages(1);
    QTreeWidgetItem* page = t.root(NODE_PAGES_ROOT)->child(0);
    t.p.m_bModified = 0;
    // The typed text is already in the box when Escape arrives, so this checks that it is
    // discarded and not merely that nothing was entered.
    renameTo(t, page, "Typed", Qt::Key_Escape);
    EXPECT_EQ(page->text(0), "PG0000");
    EXPECT_EQ(t.p.GetPageName("PG0000"), "PG0000");
    EXPECT_FALSE(t.p.m_bModified);
    EXPECT_FALSE(t.tree()->IsRenaming());
    // The box is emptied as well, so no abandoned text is left for a later commit to pick up.
    EXPECT_TRUE(t.tree()->RenameEdit()->text().isEmpty());
    // A later commit has nothing to commit.
    t.tree()->EndRename();
    EXPECT_EQ(page->text(0), "PG0000");
}

TEST(TreeControl, AVpRenameInTheAreaFormKeepsTheAddress)
{
    TreeProject t;
    t.view->AddAutoVp(t.root(NODE_VP32_ROOT));
    // Switches the node texts to the area form, in which the address 0x020000 reads 1:0x0000.
    t.view->ShowVpAddressesInAreaForm();
    QTreeWidgetItem* vp = childWithText(t.root(NODE_VP32_ROOT), "1:0x0000");
    ASSERT_NE(vp, nullptr);
    renameTo(t, vp, "Speed");
    EXPECT_EQ(vp->text(0), "1:0x0000-Speed");
    // The project keeps the plain address as its key, so the rename has to lead from the area form
    // in the node back to 0x020000.
    EXPECT_EQ(t.p.GetVpName("0x020000"), "0x020000-Speed");
}

TEST(TreeControl, ARefusedRenameKeepsTheNodeAndSaysWhy)
{
    // The node is added to the tree alone, so the project has no icon DI0005 to rename and the
    // request fails.
    TreeProject t;
    // An icon node the icon table does not hold.
    QTreeWidgetItem* icon = addNode(t.root(NODE_ICONS_ROOT), "DI0005-arrow", NODE_ICON);
    t.p.m_bModified = 0;
    renameTo(t, icon, "left");
    EXPECT_EQ(icon->text(0), "DI0005-arrow");
    EXPECT_FALSE(t.p.m_bModified);
    // Must be an ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(t.lines.empty());
    // The line names the node by its old text, not by the entry that was refused.
    EXPECT_EQ(t.lines.back(), "ERROR:Failed! DI0005-arrow");
}

TEST(TreeControl, TheRootAndFoldersRenameWhole)
{
    TreeProject t;
    t.select(t.root(NODE_PAGES_ROOT));
    t.view->OnNewPageFolder();
    QTreeWidgetItem* folder = t.root(NODE_PAGES_ROOT)->child(0);
    // The name is two Chinese characters, so this also covers text outside ASCII passing through
    // the box.
    renameTo(t, folder, QString::fromUtf8("按键"));
    EXPECT_EQ(folder->text(0), QString::fromUtf8("按键"));
    renameTo(t, t.tree()->topLevelItem(0), "Panel");
    EXPECT_EQ(t.p.m_strProjectName, "Panel");
    // The former name is kept beside the new one after a project rename.
    EXPECT_EQ(t.p.m_strPrevProjectName, "Demo");
}

TEST(TreeControl, DropAcceptanceTable)
{
    // A row holds one category as item, folder and branch root, in that order; the loops below
    // address them as 0, 1 and 2.
    const int items[][3] = {
        {NODE_PAGE, NODE_PAGE_FOLDER, NODE_PAGES_ROOT},
        {NODE_GLOBAL_PAGE, NODE_GLOBAL_PAGE_FOLDER, NODE_GLOBAL_PAGES_ROOT},
        {NODE_BACKGROUND, NODE_BACKGROUND_FOLDER, NODE_BACKGROUNDS_ROOT},
        {NODE_ICON, NODE_ICON_FOLDER, NODE_ICONS_ROOT},
        {NODE_ANIMATION, NODE_ANIMATION_FOLDER, NODE_ANIMATIONS_ROOT},
        {NODE_VPSTR, NODE_VPSTR_FOLDER, NODE_VPSTR_ROOT},
        {NODE_VP16, NODE_VP16_FOLDER, NODE_VP16_ROOT},
        {NODE_VP32, NODE_VP32_FOLDER, NODE_VP32_ROOT},
        {NODE_VP64, NODE_VP64_FOLDER, NODE_VP64_ROOT},
    };
    // Every dragged kind against every target kind of the table: only the
    // pairs of one category pass.
    for (const auto& a : items) {
        for (const auto& b : items) {
            // Compares addresses, not contents. This works because both loops walk the same array
            // by reference; copies in the loop variables would make it false for equal rows too.
            const bool same = &a == &b;
            // Items and folders can be dragged. Within a category they may land on a folder or the
            // branch root, but an item is no target even for its own kind.
            for (int dragged : {a[0], a[1]}) {
                EXPECT_EQ(CViewTree::AcceptsDrop(dragged, b[1]), same) << dragged << " on " << b[1];
                EXPECT_EQ(CViewTree::AcceptsDrop(dragged, b[2]), same) << dragged << " on " << b[2];
                EXPECT_FALSE(CViewTree::AcceptsDrop(dragged, b[0])) << dragged << " on item " << b[0];
            }
        }
    }
    // Kinds that cannot be dragged at all. The page branch root is among them, so it is refused
    // even on itself.
    for (int other : {NODE_PROJECT, NODE_PAGES_ROOT, NODE_VP_ROOT, NODE_BITMAP_VP, NODE_GRAPH_VP, NODE_WAVE,
                      NODE_LUA_FILE, NODE_SYSREG, NODE_ICONLIB_ICON}) {
        EXPECT_FALSE(CViewTree::AcceptsDrop(other, NODE_PAGES_ROOT)) << other;
        EXPECT_FALSE(CViewTree::AcceptsDrop(other, NODE_ICONS_ROOT)) << other;
    }
}

TEST(TreeControl, DropsThatAreRefusedChangeNothing)
{
    TreeProject t;
    // The tree under test is the page branch with Folder in it, and Inner and PG0001 inside
    // Folder.
    QTreeWidgetItem* pages = t.root(NODE_PAGES_ROOT);
    QTreeWidgetItem* outer = addNode(pages, "Folder", NODE_PAGE_FOLDER);
    QTreeWidgetItem* inner = addNode(outer, "Inner", NODE_PAGE_FOLDER);
    QTreeWidgetItem* page = addNode(outer, "PG0001", NODE_PAGE);
    t.p.m_bModified = 0;
    EXPECT_FALSE(t.tree()->DropItem(page, t.root(NODE_ICONS_ROOT)));  // another category
    EXPECT_FALSE(t.tree()->DropItem(page, outer));                    // its own parent
    // Accepting this would make the folder a descendant of itself and cut it off from the tree.
    EXPECT_FALSE(t.tree()->DropItem(outer, inner));                   // into its own subtree
    EXPECT_FALSE(t.tree()->DropItem(outer, outer));                   // onto itself
    EXPECT_FALSE(t.tree()->DropItem(page, nullptr));                  // outside any item
    EXPECT_FALSE(t.tree()->DropItem(t.tree()->topLevelItem(0), pages)); // the project root
    // Checks the order as well as the presence of the children: a refused drop must not take a
    // node out and put it back at the end.
    EXPECT_EQ(texts(outer), (QStringList{"Inner", "PG0001"}));
    EXPECT_EQ(pages->indexOfChild(outer), 0);
    EXPECT_FALSE(t.p.m_bModified);
}

TEST(TreeControl, AFolderMovesWithItsPagesSortedIntoItsNewParent)
{
    TreeProject t;
    // Keys holds PG0002 and the folder Sub, which holds PG0001; All holds PG0009. Keys is then
    // dropped on All.
    QTreeWidgetItem* pages = t.root(NODE_PAGES_ROOT);
    QTreeWidgetItem* keys = addNode(pages, "Keys", NODE_PAGE_FOLDER);
    QTreeWidgetItem* target = addNode(pages, "All", NODE_PAGE_FOLDER);
    addNode(target, "PG0009", NODE_PAGE);
    addNode(keys, "PG0002", NODE_PAGE);
    QTreeWidgetItem* sub = addNode(keys, "Sub", NODE_PAGE_FOLDER);
    addNode(sub, "PG0001", NODE_PAGE);
    t.p.m_bModified = 0;
    ASSERT_TRUE(t.tree()->DropItem(keys, target));
    EXPECT_EQ(texts(pages), QStringList{"All"});
    // Keys arrives last but is listed before PG0009, so the drop sorts it in rather than appending
    // it.
    EXPECT_EQ(texts(target), (QStringList{"Keys", "PG0009"}));
    // Looked up again by its text, so the test does not depend on the old pointer still being the
    // node after the move.
    QTreeWidgetItem* moved = childWithText(target, "Keys");
    EXPECT_EQ(CViewTree::KindOf(moved), NODE_PAGE_FOLDER);
    EXPECT_EQ(texts(moved), (QStringList{"PG0002", "Sub"}));
    EXPECT_EQ(texts(childWithText(moved, "Sub")), QStringList{"PG0001"});
    // The kind has to travel with nodes two levels down as well, since commands and later drops go
    // by it and not by the text.
    EXPECT_EQ(CViewTree::KindOf(childWithText(moved, "Sub")->child(0)), NODE_PAGE);
    EXPECT_TRUE(t.p.m_bModified);
}

namespace {
// startDrag is protected in the Qt view; the using declaration makes it callable from the test.
struct DragProbe : CViewTree {
    using CViewTree::startDrag;
};
} // namespace

TEST(TreeControl, TheProjectRootIsNeverDragged)
{
    TreeProject t;
    DragProbe probe;
    auto* root = new QTreeWidgetItem(QStringList{"Demo"});
    // The kind is stored in the user role of column 0. It is set by hand here because this tree is
    // not filled by the pane.
    root->setData(0, Qt::UserRole, NODE_PROJECT);
    probe.addTopLevelItem(root);
    probe.setCurrentItem(root);
    // A drag would run its own loop until the button goes up; none starts.
    probe.startDrag(Qt::MoveAction);
    EXPECT_EQ(probe.topLevelItemCount(), 1);
}

TEST(TreeControl, TheTooltipShowsTheProjectFolderOnlyOverTheRoot)
{
    TreeProject t;
    // The view needs a size, has to be shown and must have its events processed; without a layout
    // the item rectangles below would not be usable.
    t.view->resize(300, 500);
    t.view->show();
    QApplication::processEvents();
    const QPoint onRoot = t.tree()->visualItemRect(t.tree()->topLevelItem(0)).center();
    const QPoint onPages = t.tree()->visualItemRect(t.root(NODE_PAGES_ROOT)).center();
    EXPECT_EQ(t.tree()->ToolTipAt(onRoot), t.p.GetProjectDir());
    EXPECT_TRUE(t.tree()->ToolTipAt(onPages).isEmpty());
    // A point near the lower right corner of the 300 by 500 view, below the last item, where no
    // node can supply a tooltip.
    EXPECT_TRUE(t.tree()->ToolTipAt(QPoint(290, 490)).isEmpty());
}

namespace {

// Compared character for character with the printed line, so a change of wording in the program
// has to be made here too.
const QString kPlainNameRule =
    "a name is one plain file name: not empty, not \".\" or \"..\", and without \"/\", \"\\\" or NUL";

// Takes the name as it would be stored. For an animation that includes the key, as in ANI000-a/b;
// for the project it is the bare entry.
QString refusalOf(const QString& name) { return "ERROR:The name \"" + name + "\" was not taken: " + kPlainNameRule; }

} // namespace

// The project name becomes the project file's and folders' names: one that
// is no plain file name is refused with the reason, and nothing changes.
TEST(TreeControl, TheProjectNameIsAPlainFileName)
{
    TreeProject t;
    QTreeWidgetItem* root = t.tree()->topLevelItem(0);
    // The empty entry is refused here although pages accept it: a page still has its key left,
    // while the project would have no name at all. The last entry contains a single backslash.
    for (const QString& entry : {QString(""), QString("/"), QString(".."), QString("."), QString("../up"),
                                 QString("a\\b")}) {
        SCOPED_TRACE(entry.toStdString());
        t.p.m_bModified = 0;
        renameTo(t, root, entry);
        EXPECT_EQ(root->text(0), "Demo");
        EXPECT_EQ(t.p.m_strProjectName, "Demo");
        // The former name stays empty, so a refused rename leaves no trace that a later save could
        // take for a real one.
        EXPECT_TRUE(t.p.m_strPrevProjectName.isEmpty());
        EXPECT_FALSE(t.p.m_bModified);
        ASSERT_FALSE(t.lines.empty());
        EXPECT_EQ(t.lines.back(), refusalOf(entry));
        EXPECT_FALSE(t.tree()->IsRenaming());
    }
    // Dots within a name are allowed; the rule excludes "." and ".." only as whole names.
    renameTo(t, root, "Panel.v2");
    EXPECT_EQ(t.p.m_strProjectName, "Panel.v2");
}

// Animation and icon library names are stored as file names: the rename
// applies the project file reader's rule, so the saved project opens again.
TEST(TreeControl, AnimationAndIconLibraryNamesFollowTheReadersRule)
{
    TreeProject t;
    // The return values fix the keys used in the table: 0 stands for ANI000 and 1 for ICO001, as
    // libraries count from 1.
    ASSERT_EQ(t.p.NewAnimation(), 0);
    ASSERT_EQ(t.p.NewIconLibrary(), 1);
    struct Case {
        int kind;
        const char* text;
        const char* entry;
        const char* renamed; // null: refused
    };
    const Case cases[] = {
        {NODE_ANIMATION, "ANI000", "a/b", nullptr},
        {NODE_ANIMATION, "ANI000", "..\\up", nullptr},
        {NODE_ANIMATION, "ANI000", "walk", "ANI000-walk"},
        {NODE_ICONLIB_ICON, "ICO001", "x/y", nullptr},
        {NODE_ICONLIB_ICON, "ICO001", "z\\w", nullptr},
        {NODE_ICONLIB_ICON, "ICO001", "arrows", "ICO001-arrows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The icon library branch can be missing from this project's tree. The node then goes
        // under the project root, which is enough, because the rename goes by the node's kind and
        // key.
        QTreeWidgetItem* root = t.root(c.kind == NODE_ANIMATION ? NODE_ANIMATIONS_ROOT : NODE_ICONLIB_ROOT);
        if (!root)
            root = t.tree()->topLevelItem(0);
        QTreeWidgetItem* item = addNode(root, c.text, c.kind);
        t.lines.clear();
        t.p.m_bModified = 0;
        renameTo(t, item, c.entry);
        // The lookup uses the bare key and has to work after a rename too: ANI000 still finds the
        // animation now named ANI000-walk.
        const QString stored = c.kind == NODE_ANIMATION ? t.p.FindAnimation(c.text)->GetName()
                                                        : t.p.FindIconLibrary(c.text)->GetName();
        if (c.renamed) {
            EXPECT_EQ(item->text(0), c.renamed);
            EXPECT_EQ(stored, c.renamed);
            EXPECT_TRUE(t.p.m_bModified);
        } else {
            // The entry is judged together with its prefix, so the refusal quotes the full name,
            // such as ICO001-x/y.
            const QString wanted = QString(c.text) + "-" + c.entry;
            EXPECT_EQ(item->text(0), c.text);
            EXPECT_EQ(stored, c.text);
            EXPECT_FALSE(t.p.m_bModified);
            EXPECT_EQ(t.lines, std::vector<QString>{refusalOf(wanted)});
            // The project's own operation holds to the same rule.
            EXPECT_EQ(c.kind == NODE_ANIMATION ? t.p.RenameAnimation(c.text, wanted)
                                               : t.p.RenameIconLibrary(c.text, wanted),
                      0);
        }
        // Each row adds its own node. Deleting the item also takes it out of its parent, so the
        // next row with the same key does not meet a duplicate.
        delete item;
        if (c.renamed) {
            // Back to the bare key for the next rows.
            if (c.kind == NODE_ANIMATION)
                t.p.FindAnimation(c.text)->SetName(c.text);
            else
                t.p.FindIconLibrary(c.text)->SetName(c.text);
        }
    }
}

// Pages, icons and page pictures travel in page packages under their
// names (pictures also as "<name>.bmp" files of their own): a rename
// follows the plain-name rule of the other names, with the reason.
TEST(TreeControl, PageAndPictureNamesFollowThePlainNameRule)
{
    TreeProject t;
    // Writes dot8.bmp for the icon and dot480.bmp for the page picture, each named after its
    // width.
    for (const QSize& size : {QSize(8, 8), QSize(480, 272)}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(t.dir.file(QString("dot%1.bmp").arg(size.width())), "BMP"));
    }
    ASSERT_EQ(t.p.AddIcon(t.dir.file("dot8.bmp")), 0);
    ASSERT_EQ(t.p.AddBkgImage(t.dir.file("dot480.bmp")), 0);
    t.newPages(1);
    const QString icon = t.p.GetIconList().front()->GetName();
    const QString background = t.p.GetBkgImageList().front()->GetName();
    // The six-character keys are checked here because the loop below cuts names with left(6) to
    // build the expected ones.
    ASSERT_EQ(icon.left(6), "DI0000");
    ASSERT_EQ(background.left(6), "DP0000");
    // Adding to the tables creates no tree nodes, so they are added here with exactly the stored
    // names.
    QTreeWidgetItem* iconNode = addNode(t.root(NODE_ICONS_ROOT), icon, NODE_ICON);
    QTreeWidgetItem* backgroundNode = addNode(t.root(NODE_BACKGROUNDS_ROOT), background, NODE_BACKGROUND);
    QTreeWidgetItem* pageNode = t.root(NODE_PAGES_ROOT)->child(0);
    // Reads the owner's name for a kind. Icon and picture tables hold a single entry in this test,
    // so front() is the right one.
    const auto stored = [&t](int kind) {
        return kind == NODE_PAGE ? t.p.GetPageName("PG0000")
               : kind == NODE_ICON ? t.p.GetIconList().front()->GetName()
                                   : t.p.GetBkgImageList().front()->GetName();
    };
    // Nodes keep their names from row to row, so the order matters: the refusals for a node come
    // before the row that renames it.
    const struct {
        QTreeWidgetItem* node;
        const char* entry;
        bool taken;
    } cases[] = {
        {pageNode, "a/b", false},        {pageNode, "../up", false},        {pageNode, "x\\y", false},
        {iconNode, "a/b", false},        {iconNode, "../../etc", false},    {backgroundNode, "sky/x", false},
        {backgroundNode, "..\\up", false}, {pageNode, "Main", true},      {iconNode, "arrow", true},
        {backgroundNode, "sky", true},
    };
    for (const auto& c : cases) {
        const int kind = CFileView::KindOf(c.node);
        SCOPED_TRACE(std::to_string(kind) + " " + c.entry);
        const QString before = c.node->text(0);
        // The entry replaces the old name part and leaves the key: DP0000-dot480 with sky becomes
        // DP0000-sky.
        const QString wanted = before.left(6) + "-" + c.entry;
        t.lines.clear();
        t.p.m_bModified = 0;
        renameTo(t, c.node, c.entry);
        if (c.taken) {
            EXPECT_EQ(c.node->text(0), wanted);
            EXPECT_EQ(stored(kind), wanted);
            EXPECT_TRUE(t.p.m_bModified);
        } else {
            EXPECT_EQ(c.node->text(0), before);
            EXPECT_EQ(stored(kind), before);
            EXPECT_FALSE(t.p.m_bModified);
            EXPECT_EQ(t.lines, std::vector<QString>{refusalOf(wanted)});
        }
    }
}

// The tree is cleared or a branch rebuilt while a rename is open: the
// rename is cancelled first, and a later Enter or click has nothing to do.
TEST(TreeControl, ClearingTheTreeCancelsAnOpenRename)
{
    // Different ways in which the node under the open box can vanish. After each of them the box
    // must not point to a deleted item.
    struct Case {
        const char* what;
        std::function<void(TreeProject&)> clear;
    };
    const Case cases[] = {
        {"new tree", [](TreeProject& t) { t.view->BuildDefaultTree(); }},
        {"closed project", [](TreeProject& t) { t.view->ResetToEmptyProject(); }},
        {"node deleted", [](TreeProject& t) { delete t.root(NODE_PAGES_ROOT); }},
        {"tree file read",
         [](TreeProject& t) {
             // Saves and reloads the tree while the rename is open. A failed ASSERT leaves this
             // lambda only; the checks in the loop still run.
             const QString file = t.p.GetProjectDir() + "Demo.xml";
             ASSERT_TRUE(t.view->SaveTree(file));
             EXPECT_EQ(t.view->LoadTree(file), CFileView::TreeFileState::Read);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeProject t;
        t.newPages(1);
        QTreeWidgetItem* page = t.root(NODE_PAGES_ROOT)->child(0);
        t.select(page);
        t.tree()->BeginRename();
        t.tree()->RenameEdit()->setText("Typed");
        // Without this check a rename that did not open at all would pass the test.
        ASSERT_TRUE(t.tree()->IsRenaming());
        c.clear(t);
        EXPECT_FALSE(t.tree()->IsRenaming());
        // The control must drop its pointer, since the item has been deleted and the next commit
        // would write through it.
        EXPECT_EQ(t.tree()->RenameItem(), nullptr);
        EXPECT_FALSE(t.tree()->RenameEdit()->isVisible());
        // The key reaches the box although it is hidden, because it is sent directly. EndRename
        // afterwards covers a commit that comes without a key, and PG0000 must keep its name
        // through both.
        press(t.tree()->RenameEdit(), Qt::Key_Return);
        t.tree()->EndRename();
        EXPECT_EQ(t.p.GetPageName("PG0000"), "PG0000");
    }
    // A rename of another node stays open when a branch goes.
    TreeProject t;
    t.newPages(1);
    t.select(t.root(NODE_PAGES_ROOT)->child(0));
    t.tree()->BeginRename();
    // The deleted branch does not contain the page being renamed, so cancelling here would throw
    // away the user's input for no reason.
    delete t.root(NODE_ANIMATIONS_ROOT);
    EXPECT_TRUE(t.tree()->IsRenaming());
    t.tree()->RenameEdit()->setText("Kept");
    press(t.tree()->RenameEdit(), Qt::Key_Return);
    // The rename is not just still open but also works: the entry reaches the page table.
    EXPECT_EQ(t.p.GetPageName("PG0000"), "PG0000-Kept");
}

} // namespace tree_control_test
