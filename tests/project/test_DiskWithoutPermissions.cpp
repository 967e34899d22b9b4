// A project on a disk whose file system keeps no permissions (NTFS through
// FUSE or FAT, mounted with fixed modes 0777, as a stick is): a save killed
// at any of its renames is finished at the next open there, as on a file
// system that keeps permissions; on the latter a journal others may write
// is still refused. A refused journal whose renames were all done says the
// folder holds that save whole.
#include "app/core/CCorvaneApp.h"
#include "fw/files/FileJournal.h"
#include "project/CProjectFileSync.h"
#include "project/CProjectManager.h"

#include "ProjectFolderSupport.h"
#include "FixedModesDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace disk_without_permissions_test {

using testsupport::FixedModesDisk;
using testsupport::TempFolder;
using testsupport::runProgram;
using testsupport::writeFile;

namespace {

const QString kHelper = QStringLiteral(SAVE_KILL_HELPER);

struct State {
    QStringList saved;
    QStringList mirror;
    bool operator==(const State&) const = default;
};

State stateOf(const QString& location)
{
    return {ContentListing(location + "Demo"), ContentListing(location + "Demo.bak")};
}

bool holdsUnfinished(const QStringList& listing)
{
    return std::any_of(listing.begin(), listing.end(), [](const QString& l) { return l.contains(".velquin-"); });
}

} // namespace

// The real save of a project, killed at each rename of its mirror and of
// its saved folder, and the next open of it, on both kinds of disk: the
// open finishes the save (the saved folder and its mirror each whole and
// new, or the saved folder not yet begun), and keeps nothing aside.
// Every rename of the save is killed on the disk, the even ones by one half
// and the odd ones by the other, so that each half stays within a test's
// time on a machine of two cores (a disk through FUSE is slow).
class DiskWithoutPermissionsKills : public ::testing::TestWithParam<int> {};

TEST_P(DiskWithoutPermissionsKills, ASaveKilledAtEveryRenameIsFinishedAtTheNextOpen)
{
    const int half = GetParam();
    FixedModesDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no disk that keeps no permissions: " << disk.why;
    TempFolder keeping;
    struct Place {
        const char* what;
        QString folder;
    };
    std::vector<Place> places{Place{disk.type.c_str(), disk.folder}};
    if (half == 0)
        places.insert(places.begin(), Place{"a file system that keeps permissions", keeping.path()});
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        const QString base = place.folder + "base/";
        QDir().mkpath(base);
        ASSERT_EQ(runProgram(kHelper, {"make", base}), 0);
        const State old = stateOf(base);
        const QString reference = place.folder + "reference/";
        ASSERT_EQ(runProgram("cp", {"-r", base, reference}), 0);
        QByteArray out;
        ASSERT_EQ(runProgram(kHelper, {"save", reference, "0"}, &out), 0) << out.toStdString();
        const State fresh = stateOf(reference);
        ASSERT_NE(old.saved, fresh.saved);
        ASSERT_NE(old.mirror, fresh.mirror);
        // The renames the whole save made, by their step numbers: on the
        // disk this half's of them; on the file system that keeps
        // permissions, whose kills the save kill test covers at length,
        // every fourth.
        QStringList plan;
        int renames = 0;
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() != 3 || f[0] != "T" || f[2].toInt() != int(CProjectFileSync::Step::Renamed))
                continue;
            const int rename = renames++;
            if (place.folder == disk.folder ? rename % 2 == half : rename % 4 == 0)
                plan << QString::number(plan.size()) + " " + QString::fromLatin1(f[1]) + " 0";
        }
        RecordProperty(place.folder == disk.folder ? "kills_on_the_disk" : "kills_elsewhere", int(plan.size()));
        ASSERT_GT(plan.size(), 5);
        QFile planFile(place.folder + "plan");
        ASSERT_TRUE(planFile.open(QIODevice::WriteOnly));
        planFile.write((plan.join('\n') + '\n').toUtf8());
        planFile.close();
        const QString runs = place.folder + "runs/";
        QDir().mkpath(runs);

        QProcess helper;
        helper.start(kHelper, {"kills", base, runs, planFile.fileName()});
        QByteArray pending;
        int reported = 0;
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
                const QString at = "kill at step " + plan[f[1].toInt()].split(u' ')[1];
                EXPECT_EQ(f[2], "1") << at.toStdString() << ": the save was not killed";
                EXPECT_EQ(f[4], "0") << at.toStdString() << ": the next open failed";
                const QString runFolder = runs + QString::fromLatin1(f[1]) + '/';
                const State s = stateOf(runFolder);
                EXPECT_FALSE(holdsUnfinished(s.saved) || holdsUnfinished(s.mirror))
                    << at.toStdString() << ": a save kept aside unfinished";
                EXPECT_EQ(s.mirror, fresh.mirror) << at.toStdString();
                EXPECT_TRUE(s.saved == fresh.saved || s.saved == old.saved) << at.toStdString() << ": mixed";
                QDir(runFolder).removeRecursively();
            }
        }
        EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().right(2000).toStdString();
        EXPECT_EQ(reported, plan.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Halves, DiskWithoutPermissionsKills, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("EvenRenames") : std::string("OddRenames");
                         });

namespace {

// A saved folder "Demo" and a working copy "Demo_0.tmp" in `location` that
// differ by changed, added and deleted files.
void makeFixture(const QString& location)
{
    const auto put = [&](const QString& relative, const QByteArray& bytes) {
        const QString path = location + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(writeFile(path, bytes));
    };
    put("Demo/Demo.vz9", "old project file");
    put("Demo/Resource/Pages/PG0000", "same page");
    put("Demo/Resource/Pages/PG0001", "old page one");
    put("Demo/Resource/Pages/PG0002", "page deleted by the save");
    put("Demo/Resource/Icons/DI0001.bmp", "old icon");
    put("Demo_0.tmp/Demo.vz9", "new project file");
    put("Demo_0.tmp/Resource/Pages/PG0000", "same page");
    put("Demo_0.tmp/Resource/Pages/PG0001", "new page one");
    put("Demo_0.tmp/Resource/Pages/PG0003", "page added");
    put("Demo_0.tmp/Resource/Icons/DI0001.bmp", "new icon");
}

struct Location {
    CProjectManager p;
    CProjectFileSync sync{&p};
    QString folder;
    QString saved() const { return folder + "Demo"; }
    explicit Location(const QString& at) : folder(at)
    {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        makeFixture(folder);
        p.m_strLocation = folder;
        p.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
        p.m_strProjectName = QStringLiteral("Demo");
    }
    ~Location()
    {
        sync.WaitForReplacedFiles();
        QDir(folder).removeRecursively();
    }
};

using Step = CProjectFileSync::Step;

void addBits(const QString& path, mode_t bits)
{
    struct stat st;
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), (st.st_mode & 07777) | bits), 0);
}

} // namespace

// The recovery of a save stopped in its renames, by the kind of disk and
// what may have changed its journal: each line says what is true of the
// folder.
TEST(DiskWithoutPermissions, AJournalIsJudgedByWhatItsFileSystemCanHold)
{
    theApp.m_editorState.m_nLanguage = 0;
    FixedModesDisk disk;
    TempFolder keeping;
    enum class Outcome { Finished, CutShort, Whole };
    struct Case {
        const char* what;
        bool onDisk;           // else on a file system that keeps permissions
        int renames;           // the stop: after that many renames (-1: after all of them)
        bool othersMayWrite;   // the journal made writable by its group and all
        Outcome outcome;
        bool otherMachine = false; // the journal's writer line made another machine's
    };
    const Case cases[] = {
        {"a disk without permissions, after one rename", true, 1, false, Outcome::Finished},
        {"a disk without permissions, after the renames", true, -1, false, Outcome::Finished},
        {"a disk without permissions, its journal made writable", true, 2, true, Outcome::Finished},
        {"a disk without permissions, the journal of another machine", true, 2, false, Outcome::CutShort, true},
        {"a disk that keeps permissions, after one rename", false, 1, false, Outcome::Finished},
        {"a disk that keeps permissions, journal writable by others", false, 2, true, Outcome::CutShort},
        {"a disk that keeps permissions, journal writable by others, all renames done", false, -1, true,
         Outcome::Whole},
    };
    int skipped = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.onDisk && !disk.mounted()) {
            ++skipped;
            continue;
        }
        OutputRecorder output;
        Location reference((c.onDisk ? disk.folder : keeping.path()) + "reference/");
        ASSERT_TRUE(reference.sync.SyncResourceTree(0));
        const QStringList after = ContentListing(reference.saved());
        int renames = 0;
        {
            Location count((c.onDisk ? disk.folder : keeping.path()) + "count/");
            count.sync.m_stepHook = [&](Step s, int) {
                renames += s == Step::Renamed;
                return true;
            };
            ASSERT_TRUE(count.sync.SyncResourceTree(0));
        }
        ASSERT_GE(renames, 3);
        Location l((c.onDisk ? disk.folder : keeping.path()) + "run/");
        const int stopAt = c.renames < 0 ? renames : c.renames;
        int seen = 0;
        l.sync.m_stepHook = [&](Step s, int) { return !(s == Step::Renamed && ++seen == stopAt); };
        EXPECT_FALSE(l.sync.SyncResourceTree(0));
        l.sync.m_stepHook = {};
        l.sync.WaitForReplacedFiles();
        const QString journal = l.saved() + "/.velquin-journal";
        ASSERT_TRUE(QFileInfo::exists(journal));
        if (c.othersMayWrite)
            addBits(journal, S_IWGRP | S_IWOTH);
        if (c.otherMachine) {
            QList<QByteArray> journalLines = testsupport::readFile(journal).split('\n');
            journalLines[1] = "writer elsewhere " + journalLines[1].split(' ').last();
            ASSERT_TRUE(writeFile(journal, journalLines.join('\n')));
        }

        output.lines.clear();
        EXPECT_TRUE(CProjectFileSync::RecoverFolder(l.saved()));
        const QStringList lines = output.all();
        if (lines.size() != 1) {
            ADD_FAILURE() << "one line, not: " << lines.join('\n').toStdString();
            continue;
        }
        EXPECT_FALSE(QFileInfo::exists(journal));
        switch (c.outcome) {
        case Outcome::Finished:
            EXPECT_EQ(lines[0], "WARNING:A save into " + l.saved() + " that was cut short has been finished");
            EXPECT_EQ(ContentListing(l.saved()), after);
            break;
        case Outcome::CutShort:
            EXPECT_TRUE(lines[0].startsWith("ERROR:The folder " + l.saved() +
                                            " holds a save that was cut short and is not finished ("))
                << lines[0].toStdString();
            EXPECT_TRUE(lines[0].contains(c.otherMachine ? "another folder, or by another user or machine"
                                                         : "others may write"))
                << lines[0].toStdString();
            EXPECT_TRUE(QFileInfo::exists(l.saved() + "/.velquin-unfinished-journal"));
            EXPECT_NE(ContentListing(l.saved()), after);
            break;
        case Outcome::Whole:
            // Every file of the save is in place; the page it was to delete
            // is not, as the journal was not carried out.
            EXPECT_EQ(lines[0], "WARNING:The save journal " + journal + " was not carried out (others may write " +
                                    journal + "), but every file of its save was already in place: the folder " +
                                    l.saved() + " holds that save whole. The journal has been removed. The save was "
                                    "to delete " + l.saved() + "/Resource/Pages/PG0002, which are still there.");
            QStringList withDeleted = ContentListing(l.saved());
            withDeleted.removeIf([](const QString& line) { return line.startsWith("Resource/Pages/PG0002"); });
            EXPECT_EQ(withDeleted, after);
            break;
        }
    }
    if (skipped)
        GTEST_SKIP() << skipped << " rows need a disk that keeps no permissions: " << disk.why;
}

} // namespace disk_without_permissions_test
