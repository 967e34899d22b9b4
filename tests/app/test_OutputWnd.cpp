/*
 * Checks the output pane in two ways: directly, by appending lines to a pane of its own, and
 * through theApp.PrintOutput, which reaches the pane of a loaded main window. A print on the
 * window thread shows at once, while one from a worker shows only after the window thread has
 * processed events. The tests therefore join the worker first and then pump events before they
 * read the list.
 */
#include "app/CMainFrame.h"
#include "app/COutputWnd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace output_wnd_test {

namespace {

QStringList lines(COutputList* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TEST(OutputWnd, LinesGetThePrefixAndTheLastIsSelected)
{
    COutputWnd pane(QStringLiteral("Prompt Output"));
    pane.AppendLine("SUCCESS:Compile Done");
    pane.AppendLine("");
    EXPECT_EQ(lines(pane.List()), QStringList({"> SUCCESS:Compile Done", "> "}));
    EXPECT_EQ(pane.List()->currentRow(), 1);
    pane.Clear();
    EXPECT_EQ(pane.List()->count(), 0);
}

// The trim happens on the append that finds more than 5000 lines. The 5001st line still stays,
// giving 5001; the next append drops 1 to 1000, leaving 4001, and adds its own, giving 4002. Row 0
// is then 1001 and row 4000 is 5001.
TEST(OutputWnd, PastFiveThousandLinesTheOldestThousandGo)
{
    COutputWnd pane(QStringLiteral("Prompt Output"));
    for (int i = 1; i <= 5000; ++i)
        pane.AppendLine(QString::number(i));
    pane.AppendLine("5001");
    EXPECT_EQ(pane.List()->count(), 5001);
    pane.AppendLine("new");
    ASSERT_EQ(pane.List()->count(), 4002);
    EXPECT_EQ(pane.List()->item(0)->text(), "> 1001");
    EXPECT_EQ(pane.List()->item(4000)->text(), "> 5001");
    EXPECT_EQ(pane.List()->item(4001)->text(), "> new");
    EXPECT_EQ(pane.List()->currentRow(), 4001);
}

TEST(OutputWnd, TheContextMenuClearCommandEmptiesTheList)
{
    COutputWnd pane(QStringLiteral("Prompt Output"));
    pane.AppendLine("a");
    pane.List()->OnEditClear();
    EXPECT_EQ(pane.List()->count(), 0);
}

TEST(OutputWnd, PrintOutputReachesThePaneFromAnyThreadOnceAndInOrder)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame());
    COutputList* list = frame.m_wndOutput->List();
    EXPECT_EQ(list->count(), 0);

    theApp.PrintOutput("ui 1");
    EXPECT_EQ(list->count(), 1) << "on the window thread a line is shown at once";
    std::thread worker([] {
        theApp.PrintOutput("worker 1");
        theApp.PrintOutput("worker 2");
    });
    // After the join both lines have been printed, and no events have run since, so the count of 1
    // below does not depend on timing.
    worker.join();
    EXPECT_EQ(list->count(), 1) << "a worker's line waits for the window thread";
    theApp.PrintOutput("ui 2"); // comes after the worker's lines
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100)
        QCoreApplication::processEvents();
    EXPECT_EQ(lines(list), QStringList({"> ui 1", "> worker 1", "> worker 2", "> ui 2"}));

    // Prints again once the earlier lines have been delivered: a worker's line must still arrive
    // after the queue has been emptied.
    std::thread late([] { theApp.PrintOutput("worker 3"); });
    late.join();
    t.restart();
    while (t.elapsed() < 100)
        QCoreApplication::processEvents();
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(4)->text(), "> worker 3");
}

TEST(OutputWnd, ALinePrintedWhileTheWindowGoesIsDroppedSafely)
{
    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->LoadFrame());
    std::atomic<bool> stop{false};
    std::atomic<int> printed{0};
    std::thread worker([&] {
        while (!stop) {
            theApp.PrintOutput("busy");
            ++printed;
        }
    });
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 50)
        QCoreApplication::processEvents();
    frame.reset();
    // The worker goes on printing into no window.
    const int atReset = printed;
    t.restart();
    while (printed < atReset + 100 && t.elapsed() < 60000)
        QCoreApplication::processEvents();
    // An EXPECT, not an ASSERT: returning here would destroy a thread not yet joined, which ends
    // the whole program.
    EXPECT_GE(printed, atReset + 100) << "printing goes on without a window";
    stop = true;
    // Joined before the next window is made, so any line found in that window could only be a
    // leftover.
    worker.join();
    // What was queued for the window that went is dropped: a new window
    // starts empty and gets only its own lines.
    CMainFrame next;
    ASSERT_TRUE(next.LoadFrame());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(next.m_wndOutput->List()->count(), 0);
    theApp.PrintOutput("after");
    ASSERT_EQ(next.m_wndOutput->List()->count(), 1);
    EXPECT_EQ(next.m_wndOutput->List()->item(0)->text(), "> after");
}

} // namespace output_wnd_test
