// The element tools, the element-kind filter and the layout, edit and
// z-order commands of the main window, on a new project's first page.
#include "MainWindowTesting.h"

#include "../canvas/CanvasTesting.h"

#include "canvas/CClipboardTransfer.h"
#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "canvas/view/ToolCursor.h"
#include "project/VpAddressForms.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMdiArea>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

namespace edit_commands_test {

namespace {

// A main window over temporary folders, closing its project at the end.
class EditCommands : public ::testing::Test {
protected:
    // A new project "Demo" in the work folder: its first page, or null.
    CWorkArea* newPage()
    {
        // The location must be in place before the command is routed, because the scripted user
        // answers the new project dialog while Route runs.
        user.newProjectLocation = f.work;
        frame->Router().Route(32791);
        QApplication::processEvents();
        // A project that did not load gives null here, so each test asserts the result before it
        // touches the page.
        return openProject().m_bLoaded ? openProject().g_CurrentWorkArea : nullptr;
    }
    // The view of the first page window.
    CorvaneView* firstView() const
    {
        // This needs an open page window, since front() on an empty list is undefined; call
        // newPage() first. The cast gives null when the window holds another kind of widget.
        return dynamic_cast<CorvaneView*>(frame->m_wndMdiArea->subWindowList().front()->widget());
    }

    // The order of these members matters. The frame is made from f and the closer takes the frame,
    // so each must come after what it uses. Destruction runs backwards: the closer goes first,
    // while the frame still exists, and the frame goes before the scripted user and the folders.
    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    ProjectCloser closer{*frame};
};

using canvastesting::addNumberedElement;

} // namespace

TEST_F(EditCommands, ANewProjectOpensItsFirstPage)
{
    CWorkArea* area = newPage();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(theApp.GetPageDocuments().size(), 1u);
    EXPECT_EQ(theApp.GetPageDocuments().front()->GetTitle(), "PG0000");
    ASSERT_EQ(frame->m_wndMdiArea->subWindowList().size(), 1);
    auto* view = firstView();
    ASSERT_NE(view, nullptr);
    // Addresses are compared, not contents: the page window must edit the very object the project
    // points to, not a copy of it.
    EXPECT_EQ(&view->GetDocument()->m_area, area);
}

TEST_F(EditCommands, EnableRulesFollowTheSelectionCount)
{
    fw::CCommandRouter& r = frame->Router();
    // No project: undo and redo off; no page: copy and paste off.
    EXPECT_FALSE(r.Query(33203).m_bEnabled);
    EXPECT_FALSE(r.Query(33051).m_bEnabled);
    CWorkArea* area = newPage();
    ASSERT_NE(area, nullptr);
    // The two elements share top and bottom and differ in their left edges, 10 and 100, which the
    // Align Left check at the end relies on.
    CPageElement* a = addNumberedElement(*area, kTypeTouchKey, CRect(10, 10, 60, 40));
    CPageElement* b = addNumberedElement(*area, kTypeTouchKey, CRect(100, 10, 160, 40));
    const UINT align[] = {32787, 32788, 32789, 32790, 33229, 33230, 33120, 33121, 33231, 33232, 33234};
    struct Case {
        int selected;
        bool alignOn, moveOn;
    };
    // The align commands need two selected elements. Commands 33166 and 33167 are on with exactly
    // one, so they are off both with none and with two.
    for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{2, true, false}}) {
        // Null spares no element, so each round starts with nothing selected and the count is
        // exactly c.selected.
        area->DeselectAllExcept(nullptr);
        if (c.selected >= 1)
            a->SetSelected(1);
        if (c.selected >= 2)
            b->SetSelected(1);
        // The selection was set straight on the elements, so the view's focus handler is called by
        // hand before the commands are queried.
        firstView()->OnSetFocus();
        for (UINT id : align)
            EXPECT_EQ(r.Query(id).m_bEnabled, c.alignOn) << id << " with " << c.selected;
        EXPECT_EQ(r.Query(33166).m_bEnabled, c.moveOn) << c.selected;
        EXPECT_EQ(r.Query(33167).m_bEnabled, c.moveOn) << c.selected;
    }
    EXPECT_TRUE(r.Query(33051).m_bEnabled);
    EXPECT_TRUE(r.Query(33052).m_bEnabled);
    // Undo and redo stay on without a page; they then do nothing.
    openProject().g_CurrentWorkArea = nullptr;
    // The project is still loaded and only its page pointer is null, which separates commands that
    // need a project from those that need a page.
    EXPECT_TRUE(r.Query(33203).m_bEnabled);
    EXPECT_FALSE(r.Query(33051).m_bEnabled);
    r.Route(33203);
    openProject().g_CurrentWorkArea = area;

    // Align Left through the command marks the project modified; Undo
    // puts the element back.
    openProject().m_bModified = 0;
    // Both elements have to be selected again, or Align Left would be off, as the table above
    // shows. The modified flag was cleared first, so the 1 found later comes from this command.
    area->DeselectAllExcept(nullptr);
    a->SetSelected(1);
    b->SetSelected(1);
    r.Route(32787);
    EXPECT_EQ(b->m_rect.left, 10);
    EXPECT_EQ(openProject().m_bModified, 1);
    r.Route(33203);
    EXPECT_EQ(b->m_rect.left, 100);
    // Redo has something to repeat only because of the undo just before it: b goes from 100 to 10,
    // back to 100, and to 10 again.
    r.Route(33204);
    EXPECT_EQ(b->m_rect.left, 10);
}

TEST_F(EditCommands, ToolsDeselectCheckAndFollowTheModel)
{
    fw::CCommandRouter& r = frame->Router();
    // Without a page every tool is off.
    EXPECT_FALSE(r.Query(32779).m_bEnabled);
    CWorkArea* area = newPage();
    ASSERT_NE(area, nullptr);
    CPageElement* a = addNumberedElement(*area, kTypeTouchKey, CRect(10, 10, 60, 40));
    // The selection and the multi-selection flag are both set beforehand, so the zeros checked
    // below can only come from choosing the tool.
    a->SetSelected(1);
    theApp.m_bMultiSelection = 1;
    r.Route(32779);
    EXPECT_EQ(openProject().g_CurrentTool, kTypeTouchKey);
    EXPECT_EQ(a->m_bSelected, 0);
    EXPECT_EQ(theApp.m_bMultiSelection, 0);
    EXPECT_EQ(r.Query(32779).m_nCheck, 1);
    EXPECT_EQ(r.Query(32778).m_nCheck, 0);
    // The tool is changed without its command here. The check marks must still move, from 32779 to
    // 32778, because they follow the project's current tool.
    frame->SelectToolByType(0);
    EXPECT_EQ(openProject().g_CurrentTool, 0);
    EXPECT_EQ(r.Query(32778).m_nCheck, 1);
    EXPECT_EQ(r.Query(32779).m_nCheck, 0);

    // The expected state is asked of the project's model, so the test holds whether or not that
    // model has these controls. The tools in the second list must be on either way.
    const bool newControl = openProject().ModelSupports("NewControl") != 0;
    for (UINT id : {33135u, 33136u, 33138u, 33137u, 33140u, 33139u, 33141u, 33142u, 33163u, 33161u, 33162u, 33189u})
        EXPECT_EQ(r.Query(id).m_bEnabled, newControl) << id;
    for (UINT id : {33094u, 33177u, 33183u, 33184u, 33185u, 32779u, 32992u})
        EXPECT_TRUE(r.Query(id).m_bEnabled) << id;
}

TEST_F(EditCommands, TheKindFilterShowsOrHidesKinds)
{
    CWorkArea* area = newPage();
    ASSERT_NE(area, nullptr);
    CPageElement* key = addNumberedElement(*area, kTypeTouchKey, CRect(10, 10, 60, 40));
    CPageElement* slider = addNumberedElement(*area, kTypeTpkSlider, CRect(10, 50, 60, 80));
    CPageElement* text = addNumberedElement(*area, kTypeStaticString, CRect(100, 10, 160, 40));
    fw::CCommandRouter& r = frame->Router();
    struct Case {
        int position;
        UINT command;
        int key, slider, text;
    };
    // The rows run in order on the same three elements, and each command sets the other kinds as
    // well. Showing "Touch Key" after all were visible gives 1, 1, 0, so the text is hidden;
    // hiding it then gives 0, 0, 1, so the text comes back.
    const Case cases[] = {
        {0, 33072, 0, 0, 0}, // Hide "All"
        {0, 33070, 1, 1, 1}, // Show "All"
        {1, 33070, 1, 1, 0}, // Show "Touch Key": the touch-control kinds too
        {1, 33072, 0, 0, 1},
        {11, 33070, 0, 0, 1}, // Show "Static String"
    };
    for (const Case& c : cases) {
        // The position has to be chosen before the command is routed, or the command would act on
        // the previous row's kind.
        frame->m_wndElementFilter->setCurrentIndex(c.position);
        r.Route(c.command);
        EXPECT_EQ(key->m_bVisible, c.key) << c.position << " " << c.command;
        EXPECT_EQ(slider->m_bVisible, c.slider) << c.position << " " << c.command;
        EXPECT_EQ(text->m_bVisible, c.text) << c.position << " " << c.command;
        EXPECT_EQ(r.Query(33070).m_nCheck, c.command == 33070 ? 1 : 0);
    }
    EXPECT_EQ(CMainFrame::FilterKindOfPosition(19), kTypeRtcTachometer);
    EXPECT_EQ(CMainFrame::FilterKindOfPosition(20), -1);
    // Show mode with "Static String": a new key is created hidden.
    openProject().g_CurrentTool = kTypeTouchKey;
    // This depends on the filter the last table row left behind, so a row added after it would
    // change what is expected here. The element is still created; only its visible flag is 0.
    CPageElement* made = area->m_elementTable.CreateElement(kTypeTouchKey, 200, 100, 260, 140, area);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_bVisible, 0);
}

TEST_F(EditCommands, ToolCursorsNameTheirTools)
{
    // The last pair is a number with no cursor of its own: 999 gets 383, the same as tool 0.
    const std::pair<int, int> table[] = {{0, 383},   {100, 384}, {101, 386}, {119, 550}, {126, 380},
                                         {136, 507}, {147, 418}, {148, 512}, {150, 511}, {999, 383}};
    for (const auto& [tool, resource] : table)
        EXPECT_EQ(ToolCursorResource(tool), resource) << tool;
    EXPECT_EQ(ToolCursor(0).shape(), Qt::ArrowCursor);
    const QCursor& key = ToolCursor(kTypeTouchKey);
    ASSERT_EQ(key.shape(), Qt::BitmapCursor);
    EXPECT_EQ(key.hotSpot(), QPoint(7, 7));
    // The images are compared because QPixmap has no equality operator. They must differ, so that
    // two tools do not share one picture.
    EXPECT_NE(key.pixmap().toImage(), ToolCursor(kTypeStringVariable).pixmap().toImage());

    // On the canvas the chosen tool's cursor shows.
    CWorkArea* area = newPage();
    ASSERT_NE(area, nullptr);
    auto* view = firstView();
    ASSERT_NE(view, nullptr);
    frame->Router().Route(33046); // QR Code
    // The cursor is checked after a mouse move over the canvas. No button is held, so the move
    // cannot count as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), QPointF(view->Canvas()->mapToGlobal(QPoint(50, 50))),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->Canvas(), &move);
    EXPECT_EQ(view->Canvas()->cursor().pixmap().toImage(), ToolCursor(kTypeQrCode).pixmap().toImage());
}

TEST_F(EditCommands, ThePickerTakesTheCandidateOfThePress)
{
    frame->show();
    CWorkArea* area = newPage();
    ASSERT_NE(area, nullptr);
    auto* view = firstView();
    ASSERT_NE(view, nullptr);
    CWorkAreaWnd* canvas = view->Canvas();
    const std::vector<CRect> candidates = {CRect(10, 10, 60, 40), CRect(100, 10, 160, 40)};
    // The user's hand: events for the overlay once it is up.
    const auto user_ = [canvas](std::function<void(QWidget*)> act) {
        // PickReferenceRectangle returns only when the pick is over, so the input has to be queued
        // before the call and delivered by a timer while it waits. The action is captured by value
        // because this helper has returned by the time the timer fires.
        QTimer::singleShot(50, canvas, [canvas, act] {
            if (auto* overlay = canvas->findChild<QWidget*>(QStringLiteral("clipwnd")))
                act(overlay);
        });
    };
    const auto mouse = [](QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button) {
        // As in real Qt events, a release no longer lists its button as held. Moves sent through
        // this helper report no held button either.
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    // Press on the first, drag onto the second, release there: the first.
    user_([&](QWidget* o) {
        mouse(o, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
        mouse(o, QEvent::MouseMove, QPoint(120, 20), Qt::NoButton);
        mouse(o, QEvent::MouseButtonRelease, QPoint(120, 20), Qt::LeftButton);
    });
    // The result starts as the second candidate, so ending with the first proves that the pick
    // wrote it. The press at (20, 20) lies in the first and the release at (120, 20) in the
    // second.
    CRect picked = candidates.back();
    EXPECT_EQ(canvas->PickReferenceRectangle(candidates, picked), 1);
    EXPECT_EQ(picked, candidates.front());
    // A right press, then Escape: cancelled; no overlay is left behind.
    user_([&](QWidget* o) {
        mouse(o, QEvent::MouseButtonPress, QPoint(120, 20), Qt::RightButton);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(o, &esc);
    });
    // The right press falls in the second candidate while the result starts as the first, so a
    // cancelled pick that still wrote something would show.
    picked = candidates.front();
    EXPECT_EQ(canvas->PickReferenceRectangle(candidates, picked), -1);
    EXPECT_EQ(picked, candidates.front());
    // A leftover overlay would also mislead the next round, which finds its overlay by this same
    // name.
    EXPECT_EQ(canvas->findChild<QWidget*>(QStringLiteral("clipwnd")), nullptr);
    // A release without a press on a candidate keeps the entry rectangle.
    user_([&](QWidget* o) {
        mouse(o, QEvent::MouseButtonPress, QPoint(300, 200), Qt::LeftButton);
        mouse(o, QEvent::MouseButtonRelease, QPoint(300, 200), Qt::LeftButton);
    });
    // The point (300, 200) lies outside both candidates, yet the call returns 1, so that value
    // alone does not tell a caller that a candidate was hit.
    picked = candidates.front();
    EXPECT_EQ(canvas->PickReferenceRectangle(candidates, picked), 1);
    EXPECT_EQ(picked, candidates.front());
}

TEST_F(EditCommands, TheAddressFormCommandSwitchesTheTreeBackAndForth)
{
    ASSERT_NE(newPage(), nullptr);
    fw::CCommandRouter& r = frame->Router();
    // This is a reference to the project's own field: it shows what the command changes, and
    // assigning to it below changes the project.
    int& mode = openProject().g_VpDisplayMode;
    const int start = mode;
    ASSERT_TRUE(start == kVpDisplayHex || start == kVpDisplayArea);
    r.Route(33082);
    EXPECT_NE(mode, start);
    EXPECT_EQ(r.Query(33082).m_nCheck, mode == kVpDisplayArea ? 1 : 0);
    r.Route(33082);
    EXPECT_EQ(mode, start);
    // Another mode: the command does nothing.
    mode = 7;
    r.Route(33082);
    EXPECT_EQ(mode, 7);
    mode = start;
    // The output folder and script editor commands are on with a project.
    EXPECT_TRUE(r.Query(33065).m_bEnabled);
    EXPECT_TRUE(r.Query(33248).m_bEnabled);
}

TEST_F(EditCommands, CopyPrintsItsLineAndPasteAddsTheElements)
{
    CWorkArea* area = newPage();
    ASSERT_NE(area, nullptr);
    CPageElement* a = addNumberedElement(*area, kTypeTouchKey, CRect(10, 10, 60, 40));
    // The output is emptied so that a copy line found later can only come from the copies made
    // here.
    frame->ClearOutput();
    // Nothing selected: no block and no line.
    frame->Router().Route(33051);
    EXPECT_FALSE(hasLineStartingWith(CommandsFixture::outputLines(*frame), "> SUCCESS:Copy successful!"));
    a->SetSelected(1);
    frame->Router().Route(33051);
    EXPECT_TRUE(CClipboardTransfer::HasElements());
    EXPECT_TRUE(hasLineStartingWith(CommandsFixture::outputLines(*frame), "> SUCCESS:Copy successful!"))
        << CommandsFixture::outputLines(*frame).join("|").toStdString();
    frame->Router().Route(33052);
    // One key was on the page, so a single paste makes two.
    EXPECT_EQ(area->m_elementTable.CountElements(kTypeTouchKey), 2);
    // The clipboard outlives this test, so it is emptied to keep the copied element from reaching
    // later ones.
    QGuiApplication::clipboard()->clear();
}

} // namespace edit_commands_test
