#include "ScriptedUser.h"

#include "app/CChildFrame.h"
#include "app/CMyRibbonStatusBar.h"
#include "page/CPageElement.h"
#include "properties/CPropertiesWnd.h"
#include "tree/CFileView.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTreeWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <map>

namespace message_filter_test {

namespace {

// A page view that counts the commands it handles.
class CountingView : public QWidget, public fw::CCmdTarget, public CPageViewLink {
public:
    CountingView()
    {
        for (UINT id : {33058u, 33062u, 32778u, 33205u, 32779u})
            MapCommand(id, [this, id] { ++counts[id]; });
    }
    bool MakeCurrentPage() override { return true; }
    std::map<UINT, int> counts;
};

// Counts the key presses that reach a widget.
class KeyCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++keys;
        return false;
    }
    int keys = 0;
};

void press(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(target, &down);
}

void wheel(QWidget* target, int delta, Qt::KeyboardModifiers mods)
{
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                  false);
    QCoreApplication::sendEvent(target, &e);
}

struct Frame {
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    CountingView* view = new CountingView;
    QWidget* pane = frame->m_wndFileView->Tree();

    Frame()
    {
        user.newProjectLocation = f.work;
        user.acceptNewProject = false;
        CChildFrame* page = frame->AddPageWindow(view, QSize(480, 272));
        frame->m_wndMdiArea->setActiveSubWindow(page);
    }
    void newProject()
    {
        user.acceptNewProject = true;
        frame->Router().Route(32791);
        user.acceptNewProject = false;
        user.log.clear();
    }
};

} // namespace

// Each shortcut, pressed in a pane, runs its command once and never
// reaches the pane; other keys do.
TEST(MessageFilter, EachShortcutRunsItsCommandOnce)
{
    Frame w;
    KeyCounter counter;
    w.pane->installEventFilter(&counter);

    press(w.pane, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(w.user.log, std::vector<QString>{"new"});
    w.user.log.clear();
    press(w.pane, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(w.user.log, std::vector<QString>{"open"});

    w.newProject();
    w.user.log.clear();
    // Save As, cancelled, saves the new project in place: each Ctrl+S
    // after it says once that there is nothing to save.
    press(w.pane, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.user.log, std::vector<QString>{"save"});
    QCoreApplication::processEvents();
    w.frame->ClearOutput();
    press(w.pane, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(openProject().m_bModified);
    press(w.pane, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(CommandsFixture::outputLines(*w.frame).count("> The project has been saved!"), 2);
    // While a save runs a second Ctrl+S starts nothing.
    w.frame->m_bSaving = 1;
    w.frame->ClearOutput();
    press(w.pane, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(CommandsFixture::outputLines(*w.frame).isEmpty());
    w.frame->m_bSaving = 0;

    press(w.pane, Qt::Key_F7);
    press(w.pane, Qt::Key_F9);
    EXPECT_EQ(w.view->counts[33058], 1);
    EXPECT_EQ(w.view->counts[33062], 1);

    w.frame->show();
    w.user.log.clear();
    w.user.saveAnswer = IDCANCEL;
    openProject().m_bModified = 1;
    press(w.pane, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(w.user.log, std::vector<QString>{"prompt"});
    EXPECT_TRUE(w.frame->isVisible());

    EXPECT_EQ(counter.keys, 0);
    press(w.pane, Qt::Key_A);
    press(w.pane, Qt::Key_F5);
    press(w.pane, Qt::Key_S);
    EXPECT_EQ(counter.keys, 3);
}

// In a page window the keys run through the command table, once, as far as
// their commands are enabled.
TEST(MessageFilter, InAPageWindowTheKeysFollowTheCommandTable)
{
    Frame w;
    KeyCounter counter;
    w.view->installEventFilter(&counter);
    press(w.view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(CommandsFixture::outputLines(*w.frame).isEmpty()) << "Save is disabled without a project";
    press(w.view, Qt::Key_F7);
    EXPECT_EQ(w.view->counts[33058], 0);
    w.newProject();
    openProject().m_bModified = 0;
    press(w.view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(CommandsFixture::outputLines(*w.frame).count("> The project has been saved!"), 1);
    press(w.view, Qt::Key_F7);
    EXPECT_EQ(w.view->counts[33058], 1);
    EXPECT_EQ(counter.keys, 0);
}

// F7 and F9 do nothing without a project, while a compile runs or while
// the disk image is made; their toolbar buttons follow the same rule, the
// menu items only the project.
TEST(MessageFilter, CompileAndDownloadKeysWaitForAProjectAndTheBuild)
{
    struct Case {
        bool project, compiling, makingImage;
        int runs;
        bool buttons, menu;
    };
    const Case cases[] = {
        {false, false, false, 0, false, false},
        {true, false, false, 1, true, true},
        {true, true, false, 0, false, true},
        {true, false, true, 0, true, true},
    };
    Frame w;
    w.newProject();
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        openProject().m_bLoaded = c.project ? 1 : 0;
        w.frame->m_bCompiling = c.compiling;
        w.frame->m_bMakingImage = c.makingImage;
        w.view->counts.clear();
        press(w.pane, Qt::Key_F7);
        press(w.pane, Qt::Key_F9);
        EXPECT_EQ(w.view->counts[33058], c.runs);
        EXPECT_EQ(w.view->counts[33062], c.runs);
        for (UINT button : {32864u, 32982u})
            EXPECT_EQ(w.frame->Router().Query(button).m_bEnabled, c.buttons) << button;
        for (UINT item : {33058u, 33062u})
            EXPECT_EQ(w.frame->Router().Query(item).m_bEnabled, c.menu) << item;
    }
    openProject().m_bLoaded = 1;
    w.frame->m_bCompiling = w.frame->m_bMakingImage = 0;
}

// While the build steps run every input is held back, shortcuts included.
TEST(MessageFilter, InputIsHeldBackWhileACompileRuns)
{
    Frame w;
    w.newProject();
    KeyCounter counter;
    w.pane->installEventFilter(&counter);
    openProject().m_bCompileBusy = 1;
    press(w.pane, Qt::Key_N, Qt::ControlModifier);
    press(w.pane, Qt::Key_F7);
    press(w.pane, Qt::Key_A);
    wheel(w.pane, 120, Qt::ControlModifier);
    EXPECT_TRUE(w.user.log.empty());
    EXPECT_EQ(w.view->counts[33058], 0);
    EXPECT_EQ(counter.keys, 0);
    EXPECT_EQ(w.frame->m_nZoomRequest, 0);
    // A box a build step shows meanwhile takes its input.
    QDialog box(w.frame.get());
    KeyCounter boxCounter;
    box.installEventFilter(&boxCounter);
    press(&box, Qt::Key_A);
    EXPECT_EQ(boxCounter.keys, 1);
    openProject().m_bCompileBusy = 0;
    press(w.pane, Qt::Key_A);
    EXPECT_EQ(counter.keys, 1);
}

// Ctrl and the wheel ask for one zoom step per timer period; with Shift or
// a button held it does not zoom.
TEST(MessageFilter, ControlAndTheWheelRecordOneZoomStep)
{
    Frame w;
    wheel(w.pane, 120, Qt::ControlModifier);
    EXPECT_EQ(w.frame->m_nZoomRequest, 2);
    wheel(w.pane, -120, Qt::ControlModifier);
    EXPECT_EQ(w.frame->m_nZoomRequest, 2) << "one step per period";
    fw::SendMessage(w.frame->GetSafeHwnd(), WM_TIMER, CMainFrame::kZoomTimer);
    EXPECT_EQ(w.frame->m_nZoomRequest, 0);
    wheel(w.pane, -120, Qt::ControlModifier);
    EXPECT_EQ(w.frame->m_nZoomRequest, 1);
    fw::SendMessage(w.frame->GetSafeHwnd(), WM_TIMER, CMainFrame::kZoomTimer);
    wheel(w.pane, 120, Qt::ControlModifier | Qt::ShiftModifier);
    wheel(w.pane, 120, Qt::NoModifier);
    EXPECT_EQ(w.frame->m_nZoomRequest, 0);
}

// The main window's small messages.
TEST(MessageFilter, PointerInfoToolResetAndToolSelection)
{
    Frame w;
    CMyRibbonStatusBar* bar = w.frame->m_wndStatusBar;
    w.frame->m_fZoom = 2.0f;
    fw::SendMessage(w.frame->GetSafeHwnd(), WM_CANVAS_POINTER_INFO, (300u << 16) | 200u, 0x332211);
    EXPECT_EQ(bar->GetPaneText(kStatusPosition), " ( 150, 100 )");
    EXPECT_EQ(bar->GetPaneText(kStatusColor), " #112233");
    EXPECT_EQ(w.frame->m_fPointerX, 150.0f);
    fw::SendMessage(w.frame->GetSafeHwnd(), WM_CANVAS_POINTER_INFO, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(bar->GetPaneText(kStatusPosition), "");
    EXPECT_EQ(bar->GetPaneText(kStatusColor), "");

    fw::PostMessage(w.frame->GetSafeHwnd(), WM_RESET_TOOL);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.view->counts[32778], 1) << "back to the arrow";
    w.frame->SelectToolByType(119);
    w.frame->SelectToolByType(121);
    w.frame->SelectToolByType(100);
    EXPECT_EQ(w.view->counts[33205], 1);
    EXPECT_EQ(w.view->counts[32779], 1);
}

// A geometry message may arrive after its element is gone: what it carries
// is never taken for an element, and the pane reads again the geometry of
// the element it shows while that is there.
TEST(MessageFilter, AGeometryMessageReadsTheShownElementOnly)
{
    Frame w;
    w.newProject(); // the grids are built with a project
    auto key = std::make_unique<CPageElement>();
    key->m_elementType = 100;
    key->m_rect = CRect(10, 20, 110, 70);
    theApp.ShowElementProperties(100, key.get());
    CPropertiesWnd* pane = w.frame->m_wndProperties;
    ASSERT_NE(pane->GridOfKind(100)->GetProperty(0), nullptr);
    const auto left = [pane] { return pane->GridOfKind(100)->GetProperty(0)->GetSubItem(2)->GetValue().toInt(); };
    ASSERT_EQ(left(), 10);
    key->m_rect = CRect(40, 20, 140, 70);
    const auto bogus = static_cast<WPARAM>(0x10);
    fw::SendMessage(w.frame->GetSafeHwnd(), WM_ELEMENT_GEOMETRY_SET, bogus, 100);
    EXPECT_EQ(left(), 40);
    key->m_rect = CRect(60, 20, 160, 70);
    fw::PostMessage(w.frame->GetSafeHwnd(), WM_ELEMENT_DRAGGED, reinterpret_cast<WPARAM>(key.get()), 100);
    key.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->GetCurrentElement(), nullptr);
    EXPECT_EQ(left(), 40) << "nothing read from the element that is gone";
}

} // namespace message_filter_test
