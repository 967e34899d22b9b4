#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FolderIdentity.h"
#include "fw/files/FolderPath.h"
#include "fw/files/FolderTree.h"

#include "ScratchMounts.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace file_failure_test {

using testsupport::ScratchTmpfs;
using testsupport::TempFolder;
using testsupport::Unprivileged;
using testsupport::writeFile;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

void setMode(const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); }

// A small project-like tree: a file at the top and one in a subfolder.
void makeTree(const QString& root)
{
    QDir().mkpath(root + "/Resource/Pages");
    ASSERT_TRUE(writeFile(root + "/Demo.vz9", QByteArray(3000, 'p')));
    ASSERT_TRUE(writeFile(root + "/Resource/Pages/PG0000", QByteArray(9000, 'g')));
}

// The operations of the layer that write, each into the folder given; the
// reason the captures were told of the first failure.
struct Writer {
    const char* what;
    std::function<bool(const QString& into, const QString& source)> run;
};

const Writer kWriters[] = {
    {"write", [](const QString& into, const QString&) { return fw::WriteFileAtomic(into + "/new.bin", QByteArray(20000, 'x')); }},
    {"copy", [](const QString& into, const QString& source) { return fw::CopyFileAtomic(source + "/Demo.vz9", into + "/Demo.vz9"); }},
    {"copy to", [](const QString& into, const QString& source) { return fw::CopyFileTo(source + "/Demo.vz9", into + "/Fresh.vz9"); }},
    {"new file copier",
     [](const QString& into, const QString& source) {
         fw::NewFileCopier copier;
         return copier.Copy(source + "/Resource/Pages/PG0000", into + "/PG0000");
     }},
    {"folder copy", [](const QString& into, const QString& source) { return fw::CopyFolder(source, into + "/Copy").ok; }},
    {"folder path", [](const QString& into, const QString&) { return fw::CreateFolderPath(into + "/a/b/c/"); }},
    {"staging folder",
     [](const QString& into, const QString&) {
         fw::FolderLock lock;
         return !fw::MakeStagingFolder(into, "test", &lock).isEmpty();
     }},
};

} // namespace

// Every writing operation of the layer tells why it failed, as the number
// the line's maker needs: a full disk (none free, or too little for the
// file), a read-only file system, and a folder the user cannot write are
// told apart.
TEST(FileFailure, EachWriterTellsWhyItFailed)
{
    TempFolder tmp;
    const QString source = tmp.path() + "source";
    makeTree(source);
    ScratchTmpfs disk(tmp.path() + "disk", "256k");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why;
    const QString into = tmp.path() + "disk/folder";
    ASSERT_TRUE(QDir().mkpath(into));

    const struct {
        const char* what;
        std::function<bool()> set;
        std::function<void()> unset;
        QList<int> reasons; // what may be told (a full disk may give no room for a name either)
        bool eachFails;
    } cases[] = {
        {"no space at all", [&] { return disk.leaveFree(0); }, [&] { disk.unfill(); }, {ENOSPC}, false},
        {"too little space", [&] { return disk.leaveFree(8192); }, [&] { disk.unfill(); }, {ENOSPC}, false},
        {"read-only file system", [&] { return disk.setReadOnly(true); }, [&] { disk.setReadOnly(false); }, {EROFS}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Writer& w : kWriters) {
            SCOPED_TRACE(w.what);
            QDir(into).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(into));
            ASSERT_TRUE(c.set());
            fw::FileFailureCapture failure;
            const bool done = w.run(into, source);
            c.unset();
            // A file larger than the room left never fits.
            if (QByteArray(w.what) == "write")
                EXPECT_FALSE(done);
            if (done && !c.eachFails)
                continue; // small enough to fit
            EXPECT_FALSE(done);
            EXPECT_TRUE(c.reasons.contains(failure.Reason()))
                << failure.Reason() << " " << fw::SystemReasonText(failure.Reason()).toStdString() << " for "
                << failure.Path().toStdString();
        }
    }
    // The copy of a folder says it of its first entry too.
    ASSERT_TRUE(disk.setReadOnly(true));
    const fw::FolderResult copied = fw::CopyFolder(source, into + "/Copy2");
    disk.setReadOnly(false);
    EXPECT_FALSE(copied.ok);
    EXPECT_EQ(copied.reason, EROFS);
}

TEST(FileFailure, AFolderTheUserCannotWriteIsToldAsSuch)
{
    TempFolder tmp;
    const QString source = tmp.path() + "source";
    makeTree(source);
    const QString into = tmp.path() + "closed";
    ASSERT_TRUE(QDir().mkpath(into));
    setMode(into, 0555);
    {
        Unprivileged user(QStringList{tmp.path(), source, source + "/Resource", source + "/Resource/Pages"});
        if (!Unprivileged::BitsBind())
            GTEST_SKIP() << "the rights of root cannot be dropped here";
        for (const Writer& w : kWriters) {
            SCOPED_TRACE(w.what);
            fw::FileFailureCapture failure;
            EXPECT_FALSE(w.run(into, source));
            EXPECT_EQ(failure.Reason(), EACCES) << failure.Path().toStdString();
        }
    }
    setMode(into, 0755);
}

// Reasons the system has no number for: a file without any write bit
// (also for root), a link or a file where a folder belongs.
TEST(FileFailure, OwnReasons)
{
    TempFolder tmp;
    const QString file = tmp.path() + "locked.bin";
    ASSERT_TRUE(writeFile(file, "old"));
    setMode(file, 0444);
    {
        fw::FileFailureCapture failure;
        EXPECT_FALSE(fw::WriteFileAtomic(file, "new"));
        EXPECT_EQ(failure.Reason(), fw::kReasonReadOnlyFile);
        EXPECT_EQ(failure.Path(), file);
    }
    ASSERT_TRUE(writeFile(tmp.path() + "plain", "x"));
    ASSERT_TRUE(QFile::link(tmp.path() + "plain", tmp.path() + "link"));
    {
        fw::FileFailureCapture failure;
        EXPECT_FALSE(fw::CreateFolderPath(tmp.path() + "plain/below/"));
        EXPECT_EQ(failure.Reason(), fw::kReasonNotAFolder);
    }
    {
        fw::FileFailureCapture failure;
        EXPECT_FALSE(fw::CreateFolderPath(tmp.path() + "link/below/"));
        EXPECT_EQ(failure.Reason(), fw::kReasonSymbolicLink);
    }
    // A device is no file to copy.
    {
        fw::FileFailureCapture failure;
        EXPECT_FALSE(fw::CopyFileAtomic("/dev/null", tmp.path() + "null"));
        EXPECT_EQ(failure.Reason(), fw::kReasonNotAPlainFile);
    }
}

// Captures keep the first failure told after they were made, nested ones
// too; a success tells nothing.
TEST(FileFailure, CapturesKeepTheFirstFailure)
{
    fw::FileFailureCapture outer;
    fw::NoteFileFailure("/a", EACCES);
    {
        fw::FileFailureCapture inner;
        EXPECT_FALSE(inner.Failed());
        fw::NoteFileFailure("/b", ENOSPC);
        fw::NoteFileFailure("/c", EROFS);
        EXPECT_EQ(inner.Reason(), ENOSPC);
        EXPECT_EQ(inner.Path(), "/b");
        inner.Clear();
        fw::NoteFileFailure("/d", 0);
        EXPECT_FALSE(inner.Failed());
        fw::NoteFileFailure("/e", EIO);
        EXPECT_EQ(inner.Reason(), EIO);
    }
    EXPECT_EQ(outer.Reason(), EACCES);
    EXPECT_EQ(outer.Path(), "/a");
    EXPECT_EQ(fw::SystemReasonText(ENOSPC), "No space left on device");
    EXPECT_EQ(fw::SystemReasonText(fw::kReasonSymbolicLink), "");
}

// The text of a system reason goes through the writer a program installs;
// without one it is the system's own.
TEST(FileFailure, SystemReasonsGoThroughTheInstalledWriter)
{
    const auto own = qScopeGuard([] { fw::SetSystemReasonWriter(nullptr); });
    fw::SetSystemReasonWriter([](int error) { return QStringLiteral("reason %1").arg(error); });
    EXPECT_EQ(fw::SystemReasonText(ENOSPC), QStringLiteral("reason %1").arg(ENOSPC));
    EXPECT_EQ(fw::SystemReasonText(fw::kNoReason), "");
    EXPECT_EQ(fw::SystemsOwnReasonText(ENOSPC), "No space left on device");
    // A failed write tells it in the writer's words.
    TempFolder tmp;
    QString error;
    EXPECT_FALSE(fw::WriteFileAtomic(tmp.path() + "no/such/folder/a", "x", &error));
    EXPECT_EQ(error, QStringLiteral("Cannot write %1no/such/folder/a: reason %2").arg(tmp.path()).arg(ENOENT));
    fw::SetSystemReasonWriter(nullptr);
    EXPECT_EQ(fw::SystemReasonText(ENOSPC), "No space left on device");
}

// Why a file cannot be read, learned again after a read that failed.
TEST(FileFailure, AReadFailureReasonIsTheSystemsForThatFile)
{
    TempFolder tmp;
    ASSERT_TRUE(writeFile(tmp.file("plain"), "bytes"));
    ASSERT_TRUE(QDir().mkpath(tmp.file("folder")));
    ASSERT_TRUE(writeFile(tmp.file("closed"), "bytes"));
    setMode(tmp.file("closed"), 0);
    EXPECT_EQ(fw::ReadFailureReason(tmp.file("missing")), ENOENT);
    EXPECT_EQ(fw::ReadFailureReason(tmp.file("folder")), EISDIR);
    EXPECT_EQ(fw::ReadFailureReason(tmp.file("plain/below")), ENOTDIR);
    // One that opens now failed in its reading.
    EXPECT_EQ(fw::ReadFailureReason(tmp.file("plain")), EIO);
    Unprivileged user(tmp.path());
    if (!Unprivileged::BitsBind())
        GTEST_SKIP() << "the rights of root cannot be dropped here";
    EXPECT_EQ(fw::ReadFailureReason(tmp.file("closed")), EACCES);
}

// A look-up that finds nothing there is no failure; one that cannot look
// is. From the same look: whether it found a plain file, through links.
TEST(FileFailure, ALookUpTellsAFailureFromNothingThere)
{
    TempFolder tmp;
    ASSERT_TRUE(writeFile(tmp.file("plain"), "bytes"));
    ASSERT_TRUE(QDir().mkpath(tmp.file("folder")));
    ASSERT_TRUE(QFile::link(tmp.file("plain"), tmp.file("to-plain")));
    ASSERT_TRUE(QFile::link(tmp.file("folder"), tmp.file("to-folder")));
    ASSERT_TRUE(QFile::link(tmp.file("gone"), tmp.file("dangling")));
    ASSERT_TRUE(QFile::link(tmp.file("loop-b"), tmp.file("loop-a")));
    ASSERT_TRUE(QFile::link(tmp.file("loop-a"), tmp.file("loop-b")));
    const struct {
        const char* name;
        int failure;
        bool isFile;
    } cases[] = {
        {"plain", 0, true},       {"to-plain", 0, true},     {"folder", 0, false},
        {"to-folder", 0, false},  {"missing", 0, false},     {"dangling", 0, false},
        {"plain/below", 0, false}, {"loop-a", ELOOP, false}, {"loop-a/below", ELOOP, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool isFile = !c.isFile;
        EXPECT_EQ(fw::LookUpFailure(tmp.file(c.name), &isFile), c.failure);
        EXPECT_EQ(isFile, c.isFile);
        EXPECT_EQ(fw::LookUpFailure(tmp.file(c.name)), c.failure);
    }
    // A disk taken away: the file there cannot be looked at.
    fw::FailReadsForTests("/plain", EIO);
    const auto stop = qScopeGuard([] { fw::FailReadsForTests(QString(), 0); });
    bool isFile = true;
    EXPECT_EQ(fw::LookUpFailure(tmp.file("plain"), &isFile), EIO);
    EXPECT_FALSE(isFile);
}

// A copy made writable is the owner's to change, whatever the modes of
// read-only media; without it, files keep theirs.
TEST(FileFailure, AWritableCopyIsTheOwnersToChange)
{
    TempFolder tmp;
    const QString source = tmp.path() + "cd";
    makeTree(source);
    for (const QString& f : {source + "/Demo.vz9", source + "/Resource/Pages/PG0000"})
        setMode(f, 0444);
    for (const QString& d : {source + "/Resource/Pages", source + "/Resource", source})
        setMode(d, 0555);

    const struct {
        const char* what;
        bool writable;
        bool isNew;
    } cases[] = {{"kept modes", false, false}, {"writable", true, false}, {"writable into a new folder", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString to = tmp.path() + "copy" + QString::number(int(c.writable)) + QString::number(int(c.isNew));
        fw::CopyFolderOptions options;
        options.writable = c.writable;
        options.destinationIsNew = c.isNew;
        if (c.isNew)
            ASSERT_TRUE(QDir().mkdir(to));
        ASSERT_TRUE(fw::CopyFolder(source, to, options).ok);
        for (const char* f : {"/Demo.vz9", "/Resource/Pages/PG0000"})
            EXPECT_EQ(modeOf(to + f) & 0200, c.writable ? 0200u : 0u) << f;
        if (c.writable)
            for (const char* d : {"", "/Resource", "/Resource/Pages"})
                EXPECT_EQ(modeOf(to + d) & 0700, 0700u) << d;
        for (const QString& d : {to, to + "/Resource", to + "/Resource/Pages"})
            setMode(d, 0755);
    }

    // A tree made by a copy that kept the modes is made the owner's too,
    // without following a link out of it.
    const QString kept = tmp.path() + "copy00";
    setMode(kept, 0555);
    const QString outside = tmp.path() + "outside.bin";
    ASSERT_TRUE(writeFile(outside, "x"));
    setMode(outside, 0444);
    setMode(kept, 0755);
    ASSERT_TRUE(QFile::link(outside, kept + "/link"));
    setMode(kept, 0555);
    fw::MakeTreeWritable(kept);
    EXPECT_EQ(modeOf(kept) & 0700, 0700u);
    EXPECT_EQ(modeOf(kept + "/Demo.vz9") & 0200, 0200u);
    EXPECT_EQ(modeOf(kept + "/Resource/Pages/PG0000") & 0200, 0200u);
    EXPECT_EQ(modeOf(outside), 0444u) << "what a link leads to stays as it is";

    // A copy with kept modes whose name another file took meanwhile fails,
    // and the copy made beside it is removed again, read-only as it is.
    const QString taken = tmp.path() + "taken";
    ASSERT_TRUE(writeFile(taken, "someone else's"));
    EXPECT_FALSE(fw::CopyFolder(source, taken, {}).ok);
    EXPECT_EQ(testsupport::readFile(taken), "someone else's");
    QStringList left = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeIf([](const QString& name) { return !fw::IsTransientFileName(name); });
    EXPECT_EQ(left, QStringList()) << "the copy beside it";
    for (const QString& name : left)
        setMode(tmp.path() + name, 0755);
    for (const QString& d : {source, source + "/Resource", source + "/Resource/Pages"})
        setMode(d, 0755);
}

// The folder a path names, and when it is no longer that folder: moved
// away, replaced by another, by a link, or reached through a link.
TEST(FileFailure, FolderIdentityTellsAFolderMovedAway)
{
    TempFolder tmp;
    const QString place = tmp.path() + "loc/Demo_0.tmp";
    ASSERT_TRUE(QDir().mkpath(place));
    const fw::FolderIdentity id = fw::FolderIdentity::Of(place);
    ASSERT_TRUE(id.IsValid());
    EXPECT_EQ(fw::WhyNotTheSameFolder(place + "/", id), 0);

    ASSERT_TRUE(QDir().rename(place, place + ".moved"));
    EXPECT_EQ(fw::WhyNotTheSameFolder(place, id), ENOENT);
    ASSERT_TRUE(QDir().mkdir(place));
    EXPECT_EQ(fw::WhyNotTheSameFolder(place, id), fw::kReasonNotTheSameFolder);
    ASSERT_TRUE(QDir().rmdir(place));
    ASSERT_TRUE(QFile::link(place + ".moved", place));
    EXPECT_EQ(fw::WhyNotTheSameFolder(place, id), fw::kReasonSymbolicLink);
    ASSERT_TRUE(QFile::remove(place));
    ASSERT_TRUE(QDir().rename(place + ".moved", place));
    EXPECT_EQ(fw::WhyNotTheSameFolder(place, id), 0) << "put back";

    // The folder that holds it moved, and a link left in its place.
    ASSERT_TRUE(QDir().rename(tmp.path() + "loc", tmp.path() + "loc2"));
    ASSERT_TRUE(QFile::link(tmp.path() + "loc2", tmp.path() + "loc"));
    EXPECT_EQ(fw::WhyNotTheSameFolder(place, id), fw::kReasonSymbolicLink);
    ASSERT_TRUE(QFile::remove(tmp.path() + "loc"));
    ASSERT_TRUE(writeFile(tmp.path() + "loc", "x"));
    EXPECT_EQ(fw::WhyNotTheSameFolder(place, id), ENOTDIR);
    EXPECT_FALSE(fw::FolderIdentity::Of(tmp.path() + "loc").IsValid()) << "a file is no folder";
}

// An entry that cannot be deleted is held by a program when the system
// says it is busy, or when another process holds a lock on it.
TEST(FileFailure, AnEntryHeldByAProgram)
{
    TempFolder tmp;
    const QString file = tmp.path() + "held.bin";
    ASSERT_TRUE(writeFile(file, "x"));
    EXPECT_TRUE(fw::IsHeldByAProgram(file, EBUSY));
    EXPECT_TRUE(fw::IsHeldByAProgram(file, ETXTBSY));
    EXPECT_FALSE(fw::IsHeldByAProgram(file, EACCES));
    // Locked by this program is not held by another.
    const int own = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(own, 0);
    ASSERT_EQ(::flock(own, LOCK_EX), 0);
    EXPECT_FALSE(fw::IsHeldByAProgram(file, EACCES));
    ::close(own);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        const char c = 'y';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_TRUE(fw::IsHeldByAProgram(file, EACCES));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_FALSE(fw::IsHeldByAProgram(file, EACCES));
}

} // namespace file_failure_test
