// A save killed with SIGKILL at many points of its run: after each kill a
// fresh program opens the saved project, which must open and hold, byte for
// byte, the whole old or the whole new state; its mirror ".bak" likewise.
// The kill points are drawn from a seeded generator; VELQUIN_KILL_SEED and
// VELQUIN_KILL_POINTS replay or lengthen the run (scripts/kill-save.sh).
// The helper forks each save and each open after it, so a kill costs the
// save and the open, not the start of two programs.
#include "ProjectFolderSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

namespace save_kill_test {

namespace {

const QString kHelper = QStringLiteral(SAVE_KILL_HELPER);

struct State {
    QStringList saved;
    QStringList mirror;
};

State stateOf(const QString& location)
{
    return {ContentListing(location + "Demo"), ContentListing(location + "Demo.bak")};
}

// The helper's exit code, or -1 when it did not end by itself.
int runHelper(const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(kHelper, args);
    if (!p.waitForFinished(120000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool copyTree(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}) == 0;
}

unsigned envOr(const char* name, unsigned fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

// One kill point: a step of the synchronisation the helper stops itself at,
// or (step 0) a delay after the run began (its open, the writes of the
// working copy, the save), for kills inside a system call.
struct KillPoint {
    int step = 0;
    int delayMicroseconds = 0;
};

} // namespace

TEST(SaveKill, AKilledSaveLeavesTheWholeOldOrTheWholeNewState)
{
    // In memory where there is a memory file system: a kill needs no disk,
    // and the runs are many.
    QTemporaryDir tmpDir(testsupport::MemoryFolder() + "/velquin-kill-XXXXXX");
    ASSERT_TRUE(tmpDir.isValid());
    const QString tmp = tmpDir.path() + '/';
    const QString base = tmp + "base/";
    QDir().mkpath(base);
    ASSERT_EQ(runHelper({"make", base}), 0);
    const State old = stateOf(base);

    // The save run to its end, for the new state, its steps and the length
    // of the run from the open on.
    const QString reference = tmp + "reference/";
    ASSERT_TRUE(copyTree(base, reference));
    QByteArray out;
    ASSERT_EQ(runHelper({"save", reference, "0"}, &out), 0) << out.toStdString();
    const qsizetype e = out.indexOf("E ");
    ASSERT_GE(e, 0) << out.toStdString();
    const QList<QByteArray> end = out.mid(e + 2).trimmed().split(' ');
    ASSERT_EQ(end.size(), 2) << out.toStdString();
    const int steps = end[0].toInt();
    const qint64 runUs = end[1].toLongLong();
    ASSERT_GT(steps, 20);
    ASSERT_GT(runUs, 0);
    const State fresh = stateOf(reference);
    ASSERT_NE(old.saved, fresh.saved);
    ASSERT_NE(old.mirror, fresh.mirror);
    ASSERT_TRUE(std::none_of(fresh.saved.begin(), fresh.saved.end(),
                             [](const QString& l) { return l.contains(".velquin-"); }));

    const unsigned seed = envOr("VELQUIN_KILL_SEED", 20261217);
    const unsigned points = std::max(100u, envOr("VELQUIN_KILL_POINTS", 100));
    std::mt19937 random(seed);
    std::vector<KillPoint> plan;
    // Steps of the synchronisation: every one when the points reach them
    // all, otherwise distinct steps drawn over the whole run; the rest at
    // random steps. A fifth more at random moments of the run, which the
    // child's own clock measured from the open on, so that each lands
    // inside the open, the writes of the working copy or the save.
    std::vector<int> order(static_cast<size_t>(steps));
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), random);
    for (unsigned i = 0; i < points; ++i)
        plan.push_back({i < order.size() ? order[i] : 1 + static_cast<int>(random() % steps), 0});
    for (unsigned i = 0; i < points / 5; ++i)
        plan.push_back({0, static_cast<int>(random() % static_cast<unsigned>(runUs))});

    // Three helpers at a time, each running its share of the plan: it forks
    // the save and the open that follows, so no program starts per kill.
    std::atomic<int> mixed = 0, unopenable = 0, killed = 0, reported = 0;
    std::mutex failures;
    QStringList failed;
    const auto fail = [&](const QString& why) {
        std::lock_guard<std::mutex> lock(failures);
        failed << why;
    };
    const auto worker = [&](int w) {
        const QString runs = tmp + QStringLiteral("runs%1/").arg(w);
        QDir().mkpath(runs);
        QFile planFile(tmp + QStringLiteral("plan%1").arg(w));
        if (!planFile.open(QIODevice::WriteOnly)) {
            fail(QStringLiteral("plan %1 could not be written").arg(w));
            return;
        }
        for (size_t i = static_cast<size_t>(w); i < plan.size(); i += 3)
            planFile.write(QByteArray::number(qulonglong(i)) + ' ' + QByteArray::number(plan[i].step) + ' ' +
                           QByteArray::number(plan[i].delayMicroseconds) + '\n');
        planFile.close();
        QProcess helper;
        helper.start(kHelper, {"kills", base, runs, planFile.fileName()});
        QByteArray pending;
        while (helper.state() != QProcess::NotRunning || helper.bytesAvailable() > 0) {
            helper.waitForReadyRead(100);
            pending += helper.readAllStandardOutput();
            qsizetype nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                const QList<QByteArray> f = pending.left(nl).split(' ');
                pending.remove(0, nl + 1);
                if (f.size() != 5 || f[0] != "R")
                    continue;
                ++reported;
                const size_t i = f[1].toULongLong();
                const KillPoint& k = plan[i];
                const bool wasKilled = f[2] == "1";
                const int opened = f[4].toInt();
                if (wasKilled)
                    ++killed;
                else if (k.step != 0)
                    fail(QStringLiteral("kill point %1: the save ended although it was to stop at step %2").arg(i).arg(k.step));
                const QString run = runs + QString::number(i) + '/';
                const State s = stateOf(run);
                const bool savedOld = s.saved == old.saved, savedNew = s.saved == fresh.saved;
                const bool mirrorOld = s.mirror == old.mirror, mirrorNew = s.mirror == fresh.mirror;
                // The mirror is brought up to date first: a new saved folder
                // with an old mirror is mixed too.
                if (!(savedOld || savedNew) || !(mirrorOld || mirrorNew) || (savedNew && mirrorOld)) {
                    ++mixed;
                    fail(QStringLiteral("mixed state after kill point %1 (seed %2, step %3, delay %4 us)")
                             .arg(i).arg(seed).arg(k.step).arg(k.delayMicroseconds));
                }
                if (opened != 0) {
                    ++unopenable;
                    fail(QStringLiteral("cannot open after kill point %1 (seed %2)").arg(i).arg(seed));
                }
                QDir(run).removeRecursively();
            }
        }
        if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
            fail(QStringLiteral("helper %1 ended with %2: %3")
                     .arg(w).arg(helper.exitCode()).arg(QString::fromLocal8Bit(helper.readAllStandardError().right(2000))));
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back(worker, w);
    for (std::thread& t : workers)
        t.join();
    EXPECT_TRUE(failed.isEmpty()) << failed.join('\n').toStdString();
    EXPECT_EQ(reported.load(), static_cast<int>(plan.size()));
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(unopenable, 0);
    EXPECT_GE(killed.load(), static_cast<int>(points));
    RecordProperty("kill_points", static_cast<int>(plan.size()));
    RecordProperty("killed", killed.load());
    std::printf("kill points %zu, killed %d, mixed %d, unopenable %d, seed %u\n", plan.size(), killed.load(),
                mixed.load(), unopenable.load(), seed);
}

} // namespace save_kill_test
