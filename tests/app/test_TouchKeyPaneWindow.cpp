// The Touch Key's grid in the main window on a real X server (Xvfb), in
// English and in Chinese: a click on a key shows its grid; choosing
// "PIP Keyboard" in the grid's own list puts the key's pop-up parts on the
// canvas, and one Ctrl+Z takes them away again. A picture of each language
// is kept with the test run's screenshots.
#include "MainWindowTesting.h"

#include "canvas/PageFile.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "fw/ui/PropertyGridView.h"
#include "properties/CPropertiesWnd.h"
#include "tree/CFileView.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace touch_key_pane_window_test {

using testsupport::haveProgram;

namespace {

bool onCanvas(const CWorkArea& area, const CPageElement* e)
{
    const auto& windows = area.ElementWindows();
    return e && std::find(windows.begin(), windows.end(), e) != windows.end() && e->m_bVisible;
}

} // namespace

TEST(TouchKeyPaneWindow, APipCallThroughTheGridAndOneUndo)
{
    const QString folder = testsupport::picturesFolder();
    const char* const pictures[] = {"touch_key_pip_en.png", "touch_key_pip_zh.png"};
    RUN_ON_REAL_X_SERVER("TouchKeyPaneWindow.APipCallThroughTheGridAndOneUndo", {"touch_key_pip_en.png", "touch_key_pip_zh.png"});
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        CommandsFixture f;
        theApp.m_editorState.m_nLanguage = language;
        theApp.m_Multilingual.SetLanguage(language);
        ScriptedUser user;
        auto frame = f.openFrame();
        ProjectCloser closer{*frame};
        frame->resize(1200, 820);
        frame->show();
        settle(300);
        ASSERT_TRUE(newProjectWithoutOpenPages(*frame, user, f.work, 100));
        // A page with one Touch Key, written as a page file.
        CWorkArea stored;
        stored.m_strPageName = "PG0000";
        auto* key = new CPageElement;
        key->m_elementType = kTypeTouchKey;
        key->m_rect = CRect(20, 20, 140, 70);
        key->m_strDateFormat = "Signed";
        key->m_DotWidth = 0;
        key->m_DotHeight = 0;
        stored.m_elementTable.GetElementList().append(key);
        CProjectManager& p = openProject();
        ASSERT_TRUE(StorePageFile(p.GetPagesDir() + "PG0000", p.m_config.m_nProjectVersion, stored));
        frame->m_wndFileView->OnDoubleClick(frame->m_wndFileView->Root(NODE_PAGES_ROOT)->child(0));
        settle(300);
        CorvaneView* view = activeView(*frame);
        ASSERT_NE(view, nullptr);
        CWorkArea& area = view->GetDocument()->m_area;
        CWorkAreaWnd* canvas = view->Canvas();
        CPropertiesWnd* pane = frame->m_wndProperties;
        fw::CPropertyGridView* grid = pane->GetGridView();
        CPageElement* shownKey = area.m_elementTable.GetElementList().front();

        // A click on the key shows its grid.
        click(canvas, QPoint(shownKey->m_viewRect.left + 10, shownKey->m_viewRect.top + 10));
        settle(100);
        ASSERT_EQ(pane->GetCurrentKind(), kTypeTouchKey);
        ASSERT_EQ(pane->GetCurrentElement(), shownKey);
        ASSERT_EQ(grid->GetGrid(), &pane->m_wndPropListTouchKey);
        CMFCPropertyGridProperty* call = pane->m_wndPropListTouchKey.GetProperty(3)->GetSubItem(0);
        EXPECT_EQ(call->GetName(), language ? QString::fromUtf8("键盘(菜单)") : QStringLiteral("Call Keyboard"));

        // "PIP Keyboard" picked in the cell's own list.
        const int undoBefore = area.m_repeal.CountRecords();
        grid->scrollToItem(grid->ItemOf(call));
        click(grid->viewport(), grid->visualItemRect(grid->ItemOf(call)).center() + QPoint(grid->columnWidth(0) / 2, 0));
        settle(100);
        auto* combo = qobject_cast<QComboBox*>(grid->GetInPlaceEditor());
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(language ? QString::fromUtf8("PIP键盘") : QStringLiteral("PIP Keyboard"));
        ASSERT_GE(index, 0);
        combo->hidePopup();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        settle(200);
        EXPECT_EQ(shownKey->m_strCallKey, "PIP Keyboard");
        ASSERT_EQ(shownKey->m_bPIPAlive, 1);
        EXPECT_EQ(area.m_repeal.CountRecords(), undoBefore + 1);
        EXPECT_TRUE(onCanvas(area, shownKey->PipTitle()));
        EXPECT_TRUE(onCanvas(area, shownKey->PipWindow()));
        EXPECT_EQ(shownKey->PipWindow()->m_rect, CRect(p.m_nScreenWidth / 3, p.m_nScreenHeight / 3 + 37,
                                                       2 * (p.m_nScreenWidth / 3), 2 * (p.m_nScreenHeight / 3) + 37));
        settle(200);
        ASSERT_TRUE(frame->grab().save(folder + pictures[language]));

        // One Ctrl+Z takes the call and its parts back.
        canvas->setFocus();
        QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QApplication::sendEvent(canvas, &undo);
        settle(200);
        EXPECT_EQ(shownKey->m_strCallKey, "None");
        EXPECT_EQ(shownKey->m_bPIPAlive, 0);
        EXPECT_FALSE(onCanvas(area, shownKey->PipTitle()));
        EXPECT_FALSE(onCanvas(area, shownKey->PipWindow()));
        EXPECT_EQ(area.m_repeal.CountRecords(), undoBefore);
        frame->CloseProjectNoSave();
    }
}

} // namespace touch_key_pane_window_test
