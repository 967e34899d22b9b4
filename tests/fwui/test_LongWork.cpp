#include "fw/base/WorkPoint.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/LongWork.h"
#include "fw/ui/WindowMessage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>

#include <vector>

namespace long_work_test {

namespace {

// A window that notes the messages it handles, in order.
class Window : public QObject, public fw::CMessageTarget {
public:
    Window() : fw::CMessageTarget(this) {}
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        handled.push_back(message);
        return 0;
    }
    std::vector<UINT> handled;
};

QDialog* makeBox()
{
    auto* box = new QDialog;
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QProgressBar(box));
    return box;
}

// Work that calls at its points for `ms` milliseconds, as work between its
// files does; `each` runs at every point.
void work(int ms, const std::function<void()>& each = {})
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QThread::msleep(2);
        fw::WorkPoint();
        if (each)
            each();
    }
}

} // namespace

// Timers run at the work's points; the window's messages that come up
// meanwhile, posted before or during the work, are handled after it, in
// the order they came.
TEST(LongWork, TimersRunAndMessagesWaitForTheEndInTheirOrder)
{
    Window window;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    fw::PostMessage(window.GetSafeHwnd(), 1);
    {
        const fw::LongWork longWork(nullptr);
        EXPECT_TRUE(fw::LongWork::UnderWay());
        int posted = 1;
        work(300, [&] {
            if (posted < 5)
                fw::PostMessage(window.GetSafeHwnd(), ++posted);
        });
        // One that no point has seen yet.
        fw::PostMessage(window.GetSafeHwnd(), 6);
        EXPECT_GT(ticks, 2) << "no timer ran during the work";
        EXPECT_TRUE(window.handled.empty()) << "a message was handled in the middle of the work";
    }
    EXPECT_FALSE(fw::LongWork::UnderWay());
    QCoreApplication::processEvents();
    EXPECT_EQ(window.handled, (std::vector<UINT>{1, 2, 3, 4, 5, 6}));
}

// A window closed through the window system in the middle of the work
// stays: the request is refused, and one after the work closes it.
TEST(LongWork, AWindowIsNotClosedInTheMiddleOfTheWork)
{
    QWidget window;
    window.show();
    ASSERT_NE(window.windowHandle(), nullptr);
    {
        const fw::LongWork longWork(nullptr);
        QCoreApplication::postEvent(window.windowHandle(), new QCloseEvent);
        work(200);
        EXPECT_TRUE(window.isVisible());
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    QCoreApplication::postEvent(window.windowHandle(), new QCloseEvent);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
}

// Without long work a point does nothing: no event is served.
TEST(LongWork, APointOutsideLongWorkServesNothing)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    work(50);
    EXPECT_EQ(ticks, 0);
}

// The box shows once the work has taken a second, never before, and goes
// with the work; the inner of two nested works adds nothing.
TEST(LongWork, TheBoxShowsAfterASecondAndGoesWithTheWork)
{
    QElapsedTimer clock;
    clock.start();
    qint64 shown = -1;
    int made = 0;
    {
        const fw::LongWork outer([&] {
            ++made;
            return makeBox();
        });
        const fw::LongWork inner([&] {
            ++made;
            return makeBox();
        });
        work(fw::LongWork::kBoxAfterMs + 300, [&] {
            if (shown < 0 && fw::LongWork::Box())
                shown = clock.elapsed();
        });
        ASSERT_NE(fw::LongWork::Box(), nullptr);
        EXPECT_TRUE(fw::LongWork::Box()->isModal());
        fw::LongWork::SetProgress(3, 7);
        auto* bar = fw::LongWork::Box()->findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maximum(), 7);
        EXPECT_EQ(bar->value(), 3);
    }
    EXPECT_EQ(made, 1);
    EXPECT_GE(shown, fw::LongWork::kBoxAfterMs);
    EXPECT_EQ(fw::LongWork::Box(), nullptr);
}

// A question of the work: the box stands aside, and what was held comes
// first, in the question's own loop.
TEST(LongWork, AQuestionOfTheWorkComesAfterWhatWasHeld)
{
    Window window;
    bool boxWhileAsked = true;
    std::vector<UINT> handledWhenAsked;
    fw::SetDialogHook([&](const fw::DialogRequest&) {
        QCoreApplication::processEvents();
        boxWhileAsked = fw::LongWork::Box() != nullptr;
        handledWhenAsked = window.handled;
        fw::DialogAnswer a;
        a.result = IDOK;
        return a;
    });
    {
        const fw::LongWork longWork(makeBox);
        bool posted = false;
        work(fw::LongWork::kBoxAfterMs + 200, [&] {
            if (!posted)
                posted = fw::PostMessage(window.GetSafeHwnd(), 7);
        });
        ASSERT_NE(fw::LongWork::Box(), nullptr);
        EXPECT_EQ(fw::MessageBox(nullptr, "asked"), IDOK);
        EXPECT_EQ(fw::LongWork::Box(), nullptr) << "the box is back at once";
    }
    fw::SetDialogHook({});
    EXPECT_FALSE(boxWhileAsked);
    EXPECT_EQ(handledWhenAsked, std::vector<UINT>{7});
}

// A call that blocks runs beside the thread, which serves its points
// meanwhile; without long work it runs on the thread itself.
TEST(LongWork, ABlockingCallLetsTheThreadServe)
{
    std::atomic<int> ticks{0};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    Qt::HANDLE ranOn = nullptr;
    {
        const fw::LongWork longWork(nullptr);
        // The call blocks until the thread has served three ticks (a minute
        // at most, for a thread that serves none).
        fw::RunServed([&] {
            ranOn = QThread::currentThreadId();
            QElapsedTimer waited;
            waited.start();
            while (ticks <= 2 && waited.elapsed() < 60000)
                QThread::msleep(5);
        });
    }
    EXPECT_NE(ranOn, QThread::currentThreadId());
    EXPECT_GT(ticks, 2);
    fw::RunServed([&] { ranOn = QThread::currentThreadId(); });
    EXPECT_EQ(ranOn, QThread::currentThreadId());
}

// The blocking calls of the work, however many, are made on one thread
// that lives on between them: none starts a thread of its own.
TEST(LongWork, TheBlockingCallsShareOneThread)
{
    thread_local int callsOfThisThread = 0;
    std::vector<int> seen;
    std::vector<Qt::HANDLE> ranOn;
    for (int work = 0; work < 2; ++work) {
        const fw::LongWork longWork(nullptr);
        for (int i = 0; i < 3; ++i)
            fw::RunServed([&] {
                seen.push_back(++callsOfThisThread);
                ranOn.push_back(QThread::currentThreadId());
            });
    }
    ASSERT_EQ(seen.size(), 6u);
    // The thread's own count goes on from one call to the next.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], seen[0] + int(i)) << "call " << i << " ran on a new thread";
    for (Qt::HANDLE id : ranOn)
        EXPECT_NE(id, QThread::currentThreadId());
}

} // namespace long_work_test
