// Opening a project through a working copy beside its folder, the copies'
// numbers, closing, backups, and damaged projects.
#include "ForkKill.h"
#include "fw/files/FileGroup.h"
#include "fw/files/FileTimeGrain.h"
#include "project/ProjectTexts.h"

#include <QDirIterator>

#include <csignal>
#include <cstring>
#include "app/core/CCorvaneApp.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FolderLock.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "fw/files/FolderListing.h"
#include "page/ElementType.h"
#include "project/CProjectFileSync.h"
#include "project/CProjectManager.h"
#include "project/ProjectTexts.h"
#include "project/SavedFolderStamp.h"

#include "ProjectFileFixture.h"
#include "ProjectFolderSupport.h"
#include "ProjectTestSupport.h"
#include "ForgedGroup.h"
#include "MountTableWatch.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

namespace working_copy_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

class WorkingCopyTest : public testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
    }

    // A saved project folder <location><name> with its project file of
    // that stamp, its page file and a few other files.
    QString makeSaved(const QString& name = QStringLiteral("Demo"), uint32_t stamp = 2018941,
                      const QString& fileName = QString())
    {
        const QString folder = tmp.path() + name;
        fixture::ProjectFileContent content;
        content.name = name;
        content.stamp = stamp;
        put(name + "/" + (fileName.isEmpty() ? name + ".vz9" : fileName), fixture::ProjectFile(content));
        put(name + "/Resource/Pages/PG0000", "page");
        put(name + "/Resource/Global Pages/GPG000", "global page");
        put(name + "/Resource/Config.ini", "[PROJECT SETTING]\r\n");
        return folder;
    }
    void put(const QString& relative, const QByteArray& bytes)
    {
        const QString path = tmp.path() + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(writeFile(path, bytes));
    }
    bool exists(const QString& relative) const { return QFileInfo::exists(tmp.path() + relative); }
    QStringList copies() const
    {
        return QDir(tmp.path()).entryList({QStringLiteral("*.tmp")}, QDir::Dirs, QDir::Name);
    }

    TempFolder tmp;
    DialogRecorder dialogs;
    OutputRecorder output;
    CProjectManager p;
};

} // namespace

TEST_F(WorkingCopyTest, OpensThroughANewCopyWithoutOutputFolders)
{
    const QString saved = makeSaved();
    put("Demo/Output/KDRV/PAGES.BIN", "compiled");
    put("Demo/Resource/Pages/Output/kept-out", "x");
    put("Demo/Resource/output/kept", "other case");
    const QStringList before = ChecksumListing(saved);

    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_EQ(p.m_bLoaded, 1);
    EXPECT_EQ(p.m_strLocation, tmp.path());
    EXPECT_EQ(p.m_strWorkFolderName, QStringLiteral("Demo_0.tmp"));
    EXPECT_EQ(p.m_strProjectName, QStringLiteral("Demo"));
    EXPECT_EQ(p.GetProjectDir(), tmp.path() + "Demo_0.tmp/");
    EXPECT_EQ(p.m_strCopySource, saved);
    EXPECT_EQ(p.m_strCopyTarget, tmp.path() + "Demo_0.tmp");
    EXPECT_EQ(p.m_bModified, 0) << "a file of the program's own stamp";
    EXPECT_TRUE(exists("Demo_0.tmp/Resource/Pages/PG0000"));
    EXPECT_TRUE(exists("Demo_0.tmp/Resource/output/kept"));
    EXPECT_FALSE(exists("Demo_0.tmp/Output"));
    EXPECT_FALSE(exists("Demo_0.tmp/Resource/Pages/Output"));
    EXPECT_TRUE(dialogs.texts.isEmpty());
    EXPECT_EQ(ChecksumListing(saved), before);
}

namespace {

// Writes `bytes` over the file `path` in place (its inode stays) and gives
// it the modification time `time`, as a disk whose times are whole
// seconds gives a rewrite within the second of the last write.
bool rewriteInPlace(const QString& path, const QByteArray& bytes, const timespec& time)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    const timespec times[2] = {time, time};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

// Every file of the saved folder bears one time a minute ahead of the
// clock, so that each entry is recorded within a disk's time grain however
// long the steps take, and each rewrite of the same size gets that time
// back: the editor's rewrite of a file that is not the project's own is
// saved, after the open and after a save, and another program's rewrite in
// place of a page file is told as such.
TEST_F(WorkingCopyTest, ARewriteOfTheSameSizeAndTimeIsToldByItsBytes)
{
    const QString saved = makeSaved();
    put("Demo/Resource/Script.xml", "<script n=\"0\"/>");
    const timespec ahead{std::time(nullptr) + 60, 0};
    QDirIterator it(saved, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const timespec times[2] = {ahead, ahead};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(it.next()).constData(), times, 0), 0);
    }
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    const QString copy = p.GetProjectDir();
    CProjectFileSync sync(&p);
    for (const QByteArray& script : {QByteArray("<script n=\"1\"/>"), QByteArray("<script n=\"2\"/>")}) {
        SCOPED_TRACE(script.toStdString());
        ASSERT_TRUE(rewriteInPlace(copy + "Resource/Script.xml", script, ahead));
        ASSERT_TRUE(sync.SaveToSavedFolder(0)) << output.all().join(u'\n').toStdString();
        EXPECT_EQ(readFile(saved + "/Resource/Script.xml"), script);
    }

    ASSERT_TRUE(rewriteInPlace(saved + "/Resource/Pages/PG0000", "PAGE", ahead));
    EXPECT_FALSE(sync.SaveToSavedFolder(0));
    EXPECT_TRUE(sync.SavedFolderChangedByOtherProgram());
    EXPECT_EQ(sync.ChangedFiles(), QStringList{"Resource/Pages/PG0000"});
    EXPECT_EQ(readFile(saved + "/Resource/Pages/PG0000"), "PAGE") << "the other program's page stays";
}

namespace {

// A file's bytes' SHA-1, as the hashes of racy entries hold it.
QByteArray sha1Of(const QString& path) { return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1); }

} // namespace

// What the open records of the saved folder it copied is what a walk of
// it finds: its stamp (in the copy's stamp file) and its entries, for
// files in the folders a save takes and in others, in the depth-2 folders
// of animations and icon libraries, with names in another case, beside
// left-out "Output" folders and staged files, and beside a symbolic link
// (which the copy leaves out and the stamp takes). The files written just
// now are kept with the hashes of their bytes, an old one without.
TEST_F(WorkingCopyTest, TheOpenRecordsTheSavedFolderAsAWalkOfItFindsIt)
{
    const struct {
        const char* what;
        QStringList files;
        const char* link; // relative to the saved folder, to "../Demo.vz9"
    } cases[] = {
        {"folders a save takes and others",
         {"notes.txt", "Resource/Pages/PG0001", "Resource/Animations/ANI000/F0.bmp",
          "Resource/IconLibrary/ICO001/LDI0000.bmp", "Resource/Other/x.bin", "Resource/Pages/Sub/deep.bin",
          "Notes/todo.txt", "Output/KDRV/PAGES.BIN", "Resource/Pages/Output/kept-out",
          "Resource/Pages/.velquin-stage-3", "Resource/Empty/"},
         nullptr},
        {"names in another case",
         {"RESOURCE/PAGES/PG0001", "resource/animations/ani001/F0.bmp", "Resource/usrbin/a.bin"},
         nullptr},
        {"a symbolic link", {"Resource/Pages/PG0001"}, "Resource/Pages/link"},
    };
    const QString old = "Resource/Global Pages/GPG000";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString saved = makeSaved();
        for (const QString& file : c.files) {
            if (file.endsWith(u'/'))
                ASSERT_TRUE(QDir().mkpath(saved + '/' + file));
            else
                put("Demo/" + file, file.toUtf8());
        }
        if (c.link)
            ASSERT_TRUE(QFile::link("../Demo.vz9", saved + '/' + c.link));
        // The others a minute ahead, so that each is within the time grain
        // however long the open takes to come to it (a loaded machine takes
        // longer than the grain of this disk); links themselves too.
        const timespec ahead{std::time(nullptr) + 60, 0};
        const timespec aheadTimes[2] = {ahead, ahead};
        QDirIterator all(saved, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
        while (all.hasNext())
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(all.next()).constData(), aheadTimes, AT_SYMLINK_NOFOLLOW),
                      0);
        // Written an hour ago: no rewrite within a time grain is to fear.
        const timespec hourAgo{std::time(nullptr) - 3600, 0};
        const timespec times[2] = {hourAgo, hourAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(saved + '/' + old).constData(), times, 0), 0);

        ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        const FolderEntries entries = EntriesOfFolder(saved);
        EXPECT_EQ(p.SavedEntriesAtLastSync(), entries);
        EXPECT_EQ(p.WorkingEntriesAtLastSync(), entries);
        EXPECT_EQ(readFile(p.GetProjectDir() + ".velquin-saved-stamp"), CProjectFileSync::SavedFolderStamp(saved) + '\n');
        EXPECT_TRUE(p.IsOwnSavedFolderStamp(CProjectFileSync::SavedFolderStamp(saved)));
        QStringList racy;
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it.key() != old)
                racy << it.key();
        QStringList hashed = p.SavedEntryHashes().keys();
        racy.sort();
        hashed.sort();
        EXPECT_EQ(hashed, racy);
        // The working copy's, of those the copy wrote with times a later
        // write there could still give: no more than the saved folder's.
        for (auto h = p.WorkingEntryHashes().begin(); h != p.WorkingEntryHashes().end(); ++h)
            EXPECT_EQ(h.value(), p.SavedEntryHashes().value(h.key())) << h.key().toStdString();
        for (const QString& file : hashed)
            EXPECT_EQ(p.SavedEntryHashes().value(file), sha1Of(saved + '/' + file)) << file.toStdString();
        p.DeleteWorkingCopy();
        p.Reset();
        ASSERT_TRUE(QDir(saved).removeRecursively());
    }
}

// The first save after an open of files written just before it (their
// times a minute ahead: each is racy) reads each file for a hash at most
// once, the saved folder's and the working copy's, and none again to
// record what it left: the files it did not change are known from what it
// read, the one it copied from what it read of its working copy's.
TEST_F(WorkingCopyTest, TheFirstSaveAfterAnOpenReadsEachFileForAHashAtMostOnce)
{
    const QString saved = makeSaved();
    for (const QString& file : {"Resource/USRBIN/a.bin", "Resource/USRBIN/b.bin", "Resource/Script.xml"})
        put("Demo/" + file, "ours: " + file.toUtf8());
    const timespec ahead{std::time(nullptr) + 60, 0};
    QDirIterator it(saved, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const timespec times[2] = {ahead, ahead};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(it.next()).constData(), times, 0), 0);
    }
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    const QString copy = p.GetProjectDir();
    ASSERT_TRUE(rewriteInPlace(copy + "Resource/USRBIN/a.bin", "ours: RESOURCE/USRBIN/A.BIN", ahead));
    QHash<QString, int> reads;
    struct HookReset {
        ~HookReset() { FileHashReadHook() = nullptr; }
    } reset;
    FileHashReadHook() = [&reads](const QByteArray& path) { ++reads[QDir::cleanPath(QFile::decodeName(path))]; };
    CProjectFileSync sync(&p);
    ASSERT_TRUE(sync.SaveToSavedFolder(0)) << output.all().join(u'\n').toStdString();
    FileHashReadHook() = nullptr;
    EXPECT_EQ(readFile(saved + "/Resource/USRBIN/a.bin"), "ours: RESOURCE/USRBIN/A.BIN");
    EXPECT_FALSE(reads.isEmpty());
    for (auto r = reads.begin(); r != reads.end(); ++r)
        EXPECT_EQ(r.value(), 1) << r.key().toStdString();
    // What the save left is recorded with the hashes of its bytes.
    for (const QString& file : {"Resource/USRBIN/a.bin", "Resource/USRBIN/b.bin", "Resource/Script.xml"}) {
        EXPECT_EQ(p.SavedEntryHashes().value(file), sha1Of(saved + '/' + file)) << file.toStdString();
        EXPECT_EQ(p.WorkingEntryHashes().value(file), sha1Of(copy + file)) << file.toStdString();
    }
    p.DeleteWorkingCopy();
}

// Files written just before the open, with a time the disk's clock has
// not reached when the open starts but has passed before the copy has
// written its first file: the saved folder's are racy, as another program
// may still rewrite them with that time. The working copy's are not: the
// copy gives them that time, nobody else writes the copy before it is
// whole, and any write after that gets a later time. So the first save
// reads none of them for a hash, and a change made there since the open
// is still saved.
TEST_F(WorkingCopyTest, TheWorkingCopysFilesAreRacyOnlyWhereAWriteAfterTheCopyCouldGiveTheirTime)
{
    const QString saved = makeSaved();
    const QStringList files = {"Resource/USRBIN/a.bin", "Resource/USRBIN/b.bin", "Resource/Script.xml"};
    for (const QString& file : files)
        put("Demo/" + file, "ours: " + file.toUtf8());
    // Two seconds ahead: the open starts well before, however loaded the
    // machine.
    const QString location = tmp.path();
    const qint64 diskNow = fw::DiskNowNs(location);
    ASSERT_NE(diskNow, 0);
    const qint64 soon = diskNow + 2'000'000'000;
    const timespec soonTime{time_t(soon / 1'000'000'000), long(soon % 1'000'000'000)};
    QStringList all;
    QDirIterator it(saved, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        all << path.mid(saved.size() + 1);
        const timespec times[2] = {soonTime, soonTime};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    // The copy's first file waits for the disk's clock to pass that time
    // (ten seconds at most, should the clock not be read).
    struct HookReset {
        ~HookReset()
        {
            CProjectManager::CopyFileHook() = nullptr;
            FileHashReadHook() = nullptr;
        }
    } reset;
    bool passed = false;
    CProjectManager::CopyFileHook() = [&] {
        for (int i = 0; !passed && i < 1000; ++i) {
            passed = fw::DiskNowNs(location) > soon;
            if (!passed)
                QThread::msleep(10);
        }
    };
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    CProjectManager::CopyFileHook() = nullptr;
    ASSERT_TRUE(passed);
    const QString copy = p.GetProjectDir();
    for (const QString& file : all) {
        EXPECT_TRUE(p.SavedEntryHashes().contains(file)) << file.toStdString();
        EXPECT_FALSE(p.WorkingEntryHashes().contains(file)) << file.toStdString();
    }
    // Changed since the open, with the same size: its time is the disk's now.
    ASSERT_TRUE(writeFile(copy + "Resource/USRBIN/a.bin", "OURS: RESOURCE/USRBIN/A.BIN"));
    QHash<QString, int> reads;
    FileHashReadHook() = [&reads](const QByteArray& path) { ++reads[QDir::cleanPath(QFile::decodeName(path))]; };
    CProjectFileSync sync(&p);
    ASSERT_TRUE(sync.SaveToSavedFolder(0)) << output.all().join(u'\n').toStdString();
    FileHashReadHook() = nullptr;
    EXPECT_EQ(readFile(saved + "/Resource/USRBIN/a.bin"), "OURS: RESOURCE/USRBIN/A.BIN");
    for (auto r = reads.begin(); r != reads.end(); ++r) {
        EXPECT_EQ(r.value(), 1) << r.key().toStdString();
        // Only the one changed, as the save leaves it.
        if (r.key().startsWith(QDir::cleanPath(copy) + u'/'))
            EXPECT_EQ(r.key(), QDir::cleanPath(copy + "Resource/USRBIN/a.bin"));
    }
    p.DeleteWorkingCopy();
}

// A save reads none of the files the editor wrote into the working copy
// again for a hash, nor their copies in the saved folder: their bytes are
// hashed as the save copies them (one by one, or in a folder new since the
// open) or compares them with the saved folder's (the project file it
// rewrote with the same bytes). Each is racy here: the editor has just
// written the working copy (its times a minute ahead, as on a disk whose
// clock leads), while the saved folder's files are an hour old.
TEST_F(WorkingCopyTest, ASaveReadsNoFileAgainThatItCopiedOrCompared)
{
    const QString saved = makeSaved();
    put("Demo/Resource/USRBIN/a.bin", "ours: a");
    put("Demo/Resource/USRBIN/b.bin", "ours: b");
    put("Demo/Resource/Animations/ANI000/F0.bmp", "frame 0");
    const timespec hourAgo{std::time(nullptr) - 3600, 0};
    QDirIterator old(saved, QDir::Files, QDirIterator::Subdirectories);
    while (old.hasNext()) {
        const timespec times[2] = {hourAgo, hourAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(old.next()).constData(), times, 0), 0);
    }
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    const QString copy = p.GetProjectDir();
    ASSERT_TRUE(p.SaveProjectFile());
    ASSERT_TRUE(writeFile(copy + "Resource/USRBIN/a.bin", "OURS: A"));
    ASSERT_TRUE(QDir().mkpath(copy + "Resource/Animations/ANI001"));
    ASSERT_TRUE(writeFile(copy + "Resource/Animations/ANI001/F0.bmp", "new frame"));
    const timespec ahead{std::time(nullptr) + 60, 0};
    QDirIterator written(copy, QDir::Files, QDirIterator::Subdirectories);
    while (written.hasNext()) {
        const timespec times[2] = {ahead, ahead};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(written.next()).constData(), times, 0), 0);
    }
    QStringList reads;
    struct HookReset {
        ~HookReset() { FileHashReadHook() = nullptr; }
    } reset;
    FileHashReadHook() = [&reads](const QByteArray& path) { reads << QDir::cleanPath(QFile::decodeName(path)); };
    CProjectFileSync sync(&p);
    ASSERT_TRUE(sync.SaveToSavedFolder(0)) << output.all().join(u'\n').toStdString();
    FileHashReadHook() = nullptr;
    EXPECT_EQ(reads, QStringList());
    EXPECT_EQ(readFile(saved + "/Resource/USRBIN/a.bin"), "OURS: A");
    EXPECT_EQ(readFile(saved + "/Resource/Animations/ANI001/F0.bmp"), "new frame");
    // Recorded with the hashes of the bytes each holds: every file of the
    // working copy, and in the saved folder those the save put there (the
    // others are an hour old).
    const FolderEntries savedEntries = EntriesOfFolder(saved);
    ASSERT_TRUE(savedEntries.contains("Resource/Animations/ANI001/F0.bmp"));
    for (auto it = savedEntries.begin(); it != savedEntries.end(); ++it) {
        EXPECT_EQ(p.WorkingEntryHashes().value(it.key()), sha1Of(copy + it.key())) << it.key().toStdString();
        if (EntryTimeNs(it.value()) > qint64(hourAgo.tv_sec) * 1'000'000'000)
            EXPECT_EQ(p.SavedEntryHashes().value(it.key()), sha1Of(saved + '/' + it.key())) << it.key().toStdString();
        else
            EXPECT_FALSE(p.SavedEntryHashes().contains(it.key())) << it.key().toStdString();
    }
    for (const QString& file : {"Resource/USRBIN/a.bin", "Resource/Animations/ANI001/F0.bmp"})
        EXPECT_TRUE(p.SavedEntryHashes().contains(file)) << file.toStdString();
    p.DeleteWorkingCopy();
}

// What a save records of the saved folder is what the folder shows once
// it is done, change times too: its renames and the mirror's second names
// change those of the files they take, and the next save finds none of
// its own work changed.
TEST_F(WorkingCopyTest, ASaveRecordsTheSavedFolderAsItLeftIt)
{
    const QString saved = makeSaved();
    put("Demo/Resource/USRBIN/a.bin", "first");
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    const QString copy = p.GetProjectDir();
    CProjectFileSync sync(&p);
    for (const QByteArray& bytes : {QByteArray("second"), QByteArray("third!!")}) {
        SCOPED_TRACE(bytes.toStdString());
        ASSERT_TRUE(testsupport::writeFile(copy + "Resource/USRBIN/a.bin", bytes));
        ASSERT_TRUE(sync.SaveToSavedFolder(0)) << output.all().join(u'\n').toStdString();
        EXPECT_EQ(readFile(saved + "/Resource/USRBIN/a.bin"), bytes);
        EXPECT_EQ(p.SavedEntriesAtLastSync(), EntriesOfFolder(saved));
    }
    p.DeleteWorkingCopy();
}

// Another program rewrites, while the open copies the saved folder, a file
// the copy has already read, in place, with the same size and time: the
// hash kept of it is that of the bytes the working copy holds, so the next
// save asks about the file and leaves the other program's bytes there.
TEST_F(WorkingCopyTest, AFileRewrittenWhileTheOpenCopiesIsAskedAboutAtTheNextSave)
{
    const QString saved = makeSaved();
    const QStringList candidates = {"Resource/Pages/PG0000", "Resource/Pages/PG0001", "Resource/Global Pages/GPG000",
                                    "Resource/USRBIN/a.bin", "Resource/USRBIN/b.bin"};
    for (const QString& file : candidates)
        put("Demo/" + file, "ours: " + file.toUtf8());
    // One time a minute ahead for all: each is racy, and a rewrite gets the
    // same time back.
    const timespec ahead{std::time(nullptr) + 60, 0};
    QDirIterator it(saved, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const timespec times[2] = {ahead, ahead};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(it.next()).constData(), times, 0), 0);
    }
    // Before each file the copy reads: the first of the candidates already
    // copied is rewritten in the saved folder.
    QString rewritten;
    QByteArray theirs;
    struct HookReset {
        ~HookReset() { CProjectManager::CopyFileHook() = nullptr; }
    } reset;
    CProjectManager::CopyFileHook() = [&] {
        for (const QString& file : candidates) {
            if (!rewritten.isEmpty() || !QFileInfo(p.m_strCopyTarget + '/' + file).isFile())
                continue;
            theirs = readFile(saved + '/' + file).toUpper();
            if (rewriteInPlace(saved + '/' + file, theirs, ahead))
                rewritten = file;
        }
    };
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    CProjectManager::CopyFileHook() = nullptr;
    ASSERT_FALSE(rewritten.isEmpty());
    SCOPED_TRACE(rewritten.toStdString());
    const QString copy = p.GetProjectDir();
    EXPECT_EQ(readFile(copy + rewritten), "ours: " + rewritten.toUtf8());
    EXPECT_EQ(p.SavedEntryHashes().value(rewritten), sha1Of(copy + rewritten));

    CProjectFileSync sync(&p);
    EXPECT_FALSE(sync.SaveToSavedFolder(0));
    EXPECT_TRUE(sync.SavedFolderChangedByOtherProgram());
    EXPECT_EQ(sync.ChangedFiles(), QStringList{rewritten});
    EXPECT_EQ(readFile(saved + '/' + rewritten), theirs) << "the other program's file stays";
    p.DeleteWorkingCopy();
}

// The check before Ctrl+S that the working copy still holds every file the
// project names asks each file system what it does with case at most once
// a folder, however many files lie there.
TEST_F(WorkingCopyTest, TheCheckBeforeASaveAsksEachFolderAtMostOnce)
{
    const QString saved = tmp.path() + "Demo";
    fixture::ProjectFileContent content;
    for (int i = 0; i < 30; ++i) {
        content.pictureFileNames << QString::asprintf("DP%04d.bmp", i);
        content.iconFileNames << QString::asprintf("DI%04d.bmp", i);
    }
    put("Demo/Demo.vz9", fixture::ProjectFile(content));
    put("Demo/Resource/Config.ini", "[PROJECT SETTING]\r\n");
    // Every file it names is there.
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    const QSet<QString> named = p.NamedFiles();
    p.DeleteWorkingCopy();
    p.Reset();
    QSet<QString> folders;
    for (const QString& relative : named) {
        put("Demo/" + relative, "x");
        folders.insert(QFileInfo(relative).path());
    }
    ASSERT_GE(named.size(), 60);
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);

    // Counted again where another test's mount made the rules be asked anew.
    const std::optional<long long> queries = testsupport::CountWhileMountsStay([&] {
        const long long before = fw::FileSystemQueries();
        EXPECT_EQ(p.NamedFilesMissingFromWorkingCopy(), QStringList{});
        return fw::FileSystemQueries() - before;
    });
    // Not counted where disks were mounted during every attempt.
    if (!queries)
        RecordProperty("questions_not_counted", "the mount table changed during every attempt");
    else
        EXPECT_LE(*queries, folders.size()) << folders.size() << " folders";
    // One gone from the copy is found all the same.
    QStringList names(named.begin(), named.end());
    names.sort();
    ASSERT_TRUE(QFile::remove(p.GetProjectDir() + names.back()));
    EXPECT_EQ(p.NamedFilesMissingFromWorkingCopy(), QStringList{names.back()});
    p.DeleteWorkingCopy();
}

// A save that replaces files another program changed in the saved folder
// keeps each version of theirs once: changed again to the same bytes, the
// file is not copied again; to others, it is. Once the kept folder holds
// a size worth telling, such a save says how much.
TEST_F(WorkingCopyTest, ASaveKeepingChangedFilesKeepsEachVersionOnceAndSaysWhatTheKeptFilesAmountTo)
{
    const QString saved = makeSaved();
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    const QString page = "Resource/Pages/PG0000";
    ASSERT_TRUE(writeFile(p.GetProjectDir() + page, "the editor's page"));
    const QString kept = CProjectFileSync::KeptFolder(saved);
    CProjectFileSync sync(&p);
    struct Step {
        const char* what;
        QByteArray theirs;
        QStringList keptAfter;
        bool large; // the kept folder holds a size worth telling
    };
    const Step steps[] = {
        {"changed by another program", "their page", {"PG0000"}, false},
        {"written again with the same bytes", "their page", {"PG0000"}, false},
        {"changed to other bytes", "their second page", {"PG0000", "PG0000 (2)"}, false},
        {"changed again, the kept folder large", "their third page", {"PG0000", "PG0000 (2)", "PG0000 (3)"}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.large) {
            // A large file of the user's there, without its blocks.
            QFile big(kept + "/big.bin");
            ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(CProjectFileSync::kKeptBytesWorthTelling));
        }
        // Written new, as an editor writes it.
        ASSERT_TRUE(QFile::remove(saved + '/' + page));
        ASSERT_TRUE(writeFile(saved + '/' + page, step.theirs));
        output.lines.clear();
        EXPECT_FALSE(sync.SaveToSavedFolder(0));
        ASSERT_TRUE(sync.SavedFolderChangedByOtherProgram());
        ASSERT_TRUE(sync.SaveKeepingChangedFiles(0)) << output.all().join('\n').toStdString();
        EXPECT_EQ(readFile(saved + '/' + page), "the editor's page");
        EXPECT_EQ(QDir(kept + "/Resource/Pages").entryList(QDir::Files, QDir::Name), step.keptAfter);
        EXPECT_EQ(readFile(kept + "/Resource/Pages/" + step.keptAfter.back()), step.theirs);
        const QStringList lines = output.all();
        const bool told = std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
            return l.startsWith(GetProjectText(ProjectText::KeptFolderHolds, kept, "100.0"));
        });
        EXPECT_EQ(told, step.large) << lines.join('\n').toStdString();
    }
    p.DeleteWorkingCopy();
}

TEST_F(WorkingCopyTest, CopyNumbersFollowTheHighestLeftBehind)
{
    struct Case {
        QStringList present;
        int next;
    };
    const Case cases[] = {
        {{}, 0},
        {{"Demo_0.tmp"}, 1},
        {{"Demo_4.tmp"}, 5}, // a lower free number is not reused
        {{"Demo_1.tmp", "Demo_3.tmp"}, 4},
        {{"Demo_x.tmp"}, 1}, // no number counts as 0
        {{"Demo_2.bak", "Other_7.tmp", "demo_5.tmp"}, 0},
        {{"Demo_9.tmp"}, 10},
    };
    const QString saved = makeSaved();
    for (const Case& c : cases) {
        for (const QString& name : copies())
            QDir(tmp.path() + name).removeRecursively();
        for (const QString& name : c.present)
            QDir().mkpath(tmp.path() + name);
        EXPECT_EQ(CProjectManager::NextWorkingCopyNumber(saved), c.next) << c.present.join(' ').toStdString();
    }
    EXPECT_EQ(CProjectManager::NextWorkingCopyNumber(tmp.path() + "Missing"), -1);
}

TEST_F(WorkingCopyTest, ClaimingMakesTheNextFreeCopyAtOnce)
{
    // No saved folder is needed (a new project has none yet); the folder is
    // made by the claim, and a claimed number is not handed out twice.
    const QString first = CProjectManager::ClaimWorkingCopy(tmp.path(), "Fresh");
    EXPECT_EQ(first, tmp.path() + "Fresh_0.tmp");
    EXPECT_TRUE(QFileInfo(first).isDir());
    QDir().mkpath(tmp.path() + "Fresh_3.tmp");
    EXPECT_EQ(CProjectManager::ClaimWorkingCopy(tmp.path(), "Fresh"), tmp.path() + "Fresh_4.tmp");
    QDir().mkpath(tmp.path() + "Fresh_9.tmp");
    QString failed;
    EXPECT_EQ(CProjectManager::ClaimWorkingCopy(tmp.path(), "Fresh", &failed), QString());
    EXPECT_TRUE(failed.isEmpty());
    // A location where nothing can be made names the folder it tried.
    EXPECT_EQ(CProjectManager::ClaimWorkingCopy(tmp.path() + "missing/", "Fresh", &failed), QString());
    EXPECT_EQ(failed, tmp.path() + "missing/Fresh_0.tmp");
}

TEST_F(WorkingCopyTest, ATenthCopyIsRefused)
{
    const QString saved = makeSaved();
    QDir().mkpath(tmp.path() + "Demo_9.tmp");
    fw::FolderLock otherEditor; // the copy is in use
    ASSERT_TRUE(otherEditor.TryLock(tmp.path() + "Demo_9.tmp"));
    EXPECT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 0);
    EXPECT_EQ(dialogs.texts, QStringList{"Please turn off other projects and reopen!"});
    EXPECT_EQ(copies(), QStringList{"Demo_9.tmp"});
    EXPECT_TRUE(QDir(tmp.path() + "Demo_9.tmp").isEmpty());
}

TEST_F(WorkingCopyTest, OnlyTheLastUnderscoreIsTheCopys)
{
    const QString saved = makeSaved("My_Proj");
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/My_Proj.vz9"), 1);
    EXPECT_EQ(p.m_strWorkFolderName, QStringLiteral("My_Proj_0.tmp"));
    EXPECT_EQ(p.m_strProjectName, QStringLiteral("My_Proj"));
    CProjectManager second;
    ASSERT_EQ(second.OpenWorkingCopy(saved + "/My_Proj.vz9"), 1);
    EXPECT_EQ(second.m_strWorkFolderName, QStringLiteral("My_Proj_1.tmp"));
    EXPECT_EQ(second.m_strProjectName, QStringLiteral("My_Proj"));
    EXPECT_EQ(second.GetOriginalProjectDir(), saved);
}

// A file whose name is not the name it records (renamed, or a copy kept
// beside the project) names the project once it is loaded: its save
// writes the file that was opened, never a second one of the recorded
// name; the open says so once. (The save once wrote "Demo.vz9" beside it.)
TEST_F(WorkingCopyTest, AFileNamedOtherThanItsRecordedNameIsSavedUnderItsOwnName)
{
    const QString saved = makeSaved("Demo", 2018941, "Other.vz9");
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Other.vz9"), 1);
    EXPECT_EQ(p.m_strProjectName, QStringLiteral("Other"));
    EXPECT_EQ(p.m_strWorkFolderName, QStringLiteral("Demo_0.tmp"));
    ASSERT_TRUE(p.SaveProjectFile());
    EXPECT_FALSE(exists("Demo_0.tmp/Demo.vz9"));
    EXPECT_TRUE(exists("Demo_0.tmp/Other.vz9"));
    EXPECT_EQ(output.all().filter("records the project name \"Demo\"").size(), 1) << output.all().join('\n').toStdString();
}

TEST_F(WorkingCopyTest, OtherCopiesAreSeenAndNeverDeleted)
{
    const QString saved = makeSaved();
    CProjectManager other;
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    ASSERT_EQ(other.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_EQ(p.HasOtherWorkingCopy(), 1);
    EXPECT_EQ(other.HasOtherWorkingCopy(), 1);

    p.DeleteWorkingCopy();
    p.Reset();
    EXPECT_EQ(copies(), QStringList{"Demo_1.tmp"});
    EXPECT_EQ(other.HasOtherWorkingCopy(), 0);
    QDir().mkpath(tmp.path() + "Demo_temp");
    EXPECT_EQ(other.HasOtherWorkingCopy(), 1);

    // A reset project, or one whose folder it did not make, deletes nothing.
    p.DeleteWorkingCopy();
    p.m_strLocation = tmp.path();
    p.DeleteWorkingCopy();
    p.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
    p.DeleteWorkingCopy();
    EXPECT_EQ(copies(), QStringList{"Demo_1.tmp"});
    EXPECT_TRUE(exists("Demo/Demo.vz9"));
}

TEST_F(WorkingCopyTest, OriginalFolderOfACopy)
{
    p.m_strLocation = tmp.path();
    p.m_strWorkFolderName = QStringLiteral("My_Proj_3.tmp");
    EXPECT_EQ(p.GetOriginalProjectDir(), tmp.path() + "My_Proj");
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "My_Proj")) << "nothing is made";
    p.m_strWorkFolderName = QStringLiteral("NoNumber");
    EXPECT_EQ(p.GetOriginalProjectDir(), QString()) << "never the location itself";
}

TEST_F(WorkingCopyTest, AProjectOfAnotherStampIsBackedUpFirst)
{
    struct Case {
        uint32_t stamp;
        bool backup;
        bool opens = true; // a stamp of no scheme (0) is no project file's
    };
    for (const Case c : {Case{2018936, true}, Case{2018941, false}, Case{0, false, false}}) {
        const QString docs = CProjectManager::BackupRootDir();
        QDir(docs).removeRecursively();
        const QString saved = makeSaved("Demo", c.stamp);
        put("Demo/Output/KDRV/PAGES.BIN", "compiled");
        CProjectManager project;
        ASSERT_EQ(project.OpenWorkingCopy(saved + "/Demo.vz9"), c.opens ? 1 : 0) << c.stamp;
        project.WaitForBackups();
        EXPECT_EQ(project.m_bModified, c.backup ? 1 : 0);
        const QStringList backups = QDir(docs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (!c.backup) {
            EXPECT_TRUE(backups.isEmpty()) << c.stamp;
        } else {
            ASSERT_EQ(backups.size(), 1);
            EXPECT_TRUE(QRegularExpression(R"(^Demo_Bak2018936\(\d{8}_\d{6}\)$)").match(backups[0]).hasMatch())
                << backups[0].toStdString();
            EXPECT_TRUE(QFileInfo::exists(docs + backups[0] + "/Demo.vz9"));
            EXPECT_FALSE(QFileInfo::exists(docs + backups[0] + "/Output"));
            EXPECT_EQ(project.m_strBackupSource, saved);
            EXPECT_TRUE(output.all().contains("SUCCESS:Display project backuped as Demo_Bak2018936"));
        }
        project.DeleteWorkingCopy();
    }
    EXPECT_TRUE(CProjectManager::BackupRootDir().startsWith(QDir::homePath())) << "the test's own home";
}

TEST_F(WorkingCopyTest, DamagedProjectsOpenNotAtAllAndLeaveTheSavedFolderAlone)
{
    const QString saved = makeSaved();
    const QByteArray whole = readFile(saved + "/Demo.vz9");
    struct Case {
        const char* what;
        QByteArray file;
        QString message;
    };
    fixture::ProjectFileContent newer;
    newer.stamp = 2018942;
    // A head that does not read is no project's, whatever the file's name.
    const QString none = saved + "/Demo.vz9 is not a project file";
    const Case cases[] = {
        {"truncated in the header", whole.left(9), none},
        {"truncated in the tables", whole.left(whole.size() - 5), "The project file"},
        {"empty", QByteArray(), none},
        {"of a newer program", fixture::ProjectFile(newer), "Please use Other Editor V9.42 or later"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(saved + "/Demo.vz9", c.file));
        const QStringList before = ChecksumListing(saved);
        dialogs.texts.clear();
        EXPECT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 0) << c.what;
        EXPECT_EQ(p.m_bLoaded, 0);
        ASSERT_EQ(dialogs.texts.size(), 1) << c.what;
        EXPECT_TRUE(dialogs.texts[0].startsWith(c.message)) << dialogs.texts[0].toStdString();
        EXPECT_TRUE(copies().isEmpty()) << c.what << ": the copy made for it is gone";
        EXPECT_TRUE(p.m_strLocation.isEmpty());
        EXPECT_EQ(ChecksumListing(saved), before) << c.what;
    }
}

TEST_F(WorkingCopyTest, AMissingPageFileOpensWithAWarning)
{
    const QString saved = makeSaved();
    QFile::remove(saved + "/Resource/Pages/PG0000");
    const QStringList before = ChecksumListing(saved);
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_EQ(output.all(), QStringList{"WARNING:The page file PG0000 is missing"});
    EXPECT_EQ(ChecksumListing(saved), before);
}

TEST_F(WorkingCopyTest, AnIncompleteCopyOpensNothing)
{
    const QString saved = makeSaved();
    // A pipe cannot be copied, not even by an administrator.
    ASSERT_EQ(::mkfifo(QFile::encodeName(saved + "/Resource/Pages/pipe").constData(), 0600), 0);
    const QStringList before = ChecksumListing(saved);
    EXPECT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 0);
    ASSERT_EQ(dialogs.texts.size(), 1);
    EXPECT_TRUE(dialogs.texts[0].contains("could not be made complete")) << dialogs.texts[0].toStdString();
    EXPECT_TRUE(dialogs.texts[0].contains("pipe"));
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_EQ(p.m_bLoaded, 0);
    EXPECT_EQ(ChecksumListing(saved), before);
}

TEST_F(WorkingCopyTest, AMissingFileOpensNothingSilently)
{
    EXPECT_EQ(p.OpenWorkingCopy(tmp.path() + "Demo/Demo.vz9"), 0);
    EXPECT_TRUE(dialogs.texts.isEmpty());
    EXPECT_EQ(p.ReadProjectFileVersion(tmp.path() + "Demo/Demo.vz9"), 0u);
}

TEST_F(WorkingCopyTest, VersionPeekReadsTheStampOnly)
{
    const QString saved = makeSaved("Demo", 2018936);
    p.m_strProjectName = QStringLiteral("Open");
    EXPECT_EQ(p.ReadProjectFileVersion(saved + "/Demo.vz9"), 2018936u);
    EXPECT_EQ(p.m_strProjectName, QStringLiteral("Open")) << "the open project keeps what it holds";
}

// A table entry naming a file outside its folder makes the project file
// damaged: the open says which entry and name, and nothing outside the
// project is touched (the page entry's file would be deleted with the page).
TEST_F(WorkingCopyTest, ANameLeadingOutOfTheProjectIsAnErrorOfTheProjectFile)
{
    const QString saved = makeSaved();
    put("PG0000", "outside the project");
    const QByteArray whole = readFile(saved + "/Demo.vz9");
    const QByteArray pageFileName = fixture::ArchiveBytes().text("PG0000").bytes();
    const qsizetype at = whole.indexOf(pageFileName, whole.indexOf(pageFileName) + 1);
    ASSERT_GT(at, 0) << "the page entry's file name";
    for (const QString& bad : {QStringLiteral("../PG0000"), QStringLiteral(".."), QStringLiteral("a/b"),
                               QStringLiteral("..\\PG0000"), QStringLiteral("PG") + QChar(0) + "/../x"}) {
        SCOPED_TRACE(bad.toStdString());
        QByteArray file = whole;
        file.replace(at, pageFileName.size(), fixture::ArchiveBytes().text(bad).bytes());
        ASSERT_TRUE(writeFile(saved + "/Demo.vz9", file));
        const QStringList before = ChecksumListing(tmp.path());
        dialogs.texts.clear();
        EXPECT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 0);
        ASSERT_EQ(dialogs.texts.size(), 1);
        QString shown = bad;
        shown.replace(QChar(0), "\\0");
        EXPECT_TRUE(dialogs.texts[0].startsWith("The project file " + saved + "/Demo.vz9 is damaged"))
            << dialogs.texts[0].toStdString();
        EXPECT_TRUE(dialogs.texts[0].contains("The entry 0 (PG0000) names the file \"" + shown + "\""))
            << dialogs.texts[0].toStdString();
        EXPECT_TRUE(copies().isEmpty());
        EXPECT_EQ(ChecksumListing(tmp.path()), before);
    }
}

// A damaged sound list is named as itself, in the saved folder.
TEST_F(WorkingCopyTest, ADamagedSoundListIsNamedAsItself)
{
    const QString saved = makeSaved();
    put("Demo/Resource/Wave/waves.data", QByteArray("\x01\x00\x00\x00\x05", 5));
    EXPECT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 0);
    ASSERT_EQ(dialogs.texts.size(), 1);
    EXPECT_TRUE(dialogs.texts[0].startsWith("The sound list " + saved + "/Resource/Wave/waves.data is damaged"))
        << dialogs.texts[0].toStdString();
    // No working copy ("Demo_0.tmp") is named: the paths the line names
    // lie in the test's folder, whose own path may hold a ".tmp".
    EXPECT_FALSE(QString(dialogs.texts[0]).remove(tmp.path()).contains(".tmp")) << dialogs.texts[0].toStdString();
    EXPECT_TRUE(copies().isEmpty());
}

namespace {

// Answers every message box with one button and keeps what it showed.
struct AnsweringDialogs {
    explicit AnsweringDialogs(int answer)
    {
        fw::SetDialogHook([this, answer](const fw::DialogRequest& r) {
            shown.push_back(r);
            return fw::DialogAnswer{answer, {}, {}};
        });
    }
    ~AnsweringDialogs() { fw::SetDialogHook({}); }
    std::vector<fw::DialogRequest> shown;
};

} // namespace

TEST_F(WorkingCopyTest, TheCopyIsLockedWhileOpenAndFreeOnceDropped)
{
    const QString saved = makeSaved();
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    const QString copy = tmp.path() + "Demo_0.tmp";
    EXPECT_FALSE(fw::FolderLock::IsFree(copy));
    // Another editor's copy counts for Save; a free one does not.
    CProjectManager other;
    ASSERT_EQ(other.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_EQ(other.HasOtherWorkingCopy(), 1);
    p.Reset(); // dropped without deleting it, as a crash would
    EXPECT_TRUE(fw::FolderLock::IsFree(copy));
    EXPECT_EQ(other.HasOtherWorkingCopy(), 0) << "Save stays Save";
    other.DeleteWorkingCopy();
    EXPECT_FALSE(exists("Demo_1.tmp"));
}

TEST_F(WorkingCopyTest, ALeftOverCopyIsOfferedBackInBothLanguages)
{
    struct Case {
        int language;
        int answer;
    };
    for (const Case c : {Case{0, IDYES}, Case{0, IDNO}, Case{1, IDYES}, Case{1, IDNO}}) {
        for (const QString& entry : QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(tmp.path() + entry).removeRecursively();
        theApp.m_editorState.m_nLanguage = c.language;
        theApp.m_Multilingual.SetLanguage(c.language);
        const QString saved = makeSaved();
        // The left-over holds a change that was never saved.
        {
            CProjectManager crashed;
            ASSERT_EQ(crashed.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
            put("Demo_0.tmp/Resource/Pages/PG0000", "unsaved change");
            crashed.Reset();
        }
        AnsweringDialogs dialogs(c.answer);
        CProjectManager project;
        ASSERT_EQ(project.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        const QString left = tmp.path() + "Demo_0.tmp";
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_TRUE(dialogs.shown[0].text.contains(left)) << dialogs.shown[0].text.toStdString();
        EXPECT_EQ(dialogs.shown[0].type, MB_YESNO | MB_ICONQUESTION);
        const QString found = c.language ? QStringLiteral("未正常关闭") : QStringLiteral("did not close");
        EXPECT_TRUE(dialogs.shown[0].text.contains(found));
        const QStringList lines = output.all();
        EXPECT_TRUE(lines.contains(FillTextMarkers(theApp.m_Multilingual.Output(OutputText::LeftOverCopyFound), {left})));
        if (c.answer == IDYES) {
            EXPECT_EQ(project.m_strWorkFolderName, QStringLiteral("Demo_0.tmp"));
            EXPECT_EQ(project.m_bModified, 1) << "its changes are not saved yet";
            EXPECT_EQ(readFile(project.GetPagesDir() + "PG0000"), "unsaved change");
            EXPECT_FALSE(fw::FolderLock::IsFree(left));
        } else {
            EXPECT_EQ(project.m_strWorkFolderName, QStringLiteral("Demo_0.tmp")) << "its number is free again";
            EXPECT_EQ(readFile(project.GetPagesDir() + "PG0000"), "page");
            const QStringList aside = QDir(tmp.path()).entryList({"Demo_0.leftover(*)"}, QDir::Dirs);
            ASSERT_EQ(aside.size(), 1) << "set aside, never deleted";
            EXPECT_EQ(readFile(tmp.path() + aside[0] + "/Resource/Pages/PG0000"), "unsaved change");
        }
        project.DeleteWorkingCopy();
        output.lines.clear();
    }
    theApp.m_editorState.m_nLanguage = 0;
    theApp.m_Multilingual.SetLanguage(0);
}

TEST_F(WorkingCopyTest, TenLeftOverCopiesNoLongerBlockOpening)
{
    const QString saved = makeSaved();
    for (int n = 0; n <= 9; ++n)
        ASSERT_TRUE(CProjectManager::CopyFolderTree(saved, tmp.path() + QStringLiteral("Demo_%1.tmp").arg(n)));
    {
        AnsweringDialogs dialogs(IDYES);
        ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(p.m_strWorkFolderName, QStringLiteral("Demo_9.tmp")) << "the newest first";
        p.Reset();
    }
    AnsweringDialogs dialogs(IDNO);
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    ASSERT_EQ(dialogs.shown.size(), 11u) << "each copy, then the removal of the old set-aside ones";
    EXPECT_TRUE(dialogs.shown[10].text.endsWith("Remove all but the newest 3?"));
    EXPECT_EQ(p.m_strWorkFolderName, QStringLiteral("Demo_0.tmp"));
    EXPECT_EQ(QDir(tmp.path()).entryList({"Demo_*.leftover(*)"}, QDir::Dirs).size(), 10);
    p.DeleteWorkingCopy();
}

TEST_F(WorkingCopyTest, ACopyCutShortIsNeverTakenForAWorkingCopy)
{
    const QString saved = makeSaved();
    // What a kill during the copy leaves: a hidden folder, whose lock went
    // with the editor.
    put(".velquin-open-abc123/Demo.vz9", "part of a copy");
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_TRUE(dialogs.texts.isEmpty());
    EXPECT_EQ(p.m_strWorkFolderName, QStringLiteral("Demo_0.tmp"));
    EXPECT_FALSE(exists(".velquin-open-abc123"));
    // One in use stays.
    put(".velquin-open-def456/x", "copy going on");
    fw::FolderLock inUse;
    ASSERT_TRUE(inUse.TryLock(tmp.path() + ".velquin-open-def456"));
    CProjectManager other;
    ASSERT_EQ(other.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_TRUE(exists(".velquin-open-def456/x"));
}

// A journal that came with the project folder (from an archive, another
// machine) is not carried out at the open, neither in the saved folder nor
// in its mirror, and the output says so: nothing outside the project
// changes through a link in it or by a name.
TEST_F(WorkingCopyTest, AJournalThatCameWithTheFolderActsNowhere)
{
    const QString saved = makeSaved();
    put("outside/victim", "a file of the user's own");
    put("outside/kept", "another");
    put("Demo.bak/Demo.vz9", readFile(saved + "/Demo.vz9"));
    put("Demo.bak/Resource/Pages/PG0000", "page");
    // Through a link in the saved folder, by a name in the mirror.
    ASSERT_TRUE(QFile::link(tmp.path() + "outside", saved + "/Resource/Pages/link"));
    put("Demo/.velquin-journal", "velquin-sync 1\nD Resource/Pages/link/victim\nEND 1\n");
    put("Demo.bak/.velquin-journal", "velquin-sync 1\nD ..%2Foutside%2Fkept\nEND 1\n");
    const QStringList outside = ChecksumListing(tmp.path() + "outside");
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_EQ(ChecksumListing(tmp.path() + "outside"), outside);
    EXPECT_TRUE(dialogs.texts.isEmpty());
    const QStringList lines = output.all();
    for (const QString& folder : {saved, tmp.path() + "Demo.bak"})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.startsWith("WARNING:The save journal " + folder + "/.velquin-journal was not carried out");
        })) << lines.join('\n').toStdString();
    EXPECT_FALSE(exists("Demo/.velquin-journal"));
    EXPECT_FALSE(exists("Demo.bak/.velquin-journal"));
    EXPECT_TRUE(exists("Demo/Resource/Pages/PG0000"));
}

// A project folder that came with symbolic links (from an archive, from
// elsewhere) never passes one on: the working copy, the mirror, a Save As
// copy and a backup hold none, each link left out is named, and nothing the
// links lead to is read as the project's or changed.
TEST_F(WorkingCopyTest, LinksOfAProjectFolderAreNeverCopied)
{
    const QString saved = makeSaved();
    put("outside/victim", "a file of the user's own");
    put("outside/F0.bmp", "not a frame of this project");
    ASSERT_TRUE(QFile::link(tmp.path() + "outside/victim", saved + "/Resource/Pages/PG0001"));
    ASSERT_TRUE(QDir().mkpath(saved + "/Resource/Animations"));
    ASSERT_TRUE(QFile::link(tmp.path() + "outside", saved + "/Resource/Animations/ANI001"));
    const QStringList links = {saved + "/Resource/Animations/ANI001", saved + "/Resource/Pages/PG0001"};
    const QStringList outside = ChecksumListing(tmp.path() + "outside");
    const auto linkLines = [&](const QStringList& lines) {
        QStringList found;
        for (const QString& line : lines)
            if (line.endsWith(" is a symbolic link, which a project does not hold: it was left out of the copy"))
                found << line.mid(8, line.indexOf(" is a symbolic link") - 8);
        found.sort();
        return found;
    };
    const auto hasLinks = [](const QString& folder) {
        QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (it.nextFileInfo().isSymLink())
                return true;
        return false;
    };

    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    const QString copy = p.GetProjectDir();
    EXPECT_FALSE(hasLinks(copy));
    EXPECT_TRUE(QFileInfo(copy + "Resource/Pages/PG0000").isFile());
    EXPECT_EQ(linkLines(output.all()), links);

    // The save: the mirror takes none of the saved folder's links, and the
    // saved folder loses them, as the working copy does not have them (the
    // links go, never what they lead to).
    output.lines.clear();
    CProjectFileSync sync(&p);
    put(p.m_strWorkFolderName + "/Resource/Pages/PG0000", "changed page");
    EXPECT_TRUE(sync.SaveToSavedFolder(0));
    EXPECT_FALSE(hasLinks(tmp.path() + "Demo.bak"));
    EXPECT_TRUE(QFileInfo(tmp.path() + "Demo.bak/Resource/Pages/PG0000").isFile());
    EXPECT_EQ(linkLines(output.all()), links) << output.all().join('\n').toStdString();
    // The links put aside with the files the save replaced go with them.
    sync.WaitForReplacedFiles();
    EXPECT_FALSE(hasLinks(saved));
    EXPECT_EQ(readFile(saved + "/Resource/Pages/PG0000"), "changed page");

    // A copy of a project folder (Save As, backups) takes none either.
    ASSERT_TRUE(QFile::link(tmp.path() + "outside", saved + "/Resource/Pages/PG0009"));
    output.lines.clear();
    EXPECT_TRUE(CProjectManager::CopyFolderTree(saved, tmp.path() + "Backup"));
    EXPECT_FALSE(hasLinks(tmp.path() + "Backup"));
    EXPECT_TRUE(QFileInfo(tmp.path() + "Backup/Resource/Pages/PG0000").isFile());
    EXPECT_EQ(linkLines(output.all()), QStringList{saved + "/Resource/Pages/PG0009"});
    EXPECT_EQ(ChecksumListing(tmp.path() + "outside"), outside);
    p.DeleteWorkingCopy();
}

namespace {

// A project of `saved` opened and then dropped as a killed program drops
// it: its working copy stays with its lock free.
void leaveCopyBehind(const QString& saved, const std::function<void(CProjectManager&)>& change = {})
{
    CProjectManager crashed;
    ASSERT_EQ(crashed.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    if (change)
        change(crashed);
    crashed.Reset();
}

} // namespace

// A left-over copy taken back after a kill between the writes of its own
// files may lack a picture or a page file that its project file still
// names (an icon deleted, the project file not rewritten yet): where the
// saved folder or its mirror still holds the file, it is brought back and
// the output says so; where neither does, the output names what loses it
// before the next save.
TEST_F(WorkingCopyTest, ATakenBackCopyGetsBackWhatItLacks)
{
    const QString picture = tmp.path() + "icon.bmp";
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture, "BMP"));
    enum Keeper { Saved, Mirror, Neither };
    const struct {
        const char* what;
        Keeper keeper;
    } cases[] = {{"kept by the saved folder", Saved}, {"kept by the mirror only", Mirror}, {"kept by neither", Neither}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& entry : QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(tmp.path() + entry).removeRecursively();
        // A saved project (saved twice, so that its mirror holds it too)
        // whose page shows its one icon.
        QString iconFile;
        QByteArray iconBytes, pageBytes;
        {
            CProjectManager saver;
            ASSERT_TRUE(MakeNewProject(saver, tmp.path(), "Demo"));
            ASSERT_GE(saver.AddIcon(picture), 0);
            ASSERT_EQ(saver.GetIconList().size(), 1);
            const QString icon = saver.GetIconList().first()->GetFileName();
            iconFile = "Resource/Icons/" + icon + ".bmp";
            CWorkArea area;
            area.ResetPage();
            area.m_strPageName = "PG0000";
            auto* e = new CPageElement;
            e->m_elementType = kTypeStaticIcon;
            e->m_elementID = 3;
            e->m_strIcon = icon;
            area.m_elementTable.GetElementList().append(e);
            saver.NewPage();
            ASSERT_TRUE(StorePageFile(saver.GetPagesDir() + "PG0000", saver.m_config.m_nProjectVersion, area));
            CProjectFileSync sync(&saver);
            for (int i = 0; i < 2; ++i)
                ASSERT_TRUE(saver.SaveProjectFile() && sync.SaveToSavedFolder(0));
            iconBytes = readFile(saver.GetProjectDir() + iconFile);
            pageBytes = readFile(saver.GetPagesDir() + "PG0000");
            saver.DeleteWorkingCopy();
        }
        const QString saved = tmp.path() + "Demo";
        if (c.keeper != Saved) {
            ASSERT_TRUE(QFile::remove(saved + "/" + iconFile));
        }
        if (c.keeper == Neither) {
            ASSERT_TRUE(QFile::remove(saved + ".bak/" + iconFile));
        }
        // The kill: the icon's picture and the page file are gone from the
        // copy, which still lists both.
        leaveCopyBehind(saved, [&](CProjectManager& crashed) {
            QFile::remove(crashed.GetProjectDir() + iconFile);
            ASSERT_TRUE(QFile::remove(crashed.GetPagesDir() + "PG0000"));
        });
        output.lines.clear();
        AnsweringDialogs answers(IDYES);
        ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        ASSERT_EQ(p.m_strWorkFolderName, "Demo_0.tmp") << "the left-over copy was taken back";
        const QStringList lines = output.all();
        const auto said = [&](const QString& line) {
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join('\n').toStdString();
        };
        // The page file is in the saved folder in every case.
        said("WARNING:The file Resource/Pages/PG0000 of the project was missing from the working copy taken back, "
             "and has been brought back from " + saved);
        EXPECT_EQ(readFile(p.GetPagesDir() + "PG0000"), pageBytes);
        if (c.keeper == Neither) {
            said("WARNING:The file " + iconFile + " of the project is missing from the working copy taken back, and "
                 "neither the saved folder nor its .bak holds it: the next save saves the project without it (what "
                 "uses it: PG0000 Static Icon 3)");
            EXPECT_FALSE(QFileInfo::exists(p.GetProjectDir() + iconFile));
        } else {
            said("WARNING:The file " + iconFile + " of the project was missing from the working copy taken back, and "
                 "has been brought back from " + (c.keeper == Saved ? saved : saved + ".bak"));
            EXPECT_EQ(readFile(p.GetProjectDir() + iconFile), iconBytes);
            // And the save that follows keeps it.
            CProjectFileSync sync(&p);
            EXPECT_TRUE(p.SaveProjectFile() && sync.SaveToSavedFolder(0));
            EXPECT_EQ(readFile(saved + "/" + iconFile), iconBytes);
        }
        p.DeleteWorkingCopy();
        p.Reset();
    }
}

// A copy without the project file it is the copy of (half deleted by a
// kill during close, or left by a Save As under another name) is never
// offered: it is set aside with a line naming the missing file, and the
// project opens from its saved folder with no word of damage.
TEST_F(WorkingCopyTest, ACopyWithoutItsProjectFileIsNotOffered)
{
    const QString saved = makeSaved();
    const struct {
        const char* what;
        QStringList files; // what the copy holds
    } cases[] = {
        {"half deleted", {"Resource/Pages/PG0000"}},
        {"left by a Save As as Other", {"Other.vz9", "Other.xml", "Resource/Pages/PG0000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& entry : QDir(tmp.path()).entryList({"Demo_*"}, QDir::Dirs))
            QDir(tmp.path() + entry).removeRecursively();
        for (const QString& file : c.files)
            put("Demo_0.tmp/" + file, "left");
        output.lines.clear();
        AnsweringDialogs answers(IDYES);
        ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        EXPECT_TRUE(answers.shown.empty()) << "nothing asked";
        EXPECT_EQ(p.m_strWorkFolderName, "Demo_0.tmp");
        EXPECT_EQ(readFile(p.GetPagesDir() + "PG0000"), "page") << "the saved project";
        const QStringList aside = QDir(tmp.path()).entryList({"Demo_0.leftover(*)"}, QDir::Dirs);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(QFileInfo::exists(tmp.path() + aside[0] + "/Resource/Pages/PG0000")) << "nothing lost";
        const QString line = "WARNING:The working copy " + tmp.path() + "Demo_0.tmp left by a program that did not "
                             "close does not hold its project file " + tmp.path() + "Demo_0.tmp/Demo.vz9: it is not "
                             "offered, and has been set aside as " + tmp.path() + aside[0];
        EXPECT_TRUE(output.all().contains(line)) << output.all().join('\n').toStdString();
        p.DeleteWorkingCopy();
        p.Reset();
    }
}

// A taken-back copy whose project file cannot be loaded names that file,
// not the saved project's, and stays.
TEST_F(WorkingCopyTest, ATakenBackCopyThatCannotBeLoadedNamesItsOwnFile)
{
    const QString saved = makeSaved();
    leaveCopyBehind(saved);
    put("Demo_0.tmp/Demo.vz9", "cut short");
    AnsweringDialogs answers(IDYES);
    EXPECT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 0);
    ASSERT_EQ(answers.shown.size(), 2u);
    EXPECT_TRUE(answers.shown[1].text.startsWith("The project file " + tmp.path() + "Demo_0.tmp/Demo.vz9 is damaged"))
        << answers.shown[1].text.toStdString();
    EXPECT_TRUE(exists("Demo_0.tmp/Demo.vz9"));
}

namespace {

QStringList g_renames;
QStringList g_copiesAtRename;
QString g_location;

void recordRename(const char* event, const QString& path)
{
    if (QByteArray(event) != "rename")
        return;
    g_renames << path;
    g_copiesAtRename << QDir(g_location).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).join(' ');
}

} // namespace

// Closing takes the copy out of the working copies' names, whole, before
// anything in it is deleted: a kill part way leaves a folder that no open
// offers back, and the next open removes it once its lock is free.
TEST_F(WorkingCopyTest, ClosingNeverLeavesAHalfDeletedWorkingCopy)
{
    const QString saved = makeSaved();
    ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    g_location = tmp.path();
    g_renames.clear();
    g_copiesAtRename.clear();
    fw::SetDurabilityObserver(recordRename);
    p.DeleteWorkingCopy();
    fw::SetDurabilityObserver(nullptr);
    ASSERT_EQ(g_renames.size(), 1);
    const QString closing = g_renames[0];
    EXPECT_TRUE(closing.startsWith(tmp.path() + ".velquin-closed-")) << closing.toStdString();
    EXPECT_FALSE(g_copiesAtRename[0].split(' ').contains("Demo_0.tmp")) << g_copiesAtRename[0].toStdString();
    EXPECT_FALSE(exists("Demo_0.tmp"));
    EXPECT_FALSE(QFileInfo::exists(closing));

    // What a kill during the deletion leaves.
    put(".velquin-closed-Demo_0.tmp-0/Resource/Pages/PG0000", "half deleted");
    AnsweringDialogs answers(IDYES);
    CProjectManager next;
    ASSERT_EQ(next.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_FALSE(exists(".velquin-closed-Demo_0.tmp-0"));
    next.DeleteWorkingCopy();
}

// Copies set aside pile up no more without a word: the open says how many
// are kept and, past three, offers to remove all but the newest three;
// one in use is never removed.
TEST_F(WorkingCopyTest, PiledUpSetAsideCopiesAreNamedAndMayGo)
{
    const QString saved = makeSaved();
    const QStringList made = {"Demo_0.leftover(20240101_100000)", "Demo_3.leftover(20230505_120000)",
                              "Demo_1.leftover(20250101_090000)", "Demo_2.leftover(20250101_090000_1)",
                              "Demo_0.leftover(20260101_080000)"};
    const struct {
        int answer;
        int count;
        QStringList left;
    } cases[] = {
        {IDNO, 5, made},
        {IDYES, 5,
         {"Demo_0.leftover(20260101_080000)", "Demo_1.leftover(20250101_090000)",
          "Demo_2.leftover(20250101_090000_1)", "Demo_3.leftover(20230505_120000)"}}, // the oldest is in use
        {IDYES, 2, {"Demo_0.leftover(20240101_100000)", "Demo_3.leftover(20230505_120000)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        for (const QString& entry : QDir(tmp.path()).entryList({"Demo_*"}, QDir::Dirs))
            QDir(tmp.path() + entry).removeRecursively();
        for (const QString& name : made.mid(0, c.count))
            put(name + "/Demo.vz9", "set aside");
        put("Other_0.leftover(20000101_000000)/Other.vz9", "another project's");
        fw::FolderLock inUse;
        ASSERT_TRUE(inUse.TryLock(tmp.path() + "Demo_3.leftover(20230505_120000)"));
        output.lines.clear();
        AnsweringDialogs answers(c.answer);
        ASSERT_EQ(p.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        const QStringList lines = output.all();
        EXPECT_TRUE(lines.contains(QStringLiteral("WARNING:%1 working copies of this project set aside earlier are "
                                                  "kept in %2")
                                       .arg(c.count)
                                       .arg(tmp.path().chopped(1))))
            << lines.join('\n').toStdString();
        if (c.count > 3) {
            ASSERT_EQ(answers.shown.size(), 1u);
            EXPECT_EQ(answers.shown[0].text, "5 working copies of the project Demo set aside earlier are kept beside "
                                             "it; the oldest is " + tmp.path() + "Demo_3.leftover(20230505_120000)."
                                             "\nRemove all but the newest 3?");
        } else {
            EXPECT_TRUE(answers.shown.empty());
        }
        QStringList left = QDir(tmp.path()).entryList({"Demo_*.leftover(*)"}, QDir::Dirs, QDir::Name);
        QStringList expected = c.left;
        expected.sort();
        EXPECT_EQ(left, expected);
        EXPECT_TRUE(exists("Other_0.leftover(20000101_000000)/Other.vz9"));
        if (c.answer == IDYES && c.count > 3) {
            EXPECT_TRUE(lines.contains("The set-aside working copy " + tmp.path() +
                                       "Demo_0.leftover(20240101_100000) has been removed"));
            EXPECT_TRUE(lines.contains("ERROR:The set-aside working copy " + tmp.path() +
                                       "Demo_3.leftover(20230505_120000) could not be removed: in use"));
        }
        p.DeleteWorkingCopy();
        p.Reset();
    }
}

// A change of several files of the copy (a font rename carried into the
// pages) killed after its journal: taking the copy back finishes it, says
// so, and leaves nothing of it behind.
TEST_F(WorkingCopyTest, TakingACopyBackFinishesAChangeOfSeveralFilesCutShort)
{
    const QString saved = makeSaved();
    {
        CProjectManager crashed;
        ASSERT_EQ(crashed.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        const QString copy = tmp.path() + "Demo_0.tmp/";
        const testsupport::ForkRun run = testsupport::RunForked([&] {
            fw::SetFileGroupStepHook([](const char* step) {
                if (std::strcmp(step, "journal") == 0)
                    ::kill(::getpid(), SIGKILL);
            });
            fw::FileGroup group(copy);
            group.Write(copy + "Resource/Pages/PG0000", "renamed page");
            group.Write(copy + "Resource/Global Pages/GPG000", "renamed global page");
            group.Commit();
        });
        ASSERT_TRUE(run.killed);
        EXPECT_EQ(readFile(copy + "Resource/Pages/PG0000"), "page") << "killed before the renames";
        crashed.Reset();
    }
    AnsweringDialogs answers(IDYES);
    CProjectManager project;
    ASSERT_EQ(project.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
    EXPECT_EQ(readFile(project.GetPagesDir() + "PG0000"), "renamed page");
    EXPECT_EQ(readFile(project.GetGlobalPagesDir() + "GPG000"), "renamed global page");
    const QString copy = tmp.path() + "Demo_0.tmp";
    EXPECT_TRUE(output.all().contains(GetProjectText(ProjectText::FileGroupFinished, copy)))
        << output.all().join('|').toStdString();
    // Nothing of the group (its journal, markers and staged files) is left;
    // the copy's note of its saved folder is the copy's own.
    QDirIterator it(copy, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_FALSE(it.next().section('/', -1).startsWith(".velquin-group-")) << it.filePath().toStdString();
    project.DeleteWorkingCopy();
}

// A change of many pages of the copy (a font rename carried into them)
// killed with four of its ten pages renamed, and then the project's folder
// and its copy moved to another folder: opening the project there and
// taking the copy back finishes the change where the copy now is, and says
// so; no page is left as it was.
TEST_F(WorkingCopyTest, TakingBackACopyMovedWithAChangeOfSeveralFilesCutShortFinishesItWhereItNowIs)
{
    const QString saved = makeSaved();
    QStringList pages;
    for (int i = 0; i < 10; ++i) {
        pages << QStringLiteral("Resource/Pages/PG%1").arg(i, 4, 10, QLatin1Char('0'));
        put("Demo/" + pages.last(), "page");
    }
    {
        CProjectManager crashed;
        ASSERT_EQ(crashed.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        const QString copy = tmp.path() + "Demo_0.tmp/";
        const testsupport::ForkRun run = testsupport::RunKilledAfterRenames(
            [&] {
                fw::FileGroup group(copy);
                for (const QString& page : pages)
                    group.Write(copy + page, "renamed " + page.toUtf8());
                group.Commit();
            },
            4);
        ASSERT_TRUE(run.killed);
        crashed.Reset();
    }
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "moved"));
    for (const char* folder : {"Demo", "Demo_0.tmp"})
        ASSERT_TRUE(QDir().rename(tmp.path() + folder, tmp.path() + "moved/" + folder));

    AnsweringDialogs answers(IDYES);
    CProjectManager project;
    ASSERT_EQ(project.OpenWorkingCopy(tmp.path() + "moved/Demo/Demo.vz9"), 1);
    const QString copy = tmp.path() + "moved/Demo_0.tmp";
    ASSERT_EQ(project.GetProjectDir(), copy + "/") << "the copy left is taken back";
    for (const QString& page : pages)
        EXPECT_EQ(readFile(copy + "/" + page), "renamed " + page.toUtf8()) << page.toStdString();
    EXPECT_TRUE(output.all().contains(GetProjectText(ProjectText::FileGroupFinished, copy)))
        << output.all().join('|').toStdString();
    QDirIterator it(copy, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_FALSE(it.next().section('/', -1).startsWith(".velquin-group-")) << it.filePath().toStdString();
    project.DeleteWorkingCopy();
}

// Taking a copy back meets groups it did not expect: a forged journal that
// names a folder outside the copy by its real identity, and a journal that
// cannot be carried out (a rename onto a folder). The outside folder stays
// as it was, the second journal is told of once and set aside, and a
// folder of the user's beside the copy whose name only looks like this
// program's stays.
TEST_F(WorkingCopyTest, TakingACopyBackTouchesNothingOutsideItAndTellsOfAJournalItCannotCarryOut)
{
    using namespace testsupport;
    const QString saved = makeSaved();
    const QString outside = tmp.path() + "outside/";
    put("outside/victim.txt", "the user's");
    put(".velquin-notes/list.txt", "the user's list");
    {
        CProjectManager crashed;
        ASSERT_EQ(crashed.OpenWorkingCopy(saved + "/Demo.vz9"), 1);
        crashed.Reset();
    }
    const QString copy = tmp.path() + "Demo_0.tmp/";
    const QString forged = QStringLiteral("f0rged1");
    put("Demo_0.tmp/" + groupMarker(forged), groupMarkerOf(copy));
    put("outside/" + groupMarker(forged), groupMarkerOf(copy));
    put("outside/" + groupStaged(forged, 0), "forged");
    put("Demo_0.tmp/" + groupJournal(forged),
        groupJournalOf(forged, copy, {copy, outside}, {groupRename(1, groupStaged(forged, 0), "victim.txt")}));
    const QString stuck = QStringLiteral("st0ck2");
    QDir().mkpath(copy + "Notes/sub");
    put("Demo_0.tmp/" + groupMarker(stuck), groupMarkerOf(copy));
    put("Demo_0.tmp/" + groupStaged(stuck, 0), "new notes");
    put("Demo_0.tmp/" + groupJournal(stuck),
        groupJournalOf(stuck, copy, {copy}, {groupRename(0, groupStaged(stuck, 0), "Notes")}));

    AnsweringDialogs answers(IDYES);
    const QString told =
        GetProjectText(ProjectText::FileGroupSetAside,
                       {QDir::cleanPath(copy), copy + "Notes", copy + groupMarker(stuck) + ".unfinished"}) +
        GetProjectText(ProjectText::FileGroupNewContentKept, copy + groupStaged(stuck, 0));
    const auto toldOfNotes = [&] { return output.all().filter(copy + "Notes").size(); };
    for (int use = 0; use < 2; ++use) {
        CProjectManager project;
        ASSERT_EQ(project.OpenWorkingCopy(saved + "/Demo.vz9"), 1) << use;
        EXPECT_EQ(readFile(outside + "victim.txt"), QByteArray("the user's")) << use;
        EXPECT_TRUE(QFileInfo::exists(outside + groupStaged(forged, 0))) << "nothing outside is touched";
        EXPECT_TRUE(QFileInfo(copy + "Notes/sub").isDir());
        EXPECT_FALSE(QFileInfo::exists(copy + groupJournal(stuck))) << "set aside";
        EXPECT_EQ(toldOfNotes(), 1) << "told once: " << output.all().join('|').toStdString();
        EXPECT_TRUE(output.all().contains(told)) << told.toStdString();
        EXPECT_EQ(readFile(copy + groupStaged(stuck, 0)), QByteArray("new notes")) << "kept";
        EXPECT_EQ(readFile(tmp.path() + ".velquin-notes/list.txt"), QByteArray("the user's list"));
        project.Reset();
    }
}

} // namespace working_copy_test
