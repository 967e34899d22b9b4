// A synchronisation stopped at each of its steps, as a kill would stop it,
// and the recovery that follows: the destination is whole old or whole new.
#include "app/core/CCorvaneApp.h"
#include "project/CProjectFileSync.h"
#include "project/CProjectManager.h"

#include "ProjectFolderSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// A saved folder "Demo" and a working copy "Demo_0.tmp" that differs from
// it in every way a save knows: a changed file, a new one, a deleted one,
// a new animation folder and the project file.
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
    put("Demo_0.tmp/Resource/Animations/ANI002/F0.bmp", "new animation frame 0");
    put("Demo_0.tmp/Resource/Animations/ANI002/F1.bmp", "new animation frame 1");
}

struct Location {
    TempFolder tmp;
    CProjectManager p;
    CProjectFileSync sync{&p};
    QString saved() const { return tmp.path() + "Demo"; }
    Location()
    {
        makeFixture(tmp.path());
        p.m_strLocation = tmp.path();
        p.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
        p.m_strProjectName = QStringLiteral("Demo");
    }
};

using Step = CProjectFileSync::Step;

} // namespace

TEST(SyncJournal, AStopAtAnyStepRecoversToTheWholeOldOrTheWholeNewState)
{
    OutputRecorder output;
    Location reference;
    const QStringList before = ContentListing(reference.saved());
    ASSERT_TRUE(reference.sync.SyncResourceTree(0));
    const QStringList after = ContentListing(reference.saved());
    ASSERT_NE(before, after);

    struct Case {
        const char* what;
        Step step;
        int occurrence; // of that step
        bool rolledForward;
    };
    const Case cases[] = {
        {"before staging ends", Step::Staged, 2, false},
        {"staged, before the journal", Step::StagingDone, 1, false},
        {"after the journal is written", Step::JournalWritten, 1, true},
        {"in the middle of the renames", Step::Renamed, 2, true},
        {"after the renames, before the deletion", Step::Renamed, 5, true},
        {"after the deletion", Step::Deleted, 1, true},
        {"before the journal is removed", Step::Applied, 1, true},
    };
    for (const Case& c : cases) {
        Location l;
        int seen = 0;
        l.sync.m_stepHook = [&](Step s, int) { return !(s == c.step && ++seen == c.occurrence); };
        EXPECT_FALSE(l.sync.SyncResourceTree(0)) << c.what;
        ASSERT_EQ(seen, c.occurrence) << c.what;
        EXPECT_TRUE(QFileInfo::exists(l.saved() + "/.velquin-journal") == (c.step != Step::Staged && c.step != Step::StagingDone))
            << c.what;
        EXPECT_NE(ContentListing(l.saved()), c.rolledForward ? after : before) << c.what << ": left part way";

        EXPECT_TRUE(CProjectFileSync::RecoverFolder(l.saved())) << c.what;
        EXPECT_EQ(ContentListing(l.saved()), c.rolledForward ? after : before) << c.what;
        // A second recovery finds nothing left to do.
        EXPECT_TRUE(CProjectFileSync::RecoverFolder(l.saved())) << c.what;
        EXPECT_EQ(ContentListing(l.saved()), c.rolledForward ? after : before) << c.what;
        // The next save starts from a whole state and ends in the new one.
        l.sync.m_stepHook = {};
        EXPECT_TRUE(l.sync.SyncResourceTree(0)) << c.what;
        EXPECT_EQ(ContentListing(l.saved()), after) << c.what;
    }
}

TEST(SyncJournal, ATornJournalWasNeverTheCommit)
{
    OutputRecorder output;
    Location l;
    const QStringList before = ContentListing(l.saved());
    l.sync.m_stepHook = [](Step s, int) { return s != Step::JournalWritten; };
    EXPECT_FALSE(l.sync.SyncResourceTree(0));
    const QString journal = l.saved() + "/.velquin-journal";
    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray whole = f.readAll();
    for (const QByteArray& torn : {whole.left(whole.size() - 3), whole.left(whole.indexOf('\n') + 1),
                                   QByteArray("R ..%2F..%2Fescape x\nEND 1\n")}) {
        ASSERT_TRUE(writeFile(journal, torn));
        EXPECT_TRUE(CProjectFileSync::RecoverFolder(l.saved()));
        EXPECT_EQ(ContentListing(l.saved()), before) << torn.toStdString();
    }
}

TEST(SyncJournal, NothingChangedWritesNothing)
{
    Location l;
    ASSERT_TRUE(l.sync.SyncResourceTree(0));
    int steps = 0;
    l.sync.m_stepHook = [&](Step, int) { return ++steps > 0; };
    const QStringList before = ChecksumListing(l.saved());
    EXPECT_TRUE(l.sync.SyncResourceTree(0));
    EXPECT_EQ(steps, 0) << "no staging, no journal";
    EXPECT_EQ(ChecksumListing(l.saved()), before);
}

TEST(SyncJournal, TemporaryFilesOfAKilledRunAreNeverProjectData)
{
    OutputRecorder output;
    Location l;
    // What a killed editor leaves in its working copy: a temporary file of
    // an atomic write.
    ASSERT_TRUE(writeFile(l.tmp.path() + "Demo_0.tmp/Resource/Pages/.velquin-tmp-abc", "cut short"));
    ASSERT_TRUE(writeFile(l.saved() + "/Resource/Pages/.velquin-stage-7", "staged, never committed"));
    ASSERT_TRUE(l.sync.SyncResourceTree(0));
    EXPECT_FALSE(QFileInfo::exists(l.saved() + "/Resource/Pages/.velquin-tmp-abc"));
    EXPECT_FALSE(QFileInfo::exists(l.saved() + "/Resource/Pages/.velquin-stage-7"));
}

// The files a synchronisation replaces or deletes are put aside and deleted
// after it, on a thread of the synchroniser: gone once it has ended, and
// never project data for a recovery or the next save.
TEST(SyncJournal, ReplacedFilesAreDeletedAfterTheSave)
{
    OutputRecorder output;
    Location l;
    const QString trash = l.saved() + "/.velquin-trash";
    {
        CProjectFileSync sync(&l.p);
        ASSERT_TRUE(sync.SyncResourceTree(0));
    }
    EXPECT_FALSE(QFileInfo::exists(trash));
    EXPECT_EQ(QDir(l.saved() + "/Resource/Pages").entryList(QDir::Files | QDir::Hidden),
              (QStringList{"PG0000", "PG0001", "PG0003"}));

    // Left by a killed run: removed by the next recovery.
    ASSERT_TRUE(QDir().mkpath(trash));
    ASSERT_TRUE(writeFile(trash + "/x-1", "old page"));
    EXPECT_TRUE(CProjectFileSync::RecoverFolder(l.saved()));
    EXPECT_FALSE(QFileInfo::exists(trash));
}
