/*
 * Checks how messages reach a window through its handle, whether posted, sent or raised by a
 * timer, and what callers get once the window is gone. Each test makes a recording window on the
 * test thread, which is therefore the thread that must run its handler, and hands only the
 * window's handle to worker threads. Posted messages, timers and sends from a worker need a
 * running event loop, so the tests turn the loop themselves; a send from the window's own thread
 * does not.
 */
#include "fw/ui/WindowMessage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace window_message_test {

namespace {

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// QObject comes first among the bases so that it is already constructed when its pointer goes to
// CMessageTarget.
class Recorder : public QObject, public fw::CMessageTarget {
public:
    Recorder() : fw::CMessageTarget(this) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        received.push_back({message, wParam, lParam});
        // The answer is odd and so can't be mistaken for the 0 a send gives when the window is
        // gone: 20 gives 41, 7 gives 15.
        return static_cast<LRESULT>(wParam) * 2 + 1;
    }
    std::vector<Received> received;
};

// Keeps the loop turning for the whole time; one processEvents call could return before a timer
// falls due or a worker's message arrives.
void processFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(WindowMessage, PostedFromWorkersArriveOnceInOrderOnTheWindowThread)
{
    Recorder window;
    const fw::WindowHandle h = window.GetSafeHwnd();
    std::thread worker([h] {
        for (WPARAM i = 0; i < 500; ++i)
            EXPECT_TRUE(fw::PostMessage(h, WM_USER + 1, i, -static_cast<LPARAM>(i)));
    });
    worker.join();
    EXPECT_TRUE(window.received.empty()) << "nothing is handled before the loop runs";
    QCoreApplication::processEvents();
    ASSERT_EQ(window.received.size(), 500u);
    for (WPARAM i = 0; i < 500; ++i) {
        EXPECT_EQ(window.received[i].message, WM_USER + 1);
        EXPECT_EQ(window.received[i].wParam, i);
        EXPECT_EQ(window.received[i].lParam, -static_cast<LPARAM>(i));
    }
}

TEST(WindowMessage, MessagesForAWindowThatWentAreDropped)
{
    fw::WindowHandle gone = 0;
    {
        Recorder window;
        gone = window.GetSafeHwnd();
        EXPECT_TRUE(fw::PostMessage(gone, WM_USER + 2));
    }
    // The queued message went with the window; a new window never gets it.
    Recorder later;
    EXPECT_NE(later.GetSafeHwnd(), gone);
    EXPECT_FALSE(fw::IsWindow(gone));
    EXPECT_FALSE(fw::PostMessage(gone, WM_USER + 3));
    EXPECT_EQ(fw::SendMessage(gone, WM_USER + 3, 5), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(later.received.empty());
}

TEST(WindowMessage, SendOnTheWindowThreadCallsAtOnce)
{
    Recorder window;
    EXPECT_EQ(fw::SendMessage(window.GetSafeHwnd(), WM_USER + 4, 20, 0), 41);
    ASSERT_EQ(window.received.size(), 1u);
}

TEST(WindowMessage, SendFromAWorkerWaitsForTheWindowThread)
{
    Recorder window;
    const fw::WindowHandle h = window.GetSafeHwnd();
    std::atomic<LRESULT> answer{-1};
    std::thread worker([&] { answer = fw::SendMessage(h, WM_USER + 5, 7, 0); });
    // The loop must turn before the join: the worker waits for this thread to answer, so joining
    // first would block both.
    processFor(100);
    worker.join();
    EXPECT_EQ(answer.load(), 15);
    ASSERT_EQ(window.received.size(), 1u);
}

TEST(WindowMessage, SendFromAWorkerToAWindowThatGoesAnswersZero)
{
    auto window = std::make_unique<Recorder>();
    const fw::WindowHandle h = window->GetSafeHwnd();
    std::atomic<LRESULT> answer{-1};
    std::thread worker([&] { answer = fw::SendMessage(h, WM_USER + 6, 7, 0); });
    // Let the worker queue its message, then remove the window unhandled.
    QElapsedTimer t;
    t.start();
    // Sleeps without turning the loop, so the message is still unhandled when the window is
    // destroyed.
    while (t.elapsed() < 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    window.reset();
    worker.join();
    EXPECT_EQ(answer.load(), 0);
}

TEST(WindowMessage, TimersArriveAsWmTimerWithTheirIdentifier)
{
    Recorder window;
    window.SetTimer(2, 20);
    window.SetTimer(7, 20);
    processFor(150);
    window.KillTimer(7);
    EXPECT_TRUE(window.HasTimer(2));
    EXPECT_FALSE(window.HasTimer(7));
    int two = 0, seven = 0;
    for (const Received& r : window.received) {
        EXPECT_EQ(r.message, WM_TIMER);
        two += r.wParam == 2;
        seven += r.wParam == 7;
    }
    // Some seven ticks of 20 ms fit into 150 ms; asking for two leaves room for a slow machine.
    EXPECT_GE(two, 2);
    EXPECT_GE(seven, 2);
    const size_t before = window.received.size();
    window.KillTimer(2);
    processFor(80);
    EXPECT_EQ(window.received.size(), before);
}

} // namespace window_message_test
