// A group of files replaced as a whole: all the new files or all the old
// ones, whatever instant a kill comes at, once the next use has swept the
// folders; and nothing of this program's staging left behind.
#include "fw/files/AtomicFile.h"
#include "fw/files/FileGroup.h"
#include "fw/files/FolderLock.h"

#include "ForkKill.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace file_group_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Entries of this program's staging in the folder.
QStringList transientIn(const QString& folder)
{
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (fw::IsTransientFileName(name))
            found << name;
    return found;
}

// Two folders, a "home" one with three files and another with two; the new
// state changes four of them, adds one and removes one.
struct Fixture {
    testsupport::KillFolder tmp;
    QString a() const { return tmp.path() + "a/"; }
    QString b() const { return tmp.path() + "b/"; }

    void prepare() const
    {
        QDir(tmp.path() + "a").removeRecursively();
        QDir(tmp.path() + "b").removeRecursively();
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
        ASSERT_TRUE(group.Copy(a() + "2.bin", b() + "4.bin"));
        ASSERT_TRUE(group.Commit());
    }
    // 0 the whole old state, 1 the whole new one, -1 a mix.
    int state() const
    {
        const bool old1 = readFile(a() + "1.bin").startsWith("old");
        const QList<bool> olds = {old1, readFile(a() + "2.bin").startsWith("old"), QFileInfo::exists(a() + "gone.bin"),
                                  !QFileInfo::exists(a() + "added.bin"), readFile(b() + "3.bin").startsWith("old"),
                                  readFile(b() + "4.bin") == "old 4.bin"};
        if (!olds.contains(false))
            return 0;
        if (!olds.contains(true) && readFile(a() + "1.bin").startsWith("new 1.bin") &&
            readFile(a() + "added.bin") == "new added.bin" && readFile(b() + "3.bin") == "new 3.bin" &&
            readFile(b() + "4.bin").startsWith("old 2.bin"))
            return 1;
        return -1;
    }
};

} // namespace

TEST(FileGroup, ACommitReplacesEveryFileAndLeavesNoStaging)
{
    Fixture f;
    f.prepare();
    f.change();
    EXPECT_EQ(f.state(), 1);
    EXPECT_TRUE(readFile(f.b() + "4.bin").startsWith("old 2.bin")) << "the copy took the source as it was at staging";
    EXPECT_TRUE(transientIn(f.a()).isEmpty()) << transientIn(f.a()).join(' ').toStdString();
    EXPECT_TRUE(transientIn(f.b()).isEmpty()) << transientIn(f.b()).join(' ').toStdString();
}

TEST(FileGroup, AGroupNotCommittedChangesNothing)
{
    Fixture f;
    f.prepare();
    {
        fw::FileGroup group;
        ASSERT_TRUE(group.Write(f.a() + "1.bin", "new"));
        ASSERT_TRUE(group.Write(f.b() + "3.bin", "new"));
        EXPECT_FALSE(transientIn(f.b()).isEmpty()) << "staged beside the target";
    }
    EXPECT_EQ(f.state(), 0);
    EXPECT_TRUE(transientIn(f.a()).isEmpty());
    EXPECT_TRUE(transientIn(f.b()).isEmpty());
}

TEST(FileGroup, TargetsThatCannotBeReplacedAreRefusedAtStaging)
{
    Fixture f;
    f.prepare();
    QDir().mkpath(f.a() + "folder.bin");
    writeFile(f.a() + "ro.bin", "read-only");
    QFile::setPermissions(f.a() + "ro.bin", QFileDevice::ReadOwner);
    fw::FileGroup group;
    QString why;
    EXPECT_FALSE(group.Write(f.a() + "folder.bin", "x", &why));
    EXPECT_TRUE(why.contains("folder")) << why.toStdString();
    EXPECT_FALSE(group.Write(f.a() + "ro.bin", "x", &why));
    EXPECT_TRUE(why.contains("read-only")) << why.toStdString();
    EXPECT_FALSE(group.Write(f.tmp.path() + "missing/x.bin", "x", &why));
    EXPECT_FALSE(group.Produce(f.a() + "1.bin", [](const QString&) { return false; }, &why));
    EXPECT_TRUE(group.IsEmpty());
}

// The kill test of the mechanism: at every sync and rename of a whole run
// (staged files, journal, renames, folders) and at 40 random instants
// inside it; after each, the next use of either folder finishes or undoes
// the group.
TEST(FileGroup, AKilledCommitLeavesTheWholeOldOrTheWholeNewGroup)
{
    Fixture f;
    int recoveredFrom = 0;
    const auto verify = [&](bool* staging) {
        // The next use may come to either folder first.
        const QString first = (recoveredFrom++ % 2) ? f.b() : f.a();
        const QString second = first == f.a() ? f.b() : f.a();
        // A group of these two folders: the use of either may touch both.
        const fw::FileGroupScope scope({f.a(), f.b()});
        EXPECT_TRUE(fw::SweepAbandonedEntries(first, scope));
        const int state = f.state();
        EXPECT_TRUE(fw::SweepAbandonedEntries(second, scope));
        *staging = !transientIn(f.a()).isEmpty() || !transientIn(f.b()).isEmpty();
        return state >= 0 && f.state() == state;
    };
    const testsupport::KillTally t =
        testsupport::KillEverywhere([&] { f.prepare(); }, [&] { f.change(); }, verify, 40, 20240611);
    testsupport::ExpectEveryKillWhole(t, 10, "FileGroup kills");
}

// The sweep takes only what no running program holds: a group being
// staged, a temporary file being written and a staging folder in use stay;
// the same entries left by a killed run go; other files of this program
// (the project save's journal) are not the sweep's.
TEST(FileGroup, TheSweepRemovesOnlyWhatNoProgramHolds)
{
    TempFolder tmp;
    const QString d = tmp.path();
    writeFile(d + "keep.bin", "user's");
    writeFile(d + ".velquin-journal", "the save's own");
    writeFile(d + ".velquin-tmp-abc-1", "cut short");
    writeFile(d + ".velquin-font-1A_8x16.bin", "an older run's");
    writeFile(d + ".velquin-tmp-held-2", "being written");
    const int held = ::open(QFile::encodeName(d + ".velquin-tmp-held-2").constData(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    QDir().mkpath(d + ".velquin-resize-d3adX1");
    writeFile(d + ".velquin-resize-d3adX1/Demo.vz9", "half a conversion");
    QDir().mkpath(d + ".velquin-resize-l1veX2");
    fw::FolderLock live;
    ASSERT_TRUE(live.TryLock(d + ".velquin-resize-l1veX2"));
    QDir().mkpath(d + ".velquin-closed-Demo_0.tmp-0/Resource");
    fw::FileGroup staging;
    ASSERT_TRUE(staging.Write(d + "keep.bin", "next"));

    EXPECT_TRUE(fw::SweepAbandonedEntries(d));
    const QStringList left = transientIn(d);
    EXPECT_FALSE(left.contains(".velquin-tmp-abc-1"));
    EXPECT_FALSE(left.contains(".velquin-font-1A_8x16.bin"));
    EXPECT_FALSE(left.contains(".velquin-resize-d3adX1"));
    EXPECT_FALSE(left.contains(".velquin-closed-Demo_0.tmp-0"));
    EXPECT_TRUE(left.contains(".velquin-tmp-held-2"));
    EXPECT_TRUE(left.contains(".velquin-resize-l1veX2"));
    EXPECT_TRUE(left.contains(".velquin-journal"));
    EXPECT_EQ(left.filter(".velquin-group-").size(), 2) << "the marker and the staged file of the live group";
    ::close(held);
    ASSERT_TRUE(staging.Commit());
    EXPECT_EQ(readFile(d + "keep.bin"), "next");
}

// A temporary file of WriteFileAtomic is held while it is written: a sweep
// by another program meanwhile cannot take it.
TEST(FileGroup, AWriteInProgressSurvivesASweep)
{
    TempFolder tmp;
    const QString d = tmp.path();
    static QString s_folder;
    s_folder = d;
    static int s_sweeps = 0;
    s_sweeps = 0;
    fw::SetDurabilityObserver([](const char* event, const QString& path) {
        // At the sync of the temporary file, before its rename.
        if (std::strcmp(event, "sync") == 0 && QFileInfo(path).fileName().startsWith(".velquin-tmp-")) {
            fw::SweepAbandonedEntries(s_folder);
            ++s_sweeps;
        }
    });
    const bool written = fw::WriteFileAtomic(d + "data.bin", QByteArray(1000, 'x'));
    fw::SetDurabilityObserver(nullptr);
    EXPECT_EQ(s_sweeps, 1);
    EXPECT_TRUE(written);
    EXPECT_EQ(readFile(d + "data.bin"), QByteArray(1000, 'x'));
}

} // namespace file_group_test
