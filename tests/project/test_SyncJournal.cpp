// A synchronisation stopped at each of its steps, as a kill would stop it,
// and the recovery that follows: the destination is whole old or whole new.
#include "app/core/CCorvaneApp.h"
#include "project/CProjectFileSync.h"
#include "project/CProjectManager.h"
#include "project/ProjectTexts.h"
#include "project/WorkingCopyNote.h"
#include "fw/files/FolderNote.h"

#include "ProjectFolderSupport.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace sync_journal_test {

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

// A save of another machine cut in the middle of its renames, as it may
// still be running there (its note fresh on the disk's clock): neither a
// recovery nor a save here finishes, undoes or clears it, and each says a
// save is under way there. Once its note has gone its freshness without a
// rewrite, the save is one that was cut short, and is finished.
TEST(SyncJournal, ASaveAnotherMachineMayStillRunIsLeftAlone)
{
    OutputRecorder output;
    Location reference;
    ASSERT_TRUE(reference.sync.SyncResourceTree(0));
    const QStringList after = ContentListing(reference.saved());
    Location l;
    int renames = 0;
    l.sync.m_stepHook = [&](Step s, int) { return !(s == Step::Renamed && ++renames == 2); };
    EXPECT_FALSE(l.sync.SyncResourceTree(0));
    l.sync.m_stepHook = {};
    ASSERT_TRUE(QFileInfo::exists(l.saved() + "/.velquin-journal"));

    struct Hooks {
        qint64 disk = QDateTime::currentMSecsSinceEpoch();
        Hooks()
        {
            fw::MachineIdsHook() = [] { return fw::MachineIds{"id-here", "boot-here"}; };
            fw::DiskTimeHook() = [this](const QString&) { return disk; };
        }
        ~Hooks()
        {
            fw::MachineIdsHook() = {};
            fw::DiskTimeHook() = {};
        }
    } hooks;
    WorkingCopyNote writer;
    writer.machine = "lab-b";
    writer.user = "someone";
    writer.process = 4242;
    writer.time = hooks.disk;
    writer.machineId = "id-there";
    writer.bootId = "boot-there";
    ASSERT_TRUE(writeFile(l.saved() + "/" + kSaveNoteName, SaveNoteText(writer)));
    const QStringList held = NamesBelow(l.saved());
    const QStringList contents = ContentListing(l.saved());
    output.lines.clear();
    EXPECT_FALSE(CProjectFileSync::RecoverFolder(l.saved()));
    EXPECT_FALSE(l.sync.SyncResourceTree(0)) << "a save here";
    EXPECT_EQ(NamesBelow(l.saved()), held);
    EXPECT_EQ(ContentListing(l.saved()), contents);
    const QString refused = GetProjectText(ProjectText::SaveUnderWayRefused,
                                           l.saved(), GetProjectText(ProjectText::HeldOnMachine,
                                                                     {"lab-b", "someone", "4242"}));
    EXPECT_EQ(output.all().count(refused), 2) << output.all().join('\n').toStdString();

    hooks.disk += kWorkingCopyNoteFreshness.count() + 60 * 1000;
    EXPECT_TRUE(CProjectFileSync::RecoverFolder(l.saved()));
    EXPECT_EQ(ContentListing(l.saved()), after);
    EXPECT_FALSE(QFileInfo::exists(l.saved() + "/" + kSaveNoteName));
    EXPECT_FALSE(QFileInfo::exists(l.saved() + "/.velquin-journal"));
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

// The deletion of what a save replaced runs after it; the next save does
// not wait for it, however long it takes (here it is held until the next
// save has ended, as on a slow disk), and both end in the state they were
// for. The wait at the end, which must come, says so.
TEST(SyncJournal, TheNextSaveDoesNotWaitForTheLastOnesDeletion)
{
    theApp.m_editorState.m_nLanguage = 0;
    OutputRecorder output;
    Location l;
    using namespace std::chrono;
    // Held until let go below; the limit only ends a test gone wrong.
    constexpr auto kLongestHold = seconds(120);
    std::atomic<bool> released = false;
    std::atomic<int> deletions = 0;
    l.sync.m_trashRemovalHook = [&](const QString&) {
        const auto start = steady_clock::now();
        while (!released && steady_clock::now() - start < kLongestHold)
            std::this_thread::sleep_for(milliseconds(1));
        ++deletions;
    };
    const QString working = l.tmp.path() + "Demo_0.tmp";
    const auto timedSync = [&] {
        const auto start = steady_clock::now();
        EXPECT_TRUE(l.sync.SyncResourceTree(0));
        return duration_cast<microseconds>(steady_clock::now() - start).count() / 1000.0;
    };
    const double first = timedSync();
    ASSERT_TRUE(writeFile(working + "/Resource/Pages/PG0001", "newer page one"));
    ASSERT_TRUE(QFile::remove(working + "/Resource/Pages/PG0003"));
    const double second = timedSync();
    EXPECT_EQ(deletions.load(), 0) << "the second save waited for the first one's deletion";
    EXPECT_LT(second, 60000.0) << "the second save waited for the first one's deletion";
    EXPECT_EQ(ContentListing(l.saved()), ContentListing(working));

    output.lines.clear();
    // Let go only once the wait has begun and said so.
    std::thread releaser([&] {
        const auto start = steady_clock::now();
        while (output.all().isEmpty() && steady_clock::now() - start < kLongestHold)
            std::this_thread::sleep_for(milliseconds(1));
        released = true;
    });
    EXPECT_TRUE(l.sync.WaitForReplacedFiles());
    releaser.join();
    EXPECT_EQ(deletions.load(), 2);
    EXPECT_EQ(output.all(), QStringList{"The files replaced by the last save are still being deleted: waiting for "
                                        "that to end"});
    EXPECT_FALSE(l.sync.WaitForReplacedFiles()) << "nothing left to wait for";
    EXPECT_TRUE(QDir(l.saved()).entryList({".velquin-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    std::printf("first save %.1f ms, the next save %.1f ms while the first one's deletion was held\n", first, second);
    testing::Test::RecordProperty("next_save_ms", static_cast<int>(second));
}

namespace {

// A saved folder "Demo" with a journal of a save stopped right after it was
// written, and beside it a folder "outside" that no recovery may touch, with
// a link to it inside the project.
struct HostileJournal : Location {
    QString outside() const { return tmp.path() + "outside"; }
    QString journal() const { return saved() + "/.velquin-journal"; }
    HostileJournal()
    {
        theApp.m_editorState.m_nLanguage = 0;
        QDir().mkpath(outside());
        EXPECT_TRUE(writeFile(outside() + "/victim", "a file of the user's own"));
        EXPECT_TRUE(writeFile(outside() + "/replaced", "another file of the user's own"));
        EXPECT_TRUE(QFile::link(outside(), saved() + "/Resource/Pages/link"));
        sync.m_stepHook = [](Step s, int) { return s != Step::JournalWritten; };
        EXPECT_FALSE(sync.SyncResourceTree(0));
        sync.m_stepHook = {};
        ownJournal = testsupport::readFile(journal());
        // A link named as the icon-library folders are.
        EXPECT_TRUE(QFile::link(outside(), saved() + "/Resource/Icons/ICO001"));
    }
    // This program's journal with one more line before its end.
    QByteArray ownJournalWith(const QByteArray& line) const
    {
        QList<QByteArray> lines = ownJournal.split('\n');
        lines.removeLast(); // after the last "\n"
        const QByteArray end = lines.takeLast();
        const int count = end.mid(4).toInt() + 1;
        lines << line << "END " + QByteArray::number(count) << QByteArray();
        return lines.join('\n');
    }
    QByteArray ownJournal;
};

} // namespace

// A journal in a project folder that came from elsewhere is carried out
// only when this program wrote it, as this user on this machine, and then
// only on names inside the folder: nothing outside changes, through a link
// or by a name.
TEST(SyncJournal, AJournalActsOnlyInsideItsOwnFolder)
{
    struct Case {
        const char* what;
        std::function<QByteArray(const HostileJournal&)> journal;
        const char* reason;
    };
    const Case cases[] = {
        {"an older program's journal deleting through a link",
         [](const HostileJournal&) { return QByteArray("velquin-sync 1\nD Resource/Pages/link/victim\nEND 1\n"); },
         "not a whole save journal"},
        {"an older program's journal replacing through a link",
         [](const HostileJournal&) {
             return QByteArray("velquin-sync 1\nR Resource/Pages/.velquin-stage-0 Resource/Pages/link/replaced\nEND 1\n");
         },
         "not a whole save journal"},
        {"its own journal deleting through a link",
         [](const HostileJournal& h) { return h.ownJournalWith("D Resource/Pages/link/victim"); },
         "Resource/Pages/link/victim"},
        {"its own journal renaming onto a name behind a link",
         [](const HostileJournal& h) {
             return h.ownJournalWith("R Resource/Pages/.velquin-stage-0 Resource/Pages/link/replaced");
         },
         "Resource/Pages/link/replaced"},
        {"its own journal renaming from behind a link",
         [](const HostileJournal& h) { return h.ownJournalWith("R Resource/Pages/link/victim Resource/Pages/PG0000"); },
         "Resource/Pages/link/victim"},
        {"its own journal entering a link of a folder's name",
         [](const HostileJournal& h) { return h.ownJournalWith("D Resource/Icons/ICO001/victim"); },
         "Resource/Icons/ICO001/victim"},
        {"a name climbing out",
         [](const HostileJournal& h) { return h.ownJournalWith("D ..%2Foutside%2Fvictim"); }, "../outside/victim"},
        {"an absolute name",
         [](const HostileJournal& h) {
             return h.ownJournalWith("D " + QUrl::toPercentEncoding(h.outside() + "/victim"));
         },
         "/outside/victim"},
        {"a name outside the synchronised folders",
         [](const HostileJournal& h) { return h.ownJournalWith("D Notes%2Fdiary"); }, "Notes/diary"},
        {"a journal of another user",
         [](const HostileJournal& h) {
             QByteArray j = h.ownJournal;
             const qsizetype at = j.indexOf("\nfolder ");
             j.insert(at, '1');
             return j;
         },
         "another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputRecorder output;
        HostileJournal h;
        ASSERT_TRUE(QDir().mkpath(h.saved() + "/Notes"));
        ASSERT_TRUE(writeFile(h.saved() + "/Notes/diary", "the user's own"));
        ASSERT_TRUE(writeFile(h.journal(), c.journal(h)));
        output.lines.clear();
        const QStringList outside = ChecksumListing(h.outside());
        const QStringList before = ChecksumListing(h.saved());
        const QStringList notes = ChecksumListing(h.saved() + "/Notes");

        EXPECT_TRUE(CProjectFileSync::RecoverFolder(h.saved()));
        EXPECT_EQ(ChecksumListing(h.outside()), outside);
        EXPECT_EQ(ChecksumListing(h.saved() + "/Notes"), notes);
        EXPECT_TRUE(QFileInfo(h.saved() + "/Resource/Pages/link").isSymLink());
        // Nothing of the journal was done: the folder is as it was but for
        // the journal and the staged files, which are gone.
        QStringList expected = before;
        expected.removeIf([](const QString& line) { return line.contains(".velquin-"); });
        EXPECT_EQ(ChecksumListing(h.saved()), expected);
        EXPECT_FALSE(QFileInfo::exists(h.journal()));
        const QStringList lines = output.all();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith("WARNING:The save journal " + h.journal() + " was not carried out"))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.reason))) << lines[0].toStdString();
    }
}

// A journal file that is a link is never read through, and only the link
// goes.
TEST(SyncJournal, AJournalThatIsALinkIsNeverFollowed)
{
    OutputRecorder output;
    HostileJournal h;
    const QString elsewhere = h.outside() + "/journal";
    ASSERT_TRUE(writeFile(elsewhere, h.ownJournalWith("D Resource/Pages/PG0000")));
    QFile::remove(h.journal());
    ASSERT_TRUE(QFile::link(elsewhere, h.journal()));
    output.lines.clear();
    const QStringList outside = ChecksumListing(h.outside());
    EXPECT_TRUE(CProjectFileSync::RecoverFolder(h.saved()));
    EXPECT_EQ(ChecksumListing(h.outside()), outside);
    EXPECT_TRUE(QFileInfo::exists(h.saved() + "/Resource/Pages/PG0000"));
    EXPECT_FALSE(QFileInfo(h.journal()).isSymLink());
    ASSERT_EQ(output.all().size(), 1);
    EXPECT_TRUE(output.all()[0].contains("not carried out"));
}

// A saved folder copied, renamed or moved (also to another file system)
// with the journal of a save cut short in the middle of its renames is
// finished where it now is, and says so; a copy's original is finished at
// its own recovery.
TEST(SyncJournal, AFolderMovedOrCopiedWithTheJournalOfASaveCutShortIsFinishedWhereItNowIs)
{
    theApp.m_editorState.m_nLanguage = 0;
    OutputRecorder output;
    Location reference;
    ASSERT_TRUE(reference.sync.SyncResourceTree(0));
    const QStringList after = ContentListing(reference.saved());
    TempFolder elsewhere;
    struct Case {
        const char* what;
        const char* program;
        bool keepsOriginal;
    };
    for (const Case c : {Case{"copied", "cp", true}, Case{"renamed", "mv", false},
                         Case{"moved to another file system", "mv", false}}) {
        SCOPED_TRACE(c.what);
        Location l;
        int renames = 0;
        l.sync.m_stepHook = [&](Step s, int) { return !(s == Step::Renamed && ++renames == 2); };
        EXPECT_FALSE(l.sync.SyncResourceTree(0));
        // The files an earlier save replaced are deleted on a thread; the
        // folder is copied or moved once they are gone.
        l.sync.WaitForReplacedFiles();
        const QString moved =
            (std::strcmp(c.what, "moved to another file system") == 0 ? elsewhere.path() : l.tmp.path()) + "Moved";
        QStringList args = {l.saved(), moved};
        if (c.keepsOriginal)
            args.prepend("-a");
        ASSERT_EQ(QProcess::execute(c.program, args), 0);
        ASSERT_TRUE(QFileInfo::exists(moved + "/.velquin-journal"));

        output.lines.clear();
        EXPECT_TRUE(CProjectFileSync::RecoverFolder(moved));
        EXPECT_EQ(ContentListing(moved), after);
        EXPECT_EQ(output.all(), QStringList{"WARNING:A save into " + moved + " that was cut short has been finished"});
        if (c.keepsOriginal) {
            EXPECT_TRUE(CProjectFileSync::RecoverFolder(l.saved()));
            EXPECT_EQ(ContentListing(l.saved()), after);
        }
        QDir(moved).removeRecursively();
    }
}

// The journal of a save that others could have changed (its group or all
// may write it) is not carried out, and says so; the journal a save
// writes is the user's alone whatever the umask, and is carried out.
TEST(SyncJournal, AJournalOthersMayWriteIsNotCarriedOut)
{
    theApp.m_editorState.m_nLanguage = 0;
    OutputRecorder output;
    for (const mode_t umask : {mode_t(0002), mode_t(0000)}) {
        for (const bool othersMayWrite : {false, true}) {
            SCOPED_TRACE(std::to_string(umask) + (othersMayWrite ? ", made writable by the group" : ""));
            Location l;
            const QStringList before = ContentListing(l.saved());
            l.sync.m_stepHook = [](Step s, int) { return s != Step::JournalWritten; };
            const mode_t was = ::umask(umask);
            EXPECT_FALSE(l.sync.SyncResourceTree(0));
            ::umask(was);
            const QString journal = l.saved() + "/.velquin-journal";
            struct stat st;
            ASSERT_EQ(::stat(QFile::encodeName(journal).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << "the user's alone";
            if (othersMayWrite)
                ASSERT_TRUE(QFile::setPermissions(journal, QFileInfo(journal).permissions() | QFileDevice::WriteGroup));
            output.lines.clear();
            EXPECT_TRUE(CProjectFileSync::RecoverFolder(l.saved()));
            ASSERT_EQ(output.all().size(), 1);
            if (othersMayWrite) {
                EXPECT_TRUE(output.all()[0].contains("was not carried out")) << output.all()[0].toStdString();
                EXPECT_EQ(ContentListing(l.saved()), before);
            } else {
                EXPECT_EQ(output.all()[0],
                          "WARNING:A save into " + l.saved() + " that was cut short has been finished");
            }
        }
    }
}

// A journal of this program's own form and identity whose staged entry was
// swapped for a link, or that would take a folder away, is not carried out
// at all: no link ever takes a project file's name, and nothing outside
// changes.
TEST(SyncJournal, AJournalPutsNoLinkInPlaceAndTakesNoFolderAway)
{
    // The staged name the journal gives for that target.
    const auto stagedFor = [](const QByteArray& journal, const QString& target) {
        for (const QByteArray& line : journal.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "R" && QUrl::fromPercentEncoding(parts[2]) == target)
                return QUrl::fromPercentEncoding(parts[1]);
        }
        return QString();
    };
    struct Case {
        const char* what;
        // Changes the saved folder and returns the name the refusal names.
        std::function<QString(HostileJournal&)> prepare;
    };
    const Case cases[] = {
        {"a staged page file swapped for a link",
         [&](HostileJournal& h) {
             const QString staged = stagedFor(h.ownJournal, "Resource/Pages/PG0001");
             EXPECT_FALSE(staged.isEmpty());
             EXPECT_TRUE(QFile::remove(h.saved() + "/" + staged));
             EXPECT_TRUE(QFile::link(h.outside() + "/victim", h.saved() + "/" + staged));
             return staged;
         }},
        {"a staged folder holding a link",
         [&](HostileJournal& h) {
             // The saved folder has no animations yet: the folder comes whole.
             const QString staged = stagedFor(h.ownJournal, "Resource/Animations");
             EXPECT_FALSE(staged.isEmpty());
             EXPECT_TRUE(QFile::link(h.outside(), h.saved() + "/" + staged + "/ANI002/F2.bmp"));
             return staged;
         }},
        {"a deletion of a folder",
         [&](HostileJournal& h) {
             EXPECT_TRUE(writeFile(h.journal(), h.ownJournalWith("D Resource/Icons")));
             return QStringLiteral("Resource/Icons");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputRecorder output;
        HostileJournal h;
        const QString named = c.prepare(h);
        output.lines.clear();
        const QStringList outside = ChecksumListing(h.outside());
        QStringList expected = ChecksumListing(h.saved());
        expected.removeIf([](const QString& line) { return line.contains(".velquin-"); });

        EXPECT_TRUE(CProjectFileSync::RecoverFolder(h.saved()));
        EXPECT_EQ(ChecksumListing(h.outside()), outside);
        EXPECT_EQ(ChecksumListing(h.saved()), expected) << "nothing of the journal was done";
        EXPECT_FALSE(QFileInfo(h.saved() + "/Resource/Pages/PG0001").isSymLink());
        EXPECT_EQ(testsupport::readFile(h.saved() + "/Resource/Pages/PG0001"), "old page one");
        const QStringList lines = output.all();
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith("WARNING:The save journal " + h.journal() + " was not carried out"));
        EXPECT_TRUE(lines[0].endsWith("it names " + named + ", which is no plain file of the project"))
            << lines[0].toStdString();
    }
}

namespace {

// The renames a journal lists, in their order: the staged name and the
// target, each relative to its folder.
QList<QPair<QString, QString>> renamesOf(const QByteArray& journal)
{
    QList<QPair<QString, QString>> renames;
    for (const QByteArray& line : journal.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[0] == "R")
            renames.append({QUrl::fromPercentEncoding(parts[1]), QUrl::fromPercentEncoding(parts[2])});
    }
    return renames;
}

QStringList withoutTransientEntries(QStringList listing)
{
    listing.removeIf([](const QString& line) { return line.contains(".velquin-"); });
    return listing;
}

} // namespace

// A journal that may not be carried out (who may have written it or what
// it would put in place) is never carried out. Where a kill came before
// any of its renames, nothing was changed, as its line says; where it came
// after some, the folder holds a save cut short: its line names the files
// that are new, and the journal and what it has not yet put in place stay,
// under names no recovery or save takes up, while the next save writes the
// whole project. A mirror's staged files are second names of the saved
// folder's files, and are put in place.
TEST(SyncJournal, AJournalNotCarriedOutSaysWhatTheFolderHolds)
{
    theApp.m_editorState.m_nLanguage = 0;
    Location reference;
    const QStringList before = ContentListing(reference.saved());
    ASSERT_TRUE(reference.sync.SyncResourceTree(0));
    const QStringList after = ContentListing(reference.saved());
    const QString working = reference.tmp.path() + "Demo_0.tmp/";

    enum class Outcome { Finished, NothingChanged, CutShort };
    // Changes the folder (the saved one, or the mirror with `mirror`) left
    // by the kill; the path of the staged file `staged` names, when one is
    // there, is given.
    using Tamper = std::function<void(const QString& journal, const QString& stagedFile)>;
    struct Case {
        const char* what;
        bool mirror;
        Tamper tamper;
        const char* reason; // none: finished
        // Given to every file of the working copy before the save.
        mode_t workingCopyBits = 0;
        bool needsAnotherUsersFile = false; // only root can make one
    };
    const auto chmodAdd = [](const QString& path, mode_t bits) {
        struct stat st;
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), (st.st_mode & 07777) | bits), 0);
    };
    const Case cases[] = {
        {"the journal made writable by its group", false,
         [&](const QString& j, const QString&) { chmodAdd(j, S_IWGRP); }, "others may write"},
        {"the journal of another machine", false,
         [](const QString& j, const QString&) {
             QList<QByteArray> lines = testsupport::readFile(j).split('\n');
             lines[1] = "writer elsewhere " + lines[1].split(' ').last();
             ASSERT_TRUE(writeFile(j, lines.join('\n')));
         },
         "another folder, or by another user or machine"},
        {"a staged file of another user", false,
         [](const QString&, const QString& f) { ASSERT_TRUE(testsupport::giveToAnotherUser(f)); },
         "belongs to another user", 0, true},
        {"a staged file writable by all", false,
         [&](const QString&, const QString& f) { chmodAdd(f, S_IWOTH); }, "others may write"},
        {"a staged file with a second name", false,
         [](const QString& j, const QString& f) {
             const QString outside = QFileInfo(j).absolutePath() + "/../second-name";
             ASSERT_EQ(::link(QFile::encodeName(f).constData(), QFile::encodeName(outside).constData()), 0);
         },
         "has other names"},
        {"the mirror's staged second names", true, [](const QString&, const QString&) {}, nullptr},
        // A copy takes the bits of the working copy's file, less the write
        // bit for all.
        {"working copy files the group and all may write", false, [](const QString&, const QString&) {}, nullptr,
         S_IWGRP | S_IWOTH},
    };
    struct Stop {
        const char* what;
        Step step;
        int occurrence;
    };
    const std::string noOtherUsersFiles = testsupport::whyNoOtherUsersFiles();
    std::string notTried;
    for (const Stop stop : {Stop{"before any rename", Step::JournalWritten, 1}, Stop{"after two renames", Step::Renamed, 2}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + stop.what);
            if (c.needsAnotherUsersFile && !noOtherUsersFiles.empty()) {
                notTried += std::string("\n") + c.what + ", " + stop.what + ": " + noOtherUsersFiles;
                continue;
            }
            OutputRecorder output;
            Location l;
            QString folder = l.saved();
            int seen = 0;
            const auto hook = [&](Step s, int) { return !(s == stop.step && ++seen == stop.occurrence); };
            QStringList folderBefore = before, folderAfter = after;
            if (c.workingCopyBits) {
                QDirIterator files(l.tmp.path() + "Demo_0.tmp", QDir::Files, QDirIterator::Subdirectories);
                while (files.hasNext())
                    chmodAdd(files.next(), c.workingCopyBits);
            }
            if (c.mirror) {
                // A mirror of the old state, then a save: the next mirror
                // replaces files and adds a folder.
                ASSERT_TRUE(l.sync.BackupSavedFolder());
                ASSERT_TRUE(l.sync.SyncResourceTree(0));
                l.sync.WaitForReplacedFiles();
                folder = l.saved() + ".bak";
                folderBefore = {};
                l.sync.m_stepHook = hook;
                EXPECT_FALSE(l.sync.BackupSavedFolder());
            } else {
                l.sync.m_stepHook = hook;
                EXPECT_FALSE(l.sync.SyncResourceTree(0));
            }
            l.sync.m_stepHook = {};
            l.sync.WaitForReplacedFiles();
            const QString journal = folder + "/.velquin-journal";
            const auto renames = renamesOf(testsupport::readFile(journal));
            ASSERT_GE(renames.size(), 3);
            // The last rename whose staged entry is a file.
            QString stagedFile, stagedTarget;
            for (const auto& r : renames)
                if (QFileInfo(folder + "/" + r.first).isFile())
                    stagedFile = folder + "/" + r.first, stagedTarget = r.second;
            ASSERT_FALSE(stagedFile.isEmpty());
            c.tamper(journal, stagedFile);
            const Outcome expected = !c.reason                    ? Outcome::Finished
                                     : stop.step == Step::Renamed ? Outcome::CutShort
                                                                  : Outcome::NothingChanged;
            output.lines.clear();
            const QStringList left = ContentListing(folder);

            EXPECT_TRUE(c.mirror ? CProjectFileSync::RecoverSavedFolder(l.saved())
                                 : CProjectFileSync::RecoverFolder(folder));
            const QStringList lines = output.all();
            ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
            EXPECT_FALSE(QFileInfo::exists(journal));
            switch (expected) {
            case Outcome::Finished:
                EXPECT_EQ(lines[0], "WARNING:A save into " + folder + " that was cut short has been finished");
                EXPECT_EQ(ContentListing(folder), ContentListing(l.saved()));
                EXPECT_EQ(ContentListing(l.saved()), after);
                for (const auto& r : renames) {
                    struct stat st;
                    ASSERT_EQ(::stat(QFile::encodeName(folder + "/" + r.second).constData(), &st), 0);
                    EXPECT_EQ(st.st_mode & S_IWOTH, 0u) << r.second.toStdString();
                    if (c.workingCopyBits && S_ISREG(st.st_mode))
                        EXPECT_NE(st.st_mode & S_IWGRP, 0u) << r.second.toStdString();
                }
                break;
            case Outcome::NothingChanged:
                EXPECT_TRUE(lines[0].startsWith("WARNING:The save journal " + journal +
                                                " was not carried out, nothing was changed by it"))
                    << lines[0].toStdString();
                EXPECT_TRUE(lines[0].contains(c.reason)) << lines[0].toStdString();
                EXPECT_EQ(ContentListing(folder), withoutTransientEntries(left));
                EXPECT_EQ(ContentListing(folder), folderBefore);
                break;
            case Outcome::CutShort: {
                const QString kept = folder + "/.velquin-unfinished-journal";
                const QStringList made = {folder + "/" + renames[0].second, folder + "/" + renames[1].second};
                EXPECT_TRUE(lines[0].startsWith("ERROR:The folder " + folder +
                                                " holds a save that was cut short and is not finished ("))
                    << lines[0].toStdString();
                EXPECT_TRUE(lines[0].endsWith("): " + made.join(", ") +
                                              " are new, the other files of the save are as they were. Its journal "
                                              "is kept as " + kept + ", and the new content of those other files "
                                              "beside them as \".velquin-unfinished-\" and the file's name."))
                    << lines[0].toStdString();
                EXPECT_TRUE(lines[0].contains(c.reason)) << lines[0].toStdString();
                EXPECT_TRUE(QFileInfo::exists(kept));
                const QString keptFile = folder + "/" + QFileInfo(stagedTarget).path() + "/.velquin-unfinished-" +
                                         QFileInfo(stagedTarget).fileName();
                EXPECT_EQ(testsupport::readFile(keptFile), testsupport::readFile(working + stagedTarget));
                EXPECT_NE(withoutTransientEntries(ContentListing(folder)), folderBefore);
                EXPECT_NE(withoutTransientEntries(ContentListing(folder)), folderAfter);
                // Neither a second recovery nor the next save takes them
                // up; the save writes the whole project.
                output.lines.clear();
                EXPECT_TRUE(CProjectFileSync::RecoverFolder(folder));
                EXPECT_TRUE(output.all().isEmpty()) << output.all().join('\n').toStdString();
                EXPECT_TRUE(l.sync.SyncResourceTree(0));
                EXPECT_EQ(withoutTransientEntries(ContentListing(folder)), folderAfter);
                EXPECT_TRUE(QFileInfo::exists(kept));
                EXPECT_EQ(testsupport::readFile(keptFile), testsupport::readFile(working + stagedTarget));
                break;
            }
            }
        }
    }
    if (!notTried.empty())
        GTEST_SKIP() << "rows not tried:" << notTried;
}

} // namespace sync_journal_test
