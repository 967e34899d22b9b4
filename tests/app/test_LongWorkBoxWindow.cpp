// The page behind the long work's box on a real X server: while the "Save
// Project" box of Ctrl+S or the "Compiling..." box of F7 shows (the work
// slowed by a disk whose every call takes 2 ms), a selected Number element
// of the open page shows its digits on the screen, as before the work.
#include "MainWindowTesting.h"
#include "SavedProjectTesting.h"
#include "SlowDiskCalls.h"

#include "canvas/view/CWorkAreaWnd.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "fw/ui/LongWork.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace long_work_box_window_test {

namespace {

// The pixels of `rect` of the picture that are not white.
int inkIn(const QImage& picture, const QRect& rect)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += picture.valid(x, y) && (picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return ink;
}

// What the screen shows of the canvas.
QImage onScreen(QWidget* canvas)
{
    return canvas->screen()->grabWindow(0).toImage().copy(QRect(canvas->mapToGlobal(QPoint(0, 0)), canvas->size()));
}

} // namespace

TEST(LongWorkBoxWindow, ANumberShowsItsDigitsBehindTheBox)
{
    RUN_ON_REAL_X_SERVER("LongWorkBoxWindow.ANumberShowsItsDigitsBehindTheBox", {"number_behind_box.png"});
    CommandsFixture f;
    ScriptedUser user;
    QuietCompile quiet;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    ASSERT_TRUE(showWithNewProject(*frame, user, f.work));
    CWorkArea stored;
    stored.m_strPageName = "PG0000";
    stored.m_bkgColor = 0xFFFFFF;
    CorvaneView* view = openStoredPage(*frame, stored);
    ASSERT_NE(view, nullptr);
    CWorkArea& area = view->GetDocument()->m_area;
    CPageElement* number = area.m_elementTable.CreateElement(kTypeNumberVariable, 40, 40, 240, 100, &area);
    ASSERT_NE(number, nullptr);
    number->m_bSelected = 1;
    // Pages enough that the save and the compile take over a second on
    // the slow disk; the page is shown again on top.
    for (int i = 0; i < 6; ++i)
        ASSERT_NO_FATAL_FAILURE(savedproject::AddPage(*frame));
    for (QMdiSubWindow* sub : frame->m_wndMdiArea->subWindowList())
        if (sub->widget() == view)
            frame->m_wndMdiArea->setActiveSubWindow(sub);
    settle(300);
    ASSERT_EQ(activeView(*frame), view);
    CWorkAreaWnd* canvas = view->Canvas();
    // The digits, inside the handles.
    const QRect digits = number->m_viewRect.ToQRect().adjusted(4, 4, -4, -4);
    const int before = inkIn(onScreen(canvas), digits);
    ASSERT_GT(before, 20);

    const struct {
        const char* what;
        std::function<void()> command;
    } rows[] = {
        {"Ctrl+S",
         [&] {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
             QCoreApplication::sendEvent(frame->m_wndFileView->Tree(), &key);
         }},
        {"F7", [&] { frame->Router().Route(33058); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        openProject().m_bModified = 1;
        // The least the screen showed of the digits while the box was up.
        int least = -1;
        QTimer look;
        look.setInterval(5);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!fw::LongWork::Box())
                return;
            const QImage shown = onScreen(canvas);
            const int ink = inkIn(shown, digits);
            if (least < 0 || ink < least) {
                least = ink;
                shown.save(testsupport::picturesFolder() + "number_behind_box.png");
            }
        });
        look.start();
        {
            const testsupport::SlowDiskCalls slow(f.work, 2000);
            row.command();
        }
        look.stop();
        ASSERT_GE(least, 0) << "no box";
        EXPECT_EQ(least, before);
    }
}

} // namespace long_work_box_window_test
