// A folder replaced whole: the staged state put in place by a swap (or two
// renames), the check of a whole state against its list, a run stopped at
// every step of its commit and recovered, the files below a staging folder
// made durable in one pass, and deletions on a thread of their own.
#include "fw/files/WholeFolder.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FolderLock.h"

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace whole_folder_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Every entry below `folder` with the bytes of its files, sorted.
QStringList contents(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        it.next();
        QString line = root.relativeFilePath(it.filePath());
        if (it.fileInfo().isFile())
            line += u' ' + QString::fromLatin1(QCryptographicHash::hash(readFile(it.filePath()), QCryptographicHash::Sha1).toHex());
        out << line;
    }
    out.sort();
    return out;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A state of a compile's output: `tag` makes its bytes its own.
void fillState(const QString& folder, const QByteArray& tag, bool withImage = false)
{
    ASSERT_TRUE(QDir().mkpath(folder + "KDRV") && QDir().mkpath(folder + "Font"));
    ASSERT_TRUE(fw::WriteFileAtomic(folder + "KDRV/Config.KXM", "<config " + tag + "/>"));
    ASSERT_TRUE(fw::WriteFileAtomic(folder + "KDRV/DP0000.bin", QByteArray(3000, 'p') + tag));
    ASSERT_TRUE(fw::WriteFileAtomic(folder + "Font/f0000.bin", "font " + tag));
    if (withImage) {
        ASSERT_TRUE(QDir().mkpath(folder + "IMG"));
        ASSERT_TRUE(fw::WriteFileAtomic(folder + "IMG/Project_Image.img", "image"));
    }
}

// One whole state of `output` (absolute, no trailing "/") made through a swap.
void commitState(const QString& output, const QByteArray& tag)
{
    fw::WholeFolderSwap swap({"IMG"});
    ASSERT_TRUE(swap.Begin(output));
    ASSERT_NO_FATAL_FAILURE(fillState(swap.StagingFolder(), tag));
    QString why;
    ASSERT_TRUE(swap.Commit(&why)) << why.toStdString();
    if (!swap.ReplacedFolder().isEmpty())
        fw::DeleteFolderLater(swap.ReplacedFolder(), QFileInfo(output).absolutePath());
    fw::WaitForFoldersDeleted();
}

int g_stopAt = 0;
bool stopAtStep(int step) { return step != g_stopAt; }

} // namespace

TEST(WholeFolder, CommitPutsTheStagedStateInPlaceWhole)
{
    TempFolder dir;
    const QString output = dir.path() + "Output";
    for (const bool fallback : {false, true}) {
        SCOPED_TRACE(fallback ? "two renames" : "one swap");
        // The first state: no folder yet.
        fw::WholeFolderSwap first({"IMG"});
        first.m_forceFallback = fallback;
        ASSERT_TRUE(first.Begin(output + "/"));
        EXPECT_FALSE(QFileInfo::exists(output)) << "nothing shows under the name while staging";
        ASSERT_NO_FATAL_FAILURE(fillState(first.StagingFolder(), "one"));
        ASSERT_TRUE(first.Commit());
        EXPECT_TRUE(first.ReplacedFolder().isEmpty());
        EXPECT_TRUE(fw::IsWholeFolder(output, {"IMG"}));
        EXPECT_EQ(entriesOf(output), (QStringList{".velquin-whole", "Font", "KDRV"}));
        EXPECT_EQ(QString::fromUtf8(readFile(output + "/.velquin-whole")),
                  "velquin whole folder 1\n8 Font/f0000.bin\n13 KDRV/Config.KXM\n3003 KDRV/DP0000.bin\nend\n");
        const QStringList one = contents(output);

        // The next one: the old state stays under the name until the swap.
        fw::WholeFolderSwap second({"IMG"});
        second.m_forceFallback = fallback;
        ASSERT_TRUE(second.Begin(output));
        ASSERT_NO_FATAL_FAILURE(fillState(second.StagingFolder(), "two"));
        EXPECT_EQ(contents(output), one);
        ASSERT_TRUE(second.Commit());
        EXPECT_TRUE(fw::IsWholeFolder(output, {"IMG"}));
        EXPECT_EQ(readFile(output + "/KDRV/Config.KXM"), "<config two/>");
        ASSERT_FALSE(second.ReplacedFolder().isEmpty());
        EXPECT_EQ(contents(second.ReplacedFolder()), one) << "the old state, whole, for its deletion";
        fw::DeleteFolderLater(second.ReplacedFolder(), dir.path());
        fw::WaitForFoldersDeleted();
        EXPECT_EQ(entriesOf(dir.path()), QStringList{"Output"});
        ASSERT_TRUE(QDir(output).removeRecursively());
    }
}

TEST(WholeFolder, AnAbandonedStateLeavesTheLastOneAsItWas)
{
    TempFolder dir;
    const QString output = dir.path() + "Output";
    ASSERT_NO_FATAL_FAILURE(commitState(output, "one"));
    const QStringList one = contents(output);
    {
        fw::WholeFolderSwap swap({"IMG"});
        ASSERT_TRUE(swap.Begin(output));
        ASSERT_NO_FATAL_FAILURE(fillState(swap.StagingFolder(), "two"));
        // Dropped without a commit, by Abandon or by its end.
    }
    EXPECT_EQ(contents(output), one);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"Output"});
}

TEST(WholeFolder, OnlyAnUnchangedCommittedStateIsWhole)
{
    TempFolder dir;
    const struct {
        const char* name;
        std::function<void(const QString&)> change;
        bool whole;
    } cases[] = {
        {"as committed", [](const QString&) {}, true},
        {"an image folder in any case added after", [](const QString& o) {
             QDir().mkpath(o + "/img");
             writeFile(o + "/img/Project_Image.img", "x");
             writeFile(o + "/img/Project_Image.img.12.0.tmp", "x");
         }, true},
        {"no list", [](const QString& o) { QFile::remove(o + "/.velquin-whole"); }, false},
        {"a list cut short", [](const QString& o) {
             QByteArray b = readFile(o + "/.velquin-whole");
             writeFile(o + "/.velquin-whole", b.left(b.size() - 4));
         }, false},
        {"a list with a bad line", [](const QString& o) {
             writeFile(o + "/.velquin-whole", "velquin whole folder 1\nx Font/f0000.bin\nend\n");
         }, false},
        {"a file missing", [](const QString& o) { QFile::remove(o + "/KDRV/DP0000.bin"); }, false},
        {"a file cut short", [](const QString& o) { writeFile(o + "/KDRV/Config.KXM", "<conf"); }, false},
        {"a temporary file", [](const QString& o) { writeFile(o + "/KDRV/.velquin-tmp-abc-1", "x"); }, false},
        {"a file added", [](const QString& o) { writeFile(o + "/Font/f0001.bin", "x"); }, false},
        {"a link in place of a file", [](const QString& o) {
             QFile::remove(o + "/Font/f0000.bin");
             QFile::link("/etc/hostname", o + "/Font/f0000.bin");
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString output = dir.path() + "Output";
        ASSERT_NO_FATAL_FAILURE(commitState(output, "one"));
        c.change(output);
        QString why;
        EXPECT_EQ(fw::IsWholeFolder(output, {"IMG"}, &why), c.whole) << why.toStdString();
        EXPECT_EQ(why.isEmpty(), c.whole);
        ASSERT_TRUE(QDir(output).removeRecursively());
    }
    EXPECT_FALSE(fw::IsWholeFolder(dir.path() + "Output")) << "no folder";
    ASSERT_TRUE(QDir().mkpath(dir.path() + "Output/KDRV"));
    EXPECT_FALSE(fw::IsWholeFolder(dir.path() + "Output")) << "made by hand";
}

// A run stopped before each step of its commit, as a kill there would stop
// it: the folder then always holds the last whole state or the new one, and
// the recovery leaves nothing else beside it.
TEST(WholeFolder, AKillAtEveryStepOfTheCommitLeavesOneWholeState)
{
    for (const bool fallback : {false, true}) {
        for (const bool hadState : {false, true}) {
            for (int step = 1; step <= 5; ++step) {
                SCOPED_TRACE(testing::Message() << (fallback ? "two renames" : "one swap")
                                                << (hadState ? ", with a last state" : ", first state")
                                                << ", stopped before step " << step);
                TempFolder dir;
                const QString output = dir.path() + "Output";
                QStringList one;
                if (hadState) {
                    ASSERT_NO_FATAL_FAILURE(commitState(output, "one"));
                    one = contents(output);
                }
                {
                    fw::WholeFolderSwap swap({"IMG"});
                    swap.m_forceFallback = fallback;
                    ASSERT_TRUE(swap.Begin(output));
                    ASSERT_NO_FATAL_FAILURE(fillState(swap.StagingFolder(), "two"));
                    g_stopAt = step;
                    swap.m_stepHook = stopAtStep;
                    swap.Commit();
                }
                // What the next state to come, or the next open, finds. A
                // state whose list is written is whole; the recovery puts it
                // in place only where no state holds the name.
                ASSERT_TRUE(fw::RecoverWholeFolder(output, {"IMG"}));
                const bool newState = step >= 4 || (!hadState && step >= 2);
                const bool any = hadState || newState;
                EXPECT_EQ(entriesOf(dir.path()), any ? QStringList{"Output"} : QStringList{}) << "nothing staged is left";
                if (!any)
                    continue;
                EXPECT_TRUE(fw::IsWholeFolder(output, {"IMG"}));
                EXPECT_EQ(readFile(output + "/KDRV/Config.KXM"), newState ? "<config two/>" : "<config one/>");
                if (!newState) {
                    EXPECT_EQ(contents(output), one);
                }
            }
        }
    }
}

// The fallback stopped between its renames: neither name holds a state, and
// the recovery puts the new whole one in place, or else the old one.
TEST(WholeFolder, RecoveryBetweenTheTwoRenamesTakesTheNewestWholeState)
{
    TempFolder dir;
    const QString output = dir.path() + "Output";
    ASSERT_NO_FATAL_FAILURE(commitState(output, "one"));
    {
        fw::WholeFolderSwap swap({"IMG"});
        swap.m_forceFallback = true;
        ASSERT_TRUE(swap.Begin(output));
        ASSERT_NO_FATAL_FAILURE(fillState(swap.StagingFolder(), "two"));
        g_stopAt = 4;
        swap.m_stepHook = stopAtStep;
        ASSERT_FALSE(swap.Commit());
    }
    ASSERT_FALSE(QFileInfo::exists(output));
    ASSERT_EQ(entriesOf(dir.path()).size(), 2) << "the new state staged, the old one aside";
    // The new one damaged: the old one comes back.
    for (const QString& e : entriesOf(dir.path()))
        if (e.startsWith(".velquin-staged-"))
            QFile::remove(dir.path() + e + "/KDRV/DP0000.bin");
    ASSERT_TRUE(fw::RecoverWholeFolder(output, {"IMG"}));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"Output"});
    EXPECT_EQ(readFile(output + "/KDRV/Config.KXM"), "<config one/>");
}

TEST(WholeFolder, RecoveryLeavesAStagingFolderInUseAlone)
{
    TempFolder dir;
    const QString output = dir.path() + "Output";
    ASSERT_NO_FATAL_FAILURE(commitState(output, "one"));
    fw::WholeFolderSwap running({"IMG"});
    ASSERT_TRUE(running.Begin(output));
    // Another program's recovery.
    ASSERT_TRUE(fw::RecoverWholeFolder(output, {"IMG"}));
    EXPECT_TRUE(QFileInfo(running.StagingFolder()).isDir());
    ASSERT_NO_FATAL_FAILURE(fillState(running.StagingFolder(), "two"));
    EXPECT_TRUE(running.Commit());
    EXPECT_EQ(readFile(output + "/KDRV/Config.KXM"), "<config two/>");
}

namespace {
std::mutex g_syncedLock;
QStringList g_synced;
void recordSync(const char* event, const QString& path)
{
    if (QByteArray(event) != "sync")
        return;
    std::lock_guard<std::mutex> lock(g_syncedLock);
    g_synced << path;
}
} // namespace

// Files written below a staging folder are made durable by the commit's one
// pass, not each on its own; files elsewhere still are at once.
TEST(WholeFolder, FilesBelowTheStagingFolderAreMadeDurableInOnePass)
{
    TempFolder dir;
    const QString output = dir.path() + "Output";
    fw::WholeFolderSwap swap;
    ASSERT_TRUE(swap.Begin(output));
    g_synced.clear();
    fw::SetDurabilityObserver(recordSync);
    ASSERT_NO_FATAL_FAILURE(fillState(swap.StagingFolder(), "one"));
    ASSERT_TRUE(fw::CopyFileAtomic(swap.StagingFolder() + "KDRV/Config.KXM", swap.StagingFolder() + "KDRV/copy.bin"));
    EXPECT_EQ(g_synced, QStringList{}) << "nothing synced while staging";
    ASSERT_TRUE(fw::WriteFileAtomic(dir.path() + "elsewhere.bin", "x"));
    // The file under its temporary name, then the folder that holds it.
    EXPECT_EQ(g_synced.size(), 2);
    EXPECT_TRUE(g_synced.contains(dir.path().chopped(1)));
    g_synced.clear();
    const QString staging = swap.StagingFolder();
    ASSERT_TRUE(swap.Commit());
    fw::SetDurabilityObserver(nullptr);
    for (const char* file : {"KDRV/Config.KXM", "KDRV/DP0000.bin", "KDRV/copy.bin", "Font/f0000.bin", ".velquin-whole"})
        EXPECT_TRUE(g_synced.contains(staging + file)) << file;
    EXPECT_TRUE(g_synced.contains(dir.path().chopped(1))) << "the folder that holds the new name";
    g_synced.clear();
    // The staging folder is gone: files of that name are synced at once again.
    ASSERT_TRUE(QDir().mkpath(staging));
    fw::SetDurabilityObserver(recordSync);
    ASSERT_TRUE(fw::WriteFileAtomic(staging + "late.bin", "x"));
    fw::SetDurabilityObserver(nullptr);
    EXPECT_TRUE(g_synced.contains(staging.chopped(1)));
}

TEST(WholeFolder, DeletionsLaterRunOneAfterTheOtherAndAreWaitedFor)
{
    TempFolder dir;
    QStringList folders;
    for (int i = 0; i < 5; ++i) {
        const QString f = dir.path() + QString("old%1").arg(i);
        ASSERT_NO_FATAL_FAILURE(fillState(f + "/", QByteArray::number(i)));
        folders << f;
    }
    for (const QString& f : folders)
        fw::DeleteFolderLater(f, dir.path());
    // Refused by the guard: outside the parent given.
    const QString outside = dir.path() + "kept";
    ASSERT_TRUE(QDir().mkpath(outside));
    fw::DeleteFolderLater(outside, dir.path() + "old0");
    fw::WaitForFoldersDeleted();
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"kept"});
    fw::WaitForFoldersDeleted(); // nothing to wait for
}

TEST(WholeFolder, ADeletionLaterReachesTheDiskOnItsOwnThread)
{
    TempFolder dir;
    const QString old = dir.path() + "old";
    ASSERT_NO_FATAL_FAILURE(fillState(old + "/", "old"));
    g_synced.clear();
    fw::SetDurabilityObserver(recordSync);
    fw::DeleteFolderLater(old, dir.path().chopped(1));
    fw::WaitForFoldersDeleted();
    fw::SetDurabilityObserver(nullptr);
    EXPECT_FALSE(QFileInfo::exists(old));
    // The folder that held it, once it is gone, before the wait ends.
    EXPECT_EQ(g_synced, QStringList{dir.path().chopped(1)});
}

} // namespace whole_folder_test
