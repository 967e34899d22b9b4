// A group of files replaced as a whole on a disk whose file system keeps
// no permissions (every file shows the mount's owner and modes 0777): a
// kill at any instant leaves the whole old or the whole new group once the
// next use has swept the folders, as on a file system that keeps them.
#include "fw/files/AtomicFile.h"
#include "fw/files/FileGroup.h"
#include "fw/files/FileJournal.h"

#include "FixedModesDisk.h"
#include "ForgedGroup.h"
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

// Two folders of the disk, a "home" one with three files and one below it
// with two (a journal there acts on no folder beside its own); the new
// state changes four of them, adds one and removes one.
struct Fixture {
    QString root;
    QString a() const { return root + "a/"; }
    QString b() const { return a() + "b/"; }

    void prepare() const
    {
        QDir(root + "a").removeRecursively();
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

namespace file_group_on_a_fixed_modes_disk_test {

// A journal on such a disk may have been written by anyone: one found in a
// folder there (a left-over working copy on a stick) acts only on that
// folder and the folders below it on the same disk, in either form it names
// them; one that names any other (a user's font folder in their home, a
// folder beside it) is refused and told, and changes nothing. A journal
// that lies where permissions hold acts on a folder of the disk as before.
TEST(FileGroupOnAFixedModesDisk, AJournalThereActsOnlyOnItsOwnFolderAndThoseBelow)
{
    testsupport::FixedModesDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no disk that keeps no permissions: " << disk.why;
    testsupport::TempFolder keeping;
    const QString home = keeping.path() + "Font/";
    const QString copy = disk.folder + "Demo_0.tmp/";
    const QString below = copy + "Resource/Font/";
    const QString beside = disk.folder + "Other/";
    enum class Where { OffTheDisk, Beside, BelowByPath, BelowByIdentity };
    struct Row {
        const char* what;
        Where names;
        bool journalOnTheDisk;
        bool carriedOut;
    };
    const Row rows[] = {
        {"a folder off the disk (a font folder in a home)", Where::OffTheDisk, true, false},
        {"a folder beside its own on the disk", Where::Beside, true, false},
        {"a folder below its own, by its path from there", Where::BelowByPath, true, true},
        {"a folder below its own, by its path and identity", Where::BelowByIdentity, true, true},
        {"a journal where permissions hold, naming a folder of the disk", Where::Beside, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QDir(copy).removeRecursively();
        QDir(beside).removeRecursively();
        QDir(home).removeRecursively();
        for (const QString& folder : {below, beside, home})
            ASSERT_TRUE(QDir().mkpath(folder));
        const QString journalFolder = row.journalOnTheDisk ? copy : home;
        const QString target = row.names == Where::OffTheDisk ? home
                               : row.names == Where::Beside  ? beside
                                                             : below;
        for (const char* name : {"A16.bin", "B16.bin"})
            ASSERT_TRUE(writeFile(target + name, "a built font's file"));
        QByteArray named;
        switch (row.names) {
        case Where::BelowByPath: named = testsupport::groupBelow("Resource/Font"); break;
        default: named = testsupport::groupFolder(target); break;
        }
        const QString id = "planted1";
        const QByteArray journal = testsupport::groupJournalBelowOf(
            id, {testsupport::groupBelow(""), named},
            {testsupport::groupRemoval(1, "A16.bin"), testsupport::groupRemoval(1, "B16.bin")});
        // Planted as anyone may write a file there; where permissions hold,
        // as the program writes one.
        ASSERT_TRUE(row.journalOnTheDisk ? writeFile(journalFolder + testsupport::groupJournal(id), journal)
                                         : fw::WriteJournalFile(journalFolder + testsupport::groupJournal(id), journal));
        ASSERT_TRUE(writeFile(journalFolder + testsupport::groupMarker(id), testsupport::groupMarkerUp(0)));

        testsupport::ToldGroupOutcomes told;
        fw::FileGroupScope scope;
        scope.AddTree(copy).AddFolder(home).AddFolder(beside);
        fw::SweepAbandonedEntries(journalFolder, scope);
        const auto& list = testsupport::ToldGroupOutcomes::list();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(journalFolder + testsupport::groupJournal(id)));
        for (const char* name : {"A16.bin", "B16.bin"})
            EXPECT_EQ(QFileInfo::exists(target + name), !row.carriedOut) << name;
        if (row.carriedOut) {
            EXPECT_EQ(list[0].what, fw::FileGroupOutcome::What::Finished);
        } else {
            EXPECT_EQ(list[0].what, fw::FileGroupOutcome::What::Refused);
            EXPECT_EQ(list[0].why, fw::FileGroupRefusal::OffItsFolder);
            EXPECT_EQ(list[0].name, target);
        }
    }
}

} // namespace file_group_on_a_fixed_modes_disk_test
