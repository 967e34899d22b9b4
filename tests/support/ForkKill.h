#pragma once
// Kills an operation part way, as SIGKILL or a power cut would, without a
// fresh program per kill: the test process forks, the child runs the
// operation and is killed, the parent looks at what is left on disk.
//
//   - at every durability event (each sync and rename the file layer does,
//     fw::SetDurabilityObserver): the child kills itself at the k-th event;
//   - at seeded random instants: the child is killed after a delay drawn
//     from the measured length of one run of the operation, by a timer set
//     in the child as the operation begins (so that the parent's own
//     scheduling never shifts the instant).
//
// The child never returns into the test: it ends with _exit.
#include "fw/files/AtomicFile.h"
#include "fw/files/FileGroup.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>

#include <csignal>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace testsupport {

namespace forkkill_detail {
inline std::atomic<int> g_eventsLeft{-1};
inline std::atomic<int> g_events{0};
inline void onEvent(const char*, const QString&)
{
    g_events.fetch_add(1);
    if (g_eventsLeft.fetch_sub(1) == 1)
        ::kill(::getpid(), SIGKILL);
}
inline void onStep(const char*)
{
    g_events.fetch_add(1);
    if (g_eventsLeft.fetch_sub(1) == 1)
        ::kill(::getpid(), SIGKILL);
}
inline void writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t w = ::write(fd, p, size);
        if (w <= 0)
            return;
        p += w;
        size -= size_t(w);
    }
}
inline bool readAll(int fd, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t r = ::read(fd, p, size);
        if (r <= 0)
            return false;
        p += r;
        size -= size_t(r);
    }
    return true;
}
} // namespace forkkill_detail

// A fresh folder for a kill test, in memory where there is such a file
// system (the runs are many, and a kill needs no disk); removed with the
// object.
class KillFolder {
public:
    KillFolder() : m_dir(MemoryFolder() + QStringLiteral("/velquin-kill-XXXXXX")) {}
    QString path() const { return m_dir.path() + u'/'; }

private:
    QTemporaryDir m_dir;
};

// What one forked run ended with.
struct ForkRun {
    bool killed = false; // ended by the kill, not by itself
    bool broken = false; // neither killed nor run to its end (a crash)
    int events = 0;      // durability events the child saw (a run to its end)
    qint64 micros = 0;   // length of the operation (a run to its end)
};

// Runs `operation` in a child. `killAtEvent` > 0: the child kills itself
// at that durability event (syncs and renames of the file layer, and the
// steps of a group commit); 0: it runs to its end and reports its events
// and its length. `killAfterMicros` >= 0: the child is killed that long
// after the operation began.
inline ForkRun RunForked(const std::function<void()>& operation, int killAtEvent = 0, qint64 killAfterMicros = -1)
{
    using namespace forkkill_detail;
    int pipeFd[2];
    if (::pipe(pipeFd) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFd[0]);
        ::close(pipeFd[1]);
        ForkRun none;
        none.broken = true;
        return none;
    }
    if (pid == 0) {
        ::close(pipeFd[0]);
        g_events = 0;
        g_eventsLeft = killAtEvent > 0 ? killAtEvent : -1;
        fw::SetDurabilityObserver(&onEvent);
        fw::SetFileGroupStepHook(&onStep);
        if (killAfterMicros >= 0) {
            // SIGKILL from the kernel's timer: every thread of the child
            // stops at that instant, whatever it is doing.
            struct sigevent event = {};
            event.sigev_notify = SIGEV_SIGNAL;
            event.sigev_signo = SIGKILL;
            timer_t timer;
            const struct itimerspec when = {
                {0, 0}, {time_t(killAfterMicros / 1000000), long(killAfterMicros % 1000000) * 1000 + 1}};
            if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 || ::timer_settime(timer, 0, &when, nullptr) != 0)
                ::_exit(2);
        }
        QElapsedTimer timer;
        timer.start();
        operation();
        const int64_t report[2] = {g_events.load(), timer.nsecsElapsed() / 1000};
        writeAll(pipeFd[1], report, sizeof report);
        ::_exit(0);
    }
    ::close(pipeFd[1]);
    ForkRun run;
    int64_t report[2] = {0, 0};
    const bool reported = readAll(pipeFd[0], report, sizeof report);
    ::close(pipeFd[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.broken = !run.killed && !reported;
    run.events = int(report[0]);
    run.micros = report[1];
    return run;
}

namespace forkkill_detail {
inline std::atomic<int> g_renamesLeft{0};
} // namespace forkkill_detail

// Runs a group commit `operation` in a child that is killed once `renames`
// of the group's files are in place (their renames, not that of its
// journal), or with 0 right after its journal is written.
inline ForkRun RunKilledAfterRenames(const std::function<void()>& operation, int renames)
{
    forkkill_detail::g_renamesLeft = renames;
    return RunForked([&] {
        fw::SetFileGroupStepHook([](const char* step) {
            if (std::string_view(step) == "journal" && forkkill_detail::g_renamesLeft == 0)
                ::kill(::getpid(), SIGKILL);
        });
        fw::SetDurabilityObserver([](const char* event, const QString& path) {
            if (std::string_view(event) == "rename" && !fw::IsTransientFileName(QFileInfo(path).fileName()) &&
                --forkkill_detail::g_renamesLeft == 0)
                ::kill(::getpid(), SIGKILL);
        });
        operation();
    });
}

// The events of one whole run of `operation` (made on a fresh fixture by
// `prepare`), and its length: the shortest of three runs, so that a delay
// drawn from it lands inside nearly every run.
struct OperationShape {
    int events = 0;
    qint64 micros = 0;
};
inline OperationShape MeasureOperation(const std::function<void()>& prepare, const std::function<void()>& operation)
{
    OperationShape shape;
    for (int i = 0; i < 3; ++i) {
        prepare();
        const ForkRun run = RunForked(operation);
        shape.events = std::max(shape.events, run.events);
        shape.micros = i == 0 ? run.micros : std::min(shape.micros, run.micros);
    }
    return shape;
}

// The outcome of a kill test: how many kills, how many landed inside the
// operation, and how many left a mixed state or staging behind.
struct KillTally {
    int kills = 0;
    int inside = 0;
    int eventPoints = 0;  // kills at the durability events of a whole run
    int randomInside = 0; // random kills that landed inside the operation
    int mixed = 0;
    int leftStaging = 0;
};

// Kills `operation` at every durability event of a whole run, then at
// random instants until `randomInside` kills have landed inside it (at
// most ten times as many tries). Before each run `prepare` makes the
// fixture; after it `verify` does the next use and returns whether the
// state is whole (old or new) and, in *staging, whether staging is left.
inline KillTally KillEverywhere(const std::function<void()>& prepare, const std::function<void()>& operation,
                                const std::function<bool(bool* staging)>& verify, int randomInside, unsigned seed)
{
    KillTally tally;
    const OperationShape shape = MeasureOperation(prepare, operation);
    const auto judge = [&](const ForkRun& run) {
        ++tally.kills;
        if (run.killed)
            ++tally.inside;
        bool staging = false;
        // A child that crashed left no state a kill would: counted as mixed.
        if (!verify(&staging) || run.broken)
            ++tally.mixed;
        if (staging)
            ++tally.leftStaging;
    };
    tally.eventPoints = shape.events;
    for (int k = 1; k <= shape.events; ++k) {
        prepare();
        judge(RunForked(operation, k));
    }
    std::mt19937 random(seed);
    std::uniform_int_distribution<qint64> delay(0, std::max<qint64>(1, shape.micros));
    const int before = tally.inside;
    for (int tries = 0; tally.inside - before < randomInside && tries < randomInside * 10; ++tries) {
        prepare();
        judge(RunForked(operation, 0, delay(random)));
    }
    tally.randomInside = tally.inside - before;
    return tally;
}

// The checks of a group change's kill test: every event of a whole run and
// at least 40 random instants inside it were killed, each leaving one
// whole state and nothing staged after the next use. The tally goes to the
// log.
inline void ExpectEveryKillWhole(const KillTally& t, int leastEvents, const char* what)
{
    EXPECT_GE(t.eventPoints, leastEvents) << what << ": syncs and renames of a whole run";
    EXPECT_GE(t.randomInside, 40) << what;
    EXPECT_EQ(t.mixed, 0) << what;
    EXPECT_EQ(t.leftStaging, 0) << what;
    std::printf("%s: %d at events, %d random inside, %d mixed, %d left staging\n", what, t.eventPoints,
                t.randomInside, t.mixed, t.leftStaging);
}

} // namespace testsupport
