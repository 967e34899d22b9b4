// The page's two dialogs in the main window: "Page Functions" and "Set VP
// Value" chosen from the page canvas's context menu, a function and a VP
// value made in them, undone and redone, and found again after the project
// was saved, closed and opened; on a real X server (Xvfb), with pictures of
// both dialogs kept beside the tests.
#include "../script/ListTesting.h"
#include "MainWindowTesting.h"

#include "canvas/PageFile.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "dialogs/CDlgVPInfo.h"
#include "script/dialogs/CDlgPageEvent.h"
#include "script/dialogs/CExListCtrl.h"
#include "tree/CFileView.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

namespace page_dialogs_window_test {

using testsupport::haveProgram;
using testsupport::haveXServer;

namespace {

// The user's right click on the empty canvas.
void rightClick(QWidget* canvas, QPoint at)
{
    // The press names the right button as held and the release names none, as a real click ends
    // with the button up.
    sendMouse(canvas, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    settle(50);
}

} // namespace

TEST(PageDialogsWindow, OnARealXServer)
{
    const QString folder = testsupport::picturesFolder();
    const QString functionsPicture = folder + "page_functions.png";
    const QString contextPicture = folder + "page_context.png";
    // The test runs in two passes: without the variable it starts itself again by its full name
    // and returns, and the pass that finds it set does the work below. The name passed on must
    // match the TEST line.
    if (qgetenv("VELQUIN_ON_XVFB").isEmpty()) {
        if (!haveXServer())
            GTEST_SKIP() << "Xvfb is not installed";
        rerunWithPictures("PageDialogsWindow.OnARealXServer", {"page_functions.png", "page_context.png"});
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    CommandsFixture f;
    ScriptedUser user;
    user.newProjectLocation = f.work;
    auto frame = f.openFrame();
    // Declared after the frame, so it is destroyed first, while the frame still exists, even when
    // an ASSERT leaves the test early.
    ProjectCloser closer{*frame};
    frame->resize(1200, 820);
    frame->show();
    settle(300);
    frame->Router().Route(32791); // New Project opens its page PG0000
    ASSERT_TRUE(openProject().m_bLoaded);
    settle(300);
    CorvaneView* view = activeView(*frame);
    ASSERT_NE(view, nullptr);
    CWorkArea* area = &view->GetDocument()->m_area;
    // Both names are kept as strings of their own, since they are compared again after the project
    // has been closed and reopened.
    const QString n16 = openProject().GetVpN16List().front()->GetName();
    const QString n32 = openProject().GetVpN32List().front()->GetName();

    // The canvas's menu: the command the test picks, the ones offered.
    UINT pick = 0;
    std::vector<UINT> offered;
    // The hook holds references to `pick` and `offered`, so setting `pick` before a click decides
    // that click's command. It must be taken out before these locals end; the checks until then
    // are EXPECTs, which do not return early.
    CWorkAreaWnd::SetMenuHook([&](const std::vector<std::pair<UINT, QString>>& entries, const QPoint&) {
        offered.clear();
        for (const auto& e : entries)
            offered.push_back(e.first);
        return pick;
    });
    std::vector<QString> shown;
    // Works each dialog as the user would, told apart by its type, and hands back the result its
    // Close button left.
    user.onOtherModal = [&](QDialog& d) {
        d.show();
        settle(200);
        if (auto* functions = dynamic_cast<CDlgPageEvent*>(&d)) {
            shown.push_back("functions");
            functions->AddButton()->click();
            // The new page has no functions, so the one just added is row 0; it is selected before
            // its grid rows are filled in.
            functions->List()->selectRow(0);
            fw::CMFCPropertyGridCtrl& grid = functions->Grid();
            grid.CommitValue(functions->GridRow(CDlgPageEvent::kRowCall), QString("VP := Value"));
            grid.CommitValue(functions->GridRow(CDlgPageEvent::kRowVpAddress), n16);
            grid.CommitValue(functions->GridRow(CDlgPageEvent::kRowValue), QString("12"));
            editCell(*functions->List(), 0, 1, "Start value");
            settle(200);
            functions->grab().save(functionsPicture);
            functions->CloseButton()->click();
        } else if (auto* context = dynamic_cast<CDlgVPInfo*>(&d)) {
            shown.push_back("context");
            // The first type must list the 32-bit number VPs: the checks below expect its first
            // row to be `n32`.
            context->TypeBox()->setCurrentIndex(0);
            context->AvailableList()->selectRow(0);
            context->OnUseVp();
            editCell(*context->PageList(), 0, 2, "250");
            settle(200);
            context->grab().save(contextPicture);
            context->CloseButton()->click();
        }
        return d.result();
    };

    CWorkAreaWnd* canvas = view->Canvas();
    const QPoint empty(300, 200);
    // `pick` is set before the click because the hook returns it while the menu is being handled.
    pick = 32929;
    rightClick(canvas, empty);
    EXPECT_EQ(offered, (std::vector<UINT>{32895, 33105, 32929, 32896}));
    pick = 32896;
    rightClick(canvas, empty);
    EXPECT_EQ(shown, (std::vector<QString>{"functions", "context"}));
    CWorkAreaWnd::SetMenuHook({});

    // An ASSERT, as front() on an empty list is undefined.
    ASSERT_EQ(area->m_elementTable.GetPageFunctions().size(), 1);
    const CPageEvent* made = area->m_elementTable.GetPageFunctions().front();
    EXPECT_EQ(made->m_strName, "Start value");
    // The script never enters a maximum, so this is a value filled in for it: the top of a signed
    // 16-bit number.
    EXPECT_EQ(made->m_strMaxValue, "32767");
    ASSERT_EQ(area->m_vpManager.GetValues().size(), 1);
    EXPECT_EQ(area->m_vpManager.GetValues().front()->m_strVP, n32);
    EXPECT_EQ(area->m_vpManager.GetValues().front()->m_strValue, "250");

    // Each dialog is one step of the page's undo history.
    frame->Router().Route(33203);
    EXPECT_TRUE(area->m_vpManager.GetValues().isEmpty());
    EXPECT_EQ(area->m_elementTable.GetPageFunctions().size(), 1);
    frame->Router().Route(33203);
    EXPECT_TRUE(area->m_elementTable.GetPageFunctions().isEmpty());
    // Redo runs in the order the steps were made: the function, then the value.
    frame->Router().Route(33204);
    frame->Router().Route(33204);
    ASSERT_EQ(area->m_elementTable.GetPageFunctions().size(), 1);
    ASSERT_EQ(area->m_vpManager.GetValues().size(), 1);

    // Saved, closed and opened again: the page has both.
    EXPECT_TRUE(openProject().m_bModified);
    frame->Router().Route(32945);
    EXPECT_FALSE(openProject().m_bModified);
    frame->Router().Route(33191);
    // Were the project still loaded, the checks below could pass on what is in memory instead of
    // what was read from the file.
    ASSERT_FALSE(openProject().m_bLoaded);
    settle(100);
    user.openPaths = {f.work + "Demo/Demo.vz9"};
    frame->Router().Route(32792);
    ASSERT_TRUE(openProject().m_bLoaded);
    QTreeWidgetItem* pages = frame->m_wndFileView->Root(NODE_PAGES_ROOT);
    ASSERT_TRUE(pages && pages->childCount() == 1);
    frame->m_wndFileView->OnDoubleClick(pages->child(0));
    settle(200);
    ASSERT_EQ(theApp.GetPageDocuments().size(), 1u);
    // The work area is fetched anew; `area` and `made` belong to the document from before the
    // close.
    CWorkArea* opened = theApp.GetPageDocuments().front()->GetWorkArea();
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->m_elementTable.GetPageFunctions().size(), 1);
    const CPageEvent* f0 = opened->m_elementTable.GetPageFunctions().front();
    EXPECT_EQ(f0->m_nEventId, 0);
    EXPECT_EQ(f0->m_strName, "Start value");
    // The call, address and value set in the grid are checked here for the first time, so a
    // failure may come from the dialog as well as from saving or loading.
    EXPECT_EQ(f0->m_strCall, "VP := Value");
    EXPECT_EQ(f0->m_strVpAddress, n16);
    EXPECT_EQ(f0->m_strValue, "12");
    EXPECT_EQ(f0->m_strMaxValue, "32767");
    EXPECT_EQ(f0->m_strMinValue, "-32768");
    ASSERT_EQ(opened->m_vpManager.GetValues().size(), 1);
    EXPECT_EQ(opened->m_vpManager.GetValues().front()->m_nKind, CVPElement::kNumber32);
    EXPECT_EQ(opened->m_vpManager.GetValues().front()->m_strValue, "250");
}

} // namespace page_dialogs_window_test
