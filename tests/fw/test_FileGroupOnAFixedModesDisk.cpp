// A group of files replaced as a whole on a disk whose file system keeps
// no permissions (every file shows the mount's owner and modes 0777): a
// kill at any instant leaves the whole old or the whole new group once the
// next use has swept the folders, as on a file system that keeps them.
#include "fw/files/AtomicFile.h"
#include "fw/files/FileGroup.h"

#include "FixedModesDisk.h"
#include "ForkKill.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace file_group_on_a_fixed_modes_disk_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

QStringList transientIn(const QString& folder)
{
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (fw::IsTransientFileName(name))
            found << name;
    return found;
}

// Two folders of the disk, a "home" one with three files and another with
// two; the new state changes four of them, adds one and removes one.
struct Fixture {
    QString root;
    QString a() const { return root + "a/"; }
    QString b() const { return root + "b/"; }

    void prepare() const
    {
        QDir(root + "a").removeRecursively();
        QDir(root + "b").removeRecursively();
        QDir().mkpath(a());
        QDir().mkpath(b());
        for (const char* n : {"1.bin", "2.bin", "gone.bin"})
            writeFile(a() + n, QByteArray("old ") + n + QByteArray(40000, 'o'));
        for (const char* n : {"3.bin", "4.bin"})
            writeFile(b() + n, QByteArray("old ") + n);
    }
    void change() const
    {
        fw::FileGroup group;
        ASSERT_TRUE(group.Write(a() + "1.bin", QByteArray("new 1.bin") + QByteArray(40000, 'n')));
        ASSERT_TRUE(group.Write(a() + "2.bin", "new 2.bin"));
        ASSERT_TRUE(group.Write(a() + "added.bin", "new added.bin"));
        ASSERT_TRUE(group.Remove(a() + "gone.bin"));
        ASSERT_TRUE(group.Produce(b() + "3.bin", [](const QString& p) { return writeFile(p, "new 3.bin"); }));
        ASSERT_TRUE(group.Commit());
    }
    // 0 the whole old state, 1 the whole new one, -1 a mix.
    int state() const
    {
        const QList<bool> olds = {readFile(a() + "1.bin").startsWith("old"), readFile(a() + "2.bin").startsWith("old"),
                                  QFileInfo::exists(a() + "gone.bin"), !QFileInfo::exists(a() + "added.bin"),
                                  readFile(b() + "3.bin").startsWith("old")};
        if (!olds.contains(false))
            return 0;
        if (!olds.contains(true) && readFile(a() + "1.bin").startsWith("new 1.bin") &&
            readFile(a() + "added.bin") == "new added.bin" && readFile(b() + "3.bin") == "new 3.bin")
            return 1;
        return -1;
    }
};

} // namespace

TEST(FileGroupOnAFixedModesDisk, AKilledCommitLeavesTheWholeOldOrTheWholeNewGroup)
{
    testsupport::FixedModesDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no disk that keeps no permissions: " << disk.why;
    Fixture f{disk.folder};
    int finished = 0;
    const auto verify = [&](bool* staging) {
        const fw::FileGroupScope scope({f.a(), f.b()});
        EXPECT_TRUE(fw::SweepAbandonedEntries(f.a(), scope));
        const int state = f.state();
        EXPECT_TRUE(fw::SweepAbandonedEntries(f.b(), scope));
        *staging = !transientIn(f.a()).isEmpty() || !transientIn(f.b()).isEmpty();
        finished += state == 1;
        return state >= 0 && f.state() == state;
    };
    const testsupport::KillTally t =
        testsupport::KillEverywhere([&] { f.prepare(); }, [&] { f.change(); }, verify, 40, 20261225);
    testsupport::ExpectEveryKillWhole(t, 10, "FileGroup kills on a disk without permissions");
    // Kills after the commit began are finished, not only undone.
    EXPECT_GT(finished, 0);
}

} // namespace file_group_on_a_fixed_modes_disk_test
