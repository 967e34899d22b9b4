// The touch controls and every other element kind of the toolbars in the
// main window on a real X server (Xvfb): each is placed with its tool (a
// band drawn on the canvas), selected with a click and shows a filled grid;
// a choice in a touch control's own list changes the element and one Ctrl+Z
// takes it back. A picture of each kind group is kept with the test run's
// screenshots.
#include "MainWindowTesting.h"

#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "fw/ui/PropertyGridView.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PropertySets.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace touch_control_pane_window_test {

using testsupport::haveProgram;

namespace {

void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    w->setFocus();
    QKeyEvent press(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(w, &press);
}

// A grid with groups, each holding at least one row shown.
bool filled(const CMFCPropertyGridCtrl& grid)
{
    if (grid.GetPropertyCount() == 0)
        return false;
    for (int i = 0; i < grid.GetPropertyCount(); ++i) {
        const CMFCPropertyGridProperty* g = grid.GetProperty(i);
        bool shown = !g->IsGroup();
        for (int j = 0; j < g->GetSubItemsCount(); ++j)
            shown = shown || g->GetSubItem(j)->IsVisible();
        if (!shown)
            return false;
    }
    return true;
}

// A new project with its first page open, in the language given.
struct Session {
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame;
    CWorkArea* area = nullptr;
    CWorkAreaWnd* canvas = nullptr;
    CPropertiesWnd* pane = nullptr;

    explicit Session(int language)
    {
        theApp.m_editorState.m_nLanguage = language;
        theApp.m_Multilingual.SetLanguage(language);
        frame = f.openFrame();
        frame->resize(1200, 820);
        frame->show();
        settle(300);
        user.newProjectLocation = f.work;
        frame->Router().Route(32791);
        settle(300);
        CorvaneView* view = activeView(*frame);
        if (!openProject().m_bLoaded || !view)
            return;
        area = &view->GetDocument()->m_area;
        canvas = view->Canvas();
        pane = frame->m_wndProperties;
    }
    ~Session()
    {
        if (openProject().m_bLoaded)
            frame->CloseProjectNoSave();
    }
    // The element a band drawn with the kind's tool makes, selected with a
    // click; null when none was made.
    CPageElement* place(int kind, QRect band)
    {
        frame->OnElementTool(kind);
        sendMouse(canvas, QEvent::MouseButtonPress, band.topLeft(), Qt::LeftButton, Qt::LeftButton);
        sendMouse(canvas, QEvent::MouseMove, band.center(), Qt::NoButton, Qt::LeftButton);
        sendMouse(canvas, QEvent::MouseMove, band.bottomRight(), Qt::NoButton, Qt::LeftButton);
        sendMouse(canvas, QEvent::MouseButtonRelease, band.bottomRight(), Qt::LeftButton, Qt::NoButton);
        settle(50);
        CPageElement* made = nullptr;
        for (CPageElement* e : area->m_elementTable.GetElementList())
            if (e->m_elementType == kind)
                made = e;
        if (!made)
            return nullptr;
        // Deselected first, so that the click is a selection of its own.
        key(canvas, Qt::Key_Escape);
        click(canvas, QPoint((made->m_viewRect.left + made->m_viewRect.right) / 2,
                             (made->m_viewRect.top + made->m_viewRect.bottom) / 2));
        settle(100);
        return made;
    }
    bool save(const QString& picture)
    {
        settle(200);
        const QString folder = testsupport::picturesFolder();
        return frame->grab().save(folder + picture);
    }
};

} // namespace

TEST(TouchControlPaneWindow, EachTouchControlShowsItsGridAndAChoiceIsOneUndoStep)
{
    QStringList pictures;
    for (const char* lang : {"en", "zh"})
        for (const char* group : {"sliders", "rings", "keys", "drag"})
            pictures << QStringLiteral("touch_controls_%1_%2.png").arg(group, lang);
    RUN_ON_REAL_X_SERVER("TouchControlPaneWindow.EachTouchControlShowsItsGridAndAChoiceIsOneUndoStep", pictures);
    struct Group {
        const char* name;
        std::vector<int> kinds;
    };
    const Group groups[] = {{"sliders", {kTypeTpkSlider, kTypeTpkSlider2}},
                            {"rings", {kTypeTpkRing, kTypeTpkRing2}},
                            {"keys", {kTypeTpkRepeat, kTypeTpkToggle}},
                            {"drag", {kTypeTpkDrag}}};
    const char* const names[2][7] = {
        {"Slider", "Ring", "TPK_Repeat", "TPK_Switch", "Swap_Page", "Slider_2", "Ring_2"},
        {"滑动调节", "环形调节", "长按触摸键", "开关触摸键", "滑动翻页", "双指滑动", "双指旋转"}};
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        Session s(language);
        ASSERT_NE(s.area, nullptr);
        fw::CPropertyGridView* view = s.pane->GetGridView();
        for (const Group& g : groups) {
            int column = 0;
            for (int kind : g.kinds) {
                SCOPED_TRACE(kind);
                CPageElement* e = s.place(kind, QRect(40 + 160 * column++, 60, 120, 120));
                ASSERT_NE(e, nullptr);
                ASSERT_EQ(s.pane->GetCurrentKind(), kind);
                ASSERT_EQ(s.pane->GetCurrentElement(), e);
                ASSERT_EQ(view->GetGrid(), s.pane->GridOfKind(kind));
                EXPECT_TRUE(filled(*view->GetGrid()));
                EXPECT_EQ(view->GetGrid()->GetProperty(0)->GetSubItem(0)->GetValue().toString(),
                          QString::fromUtf8(names[language][kind - kTypeTpkSlider]));
            }
            ASSERT_TRUE(s.save(QStringLiteral("touch_controls_%1_%2.png").arg(g.name, language ? "zh" : "en")));
            // The page is cleared for the next group.
            key(s.canvas, Qt::Key_A, Qt::ControlModifier);
            key(s.canvas, Qt::Key_Delete);
            settle(100);
        }

        // "Relative" picked in the slider's own list, then one Ctrl+Z.
        CPageElement* slider = s.place(kTypeTpkSlider, QRect(40, 60, 200, 60));
        ASSERT_NE(slider, nullptr);
        ASSERT_EQ(slider->m_uPressType, 0);
        CMFCPropertyGridProperty* mode = s.pane->m_wndPropListTpkSlider.GetProperty(1)->GetSubItem(0);
        const int undoBefore = s.area->m_repeal.CountRecords();
        view->scrollToItem(view->ItemOf(mode));
        click(view->viewport(),
              view->visualItemRect(view->ItemOf(mode)).center() + QPoint(view->columnWidth(0) / 2, 0));
        settle(100);
        auto* combo = qobject_cast<QComboBox*>(view->GetInPlaceEditor());
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(language ? QString::fromUtf8("相对") : QStringLiteral("Relative"));
        ASSERT_GE(index, 0);
        combo->hidePopup();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        settle(200);
        EXPECT_EQ(slider->m_uPressType, 0x100);
        EXPECT_EQ(s.area->m_repeal.CountRecords(), undoBefore + 1);
        key(s.canvas, Qt::Key_Z, Qt::ControlModifier);
        settle(200);
        EXPECT_EQ(slider->m_uPressType, 0);
        EXPECT_EQ(s.area->m_repeal.CountRecords(), undoBefore);
    }
}

namespace {
// The element kinds of the toolbars, by group of the pictures.
struct KindGroup {
    const char* name;
    std::vector<int> kinds;
};
const KindGroup kToolbarKinds[] = {
    {"keys", {kTypeTouchKey, kTypeVirtualKey}},
    {"texts", {kTypeStringVariable, kTypeStaticString, kTypeNumberVariable, kTypeRealTimeClock, kTypeTimer}},
    {"pictures",
     {kTypeAnimation, kTypeStaticIcon, kTypeBitmap, kTypeIndexedIcon, kTypeDecimalIcon, kTypeBitIcon, kTypeQrCode}},
    {"graphs", {kTypeGraph, kTypeDrawPad, kTypeProgressBar}},
    {"gauges", {kTypeTachometer, kTypeRtcTachometer}},
    {"touch",
     {kTypeTpkSlider, kTypeTpkRing, kTypeTpkRepeat, kTypeTpkToggle, kTypeTpkDrag, kTypeTpkSlider2, kTypeTpkRing2,
      kTypeChineseEnglishSwitch}},
};
} // namespace

TEST(TouchControlPaneWindow, EveryToolbarKindPlacedAndSelectedShowsAFilledGrid)
{
    QStringList pictures;
    for (const KindGroup& g : kToolbarKinds)
        pictures << QStringLiteral("toolbar_kinds_%1.png").arg(g.name);
    RUN_ON_REAL_X_SERVER("TouchControlPaneWindow.EveryToolbarKindPlacedAndSelectedShowsAFilledGrid", pictures);
    Session s(0);
    ASSERT_NE(s.area, nullptr);
    fw::CPropertyGridView* view = s.pane->GetGridView();
    for (const KindGroup& g : kToolbarKinds) {
        bool shot = false;
        for (int kind : g.kinds) {
            SCOPED_TRACE(kind);
            // Every kind the toolbar places has its set.
            ASSERT_NE(CPropertySetTable::Instance().Find(kind), nullptr);
            CPageElement* e = s.place(kind, QRect(60, 60, 120, 120));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(s.pane->GetCurrentKind(), kind);
            ASSERT_EQ(view->GetGrid(), s.pane->GridOfKind(kind));
            EXPECT_TRUE(filled(*view->GetGrid()));
            // One picture per group, of its first kind with a set.
            if (!shot) {
                ASSERT_TRUE(s.save(QStringLiteral("toolbar_kinds_%1.png").arg(g.name)));
                shot = true;
            }
            key(s.canvas, Qt::Key_A, Qt::ControlModifier);
            key(s.canvas, Qt::Key_Delete);
            settle(100);
            EXPECT_TRUE(s.area->m_elementTable.GetElementList().isEmpty());
        }
    }
}

} // namespace touch_control_pane_window_test
