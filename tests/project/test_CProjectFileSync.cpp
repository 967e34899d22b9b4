// The saved project folder brought up to date with the working copy.
#include "app/core/CCorvaneApp.h"
#include "project/CProjectFileSync.h"
#include "project/CProjectManager.h"

#include "FakeMainWindow.h"
#include "ProjectFolderSupport.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>

namespace c_project_file_sync_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// The struct starts zeroed, so a path that cannot be read gives inode 0. Comparing two results
// shows whether a file was replaced by a new one or left where it was.
ino_t inodeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

// One temporary folder holds the three trees the tests compare: Demo_0.tmp is the working copy,
// Demo the saved folder and Demo.bak the mirror of the saved folder. Each test fills the first
// two, runs the sync, then looks at the files, at the messages posted to the window and at the
// recorded output lines.
class FileSyncTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The expected message texts are spelled out in the tests, so the application-wide
        // language has to be fixed before each of them.
        theApp.m_editorState.m_nLanguage = 0;
        // Notices go through the application object, so it has to know the fake window that
        // records them. TearDown takes the link away again because the window dies with the
        // fixture while the application object lives on.
        theApp.SetMainWindowLink(&window);
        p.m_strLocation = tmp.path();
        p.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
        p.m_strProjectName = QStringLiteral("Demo");
        // Each test starts with a project file in the working copy, since a sync without one is
        // refused.
        work("Demo.vz9", "project file");
    }
    void TearDown() override { theApp.SetMainWindowLink(nullptr); }

    // Missing folders are made on the way. The relative path is appended without a separator, so
    // the temporary path has to bring its own. A failed ASSERT_TRUE leaves only this helper, not
    // the test that called it.
    void put(const QString& relative, const QByteArray& bytes)
    {
        const QString path = tmp.path() + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(writeFile(path, bytes));
    }
    void work(const QString& relative, const QByteArray& bytes) { put("Demo_0.tmp/" + relative, bytes); }
    void saved(const QString& relative, const QByteArray& bytes) { put("Demo/" + relative, bytes); }
    QByteArray savedBytes(const QString& relative) { return readFile(tmp.path() + "Demo/" + relative); }
    bool inSaved(const QString& relative) { return QFileInfo::exists(tmp.path() + "Demo/" + relative); }

    // The order matters: sync keeps a pointer to p, so p is declared before it and destroyed after
    // it. The folder comes first and therefore outlives everything that works in it.
    TempFolder tmp;
    FakeMainWindow window;
    OutputRecorder output;
    CProjectManager p;
    CProjectFileSync sync{&p};
};

} // namespace

TEST_F(FileSyncTest, CopiesWhatChangedDeletesWhatWentAndLeavesTheRest)
{
    // Each pair or single file below stands for one case: equal on both sides, changed, added,
    // deleted, or outside what the sync takes over. The checks after the call go through them in
    // the same order.
    work("Resource/Pages/PG0000", "same");
    saved("Resource/Pages/PG0000", "same");
    work("Resource/Pages/PG0001", "new bytes");
    saved("Resource/Pages/PG0001", "old bytes"); // same length, other bytes
    work("Resource/Pages/PG0002", "added");
    saved("Resource/Pages/PG0003", "deleted in the copy");
    work("Output/KDRV/PAGES.BIN", "compiled");
    work("Resource/Animation_temp/scratch", "work folder");
    saved("Notes/mine.txt", "the user's own");
    work("Resource/Pages/Font/f", "a listed name, at any depth");
    work("Resource/Font/Extra/e", "not listed");
    work("Resource/Animations/ANI001/F0.bmp", "frame");
    saved("Resource/Animations/ANI002/F0.bmp", "animation deleted in the copy");
    work("Resource/Animations/Other/x", "not an animation folder");

    // The inode and a time far in the past are two separate witnesses. Replacing the file would
    // change its inode, and writing into it in place would change its time, so together they show
    // that neither happened.
    const QString equal = tmp.path() + "Demo/Resource/Pages/PG0000";
    const ino_t inode = inodeOf(equal);
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000000);
    {
        QFile f(equal);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(old, QFileDevice::FileModificationTime);
    }

    // The argument 1 asks for the notice WM_RESOURCE_SYNC_DONE on success; with 0 the same work is
    // done silently.
    EXPECT_TRUE(sync.SyncResourceTree(1));
    EXPECT_EQ(inodeOf(equal), inode) << "an equal file is not rewritten";
    EXPECT_EQ(QFileInfo(equal).lastModified(), old);
    EXPECT_EQ(savedBytes("Resource/Pages/PG0001"), "new bytes");
    EXPECT_EQ(savedBytes("Resource/Pages/PG0002"), "added");
    EXPECT_FALSE(inSaved("Resource/Pages/PG0003"));
    EXPECT_EQ(savedBytes("Demo.vz9"), "project file");
    EXPECT_FALSE(inSaved("Output"));
    EXPECT_FALSE(inSaved("Resource/Animation_temp"));
    EXPECT_EQ(savedBytes("Notes/mine.txt"), "the user's own");
    EXPECT_TRUE(inSaved("Resource/Pages/Font/f"));
    // The name Font does not decide this alone: Pages/Font/f is copied, while the Extra folder
    // inside Resource/Font is not.
    EXPECT_FALSE(inSaved("Resource/Font/Extra"));
    EXPECT_TRUE(inSaved("Resource/Animations/ANI001/F0.bmp"));
    // PG0003 was deleted because the copy has a Pages folder to compare with. ANI002 has no folder
    // in the copy, so its contents are never compared and stay.
    EXPECT_TRUE(inSaved("Resource/Animations/ANI002/F0.bmp")) << "only the copy's folders are visited";
    EXPECT_FALSE(inSaved("Resource/Animations/Other"));
    // Comparing the whole vector also proves that the notice was posted once and that nothing else
    // was.
    EXPECT_EQ(window.posted, std::vector<UINT>{WM_RESOURCE_SYNC_DONE});
    EXPECT_TRUE(output.all().isEmpty());
}

TEST_F(FileSyncTest, TheFirstSaveMakesTheSavedFolder)
{
    work("Resource/Pages/PG0000", "page");
    // An empty relative path asks for the saved folder itself, which must not exist yet for this
    // to be a first save.
    ASSERT_FALSE(inSaved(""));
    EXPECT_TRUE(sync.SyncResourceTree(0));
    EXPECT_EQ(savedBytes("Resource/Pages/PG0000"), "page");
    EXPECT_EQ(savedBytes("Demo.vz9"), "project file");
    EXPECT_TRUE(window.posted.empty()) << "the compile's save asks for no notice";
}

TEST_F(FileSyncTest, TheMirrorKeepsTheStateBeforeTheSave)
{
    saved("Demo.vz9", "project file");
    saved("Resource/Pages/PG0003", "page three");
    saved("Output/KDRV/PAGES.BIN", "compiled");
    work("Resource/Pages/PG0000", "page zero"); // PG0003 was deleted in the copy
    // The backup has to run before the sync. The sync deletes PG0003 from the saved folder, and by
    // then the mirror must already hold it.
    EXPECT_TRUE(sync.BackupSavedFolder());
    EXPECT_TRUE(sync.SyncResourceTree(1));
    EXPECT_FALSE(inSaved("Resource/Pages/PG0003"));
    EXPECT_EQ(readFile(tmp.path() + "Demo.bak/Resource/Pages/PG0003"), "page three");
    // Output is left out of the mirror although the saved folder has it.
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "Demo.bak/Output"));
}

TEST_F(FileSyncTest, AFileThatCannotBeWrittenFailsTheWholeSave)
{
    work("Resource/Pages/PG0000", "page");
    work("Resource/Pages/PG0001", "page one");
    // A folder where the file has to go: not even an administrator can
    // replace it by a file.
    QDir().mkpath(tmp.path() + "Demo/Resource/Pages/PG0000");
    // Taken after the blocking folder was made, so the listing contains it and any later
    // difference comes from the sync.
    const QStringList before = ChecksumListing(tmp.path() + "Demo");
    EXPECT_FALSE(sync.SyncResourceTree(1));
    EXPECT_TRUE(window.posted.empty()) << "no success notice";
    EXPECT_EQ(output.all(),
              QStringList{"ERROR:Save failed! " + tmp.path() +
                          "Demo/Resource/Pages/PG0000 could not be written: it is no plain file"});
    // PG0001 and Demo.vz9 could have been written without trouble, yet neither appears. One file
    // that cannot be replaced keeps the others from being changed too.
    EXPECT_EQ(ChecksumListing(tmp.path() + "Demo"), before) << "a save is whole or not at all";
    EXPECT_EQ(sync.GetFailedPaths(), QStringList{tmp.path() + "Demo/Resource/Pages/PG0000"});
}

// SaveToSavedFolder brings the mirror up to date first and syncs only if that worked. Otherwise
// the old page would be overwritten with no copy of it left.
TEST_F(FileSyncTest, AMirrorThatCannotBeBroughtUpToDateStopsTheSave)
{
    saved("Demo.vz9", "old project file");
    saved("Resource/Pages/PG0000", "old page");
    work("Resource/Pages/PG0000", "new page");
    QDir().mkpath(tmp.path() + "Demo.bak/Resource/Pages/PG0000"); // a folder where the file goes
    theApp.m_Multilingual.SetLanguage(0);
    const QStringList before = ChecksumListing(tmp.path() + "Demo");
    EXPECT_FALSE(sync.SaveToSavedFolder(1));
    EXPECT_EQ(ChecksumListing(tmp.path() + "Demo"), before) << "the saved folder is not touched";
    EXPECT_TRUE(window.posted.empty());
    ASSERT_EQ(output.all().size(), 1);
    EXPECT_TRUE(output.all()[0].startsWith("ERROR:Save failed! The backup " + tmp.path() + "Demo.bak"))
        << output.all()[0].toStdString();
    // With the obstacle gone the same sync object is used again, so a failed save must leave
    // nothing behind in it that blocks the next one.
    QDir(tmp.path() + "Demo.bak/Resource/Pages/PG0000").removeRecursively();
    output.lines.clear();
    EXPECT_TRUE(sync.SaveToSavedFolder(1));
    EXPECT_EQ(savedBytes("Resource/Pages/PG0000"), "new page");
    // The mirror lags one save behind: it gets the page as it was before this save, while the
    // saved folder gets the new one.
    EXPECT_EQ(readFile(tmp.path() + "Demo.bak/Resource/Pages/PG0000"), "old page");
    // One notice after two calls: the failed call added none.
    EXPECT_EQ(window.posted, std::vector<UINT>{WM_RESOURCE_SYNC_DONE});
}

TEST_F(FileSyncTest, AWorkingCopyWithoutItsProjectFileNeverEmptiesTheSavedFolder)
{
    saved("Demo.vz9", "project file");
    saved("Resource/Pages/PG0000", "page");
    // SetUp wrote this file. Removing it leaves the working folder in place but empty, which a
    // plain comparison could take for a project whose files were all deleted.
    QFile::remove(tmp.path() + "Demo_0.tmp/Demo.vz9");
    const QStringList before = ChecksumListing(tmp.path() + "Demo");
    EXPECT_FALSE(sync.SyncResourceTree(1));
    EXPECT_EQ(ChecksumListing(tmp.path() + "Demo"), before);
    EXPECT_TRUE(window.posted.empty());
    ASSERT_EQ(output.all().size(), 1);
    EXPECT_TRUE(output.all()[0].startsWith("ERROR:Save failed!"));
}

// Files are told equal by their bytes alone: neither their lengths nor
// their times decide it when the lengths agree.
TEST_F(FileSyncTest, AChangeOfTheSameLengthIsFoundWhateverTheTimes)
{
    const QByteArray big(600 * 1024, 'x'); // longer than one read of the comparison
    // The two arrays share their bytes until the next line writes through the index, which gives
    // this one its own copy and leaves big unchanged.
    QByteArray bigChangedAtTheEnd = big;
    bigChangedAtTheEnd[bigChangedAtTheEnd.size() - 1] = 'y';
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1500000000);
    // Each row gives both contents, the time offset and whether a copy is expected. An offset of
    // -3600 makes the working file an hour older than the saved one.
    const struct {
        const char* what;
        QByteArray savedBytes, workBytes;
        int workSecondsFromSaved; // the working copy's time against the saved file's
        bool copied;
    } cases[] = {
        {"the same length and the same time", "old bytes", "new bytes", 0, true},
        {"the same length, the copy older", "old bytes", "new bytes", -3600, true},
        {"the same length, the copy newer", "old bytes", "new bytes", 3600, true},
        {"the last byte of a long file, the same time", big, bigChangedAtTheEnd, 0, true},
        {"equal long files, the copy newer", big, big, 3600, false},
        {"equal files, the copy older", "same", "same", -3600, false},
    };
    // All rows use the same two paths, so each row overwrites what the one before it left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        saved("Resource/Pages/PG0001", c.savedBytes);
        work("Resource/Pages/PG0001", c.workBytes);
        const QString savedPath = tmp.path() + "Demo/Resource/Pages/PG0001";
        const QString workPath = tmp.path() + "Demo_0.tmp/Resource/Pages/PG0001";
        // Writing a file sets its time to now, so the times are set only after both files have
        // their bytes. For offset -3600 the saved file gets 1500000000 and the working file
        // 1499996400.
        for (const auto& [path, time] : {std::pair{savedPath, stamp}, {workPath, stamp.addSecs(c.workSecondsFromSaved)}}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
        }
        // Read after the setup writes, so that only the sync can account for a change.
        const ino_t inode = inodeOf(savedPath);
        ASSERT_TRUE(sync.SyncResourceTree(0));
        EXPECT_EQ(savedBytes("Resource/Pages/PG0001"), c.workBytes);
        // A copied file is expected to be a new file in place of the old one, so a changed inode
        // means copied and an unchanged one means left alone.
        EXPECT_EQ(inodeOf(savedPath) != inode, c.copied);
    }
}

// The result is 1 only for equal bytes. A differing last byte, a longer file that begins with the
// same bytes and a missing file all give 0.
TEST_F(FileSyncTest, FilesEqual)
{
    work("a", "abc");
    work("b", "abc");
    work("c", "abd");
    work("d", "abcd");
    const QString w = tmp.path() + "Demo_0.tmp/";
    EXPECT_EQ(CProjectFileSync::FilesEqual(w + "a", w + "b"), 1);
    EXPECT_EQ(CProjectFileSync::FilesEqual(w + "a", w + "c"), 0);
    EXPECT_EQ(CProjectFileSync::FilesEqual(w + "a", w + "d"), 0);
    EXPECT_EQ(CProjectFileSync::FilesEqual(w + "a", w + "missing"), 0);
}

TEST_F(FileSyncTest, LuaScriptChanged)
{
    EXPECT_EQ(sync.LuaScriptChanged(), 0) << "no script";
    // The script index of the working copy: one record "main.lua".
    QByteArray index = QByteArray::fromHex("0100 0000 0A000000") + QByteArray::fromHex("00000000");
    // The name field is 256 bytes, two for each character with the low byte first. The eight
    // letters of main.lua land at bytes 0, 2, up to 14, and the zeros between and after them are
    // already there.
    QByteArray name(256, '\0');
    const QString script = QStringLiteral("main.lua");
    for (int i = 0; i < script.size(); ++i)
        name[2 * i] = script[i].toLatin1();
    index += name;
    work("Resource/USRBIN/luaScript.qxb", index);
    work("Resource/USRBIN/main.lua", "print(1)\n");
    // The table is filled from the index file, so this has to come after the file is written.
    p.m_luaScriptTable.LoadLuaIndex();
    ASSERT_EQ(p.m_luaScriptTable.GetList().size(), 1);
    EXPECT_EQ(sync.LuaScriptChanged(), 1) << "only in the working copy";
    saved("Resource/USRBIN/main.lua", "print(1)\n");
    // The script now has the same bytes on both sides. Changing one digit below keeps the length
    // at nine bytes and still counts as a change.
    EXPECT_EQ(sync.LuaScriptChanged(), 0);
    saved("Resource/USRBIN/main.lua", "print(2)\n");
    EXPECT_EQ(sync.LuaScriptChanged(), 1);
}

} // namespace c_project_file_sync_test
