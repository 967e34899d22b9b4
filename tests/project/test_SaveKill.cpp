// A save killed with SIGKILL at many points of its run: after each kill a
// fresh program opens the saved project, which must open and hold, byte for
// byte, the whole old or the whole new state; its mirror ".bak" likewise.
// The kill points are drawn from a seeded generator; VELQUIN_KILL_SEED and
// VELQUIN_KILL_POINTS replay or lengthen the run (scripts/kill-save.sh).
#include "ProjectFolderSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <cstdlib>
#include <random>
#include <thread>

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
// or (step 0) a delay after the save began, for kills inside a system call.
struct KillPoint {
    int step = 0;
    int delayMicroseconds = 0;
};

// A folder in memory where there is one: a kill needs no disk, and the
// runs are many.
QString workFolder()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.absoluteFilePath() : QDir::tempPath();
}

} // namespace

TEST(SaveKill, AKilledSaveLeavesTheWholeOldOrTheWholeNewState)
{
    QTemporaryDir tmpDir(workFolder() + "/velquin-kill-XXXXXX");
    ASSERT_TRUE(tmpDir.isValid());
    const struct {
        QString path() const { return dir + '/'; }
        QString dir;
    } tmp{tmpDir.path()};
    const QString base = tmp.path() + "base/";
    QDir().mkpath(base);
    ASSERT_EQ(runHelper({"make", base}), 0);
    const State old = stateOf(base);

    // The save run to its end, for the new state, its steps and duration.
    const QString reference = tmp.path() + "reference/";
    ASSERT_TRUE(copyTree(base, reference));
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(runHelper({"save", reference, "0"}, &out), 0) << out.toStdString();
    const qint64 wholeRun = clock.nsecsElapsed() / 1000;
    const qsizetype e = out.indexOf("E ");
    ASSERT_GE(e, 0) << out.toStdString();
    const int steps = out.mid(e + 2).trimmed().toInt();
    ASSERT_GT(steps, 20);
    const State fresh = stateOf(reference);
    ASSERT_NE(old.saved, fresh.saved);
    ASSERT_NE(old.mirror, fresh.mirror);
    ASSERT_TRUE(std::none_of(fresh.saved.begin(), fresh.saved.end(),
                             [](const QString& l) { return l.contains(".velquin-"); }));

    const unsigned seed = envOr("VELQUIN_KILL_SEED", 20261217);
    const unsigned points = std::max(100u, envOr("VELQUIN_KILL_POINTS", 100));
    std::mt19937 random(seed);
    std::vector<KillPoint> plan;
    // Every step once while the points last, the rest at random steps; and
    // a fifth more at random times of the whole run.
    for (unsigned i = 0; i < points; ++i)
        plan.push_back({i < static_cast<unsigned>(steps) ? static_cast<int>(i) + 1
                                                          : 1 + static_cast<int>(random() % steps),
                        0});
    for (unsigned i = 0; i < points / 5; ++i)
        plan.push_back({0, static_cast<int>(random() % static_cast<unsigned>(std::max<qint64>(1, wholeRun)))});

    // Three runs at a time, each in a folder of its own.
    std::atomic<int> mixed = 0, unopenable = 0, killed = 0;
    std::mutex failures;
    QStringList failed;
    const auto worker = [&](int w) {
    const QString run = tmp.path() + QStringLiteral("run%1/").arg(w);
    for (size_t i = static_cast<size_t>(w); i < plan.size(); i += 3) {
        const KillPoint& k = plan[i];
        if (!copyTree(base, run)) {
            std::lock_guard<std::mutex> lock(failures);
            failed << QStringLiteral("kill point %1: the project could not be copied").arg(i);
            continue;
        }
        QProcess save;
        save.start(kHelper, {"save", run, QString::number(k.step)});
        if (k.step == 0) {
            // The delay counts from the start of the program, so that the
            // kill may land in the open, the writes of the working copy or
            // the synchronisation.
            std::this_thread::sleep_for(std::chrono::microseconds(k.delayMicroseconds));
            save.kill();
        }
        save.waitForFinished(120000);
        if (save.exitStatus() == QProcess::CrashExit) {
            ++killed;
        } else if (k.step != 0) {
            std::lock_guard<std::mutex> lock(failures);
            failed << QStringLiteral("kill point %1: the save ended although it was to stop at step %2").arg(i).arg(k.step);
        }

        const int opened = runHelper({"open", run});
        const State s = stateOf(run);
        const bool savedOld = s.saved == old.saved, savedNew = s.saved == fresh.saved;
        const bool mirrorOld = s.mirror == old.mirror, mirrorNew = s.mirror == fresh.mirror;
        // The mirror is brought up to date first: a new saved folder with
        // an old mirror is mixed too.
        if (!(savedOld || savedNew) || !(mirrorOld || mirrorNew) || (savedNew && mirrorOld)) {
            ++mixed;
            std::lock_guard<std::mutex> lock(failures);
            failed << QStringLiteral("mixed state after kill point %1 (seed %2, step %3, delay %4 us)")
                          .arg(i).arg(seed).arg(k.step).arg(k.delayMicroseconds);
        }
        if (opened != 0) {
            ++unopenable;
            std::lock_guard<std::mutex> lock(failures);
            failed << QStringLiteral("cannot open after kill point %1 (seed %2)").arg(i).arg(seed);
        }
    }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back(worker, w);
    for (std::thread& t : workers)
        t.join();
    EXPECT_TRUE(failed.isEmpty()) << failed.join('\n').toStdString();
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(unopenable, 0);
    EXPECT_GE(killed.load(), static_cast<int>(points));
    RecordProperty("kill_points", static_cast<int>(plan.size()));
    RecordProperty("killed", killed.load());
    std::printf("kill points %zu, killed %d, mixed %d, unopenable %d, seed %u\n", plan.size(), killed.load(),
                mixed.load(), unopenable.load(), seed);
}
