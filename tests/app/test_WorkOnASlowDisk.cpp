// A project on a slow stick or share: each disk call takes 2 ms. The window
// goes on serving its timers and repaints while an open reads the copy,
// while Ctrl+S writes, while F7 compiles and while Close saves and deletes
// the working copy, a progress box shows once the work has taken a second,
// and each command has still ended when it returns.
#include "MainWindowTesting.h"
#include "SavedProjectTesting.h"
#include "SlowDiskCalls.h"

#include "dialogs/CDlgLoading.h"
#include "fw/ui/LongWork.h"

#include <QKeyEvent>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <ctime>

namespace work_on_a_slow_disk_test {

using namespace savedproject;

namespace {

constexpr int kDiskCallMicros = 2000;
// The longest the window may go without serving a timer of its thread.
constexpr qint64 kLongestGapMs = 250;
// Enough pages that a step walking the project's files, or a folder of
// them, takes well over the gap on the slow disk.
constexpr int kPages = 96;

size_t progressBoxesShown()
{
    size_t shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        shown += dynamic_cast<CDlgLoading*>(w) && w->isVisible();
    return shown;
}

// The processor time of the calling thread, in milliseconds.
qint64 threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A timer of the window's thread, watched while a command runs: the
// longest time between two of its ticks, and what the long work's box
// showed meanwhile. Besides the time on the clock, which a loaded machine
// stretches, each gap is measured as the work it held: the thread's own
// processor time and its slowed disk calls at their delay, what the gap
// takes on a machine that runs nothing else.
struct WindowWatch {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    qint64 lastCpu = 0;
    long lastCalls = 0;
    qint64 longestWork = 0;
    qint64 firstBox = -1;
    qint64 lastBox = 0;         // start, or the last tick that saw a box
    qint64 longestWithout = 0;  // the longest time without one
    qint64 workWithout = 0;     // the work since lastBox
    qint64 longestWorkWithout = 0; // the most work without a box
    QList<int> barValues;
    QTimer timer;

    WindowWatch()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        longest = 0;
        longestWork = 0;
        lastCpu = threadCpuMs();
        lastCalls = testsupport::SlowDiskCalls::CallsOfThisThread();
        firstBox = -1;
        lastBox = 0;
        longestWithout = 0;
        workWithout = 0;
        longestWorkWithout = 0;
        barValues.clear();
        clock.start();
        last = 0;
        timer.start();
    }
    qint64 stop()
    {
        tick();
        timer.stop();
        return clock.elapsed();
    }
    void tick()
    {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        const qint64 cpu = threadCpuMs();
        const long calls = testsupport::SlowDiskCalls::CallsOfThisThread();
        const qint64 work = cpu - lastCpu + qint64(calls - lastCalls) * kDiskCallMicros / 1000;
        longestWork = std::max(longestWork, work);
        workWithout += work;
        lastCpu = cpu;
        lastCalls = calls;
        if (QDialog* box = fw::LongWork::Box()) {
            if (firstBox < 0)
                firstBox = now;
            if (auto* bar = box->findChild<QProgressBar*>())
                barValues << (bar->maximum() == 0 ? -1 : bar->value());
        }
        // The open's copy shows a box of its own, after which the work's
        // second starts again.
        if (fw::LongWork::Box() || progressBoxesShown() > 0) {
            lastBox = now;
            workWithout = 0;
        }
        longestWithout = std::max(longestWithout, now - lastBox);
        longestWorkWithout = std::max(longestWorkWithout, workWithout);
    }
};


} // namespace

TEST(WorkOnASlowDisk, TheWindowServesItsEventsWhileAnOpenASaveAndACompileRun)
{
    CommandsFixture f;
    ScriptedUser user;
    QuietCompile quiet;
    auto frame = f.openFrame();
    ProjectCloser closer{*frame};
    ASSERT_NO_FATAL_FAILURE(MakeProjectAndSave(*frame, user, f.work, "Demo"));
    for (int i = 1; i < kPages; ++i)
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    frame->Router().Route(32945);
    ASSERT_FALSE(openProject().m_bModified);
    frame->Router().Route(33191);
    ASSERT_FALSE(openProject().m_bLoaded);
    const QString saved = f.work + "Demo/";
    ASSERT_GT(CDlgLoading::CountFiles(saved), 30);
    settle();
    user.progressBoxes.clear();
    user.log.clear();

    struct Row {
        const char* what;
        std::function<void()> command;
        std::function<bool()> done;
        bool counts; // the box counts steps rather than being busy
        bool takesLong; // well over a second on the slow disk
    };
    const Row rows[] = {
        {"the open",
         [&] {
             user.openPaths = {saved + "Demo.vz9"};
             frame->Router().Route(32792);
         },
         [] { return openProject().m_bLoaded != 0; }, false, true},
        {"Ctrl+S of a change",
         [&] {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
             QCoreApplication::sendEvent(frame->m_wndFileView->Tree(), &key);
         },
         [] { return openProject().m_bLoaded && !openProject().m_bModified; }, false, true},
        {"F7",
         [&] { frame->Router().Route(33058); },
         [&] {
             return CommandsFixture::outputLines(*frame).contains("> SUCCESS:Compile Done") &&
                    QFileInfo::exists(openProject().GetModuleOutputDir() + "PAGES.BIN");
         },
         true, false},
        {"Close of a change, saved",
         [&] {
             user.saveAnswer = IDYES;
             frame->Router().Route(33191);
         },
         [&] { return !openProject().m_bLoaded && user.count("prompt") == 1; }, false, true},
    };
    WindowWatch watch;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (openProject().m_bLoaded) {
            // A change to save; the page it adds is written at once.
            ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
            frame->ClearOutput();
        }
        settle();
        qint64 took = 0;
        long calls = 0;
        {
            const testsupport::SlowDiskCalls slow(f.work, kDiskCallMicros);
            watch.start();
            row.command();
            took = watch.stop();
            calls = testsupport::SlowDiskCalls::Calls();
        }
        // The command has ended when it returns, and its box with it.
        EXPECT_TRUE(row.done()) << CommandsFixture::outputLines(*frame).join('\n').toStdString();
        EXPECT_EQ(fw::LongWork::Box(), nullptr);
        EXPECT_FALSE(fw::LongWork::UnderWay());
        EXPECT_EQ(progressBoxesShown(), 0u) << "a box left after the command";
        ASSERT_GT(calls, 0) << "the disk was not slowed";
        EXPECT_LE(watch.longestWork, kLongestGapMs)
            << "the window served no timer for " << watch.longestWork << " ms of its work (" << watch.longest
            << " ms on the clock) of " << took << " (" << calls << " disk calls)";
        // The box, never before the work has taken a second, and always
        // once it has taken well more.
        if (row.takesLong || took >= fw::LongWork::kBoxAfterMs + 2 * kLongestGapMs) {
            ASSERT_GE(took, fw::LongWork::kBoxAfterMs + 2 * kLongestGapMs) << "the disk was not slowed";
            EXPECT_GE(watch.firstBox, 0) << "no box in " << took << " ms";
            // The box is due a second after the work began on the clock,
            // which a busy machine stretches as it stretches the work: the
            // work held without a box is bounded, not the time.
            EXPECT_LE(watch.longestWorkWithout, fw::LongWork::kBoxAfterMs + 2 * kLongestGapMs)
                << "the window was without a box for " << watch.longestWorkWithout << " ms of its work ("
                << watch.longestWithout << " ms on the clock)";
        }
        if (watch.firstBox < 0)
            continue;
        EXPECT_GE(watch.firstBox, fw::LongWork::kBoxAfterMs);
        if (row.counts)
            EXPECT_TRUE(std::adjacent_find(watch.barValues.begin(), watch.barValues.end(), std::less<int>()) !=
                        watch.barValues.end())
                << "the box's bar did not move";
        else
            EXPECT_EQ(watch.barValues.count(-1), watch.barValues.size()) << "the box's bar is not busy";
    }
}

} // namespace work_on_a_slow_disk_test
