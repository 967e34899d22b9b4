// "Font Setting" from the main window: its three commands greyed without a
// project and opening the font pages on one; closing them redraws the open
// pages; and on a real X server (Xvfb), opened from the Tools menu on a
// project whose model renders TrueType, every tab in English and in
// Chinese, with pictures kept beside the tests.
#include "MainWindowTesting.h"

#include "canvas/PageFile.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "dialogs/CDlgFont.h"
#include "dialogs/CDlgFontExt.h"
#include "dialogs/CDlgFontExt3.h"
#include "dialogs/CDlgFontTab.h"
#include "page/CPageElement.h"
#include "page/ElementType.h"
#include "script/dialogs/CExListCtrl.h"
#include "tree/CFileView.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace font_setting_window_test {

using testsupport::haveProgram;

namespace {

constexpr const char* kTrueTypeModel = "LM480x272-12"; // TrueType at rotation 0

// The members are built in the order declared and destroyed in reverse, so the commands fixture
// and the scripted user exist before the frame opens, and the closer runs while the frame is still
// alive.
struct FontSettingFrame {
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    ProjectCloser closer{*frame};
    // The font setting dialogs shown: their tab counts.
    std::vector<int> shown;
    // Optional: what it returns becomes the modal result. While it is empty, the handler below
    // closes the dialog through its Close button.
    std::function<int(CDlgFontTab&)> onFontSetting;

    FontSettingFrame()
    {
        // The lambda holds this object's address, so the fixture must stay where it was built. A
        // modal that is not the font dialog is cancelled and leaves no entry in the list of tab
        // counts, which lets a test compare that list exactly.
        user.onOtherModal = [this](QDialog& d) {
            auto* tab = dynamic_cast<CDlgFontTab*>(&d);
            if (!tab)
                return IDCANCEL;
            shown.push_back(tab->Tabs()->count());
            if (onFontSetting)
                return onFontSetting(*tab);
            tab->CloseButton()->click();
            return tab->result();
        };
    }
    bool enabled(UINT id) { return frame->Router().Query(id).m_bEnabled; }
};

// The Tools menu's "Font Setting" item.
QAction* fontSettingItem(CMainFrame& frame)
{
    // The search goes through submenus too and compares command numbers, not texts, so it finds
    // the item in either language. Without a match the result is null, which the caller has to
    // check.
    for (QAction* a : frame.menuBar()->findChildren<QAction*>())
        if (fw::CCommandRouter::CommandOf(a) == 33063u)
            return a;
    return nullptr;
}

} // namespace

TEST(FontSettingCommands, GreyedWithoutAProjectAndOpenOnOne)
{
    FontSettingFrame t;
    for (UINT id : {33059u, 33063u})
        EXPECT_FALSE(t.enabled(id)) << id;
    // The commands are routed even though two of them were just seen greyed: without a project no
    // dialog may come up by this way either.
    for (UINT id : {33059u, 33063u, 32975u})
        t.frame->Router().Route(id);
    EXPECT_TRUE(t.shown.empty());

    ASSERT_TRUE(newProjectWithoutOpenPages(*t.frame, t.user, t.f.work));
    for (UINT id : {33059u, 33063u})
        EXPECT_TRUE(t.enabled(id)) << id;
    for (UINT id : {33059u, 33063u, 32975u})
        t.frame->Router().Route(id);
    // The third tab depends on the project's model: with "TTF" supported the three commands must
    // leave {3, 3, 3}, otherwise {2, 2, 2}.
    const int tabs = openProject().ModelSupports("TTF") ? 3 : 2;
    EXPECT_EQ(t.shown, (std::vector<int>{tabs, tabs, tabs}));
}

TEST(FontSettingCommands, ClosingRedrawsTheOpenPages)
{
    FontSettingFrame t;
    t.frame->resize(1200, 820);
    t.frame->show();
    settle(100);
    ASSERT_TRUE(newProjectWithoutOpenPages(*t.frame, t.user, t.f.work, 100));
    // A user font whose glyph file only the closing reload takes, and a
    // page whose Static String is drawn in it.
    CFontLibrary& fonts = theApp.m_fontLibrary;
    // The slot is registered while its glyph file is not yet written, so the page is first drawn
    // without those glyphs.
    fonts.UpdateUserFontSlot(160, "Mine", 8, 0, 0, 16, kFontKindUserHalf, "Face", "");
    CWorkArea stored;
    stored.m_strPageName = "PG0000";
    auto* text = new CPageElement;
    text->m_elementType = kTypeStaticString;
    text->m_rect = CRect(10, 10, 200, 26);
    text->m_strFont = "Mine";
    text->m_nFontSize = 16;
    text->m_strTitle = "WWWW";
    text->m_elementName = "WWWW";
    text->m_FontColor = 0x000000;
    text->m_BkgColor = 0xFFFFFF;
    text->m_strAlign = "Left";
    stored.m_elementTable.GetElementList().append(text);
    CProjectManager& p = openProject();
    // The page goes to disk before its tree item is double-clicked, so that the window opens with
    // the text element in it.
    ASSERT_TRUE(StorePageFile(p.GetPagesDir() + "PG0000", p.m_config.m_nProjectVersion, stored));
    t.frame->m_wndFileView->OnDoubleClick(t.frame->m_wndFileView->Root(NODE_PAGES_ROOT)->child(0));
    settle(300);
    CorvaneView* view = activeView(*t.frame);
    ASSERT_NE(view, nullptr);
    // What the page window shows, painted now.
    auto shown = [&] { return view->Canvas()->grab().toImage(); };
    const QImage before = shown();
    ASSERT_FALSE(before.isNull());
    // The name is built from the slot's own number, width and height (160, 8, 16); with other
    // values the reload would look for a different file.
    const QString file = fonts.GetProjectFontFolder() + CFontLibrary::UserFontFileName('A', 160, 8, 16);
    // 11 * 128 * 16 gives 22528 bytes, each with all its bits set, so that text drawn from them
    // differs plainly from the picture taken before.
    ASSERT_TRUE(testsupport::writeFile(file, QByteArray(11 * 128 * 16, '\xFF')));
    // No callback is set in this test, so the fixture clicks Close at once and the route returns
    // with the dialog already finished.
    t.frame->Router().Route(33063);
    ASSERT_EQ(t.shown.size(), 1u);
    settle(200);
    ASSERT_NE(fonts.FindExtFontById(160), nullptr);
    EXPECT_FALSE(fonts.FindExtFontById(160)->dataA.isEmpty());
    EXPECT_NE(shown(), before);
}

TEST(FontSettingWindow, EveryTabInBothLanguagesOnARealXServer)
{
    // The order matters: three English pictures, then three Chinese ones, are picked by 3 *
    // language + tab. The second Chinese tab is 3 * 1 + 1 = 4, "font_setting_2_zh.png".
    const QStringList pictures = {"font_setting_1_en.png", "font_setting_2_en.png", "font_setting_3_en.png",
                                  "font_setting_1_zh.png", "font_setting_2_zh.png", "font_setting_3_zh.png"};
    RUN_ON_REAL_X_SERVER("FontSettingWindow.EveryTabInBothLanguagesOnARealXServer", pictures);
    const QString folder = testsupport::picturesFolder();
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        FontSettingFrame t;
        t.frame->ApplyLanguage(language);
        t.frame->resize(1200, 820);
        t.frame->show();
        settle(300);
        ASSERT_TRUE(newProjectWithoutOpenPages(*t.frame, t.user, t.f.work, 100));
        // The model is set in the open project's configuration before the dialog is opened,
        // because the third tab appears only for a model that supports TrueType.
        openProject().m_config.m_strDeviceModel = kTrueTypeModel;
        openProject().m_nRotation = 0;
        theApp.m_fontLibrary.UpdateUserFontSlot(160, "Mine", 12, 0, 0, 24, kFontKindUserBoth, "Liberation Sans",
                                                "Noto Sans CJK SC");
        QStringList titles;
        // This runs inside the menu item's trigger below, so the titles are complete once that
        // call returns: the window's title first, then the tabs from left to right, as the
        // expected list has them.
        t.onFontSetting = [&](CDlgFontTab& d) {
            d.show();
            settle(300);
            titles << d.windowTitle();
            for (int tab = 0; tab < d.Tabs()->count(); ++tab) {
                d.Tabs()->setCurrentIndex(tab);
                titles << d.Tabs()->tabText(tab);
                settle(200);
                EXPECT_TRUE(d.grab().save(folder + pictures[3 * language + tab]));
            }
            // Enter on the list does not close it; Close does.
            auto* list = d.FontPage()->List();
            // The loop above ends on the last tab; the list's own page must be in front again
            // before the list can take the focus.
            d.Tabs()->setCurrentIndex(0);
            list->setFocus();
            list->selectRow(3);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            QApplication::sendEvent(list, &enter);
            // The key is delivered at once, but a close it caused could still be queued, so events
            // are given time to run before the visibility is checked.
            settle(50);
            EXPECT_TRUE(d.isVisible());
            d.CloseButton()->click();
            return d.result();
        };
        // Opened from the Tools menu, as the user does.
        QAction* item = fontSettingItem(*t.frame);
        ASSERT_NE(item, nullptr);
        // The item's state is brought up to date first, since triggering a disabled action does
        // nothing and the dialog would never open.
        t.frame->Router().UpdateAll();
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        settle(100);
        ASSERT_EQ(t.shown, std::vector<int>{3});
        const QStringList expected =
            language ? QStringList{QString::fromUtf8("字体设置"), QString::fromUtf8("字体配置 < 1 >"),
                                   QString::fromUtf8("字体配置 < 2 >"), QString::fromUtf8("字体配置 < 3 >")}
                     : QStringList{"Font Setting", "Font Config < 1 >", "Font Config < 2 >", "Font Config < 3 >"};
        EXPECT_EQ(titles, expected);
        // The project is closed without saving at the end of each round, so the next language
        // begins with a new frame and a new project.
        t.frame->CloseProjectNoSave();
    }
    // The application object outlives this test, so the language goes back to 0 for the tests that
    // run after it in the same process.
    theApp.m_editorState.m_nLanguage = 0;
    theApp.m_Multilingual.SetLanguage(0);
}

} // namespace font_setting_window_test
