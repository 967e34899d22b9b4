// A small project saved through the real main window onto a disk whose
// calls fail: the flush of the saved folder's disk or of one file with a
// read error, or without any reason; a rename of the save; a share that
// keeps no locks, or whose new files and folders belong to another owner.
// Ctrl+S, Save As and an open either do their work (where only a mode or a
// time is refused) or say so in one line that names the file and the exact
// reason the system gave, never an empty "()"; the project stays modified,
// nothing of it is lost, and once the disk behaves the same command does
// its work exactly.
//
// Every point of the long work serves the window here (its test hook), and
// what it serves leaves errno as a read of the event loop's wake-up pipe
// does: a reason read from errno after the failing call has returned is
// lost on every run, not on some.
#include "SavedProjectTesting.h"
#include "SlowDiskCalls.h"

#include "fw/ui/LongWork.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cerrno>

namespace saves_on_a_failing_disk_test {

using namespace savedproject;

namespace {

enum class Command { Save, SaveAs, Open };

// Where the calls fail.
enum class Disk {
    SavedFolder,    // the saved project's folder
    NewProject,     // the folder Save As saves into
    NewProjectsOwn, // the folder Save As makes there for the new project, before it has its name
    OpenCopy        // the folder the open makes for the working copy, before it has its name
};

// What the line names.
enum class Named {
    SavedFolder,     // the saved folder, as the save's root ("<saved>/")
    SavedFolderItself,
    FileOfTheSave,   // a file of the saved folder the save replaces
    NewProject,      // the new project's folder
    Location         // the folder the working copy was to be made in
};

struct Row {
    const char* what;
    Command command;
    const char* call;
    int error; // 0: the call fails without setting errno
    int times; // -1: each time
    int pages; // added before the command: many make the save flush the whole disk at once
    Disk disk;
    Named named;
    const char* says; // the reason, as the line gives it; nullptr: the command does its work
};

const Row kRows[] = {
    {"the flush of the saved folder's disk fails with a read error", Command::Save, "syncfs", EIO, -1, 10,
     Disk::SavedFolder, Named::SavedFolder, "Input/output error"},
    {"the flush of the saved folder's disk fails without a reason", Command::Save, "syncfs", 0, -1, 10,
     Disk::SavedFolder, Named::SavedFolder, "it could not be flushed to the disk, and the system gave no reason"},
    {"the flush of one file of the save fails, the later ones do not", Command::Save, "fsync", EIO, 1, 1,
     Disk::SavedFolder, Named::SavedFolder, "Input/output error"},
    {"the flush of one file fails without a reason", Command::Save, "fsync", 0, 1, 1, Disk::SavedFolder,
     Named::SavedFolder, "it could not be flushed to the disk, and the system gave no reason"},
    {"the renames of the save fail", Command::Save, "renameat", EIO, -1, 1, Disk::SavedFolder, Named::FileOfTheSave,
     "Input/output error"},
    {"the saved folder's lock is refused by a share that keeps no locks", Command::Save, "flock", ENOLCK, -1, 1,
     Disk::SavedFolder, Named::SavedFolderItself, "No locks available"},
    {"a share whose new files belong to another owner refuses their modes", Command::Save, "fchmod", EPERM, -1, 1,
     Disk::SavedFolder, Named::SavedFolder, nullptr},
    {"a share whose new files belong to another owner refuses their times", Command::Save, "futimens", EPERM, -1,
     1, Disk::SavedFolder, Named::SavedFolder, nullptr},
    {"the flush of the new project's disk fails with a read error", Command::SaveAs, "syncfs", EIO, -1, 1,
     Disk::NewProject, Named::NewProject, "Input/output error"},
    {"the flush of the new project's disk fails without a reason", Command::SaveAs, "syncfs", 0, -1, 1,
     Disk::NewProject, Named::NewProject, "it could not be flushed to the disk, and the system gave no reason"},
    {"a folder of the new project cannot be made", Command::SaveAs, "mkdir", EIO, -1, 1, Disk::NewProject,
     Named::NewProject, "Input/output error"},
    {"a share whose new folders belong to another owner: the new project's cannot be opened", Command::SaveAs,
     "open", EACCES, -1, 1, Disk::NewProjectsOwn, Named::NewProject, "Permission denied"},
    {"a share whose new folders belong to another owner: the working copy's cannot be opened", Command::Open, "open",
     EACCES, -1, 0, Disk::OpenCopy, Named::Location, "Permission denied"},
};

// The lines of the output, and the texts of the boxes shown, that hold an
// empty reason.
QStringList emptyReasons(const QStringList& lines, const ScriptedUser& user)
{
    QStringList found;
    for (const QString& text : lines + BoxesOf(user))
        if (text.contains("()") || text.contains("（）") || text.endsWith(": ") || text.contains(": )"))
            found << text;
    return found;
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

class SavesOnAFailingDisk : public testing::TestWithParam<Row> {};

} // namespace

TEST_P(SavesOnAFailingDisk, EachCommandDoesItsWorkOrNamesTheFileAndTheSystemsReason)
{
    const Row& row = GetParam();
    CommandsFixture f;
    ScriptedUser user;
    // Folders that cannot be deleted at a close are left, not asked about
    // again.
    user.onBox = [](const fw::DialogRequest& d) { return (d.type & 0xF) == MB_OKCANCEL ? IDCANCEL : 0; };
    fw::LongWork::SetBoxDueForTesting([] {
        errno = EAGAIN;
        return false;
    });
    const auto unhook = qScopeGuard([] { fw::LongWork::SetBoxDueForTesting({}); });
    auto frame = f.openFrame();
    const QString location = f.work;
    const QString saved = location + "Demo";
    const QString elsewhere = f.dir.path() + "elsewhere/";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_NO_FATAL_FAILURE(MakeSavedProject(*frame, user, location));
    const QStringList savedBefore = SyncedFiles(saved);
    ASSERT_FALSE(savedBefore.isEmpty());

    QString folder;
    switch (row.disk) {
    case Disk::SavedFolder: folder = saved; break;
    case Disk::NewProject: folder = elsewhere.chopped(1); break;
    case Disk::NewProjectsOwn: folder = elsewhere + ".velquin-saveas-*"; break;
    case Disk::OpenCopy: folder = location + ".velquin-open-*"; break;
    }
    const auto copy = [&location] { return location + openProject().m_strWorkFolderName; };

    const auto entriesOfLocation = [&location] {
        return QDir(location).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    if (row.command == Command::Open) {
        const QStringList before = entriesOfLocation();
        user.openPaths = {saved + "/Demo.vz9"};
        frame->ClearOutput();
        {
            const testsupport::FailingDiskCall failing(row.call, folder, row.error, row.times);
            frame->Router().Route(32792);
            ASSERT_GT(testsupport::FailingDiskCall::Failed(), 0) << "the call failed";
        }
        const QStringList lines = CommandsFixture::outputLines(*frame);
        const QString all = (lines + BoxesOf(user)).join('\n');
        EXPECT_FALSE(openProject().m_bLoaded);
        const QString said = GetProjectText(ProjectText::WorkingCopyCannotBeMade,
                                            {saved, location.chopped(1), QString::fromUtf8(row.says)});
        EXPECT_TRUE(BoxesOf(user).contains(said)) << all.toStdString();
        EXPECT_EQ(emptyReasons(lines, user), QStringList()) << all.toStdString();
        EXPECT_EQ(SyncedFiles(saved), savedBefore) << "the saved project as it was";
        EXPECT_EQ(entriesOfLocation(), before) << "no working copy, and nothing left of one";
        // Once the disk behaves, the project opens.
        ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, saved));
        EXPECT_EQ(SyncedFiles(copy()), savedBefore);
        frame->CloseProjectNoSave();
        return;
    }

    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(*frame, user, saved));
    for (int i = 0; i < row.pages; ++i)
        ASSERT_NO_FATAL_FAILURE(AddPage(*frame));
    const QStringList pages = OpenPages();
    const QStringList working = SyncedFiles(copy());
    const int command = row.command == Command::Save ? 32945 : 32793;
    user.savePaths = {elsewhere + "Copy.vz9"};
    frame->ClearOutput();
    {
        const testsupport::FailingDiskCall failing(row.call, folder, row.error, row.times);
        frame->Router().Route(command);
        ASSERT_GT(testsupport::FailingDiskCall::Failed(), 0) << "the call failed";
    }
    const QStringList lines = CommandsFixture::outputLines(*frame);
    const std::string all = (lines + BoxesOf(user)).join('\n').toStdString();
    EXPECT_EQ(emptyReasons(lines, user), QStringList()) << all;

    if (!row.says) {
        // Only a mode or a time was refused: the save is whole.
        EXPECT_TRUE(SaidSaveSucceeded(lines)) << all;
        EXPECT_FALSE(hasLineStartingWith(lines, "> ERROR:")) << all;
        EXPECT_FALSE(openProject().m_bModified);
        EXPECT_EQ(SyncedFiles(saved), SyncedFiles(copy())) << "the saved folder is exactly the project";
        frame->CloseProjectNoSave();
        return;
    }

    // The line of the failure: the file and the system's reason.
    const QString reason = QString::fromUtf8(row.says);
    QString line;
    for (const QString& l : lines)
        if (l.startsWith("> ERROR:Save failed! "))
            line = l;
    const auto failedLine = [&reason](const QString& path) {
        return "> ERROR:Save failed! " + path + " could not be written: " + reason;
    };
    switch (row.named) {
    case Named::SavedFolder: EXPECT_EQ(line, failedLine(saved + '/')) << all; break;
    case Named::SavedFolderItself: EXPECT_EQ(line, failedLine(saved)) << all; break;
    case Named::NewProject: EXPECT_EQ(line, failedLine(elsewhere + "Copy")) << all; break;
    case Named::FileOfTheSave: {
        const QString head = "> ERROR:Save failed! " + saved + '/';
        const QString tail = " could not be written: " + reason;
        ASSERT_TRUE(line.startsWith(head) && line.endsWith(tail)) << all;
        const QString file = line.mid(head.size(), line.size() - head.size() - tail.size());
        EXPECT_TRUE(QFileInfo(copy() + '/' + file).isFile()) << "a file of the project: " << file.toStdString();
        break;
    }
    case Named::Location: break;
    }
    EXPECT_FALSE(SaidSaveSucceeded(lines)) << all;
    // Nothing is lost: the project stays modified with its pages, its
    // working copy as it was; a new project is not there at all.
    EXPECT_TRUE(openProject().m_bModified);
    EXPECT_EQ(openProject().m_strProjectName, "Demo");
    EXPECT_EQ(OpenPages(), pages);
    const QStringList workingAfter = SyncedFiles(copy());
    for (const QString& file : working)
        if (file.startsWith("Resource/Pages/"))
            EXPECT_TRUE(workingAfter.contains(file)) << "the page is kept: " << file.toStdString();
    if (row.command == Command::SaveAs) {
        EXPECT_FALSE(QFileInfo::exists(elsewhere + "Copy"));
        EXPECT_EQ(SyncedFiles(saved), savedBefore) << "Save As leaves the saved project as it was";
    }

    // Once the disk behaves, the same command does its work exactly.
    frame->ClearOutput();
    user.savePaths = {elsewhere + "Copy.vz9"};
    frame->Router().Route(command);
    const QStringList after = CommandsFixture::outputLines(*frame);
    if (row.command == Command::Save) {
        EXPECT_TRUE(SaidSaveSucceeded(after)) << (after + BoxesOf(user)).join('\n').toStdString();
        EXPECT_EQ(user.count("prompt"), 0) << "no question of changes nobody made";
        EXPECT_FALSE(openProject().m_bModified);
        EXPECT_EQ(SyncedFiles(saved), SyncedFiles(copy())) << "the saved folder is exactly the project";
    } else {
        EXPECT_EQ(openProject().m_strProjectName, "Copy") << after.join('\n').toStdString();
        EXPECT_TRUE(QFileInfo::exists(elsewhere + "Copy/Copy.vz9"));
        EXPECT_TRUE(QFileInfo::exists(elsewhere + "Copy/Resource/Pages/PG0001"));
        EXPECT_EQ(SyncedFiles(saved), savedBefore);
    }
    frame->CloseProjectNoSave();
}

INSTANTIATE_TEST_SUITE_P(Failures, SavesOnAFailingDisk, testing::ValuesIn(kRows),
                         [](const auto& info) { return RowName(info); });

} // namespace saves_on_a_failing_disk_test
