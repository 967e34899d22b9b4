// A small project on disks that do not take every write, through the real
// main window: a project copied from read-only media, one whose project
// file alone is read-only, a location the user cannot write, a read-only
// file system, a disk full with nothing, 64 KiB and 1 MiB free, and a
// saved folder on a disk of its own that is full or read-only. Ctrl+S,
// Close with Yes and Save As each save, or say why with the system's
// reason; nothing is lost, no save that wrote nothing says it succeeded,
// and once the space or the right is back the next save is exact.
#include "SavedProjectTesting.h"
#include "ScratchMounts.h"

#include "fw/base/WorkPoint.h"
#include "project/ProjectTexts.h"

#include <QDirIterator>
#include <QScopeGuard>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace read_only_and_full_disks_test {

using namespace savedproject;
using testsupport::ScratchTmpfs;
using testsupport::Unprivileged;

namespace {

struct Row;
using Step = std::function<bool(Row&)>;

// Where a small file system of the test's own is mounted.
enum class Disk {
    None,
    Location,   // holds the project's location
    SavedFolder // is the saved folder itself (a stick mounted on it)
};

struct Row {
    const char* what;
    Disk disk;
    bool unprivileged; // permission bits must bind
    bool beforeOpen;   // the condition is there when the project is opened
    Step set;
    Step unset;
    int reason;           // what a failure says
    bool saveMustFail;    // Ctrl+S cannot save
    bool saveMustSucceed; // Ctrl+S saves whatever the sizes
    bool saveAsElsewhere; // Save As goes to a folder that takes it
    // Filled for the row.
    QString location;
    QString saved;
    ScratchTmpfs* fs = nullptr;
};

const Row kRows[] = {
    {"files 0444 and folders 0555", Disk::None, true, true,
     [](Row& r) {
         SetTreeModes(r.saved, 0444, 0555);
         return true;
     },
     [](Row& r) {
         SetTreeModes(r.saved, 0644, 0755);
         return true;
     },
     EACCES, true, false, true},
    {"only the project file read-only", Disk::None, true, true,
     [](Row& r) {
         SetMode(r.saved + "/Demo.vz9", 0444);
         return true;
     },
     [](Row&) { return true; }, 0, false, true, true},
    {"a read-only location", Disk::None, true, false,
     [](Row& r) {
         SetMode(r.location, 0555);
         return true;
     },
     [](Row& r) {
         SetMode(r.location, 0777);
         return true;
     },
     // The mirror beside the saved folder cannot be made.
     EACCES, true, false, true},
    {"a read-only file system", Disk::Location, false, false, [](Row& r) { return r.fs->setReadOnly(true); },
     [](Row& r) { return r.fs->setReadOnly(false); }, EROFS, true, false, true},
    {"the saved folder on a read-only file system", Disk::SavedFolder, false, false,
     [](Row& r) { return r.fs->setReadOnly(true); }, [](Row& r) { return r.fs->setReadOnly(false); }, EROFS,
     true, false, true},
    {"a full disk", Disk::Location, false, false, [](Row& r) { return r.fs->leaveFree(0); },
     [](Row& r) {
         r.fs->unfill();
         return true;
     },
     ENOSPC, true, false, false},
    {"the saved folder on a full disk", Disk::SavedFolder, false, false, [](Row& r) { return r.fs->leaveFree(0); },
     [](Row& r) {
         r.fs->unfill();
         return true;
     },
     ENOSPC, true, false, true},
    {"a disk with 64 KiB free", Disk::Location, false, false, [](Row& r) { return r.fs->leaveFree(64 * 1024); },
     [](Row& r) {
         r.fs->unfill();
         return true;
     },
     ENOSPC, false, false, false},
    {"a disk with 1 MiB free", Disk::Location, false, false, [](Row& r) { return r.fs->leaveFree(1024 * 1024); },
     [](Row& r) {
         r.fs->unfill();
         return true;
     },
     ENOSPC, false, false, false},
};

// The line of a save that failed, with the reason.
bool saidSaveFailedBecause(const QStringList& lines, const QString& why)
{
    for (const QString& line : lines)
        if (line.startsWith("> ERROR:Save failed!") && line.contains(why))
            return true;
    return false;
}

// Saved, with the line that says so (or, for a close, the project closed)
// and none of a failure; or not, with the line of the failed save (for a
// close, of what stopped it) that gives the reason and none that says it
// succeeded. Which it was.
bool savedOrSaidWhy(const QStringList& lines, const Row& row, const char* step, bool closed = false)
{
    SCOPED_TRACE(step);
    const bool saved = closed || SaidSaveSucceeded(lines);
    const QString all = lines.join('\n');
    if (saved) {
        EXPECT_FALSE(row.saveMustFail) << all.toStdString();
        EXPECT_FALSE(all.contains("ERROR:")) << all.toStdString();
    } else {
        EXPECT_FALSE(row.saveMustSucceed) << all.toStdString();
        const QString why = SystemReason(row.reason);
        EXPECT_TRUE(step == QLatin1String("Close with Yes") ? SaidWhy(lines, why) : saidSaveFailedBecause(lines, why))
            << all.toStdString();
    }
    return saved;
}

class ReadOnlyAndFullDisks : public testing::TestWithParam<Row> {};

// A project "Demo" made, saved and closed on a small disk of the test's own.
class ProjectOnScratchDisk : public testing::Test {
protected:
    void SetUp() override
    {
        if (!disk.mounted())
            GTEST_SKIP() << disk.why;
        ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, location));
    }

    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    ScratchTmpfs disk{f.dir.path() + "disk", "8m"};
    const QString location = f.dir.path() + "disk/";
};

} // namespace

TEST_P(ReadOnlyAndFullDisks, EachSaveSavesOrSaysWhyAndLosesNothing)
{
    {
        Row row = GetParam();
        CommandsFixture f;
        ScriptedUser user;
        // Folders that cannot be deleted at a close are left, not asked
        // about again.
        user.onBox = [](const fw::DialogRequest& d) { return (d.type & 0xF) == MB_OKCANCEL ? IDCANCEL : 0; };
        auto frame = f.openFrame();
        frame->show();
        std::unique_ptr<ScratchTmpfs> disk;
        row.location = f.work;
        if (row.disk == Disk::Location) {
            disk = std::make_unique<ScratchTmpfs>(f.dir.path() + "disk", "8m");
            if (!disk->mounted())
                GTEST_SKIP() << disk->why;
            row.fs = disk.get();
            row.location = f.dir.path() + "disk/";
        }
        const QString elsewhere = f.dir.path() + "elsewhere/";
        QDir().mkpath(elsewhere);
        std::unique_ptr<Unprivileged> rights;
        if (row.unprivileged) {
            rights = std::make_unique<Unprivileged>(QStringList{f.dir.path(), elsewhere, f.config.path(), f.user});
            if (!Unprivileged::BitsBind())
                GTEST_SKIP() << "the rights of root cannot be dropped here";
            // The user's own folder, whose rights are the user's to change.
            row.location = f.dir.path() + "mine/";
            ASSERT_TRUE(QDir().mkpath(row.location));
        }
        ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, row.location));
        row.saved = row.location + "Demo";
        if (row.disk == Disk::SavedFolder) {
            // The saved project moved onto a disk of its own, mounted on
            // its folder.
            ASSERT_TRUE(QDir().rename(row.saved, row.saved + "-made"));
            disk = std::make_unique<ScratchTmpfs>(row.saved, "8m");
            if (!disk->mounted())
                GTEST_SKIP() << disk->why;
            row.fs = disk.get();
            ASSERT_EQ(testsupport::run("cp", {"-a", row.saved + "-made/.", row.saved}).exitCode, 0);
            ASSERT_TRUE(QDir(row.saved + "-made").removeRecursively());
        }
        // A copy left by a close that could not delete it raises the next
        // copy's number.
        const auto copy = [&row] { return row.location + openProject().m_strWorkFolderName; };

        // Ctrl+S and Close with Yes under the condition, then the next
        // save once it is gone.
        if (row.beforeOpen)
            ASSERT_TRUE(row.set(row));
        frame->ClearOutput();
        ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, row.saved));
        if (row.beforeOpen && row.reason != 0)
            EXPECT_TRUE(SaidWhy(CommandsFixture::outputLines(*frame), SystemReason(row.reason)))
                << "said at the open: " << CommandsFixture::outputLines(*frame).join('\n').toStdString();
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        const QStringList pages = OpenPages();
        if (!row.beforeOpen)
            ASSERT_TRUE(row.set(row));
        frame->ClearOutput();
        frame->Router().Route(32945);
        bool saved = savedOrSaidWhy(CommandsFixture::outputLines(*frame), row, "Ctrl+S");
        QString lastPage = "PG0001";
        if (saved) {
            EXPECT_EQ(SyncedFiles(row.saved), SyncedFiles(copy()));
            ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
            lastPage = "PG0002";
        } else {
            EXPECT_TRUE(openProject().m_bModified);
            EXPECT_EQ(OpenPages(), pages);
            EXPECT_TRUE(QFileInfo::exists(copy() + "/Resource/Pages/PG0001")) << "the new page is kept";
        }
        frame->ClearOutput();
        user.saveAnswer = IDYES;
        frame->Router().Route(33191);
        const bool closed = !openProject().m_bLoaded;
        saved = savedOrSaidWhy(CommandsFixture::outputLines(*frame), row, "Close with Yes", closed);
        EXPECT_FALSE(!closed && SaidSaveSucceeded(CommandsFixture::outputLines(*frame)));
        if (closed) {
            EXPECT_TRUE(QFileInfo::exists(row.saved + "/Resource/Pages/" + lastPage));
        } else {
            EXPECT_TRUE(openProject().m_bModified);
            EXPECT_EQ(openProject().m_strProjectName, "Demo");
        }
        ASSERT_TRUE(row.unset(row));
        if (!closed) {
            frame->ClearOutput();
            frame->Router().Route(32945);
            EXPECT_TRUE(SaidSaveSucceeded(CommandsFixture::outputLines(*frame)))
                << "once the condition is gone: "
                << CommandsFixture::outputLines(*frame).join('\n').toStdString();
            EXPECT_FALSE(openProject().m_bModified);
            EXPECT_EQ(SyncedFiles(row.saved), SyncedFiles(copy())) << "the saved folder is exactly the project";
            frame->Router().Route(33191);
            EXPECT_FALSE(openProject().m_bLoaded);
        }

        // Save As under the condition: into a folder that takes it (the
        // whole project, whatever the old copy allows), or onto the same
        // disk, which says why it cannot.
        if (row.beforeOpen)
            ASSERT_TRUE(row.set(row));
        ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, row.saved));
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
        const QStringList before = SyncedFiles(copy());
        if (!row.beforeOpen)
            ASSERT_TRUE(row.set(row));
        const QString target = row.saveAsElsewhere ? elsewhere : row.location;
        user.savePaths = {target + "Copy.vz9"};
        frame->ClearOutput();
        frame->Router().Route(32793);
        // The open that follows a Save As empties the output: its line is
        // the one a failure leaves.
        const QStringList lines = CommandsFixture::outputLines(*frame);
        if (openProject().m_strProjectName == "Copy") {
            EXPECT_FALSE(row.saveMustFail && !row.saveAsElsewhere);
            QStringList expected;
            for (const QString& file : before) {
                if (file.startsWith("Demo.vz9 ") || file.startsWith("Demo.xml "))
                    continue;
                expected << file;
            }
            QStringList copied = SyncedFiles(target + "Copy");
            copied.removeIf([](const QString& file) { return file.startsWith("Copy.vz9 ") || file.startsWith("Copy.xml "); });
            EXPECT_EQ(copied, expected) << "the whole project";
            EXPECT_TRUE(QFileInfo::exists(target + "Copy/Copy.vz9"));
            EXPECT_TRUE(QFileInfo::exists(target + "Copy/Copy.xml"));
            EXPECT_FALSE(QFileInfo::exists(target + "Copy/Demo.vz9"));
        } else {
            EXPECT_FALSE(row.saveAsElsewhere) << lines.join('\n').toStdString();
            EXPECT_FALSE(SaidSaveSucceeded(lines));
            EXPECT_TRUE(saidSaveFailedBecause(lines, SystemReason(row.reason))) << lines.join('\n').toStdString();
            EXPECT_TRUE(openProject().m_bModified);
            EXPECT_EQ(openProject().m_strProjectName, "Demo");
            EXPECT_FALSE(QFileInfo::exists(target + "Copy"));
        }
        ASSERT_TRUE(row.unset(row));
        user.saveAnswer = IDNO;
        frame->Router().Route(33191);
        EXPECT_FALSE(openProject().m_bLoaded);
    }
}

// A working copy whose location takes no change at a close (a file system
// turned read-only, a folder whose rights were taken away) cannot be
// deleted, and no retry can mend that: one box says that the copy stays
// and why, naming it, and the copy stays whole, offered back by the next
// open. A folder another file system is mounted on is held, and said to be.
INSTANTIATE_TEST_SUITE_P(Disks, ReadOnlyAndFullDisks, testing::ValuesIn(kRows),
                         [](const auto& info) { return RowName(info); });

TEST_F(ProjectOnScratchDisk, AWorkingCopyThatCannotBeDeletedIsToldWhy)
{
    QStringList asked, told;
    user.onBox = [&](const fw::DialogRequest& d) {
        if ((d.type & 0xF) == MB_OKCANCEL) {
            asked << d.text;
            return IDCANCEL;
        }
        if ((d.type & 0xF) == MB_YESNO)
            return IDYES; // a left-over copy offered back is taken
        if ((d.type & 0xF) == MB_YESNOCANCEL)
            return 0; // the save prompt, answered by the user's script
        told << d.text;
        return IDOK;
    };
    // What the one box says for a copy kept at a close.
    const auto keptText = [](const QString& copy, const QString& location, int why) {
        return "The project's working copy " + copy + " stays where it is: the folder " + location +
               " that holds it cannot be changed (" + SystemReason(why) +
               "), so the copy cannot be deleted. The project is closed and nothing of it is lost: once the folder "
               "can be written again, the next open of the project offers the copy back, or it may be deleted then.";
    };
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, location + "Demo"));
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    const QString copy = location + openProject().m_strWorkFolderName;
    const QStringList files = SyncedFiles(copy);
    ASSERT_TRUE(disk.setReadOnly(true));
    user.saveAnswer = IDNO;
    frame->Router().Route(33191);
    EXPECT_FALSE(openProject().m_bLoaded);
    EXPECT_TRUE(asked.isEmpty()) << "no retry: " << asked.join('\n').toStdString();
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_EQ(told[0], keptText(copy, location.chopped(1), EROFS));
    EXPECT_EQ(SyncedFiles(copy), files) << "the copy stays whole";
    ASSERT_TRUE(disk.setReadOnly(false));
    // Offered back by the next open, with the page it holds.
    told.clear();
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, location + "Demo"));
    EXPECT_EQ(location + openProject().m_strWorkFolderName, copy);
    EXPECT_TRUE(QFileInfo::exists(copy + "/Resource/Pages/PG0001"));
    frame->CloseProjectNoSave();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();

    // A file system mounted in the working copy: held, and the user may
    // free it and try again.
    asked.clear();
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, location + "Demo"));
    const QString held = location + openProject().m_strWorkFolderName + "/Output/IMG";
    {
        ScratchTmpfs inner(held, "64k");
        ASSERT_TRUE(inner.mounted()) << inner.why;
        frame->Router().Route(33191);
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_TRUE(asked.first().endsWith(" Occupied by the program, please close the related program"))
            << asked.first().toStdString();
        EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    }

    // A location whose rights were taken away while the project was open.
    const QString closed = f.dir.path() + "closed/";
    Unprivileged rights(QStringList{f.dir.path(), f.config.path(), f.user});
    if (!Unprivileged::BitsBind())
        GTEST_SKIP() << "the rights of root cannot be dropped here";
    ASSERT_TRUE(QDir().mkpath(closed));
    ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, closed));
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, closed + "Demo"));
    const QString closedCopy = closed + openProject().m_strWorkFolderName;
    SetMode(closed, 0555);
    asked.clear();
    told.clear();
    frame->Router().Route(33191);
    EXPECT_FALSE(openProject().m_bLoaded);
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_EQ(told[0], keptText(closedCopy, closed.chopped(1), EACCES));
    EXPECT_TRUE(QFileInfo::exists(closedCopy + "/Demo.vz9"));
    SetMode(closed, 0755);
}

// A project whose working copy cannot be made where it is: refused with
// the system's reason and what the user can do, and nothing made; on a
// full disk the open says that the disk is full.
TEST_F(ProjectOnScratchDisk, AnOpenThatCannotCopyTheProjectSaysWhy)
{
    testsupport::writeFile(location + "Demo/Resource/Background Images/DP0000.bmp", QByteArray(256 * 1024, 'b'));
    const struct {
        const char* what;
        std::function<bool()> set;
        std::function<bool()> unset;
        int reason;
        const char* says;
    } cases[] = {
        {"a read-only file system", [&] { return disk.setReadOnly(true); }, [&] { return disk.setReadOnly(false); },
         EROFS, "Copy the project's folder to a folder you can write"},
        {"a full disk", [&] { return disk.leaveFree(64 * 1024); },
         [&] {
             disk.unfill();
             return true;
         },
         ENOSPC, "could not be copied: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList before;
        for (QDirIterator it(location, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); it.hasNext();)
            before << it.next();
        ASSERT_TRUE(c.set());
        user.log.clear();
        user.openPaths = {location + "Demo/Demo.vz9"};
        frame->Router().Route(32792);
        EXPECT_FALSE(openProject().m_bLoaded);
        QStringList boxes;
        for (const QString& entry : user.log)
            if (entry.startsWith("box:"))
                boxes << entry.mid(4);
        ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
        EXPECT_TRUE(boxes.first().contains(c.says)) << boxes.first().toStdString();
        EXPECT_TRUE(boxes.first().contains(SystemReason(c.reason))) << boxes.first().toStdString();
        ASSERT_TRUE(c.unset());
        QStringList after;
        for (QDirIterator it(location, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); it.hasNext();)
            after << it.next();
        EXPECT_EQ(after, before) << "nothing made";
    }

    // A location the user cannot write.
    const QString closed = f.dir.path() + "closed/";
    Unprivileged rights(QStringList{f.dir.path(), f.config.path(), f.user});
    if (!Unprivileged::BitsBind())
        GTEST_SKIP() << "the rights of root cannot be dropped here";
    ASSERT_TRUE(QDir().mkpath(closed));
    ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, closed));
    SetMode(closed, 0555);
    user.log.clear();
    user.openPaths = {closed + "Demo/Demo.vz9"};
    frame->Router().Route(32792);
    EXPECT_FALSE(openProject().m_bLoaded);
    ASSERT_EQ(user.log.size(), 2u);
    EXPECT_EQ(user.log[1], "box:The project " + closed + "Demo cannot be opened here: its working copy cannot be made in " +
                               closed.chopped(1) + " (" + SystemReason(EACCES) +
                               ").\nCopy the project's folder to a folder you can write, and open it from there.");
    SetMode(closed, 0755);
}

} // namespace read_only_and_full_disks_test

namespace read_only_and_full_disks_test {

// A Save As onto a stick that runs full part-way, at each of a range of
// free spaces: one that fails says why and leaves nothing of its own on the
// stick (no hidden folder or file of the new project), with nothing opened
// there afterwards to sweep it; the open project stays as it was.
namespace {

// The project "Demo" saved in the test's folder, open with a change, and a
// stick of 2 MiB of the test's own to Save As onto.
class SaveAsOntoAStick : public testing::Test {
protected:
    void SetUp() override
    {
        if (!stick.mounted())
            GTEST_SKIP() << stick.why;
        ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, f.work));
        ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, f.work + "Demo"));
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    }
    QStringList entries() const
    {
        return QDir(on).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    CommandsFixture f;
    ScriptedUser user;
    std::unique_ptr<CMainFrame> frame = f.openFrame();
    ScratchTmpfs stick{f.dir.path() + "stick", "2m"};
    const QString on = f.dir.path() + "stick/";
};

} // namespace

TEST_F(SaveAsOntoAStick, AFailedSaveAsLeavesNothingOfItsOwn)
{
    int failures = 0;
    for (qint64 free : {0, 1, 2, 4, 8, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536}) {
        SCOPED_TRACE(free);
        ASSERT_TRUE(stick.leaveFree(free * 1024));
        user.savePaths = {on + "Copy.vz9"};
        frame->ClearOutput();
        frame->Router().Route(32793);
        const QStringList lines = CommandsFixture::outputLines(*frame);
        if (openProject().m_strProjectName == "Copy")
            break;
        ++failures;
        EXPECT_TRUE(saidSaveFailedBecause(lines, SystemReason(ENOSPC))) << lines.join('\n').toStdString();
        EXPECT_EQ(entries(), QStringList{"spare"}) << "nothing of the new project is left";
        EXPECT_TRUE(openProject().m_bModified);
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(openProject().m_strProjectName, "Copy") << "saved once there is room";
    stick.unfill();
    user.saveAnswer = IDNO;
    frame->Router().Route(33191);
}

namespace {

// The stick a Save As is being made on, turned read-only at the first point
// of the work once the copy of the project is there: the Save As fails
// after it made its hidden folder, and the folder cannot be deleted then.
ScratchTmpfs* g_stickToTurn = nullptr;
QString g_stickFolder;

void turnStickReadOnly()
{
    if (!g_stickToTurn)
        return;
    const QStringList staged = QDir(g_stickFolder).entryList({".velquin-saveas-*"}, QDir::Dirs | QDir::Hidden);
    if (staged.isEmpty() || QDir(g_stickFolder + staged.first()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
        return;
    if (g_stickToTurn->setReadOnly(true))
        g_stickToTurn = nullptr;
}

} // namespace

// A Save As whose new project cannot be written, nor deleted, once its
// copy is made (the stick turned read-only for a moment): it says why, and
// once the stick takes writes again the part-made project goes at the
// close, though nothing is opened on the stick.
TEST_F(SaveAsOntoAStick, APartMadeProjectThatCannotBeDeletedGoesOnceItCan)
{
    g_stickToTurn = &stick;
    g_stickFolder = on;
    fw::SetWorkPointServer(turnStickReadOnly);
    const auto served = qScopeGuard([] {
        fw::SetWorkPointServer(nullptr);
        g_stickToTurn = nullptr;
    });
    user.savePaths = {on + "Copy.vz9"};
    frame->ClearOutput();
    frame->Router().Route(32793);
    fw::SetWorkPointServer(nullptr);
    const QStringList lines = CommandsFixture::outputLines(*frame);
    ASSERT_EQ(g_stickToTurn, nullptr) << "the stick was turned read-only during the Save As";
    EXPECT_TRUE(saidSaveFailedBecause(lines, SystemReason(EROFS))) << lines.join('\n').toStdString();
    EXPECT_EQ(openProject().m_strProjectName, "Demo");
    EXPECT_TRUE(openProject().m_bModified);
    ASSERT_EQ(entries().filter(".velquin-saveas-").size(), 1) << "it cannot go while the stick is read-only";
    ASSERT_TRUE(stick.setReadOnly(false));
    user.saveAnswer = IDNO;
    frame->Router().Route(33191);
    EXPECT_FALSE(openProject().m_bLoaded);
    EXPECT_EQ(entries(), QStringList{}) << "nothing of the new project is left";
}

// A folder of the working copy that this user may no longer look into:
// the files in it are not missing. The Save As names the folder as one
// that could not be read, with the system's reason, brings nothing back
// from the saved folder, and leaves nothing at the target.
TEST(SaveAsOfAFolderThatCannotBeLookedInto, SaysItCouldNotBeReadNotThatFilesAreGone)
{
    CommandsFixture f;
    ScriptedUser user;
    auto frame = f.openFrame();
    Unprivileged rights({f.dir.path(), f.config.path(), f.user});
    if (!Unprivileged::BitsBind())
        GTEST_SKIP() << "the rights of root cannot be dropped here";
    const QString location = f.dir.path() + "mine/";
    ASSERT_TRUE(QDir().mkpath(location));
    ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, location));
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, location + "Demo"));
    ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    const QString pages = openProject().GetProjectDir() + "Resource/Pages";
    SetMode(pages, 0);
    user.savePaths = {location + "Copy.vz9"};
    frame->ClearOutput();
    frame->Router().Route(32793);
    SetMode(pages, 0755);
    const QStringList lines = CommandsFixture::outputLines(*frame);
    EXPECT_EQ(lines.filter("ERROR"),
              QStringList{"> " + GetProjectText(ProjectText::SaveAsSourceUnreadable,
                                                {"Resource/Pages", location + "Copy", SystemReason(EACCES)})})
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("no longer holds"), QStringList{}) << lines.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(location + "Copy"));
    EXPECT_EQ(QDir(location).entryList({".velquin-saveas-*"}, QDir::AllEntries | QDir::Hidden), QStringList{});
    EXPECT_EQ(openProject().m_strProjectName, "Demo");
    EXPECT_TRUE(openProject().m_bModified);
    user.saveAnswer = IDNO;
    frame->Router().Route(33191);
}

} // namespace read_only_and_full_disks_test
