// Folder locks: held while their holder lives, whatever way it ends.
#include "fw/files/FolderLock.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace folder_lock_test {

using testsupport::TempFolder;

TEST(FolderLock, ExclusiveAndSharedHolders)
{
    TempFolder tmp;
    const QString folder = tmp.path() + "copy";
    QDir().mkpath(folder);
    EXPECT_TRUE(fw::FolderLock::IsFree(folder));
    {
        // The braces end the life of these holders, so the check after them sees what destruction
        // alone does, with no call to Release.
        fw::FolderLock a;
        ASSERT_TRUE(a.TryLock(folder));
        EXPECT_TRUE(a.IsHeld());
        EXPECT_FALSE(fw::FolderLock::IsFree(folder));
        // Holders in one process still conflict: the lock belongs to the object, not to the
        // process as a whole.
        fw::FolderLock b;
        EXPECT_FALSE(b.TryLock(folder, false)) << "an exclusive holder keeps shared ones out";
        fw::FolderLock moved = std::move(a);
        EXPECT_FALSE(a.IsHeld());
        EXPECT_FALSE(fw::FolderLock::IsFree(folder)) << "moving keeps it held";
    }
    EXPECT_TRUE(fw::FolderLock::IsFree(folder)) << "released with its holder";
    fw::FolderLock s1, s2;
    ASSERT_TRUE(s1.TryLock(folder, false));
    EXPECT_TRUE(s2.TryLock(folder, false));
    // Shared holders count too, so a folder that could still be locked as shared is not free.
    EXPECT_FALSE(fw::FolderLock::IsFree(folder));
    s1.Release();
    s2.Release();
    EXPECT_TRUE(fw::FolderLock::IsFree(folder));
    fw::FolderLock missing;
    EXPECT_FALSE(missing.TryLock(tmp.path() + "missing"));
}

TEST(FolderLock, ReleasedWhenTheHoldingProcessIsKilled)
{
    TempFolder tmp;
    const QString folder = tmp.path() + "copy";
    QDir().mkpath(folder);
    // The pipe makes the parent wait until the child has tried the lock; otherwise it could look
    // too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Made after the fork, the lock is the child's alone. The endless loop below keeps its
        // destructor from running.
        fw::FolderLock lock;
        const char answer = lock.TryLock(folder) ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        for (;;)
            ::pause();
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    EXPECT_FALSE(fw::FolderLock::IsFree(folder));
    ::kill(child, SIGKILL);
    // A kill only sends the signal; waiting for the child's end comes before asking whether the
    // folder is free.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(fw::FolderLock::IsFree(folder));
    ::close(ready[0]);
    ::close(ready[1]);
}

// The holder a lock names is the process that took it; a free folder names
// none.
TEST(FolderLock, TheHolderIsNamed)
{
    TempFolder tmp;
    const QString folder = tmp.path() + "copy";
    QDir().mkpath(folder);
    EXPECT_EQ(fw::FolderLock::HolderProcess(folder), 0);
    {
        fw::FolderLock held;
        ASSERT_TRUE(held.TryLock(folder));
        // The process asking is itself the holder, and its own lock is still reported.
        EXPECT_EQ(fw::FolderLock::HolderProcess(folder), static_cast<qint64>(::getpid()));
        // This is the parent of the locked folder, which the lock does not cover.
        EXPECT_EQ(fw::FolderLock::HolderProcess(tmp.path()), 0) << "another folder";
    }
    EXPECT_EQ(fw::FolderLock::HolderProcess(folder), 0);
    // A missing folder gives 0 just as a free one does, so 0 does not show that the folder exists.
    EXPECT_EQ(fw::FolderLock::HolderProcess(tmp.path() + "missing"), 0);
}

} // namespace folder_lock_test
