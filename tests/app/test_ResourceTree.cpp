// The resource tree in the main window: a page opens by double-click, a
// picture shows in the preview pane, and on a real X server (Xvfb) the tree
// with every kind of node and its context menus, with pictures kept beside
// the tests.
#include "MainWindowTesting.h"

#include "app/CImageViewDockable.h"
#include "canvas/CWorkArea.h"
#include "canvas/view/CorvaneView.h"
#include "dialogs/CDlgSelectFont.h"
#include "tree/CFileView.h"
#include "tree/NodeImages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace resource_tree_test {

using testsupport::haveProgram;
using testsupport::haveXServer;

namespace {

// The item is complete before it is attached, and the parent is expanded only afterwards, because
// setExpanded has no effect on an item without children in a view. `parent` is used unchecked, so
// it must not be null, and it owns the new item from addChild on. The returned item can serve as
// the parent of a further call.
QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int kind)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, Qt::UserRole, kind);
    item->setIcon(0, NodeImage(NodeImageIndex(kind)));
    parent->addChild(item);
    parent->setExpanded(true);
    return item;
}

// Looks at direct children only, takes the exact text and returns the first match. A null parent
// ends the loop before its first step, so the answer is nullptr then too.
QTreeWidgetItem* findText(QTreeWidgetItem* parent, const QString& text)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

// An icon imported into the open project, with its node; the node.
QTreeWidgetItem* importIcon(CMainFrame& frame, const QString& folder)
{
    // The first test compares the preview with these values: size 24 by 16 and pixel (3, 3) equal
    // to (200, 40, 40).
    QImage image(24, 16, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    // Joined without a separator, so `folder` has to end in a slash. The base name "arrow" comes
    // back in the node text "DI0000-arrow".
    const QString png = folder + "arrow.png";
    image.save(png);
    frame.m_wndFileView->Tree()->setCurrentItem(frame.m_wndFileView->Root(NODE_ICONS_ROOT));
    openProject().m_iconTable.ImportImage(png);
    // The text is fixed and only direct children are searched: an icon that got another number, or
    // landed inside a folder, gives nullptr, which the callers assert against.
    return findText(frame.m_wndFileView->Root(NODE_ICONS_ROOT), "DI0000-arrow");
}

// Nodes of the kinds a new project lacks, as a tree file or the other
// commands bring them.
void addEveryKind(CFileView& view)
{
    // addNode makes tree items only; nothing here calls the project to add a page, picture or VP.
    QTreeWidgetItem* root = view.Tree()->topLevelItem(0);
    QTreeWidgetItem* pages = view.Root(NODE_PAGES_ROOT);
    QTreeWidgetItem* folder = addNode(pages, "Folder", NODE_PAGE_FOLDER);
    addNode(folder, "PG0005-Keys", NODE_PAGE);
    // The inner call returns the new folder, which becomes the parent of the outer call's node:
    // "Folder" first, then "GPG000(0,0)-Bar" inside it.
    addNode(addNode(view.Root(NODE_GLOBAL_PAGES_ROOT), "Folder", NODE_GLOBAL_PAGE_FOLDER), "GPG000(0,0)-Bar",
            NODE_GLOBAL_PAGE);
    addNode(addNode(view.Root(NODE_BACKGROUNDS_ROOT), "Folder", NODE_BACKGROUND_FOLDER), "DP0000-sky",
            NODE_BACKGROUND);
    // Only the folder is added; the icon itself comes from importIcon.
    addNode(view.Root(NODE_ICONS_ROOT), "Folder", NODE_ICON_FOLDER);
    addNode(addNode(view.Root(NODE_ANIMATIONS_ROOT), "Folder", NODE_ANIMATION_FOLDER), "ANI000-walk",
            NODE_ANIMATION);
    addNode(addNode(view.Root(NODE_VP16_ROOT), "Folder", NODE_VP16_FOLDER), "0x080010-Level", NODE_VP16);
    addNode(addNode(view.Root(NODE_VP64_ROOT), "Folder", NODE_VP64_FOLDER), "0x030000-Total", NODE_VP64);
    // A new project already has string and 32-bit VPs, so only their folders are added, and they
    // stay empty.
    addNode(view.Root(NODE_VPSTR_ROOT), "Folder", NODE_VPSTR_FOLDER);
    addNode(view.Root(NODE_VP32_ROOT), "Folder", NODE_VP32_FOLDER);
    addNode(view.Root(NODE_BITMAP_VP_ROOT), "0x040000_(16x16)", NODE_BITMAP_VP);
    addNode(view.Root(NODE_GRAPH_VP_ROOT), "0x060000-(array=8)", NODE_GRAPH_VP);
    QTreeWidgetItem* waves = addNode(root, "Wave", NODE_WAVES_ROOT);
    addNode(addNode(waves, "Folder", NODE_WAVE_FOLDER), "WAV000-beep", NODE_WAVE);
    addNode(root, "Fonts", NODE_FONT);
    addNode(root, "Font item", NODE_FONT_ITEM);
    addNode(root, "Template", NODE_PAGE_TEMPLATE);
    // The file goes below root->child(i), not into root itself, so childCount() does not change
    // while the loop runs.
    for (int i = 0; i < root->childCount(); ++i) {
        if (CFileView::KindOf(root->child(i)) == NODE_USRBIN_ROOT)
            addNode(root->child(i), "0x000000_table.bin", NODE_USRBIN_FILE);
    }
    // This root, like the icon library's below, may be absent; the check keeps a null parent away
    // from addNode.
    if (QTreeWidgetItem* lua = view.Root(NODE_LUA_ROOT))
        addNode(lua, "main.lua", NODE_LUA_FILE);
    if (QTreeWidgetItem* library = view.Root(NODE_ICONLIB_ROOT))
        addNode(library, "ICO001-Arrows", NODE_ICONLIB_ICON);
}

// Plays the sequence Qt delivers for a double-click: press, release, double-click, release. The
// events go to the viewport, since that is the widget of an item view that receives the mouse.
void doubleClick(QTreeWidget* tree, QTreeWidgetItem* node)
{
    tree->scrollToItem(node);
    settle(50);
    // Read after the scroll, because the rectangle is in viewport coordinates and moves with the
    // scroll position.
    const QPoint at = tree->visualItemRect(node).center();
    const QPointF global = tree->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &press);
    QApplication::sendEvent(tree->viewport(), &release);
    QApplication::sendEvent(tree->viewport(), &dbl);
    // sendEvent delivers at once and does not take the event over, so the same release on the
    // stack can be sent twice.
    QApplication::sendEvent(tree->viewport(), &release);
    settle(100);
}

} // namespace

TEST(ResourceTree, ADoubleClickOpensAPageAndShowsAPicture)
{
    CommandsFixture f;
    ScriptedUser user;
    user.newProjectLocation = f.work;
    auto frame = f.openFrame();
    // Declared after `frame`, so it is destroyed first, while the window still exists, also when
    // an ASSERT leaves the test early.
    ProjectCloser closer{*frame};
    frame->show();
    // This command makes the new project, so newProjectLocation has to be set by now.
    frame->Router().Route(32791);
    ASSERT_TRUE(openProject().m_bLoaded);
    // The new project's first page opened with it.
    QTreeWidgetItem* page = frame->m_wndFileView->Root(NODE_PAGES_ROOT)->child(0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(theApp.GetPageDocuments().size(), 1u);
    // With no page open, the single document counted after the double-click can only come from
    // that double-click.
    openProject().ClosePageDocuments();
    ASSERT_TRUE(theApp.GetPageDocuments().empty());
    doubleClick(frame->m_wndFileView->Tree(), page);
    ASSERT_EQ(theApp.GetPageDocuments().size(), 1u);
    EXPECT_EQ(theApp.GetPageDocuments().front()->GetTitle(), page->text(0));
    // A second double-click activates the open page.
    doubleClick(frame->m_wndFileView->Tree(), page);
    EXPECT_EQ(theApp.GetPageDocuments().size(), 1u);
    // A rename reaches the open page's title and page name.
    CViewTree* tree = frame->m_wndFileView->Tree();
    tree->setCurrentItem(page);
    tree->BeginRename();
    // Only the name is typed: "Main" becomes "PG0000-Main", the number staying in front.
    tree->RenameEdit()->setText("Main");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(tree->RenameEdit(), &enter);
    EXPECT_EQ(page->text(0), "PG0000-Main");
    EXPECT_EQ(theApp.GetPageDocuments().front()->GetTitle(), "PG0000-Main");
    EXPECT_EQ(theApp.GetPageDocuments().front()->GetWorkArea()->m_strPageName, "PG0000-Main");

    QTreeWidgetItem* icon = importIcon(*frame, f.work);
    ASSERT_NE(icon, nullptr);
    // Hidden first, so that isVisible() below shows that the double-click brought the preview up.
    frame->m_wndImagePreview->hide();
    doubleClick(frame->m_wndFileView->Tree(), icon);
    // The imported file was a .png; the project's own copy, which the preview shows, is a .bmp.
    EXPECT_EQ(frame->m_wndImagePreview->ImagePath(), openProject().GetIconsDir() + "DI0000-arrow.bmp");
    EXPECT_EQ(frame->m_wndImagePreview->windowTitle(), "Preview:DI0000-arrow.bmp");
    EXPECT_TRUE(frame->m_wndImagePreview->isVisible());
    EXPECT_EQ(frame->m_wndImagePreview->ComposedImage().size(), QSize(24, 16));
    EXPECT_EQ(frame->m_wndImagePreview->ComposedImage().pixelColor(3, 3), QColor(200, 40, 40));
    // Delete on the open page closes its window first.
    frame->m_wndFileView->Tree()->setCurrentItem(page);
    // The page's file carries only the number: "PG0000-Main" gives "PG0000". The path is worked
    // out before the delete, because the node is gone from the tree afterwards.
    const QString pageFile = openProject().GetPagesDir() + page->text(0).left(6);
    frame->m_wndFileView->OnDeletePage();
    EXPECT_TRUE(theApp.GetPageDocuments().empty());
    EXPECT_EQ(frame->m_wndMdiArea->subWindowList().size(), 0);
    EXPECT_FALSE(QFileInfo::exists(pageFile));
    EXPECT_EQ(frame->m_wndFileView->Root(NODE_PAGES_ROOT)->childCount(), 0);
    // Selecting another picture node follows with the preview.
    frame->m_wndFileView->Tree()->setCurrentItem(frame->m_wndFileView->Root(NODE_ICONS_ROOT));
    // The icon becomes current anew here; the tree signals no change for an item that is current
    // already.
    frame->m_wndFileView->Tree()->setCurrentItem(icon);
    EXPECT_EQ(frame->m_wndImagePreview->ImagePath(), openProject().GetIconsDir() + "DI0000-arrow.bmp");
}

// On the X server: the tree with every kind of node, the context menu of
// each kind, a page opened with a double-click and a picture in the preview;
// the pictures are kept in the build folder's "screenshots".
TEST(ResourceTree, OnARealXServer)
{
    const QString folder = testsupport::picturesFolder();
    // Without the variable, this run only starts the test again by its name and returns; the body
    // below runs where the variable is set.
    if (qgetenv("VELQUIN_ON_XVFB").isEmpty()) {
        if (!haveXServer())
            GTEST_SKIP() << "Xvfb is not installed";
        // The test name and the picture names must match this test and the files it saves below.
        rerunWithPictures("ResourceTree.OnARealXServer", {"resource_tree.png", "resource_tree_window.png"});
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    CommandsFixture f;
    ScriptedUser user;
    user.newProjectLocation = f.work;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    frame->resize(1200, 860);
    frame->show();
    settle(300);
    frame->Router().Route(32791);
    ASSERT_TRUE(openProject().m_bLoaded);
    CFileView& view = *frame->m_wndFileView;
    addEveryKind(view);
    QTreeWidgetItem* icon = importIcon(*frame, f.work);
    ASSERT_NE(icon, nullptr);
    view.Tree()->expandAll();
    // Floating, the dock can be 1200 high, more than the window's 860, so more of the tree fits in
    // the picture.
    view.setFloating(true);
    view.resize(360, 1200);
    settle(300);
    ASSERT_TRUE(view.grab().save(folder + "resource_tree.png"));
    view.setFloating(false);
    settle(100);

    // Every node kind with a menu: the menu pops up beside its node.
    int menus = 0;
    // A std::function, because the lambda calls itself for the children.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        const int kind = CFileView::KindOf(item);
        // Shared by all the recursive calls, so each kind is tried at the first node met: a second
        // 16-bit VP opens no further menu.
        static std::set<int> seen;
        if (!seen.count(kind)) {
            seen.insert(kind);
            // A null result means that the kind has no menu; otherwise the pointer deletes the
            // menu at the end of the block.
            if (std::unique_ptr<QMenu> menu{view.CreateContextMenu(item)}) {
                view.Tree()->scrollToItem(item);
                const QPoint at = view.Tree()->visualItemRect(item).center();
                // popup() returns at once, where exec() would block until the menu closes.
                menu->popup(view.Tree()->viewport()->mapToGlobal(at));
                settle(60);
                EXPECT_TRUE(menu->isVisible()) << kind;
                menu->grab().save(folder + QString("resource_tree_menu_%1.png").arg(kind));
                menu->close();
                ++menus;
            }
        }
        // Outside the check above: a node of a kind already seen can still hold children of new
        // kinds.
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    walk(view.Tree()->topLevelItem(0));
    // Counts distinct kinds, not nodes, as each kind is tried once.
    EXPECT_GE(menus, 30);

    openProject().ClosePageDocuments();
    // Child 0 is the new project's own page, since addEveryKind appended its folder behind it.
    doubleClick(view.Tree(), view.Root(NODE_PAGES_ROOT)->child(0));
    EXPECT_EQ(theApp.GetPageDocuments().size(), 1u);
    doubleClick(view.Tree(), icon);
    EXPECT_EQ(frame->m_wndImagePreview->windowTitle(), "Preview:DI0000-arrow.bmp");
    settle(300);
    ASSERT_TRUE(frame->grab().save(folder + "resource_tree_window.png"));
}

// On the X server: Select Font on a font node shows the font library's
// files, and the font chosen there shows under the node.
TEST(ResourceTree, SelectFontOnARealXServer)
{
    const QString folder = testsupport::picturesFolder();
    RUN_ON_REAL_X_SERVER("ResourceTree.SelectFontOnARealXServer",
                          {"select_font_dialog.png", "select_font_tree.png"});
    CommandsFixture f;
    ScriptedUser user;
    user.newProjectLocation = f.work;
    const QString font = "24_GB2312_Velquin (24x24)";
    QDir().mkpath(f.user + "Font/");
    ASSERT_TRUE(testsupport::writeFile(f.user + "Font/" + font + ".bin", QByteArray(72, '\x11')));
    // With a second font in the list the choice matters: the wrong row would give the node another
    // text.
    ASSERT_TRUE(testsupport::writeFile(f.user + "Font/16_ASCII_Velquin (8x16).bin", QByteArray(72, '\x22')));
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    frame->resize(1200, 860);
    frame->show();
    settle(300);
    frame->Router().Route(32791);
    ASSERT_TRUE(openProject().m_bLoaded);
    CFileView& view = *frame->m_wndFileView;
    QTreeWidgetItem* node = addNode(view.Tree()->topLevelItem(0), "Font", NODE_FONT);
    // The command below is given no node, so the font node is made current first.
    view.Tree()->setCurrentItem(node);
    int shown = 0;
    // Stands in for the user at the modal dialog and returns its result. The int casts give all
    // the returns one type, as the lambda's deduced return type requires.
    user.onOtherModal = [&](QDialog& d) {
        auto* dialog = dynamic_cast<CDlgSelectFont*>(&d);
        if (!dialog)
            return int(IDCANCEL);
        ++shown;
        dialog->show();
        settle(300);
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < dialog->FileList()->topLevelItemCount(); ++i)
            if (dialog->FileList()->topLevelItem(i)->text(1) == font)
                row = dialog->FileList()->topLevelItem(i);
        // ASSERT_NE would not compile here, since it returns without a value; hence the EXPECT
        // followed by a return of its own.
        EXPECT_NE(row, nullptr);
        if (!row)
            return int(IDCANCEL);
        dialog->FileList()->setCurrentItem(row);
        settle(100);
        EXPECT_TRUE(dialog->grab().save(folder + "select_font_dialog.png"));
        // The double-click of a person on the row.
        const QPoint at = dialog->FileList()->visualItemRect(row).center();
        QWidget* viewport = dialog->FileList()->viewport();
        sendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        sendMouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        settle(50);
        // The code that the double-click left in the dialog is handed back as the answer.
        return dialog->result();
    };
    view.OnCommand(32980);
    // Also proves that the callback ran; otherwise its checks would have been passed over
    // silently.
    EXPECT_EQ(shown, 1);
    // An ASSERT, because child(0) is dereferenced next.
    ASSERT_EQ(node->childCount(), 1);
    EXPECT_EQ(node->child(0)->text(0), font);
    EXPECT_EQ(CFileView::KindOf(node->child(0)), NODE_FONT_ITEM);
    EXPECT_TRUE(CommandsFixture::outputLines(*frame).join("\n").contains("Setting font:" + font));
    view.Tree()->scrollToItem(node->child(0));
    settle(300);
    ASSERT_TRUE(frame->grab().save(folder + "select_font_tree.png"));
}

} // namespace resource_tree_test
