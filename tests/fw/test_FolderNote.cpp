// A note kept in a held folder: written at once and again each interval,
// inside the folder wherever it moves, and gone when no longer kept; the
// held folder is found under its new name.
#include "fw/files/FolderLock.h"
#include "fw/files/FolderNote.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace folder_note_test {

using testsupport::TempFolder;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(KeptFolderNote, FollowsTheFolderAndGoesWhenStopped)
{
    TempFolder tmp;
    const QString folder = tmp.path() + "copy";
    const QString moved = tmp.path() + "moved";
    ASSERT_TRUE(QDir().mkpath(folder));
    fw::FolderLock lock;
    ASSERT_TRUE(lock.TryLock(folder));
    EXPECT_EQ(lock.CurrentPath(), folder);

    fw::KeptFolderNote note;
    std::atomic<int> written{0};
    // Written once at the start; the interval is long enough that no
    // second writing comes before the rename below.
    ASSERT_TRUE(note.Start(lock, ".note", [&] { return "note " + QByteArray::number(++written) + '\n'; },
                           std::chrono::hours(1)));
    EXPECT_EQ(readAll(folder + "/.note"), "note 1\n");

    ASSERT_TRUE(QDir().rename(folder, moved));
    EXPECT_EQ(lock.CurrentPath(), moved) << "the held folder under its new name";
    // Made again there, a folder of the old name is not the one held.
    ASSERT_TRUE(QDir().mkdir(folder));
    note.Stop(true);
    EXPECT_FALSE(QFile::exists(moved + "/.note")) << "removed from the folder it was kept in";
    EXPECT_TRUE(QDir(folder).isEmpty()) << "nothing written at the old place";
    EXPECT_TRUE(QDir(moved).isEmpty()) << "no temporary file left";

    // Kept again, it is rewritten each interval.
    ASSERT_TRUE(note.Start(lock, ".note", [&] { return "note " + QByteArray::number(++written) + '\n'; },
                           std::chrono::milliseconds(5)));
    for (int i = 0; i < 120000 && written < 5; ++i)
        ::usleep(1000);
    EXPECT_GE(written.load(), 5);
    note.Stop(false);
    EXPECT_TRUE(QFile::exists(moved + "/.note")) << "left where it was when not removed";

    QDir(moved).removeRecursively();
    EXPECT_EQ(lock.CurrentPath(), QString()) << "a deleted folder is nowhere";
    fw::KeptFolderNote none;
    fw::FolderLock notHeld;
    EXPECT_FALSE(none.Start(notHeld, ".note", [] { return QByteArray("x"); }, std::chrono::seconds(1)));
}

TEST(KeptFolderNote, ProcessesAreToldRunningOrGone)
{
    EXPECT_TRUE(fw::ProcessIsRunning(::getpid()));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(fw::ProcessIsRunning(child)) << "ended and reaped";
    EXPECT_FALSE(fw::ProcessIsRunning(0));
    EXPECT_FALSE(fw::ProcessIsRunning(-1));
}

TEST(FolderLock, LocksThatStayLocalAreAlwaysTakenAndNeverSeen)
{
    TempFolder tmp;
    const QString folder = tmp.path() + "copy";
    ASSERT_TRUE(QDir().mkpath(folder));
    fw::FolderLock first;
    ASSERT_TRUE(first.TryLock(folder));
    fw::FolderLock::LocksStayLocalHook() = [](const QString&) { return true; };
    fw::FolderLock second;
    EXPECT_TRUE(second.TryLock(folder)) << "the other client's lock does not reach";
    EXPECT_TRUE(fw::FolderLock::IsFree(folder));
    EXPECT_EQ(fw::FolderLock::HolderProcess(folder), 0);
    fw::FolderLock::LocksStayLocalHook() = {};
    EXPECT_FALSE(fw::FolderLock::IsFree(folder));
}

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(path.left(path.lastIndexOf('/'))))
        return false;
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

qint64 fileTimeMs(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

} // namespace

// The machine's id and the boot's, as a system keeps them under its root:
// the machine's in etc/machine-id, else in var/lib/dbus/machine-id.
TEST(MachineIds, AreReadWhereTheSystemKeepsThem)
{
    struct Case {
        const char* what;
        const char* etc;  // nullptr: no file
        const char* dbus; // nullptr: no file
        const char* boot; // nullptr: no file
        const char* machine;
        const char* bootId;
    };
    const Case cases[] = {
        {"both, and the boot's", "0123456789abcdef0123456789abcdef\n", "ffffffffffffffffffffffffffffffff\n",
         "6a1e5f3c-2b9d-4e7a-8c0f-1d2e3f4a5b6c\n", "0123456789abcdef0123456789abcdef",
         "6a1e5f3c-2b9d-4e7a-8c0f-1d2e3f4a5b6c"},
        {"only the one of D-Bus", nullptr, "ffffffffffffffffffffffffffffffff\n", nullptr,
         "ffffffffffffffffffffffffffffffff", ""},
        {"an empty one in etc", "", "ffffffffffffffffffffffffffffffff\n", nullptr,
         "ffffffffffffffffffffffffffffffff", ""},
        {"none", nullptr, nullptr, nullptr, "", ""},
        {"no id in it", "not an id: spaces and a colon\n", nullptr, "\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        if (c.etc)
            ASSERT_TRUE(writeFile(root.path() + "etc/machine-id", c.etc));
        if (c.dbus)
            ASSERT_TRUE(writeFile(root.path() + "var/lib/dbus/machine-id", c.dbus));
        if (c.boot)
            ASSERT_TRUE(writeFile(root.path() + "proc/sys/kernel/random/boot_id", c.boot));
        const fw::MachineIds ids = fw::MachineIdsUnder(root.path());
        EXPECT_EQ(ids.machine, QByteArray(c.machine));
        EXPECT_EQ(ids.boot, QByteArray(c.bootId));
    }
}

// The disk's time now is that of a file made there between two others;
// the file does not stay. No file can be made in a folder that is not there.
TEST(DiskTimeNow, IsTheTimeOfAFileMadeThere)
{
    TempFolder tmp;
    ASSERT_TRUE(writeFile(tmp.path() + "before", "b"));
    const qint64 at = fw::DiskTimeNow(tmp.path());
    ASSERT_TRUE(writeFile(tmp.path() + "after", "a"));
    EXPECT_GE(at, fileTimeMs(tmp.path() + "before"));
    EXPECT_LE(at, fileTimeMs(tmp.path() + "after"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"after", "before"}));
    EXPECT_EQ(fw::DiskTimeNow(tmp.path() + "missing"), -1);
}

} // namespace folder_note_test
