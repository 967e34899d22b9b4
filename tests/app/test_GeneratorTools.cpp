// The keyboard and List tools in the main window: the toolbar command, the
// band dragged on the page canvas, the prompt or dialog, and what the page
// and the resource tree get.
#include "MainWindowTesting.h"

#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "dialogs/CDlgCreateKeyboardTips.h"
#include "dialogs/CVirtualListCtrlDlg.h"
#include "tree/CFileView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace generator_tools_test {

namespace {

void dragOn(QWidget* w, QPoint from, QPoint to)
{
    // Each event names the button that caused it and then the buttons held: a move is caused by
    // none while the left one is down, and at the release none is held any more.
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

QStringList childTexts(QTreeWidgetItem* root)
{
    QStringList out;
    // A null root gives an empty list, so a missing tree branch shows up as a failed check in the
    // caller and not as a crash.
    for (int i = 0; root && i < root->childCount(); ++i)
        out << root->child(i)->text(0);
    return out;
}

} // namespace

TEST(GeneratorTools, KeyboardAndListFromTheToolbar)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    frame->show();
    user.newProjectLocation = f.work;
    frame->Router().Route(32791);
    ASSERT_TRUE(openProject().m_bLoaded);
    settle();
    CorvaneView* view = activeView(*frame);
    ASSERT_NE(view, nullptr);
    CWorkArea& area = view->GetDocument()->m_area;
    CWorkAreaWnd* canvas = view->Canvas();
    const float zoom = area.GetZoomFactor();
    // Turns page coordinates into canvas pixels, cutting off fractions: at a zoom of 0.5, page
    // point (210, 210) would become (105, 105).
    auto at = [&](int x, int y) { return QPoint(int(float(x) * zoom), int(float(y) * zoom)); };

    // Tool 149 with Yes and the edge box cleared.
    int prompts = 0;
    user.onOtherModal = [&](QDialog& d) {
        auto* tips = dynamic_cast<CDlgCreateKeyboardTips*>(&d);
        // Other dialogs are cancelled without being counted, so the count of 1 checked below
        // stands for the keyboard prompt alone.
        if (!tips)
            return int(IDCANCEL);
        ++prompts;
        EXPECT_TRUE(tips->m_bReserveEdge) << "the box starts checked";
        tips->m_wndReserveEdge->setChecked(false);
        tips->OnYes();
        return int(IDOK);
    };
    // The command only selects the tool; the prompt comes with the drag, after which the current
    // tool must be back at 0.
    frame->Router().Route(33183);
    EXPECT_EQ(openProject().g_CurrentTool, 149);
    dragOn(canvas, at(10, 10), at(210, 210));
    settle();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(openProject().g_CurrentTool, 0);
    EXPECT_EQ(area.m_elementTable.CountElements(kTypeTouchKey), 16);
    ASSERT_EQ(area.m_bShowImage, 1);
    EXPECT_TRUE(area.m_strBkgImage.endsWith("-keyboard"));
    EXPECT_TRUE(childTexts(frame->m_wndFileView->Root(NODE_BACKGROUNDS_ROOT)).contains(area.m_strBkgImage));

    // The List tool: a 2 x 2 table at the address the dialog proposes.
    user.onOtherModal = [&](QDialog& d) {
        auto* list = dynamic_cast<CVirtualListCtrlDlg*>(&d);
        if (!list)
            return int(IDCANCEL);
        // Two rows by two columns make the four string variables counted below. Their addresses
        // lie 0x80 apart, from 0x000400 to 0x000400 + 3 * 0x80 = 0x000580.
        list->m_wndRows->setText("2");
        list->m_wndColumns->setText("2");
        list->m_wndFirstAddress->setText("0x000400");
        list->OnOK();
        // The dialog's own result is passed on, so input that it refused would not be reported as
        // accepted.
        return list->result();
    };
    frame->Router().Route(33205);
    EXPECT_EQ(openProject().g_CurrentTool, 119);
    // This band starts at x = 250, to the right of the keyboard's band, which ended at 210, so the
    // press does not land on a key.
    dragOn(canvas, at(250, 20), at(450, 120));
    settle();
    EXPECT_EQ(area.m_elementTable.CountElements(kTypeStringVariable), 4);
    const QStringList vps = childTexts(frame->m_wndFileView->Root(NODE_VPSTR_ROOT));
    for (const char* address : {"0x000400", "0x000480", "0x000500", "0x000580"})
        EXPECT_TRUE(vps.contains(QString::fromLatin1(address))) << address;
}

} // namespace generator_tools_test
