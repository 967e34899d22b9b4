/*
 * Runs the atomic write, the atomic copy and the two copies into new names on real files in
 * temporary folders. Each test sets up contents, modes and times, makes the call, then reads back
 * bytes, mode bits, modification time or the folder's listing. The listing shows both a leftover
 * temporary file and a file made by a failed call. One test switches on a process-wide refusal of
 * the kernel's copy, which has to be back at 0 before other copies run.
 */
#include "fw/files/AtomicFile.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

namespace atomic_file_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Uses lstat, so a symbolic link reports its own mode and not its target's. The mask drops the
// file type and keeps the permission, setuid, setgid and sticky bits. If lstat fails, the zeroed
// struct gives 0, which matches no mode expected here.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// ASSERT_EQ returns from this helper only, which therefore has to be void; the calling test
// records the failure but runs on.
void setMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

// Nothing but the named files is left in the folder (no temporary files).
QStringList entriesOf(const QString& folder)
{
    // Hidden brings in names that start with a dot, and sorting by name lets callers compare with
    // a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(AtomicFile, WriteCreatesAndReplaces)
{
    TempFolder dir;
    const QString path = dir.file("a.bin");
    QString error;
    ASSERT_TRUE(fw::WriteFileAtomic(path, "first", &error)) << error.toStdString();
    EXPECT_EQ(readFile(path), QByteArray("first"));

    // Under a umask of 022 a new file would typically get 0644, so 0640 shows that the mode was
    // carried over from the replaced file.
    setMode(path, 0640);
    ASSERT_TRUE(fw::WriteFileAtomic(path, QByteArray("second, longer"), &error)) << error.toStdString();
    EXPECT_EQ(readFile(path), QByteArray("second, longer"));
    EXPECT_EQ(modeOf(path), 0640u); // the replaced file's permissions stay
    ASSERT_TRUE(fw::WriteFileAtomic(path, QByteArray()));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"a.bin"});
}

TEST(AtomicFile, WriteFailuresLeaveTheOldFile)
{
    TempFolder dir;
    const QString path = dir.file("keep.bin");
    ASSERT_TRUE(writeFile(path, "good"));
    // A rename needs write permission on the folder only, so the target's read-only mode has to be
    // honoured by the write itself.
    setMode(path, 0444);
    QString error;
    EXPECT_FALSE(fw::WriteFileAtomic(path, "bad", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path), QByteArray("good"));

    EXPECT_FALSE(fw::WriteFileAtomic(dir.file("missing/x.bin"), "bad"));
    EXPECT_FALSE(fw::WriteFileAtomic(QString(), "bad"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"keep.bin"});
}

TEST(AtomicFile, CopyKeepsBytesTimeAndPermissions)
{
    TempFolder dir;
    const QString source = dir.file("src.bin");
    QByteArray bytes;
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i) // more than one read chunk
        bytes.append(static_cast<char>(i * 7));
    ASSERT_TRUE(writeFile(source, bytes));
    // The mode is set before the time, and the block below closes the file before the copy, so
    // nothing touches the stamp afterwards. 0751 keeps the owner's write bit, which opening for
    // ReadWrite needs.
    setMode(source, 0751);
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1500000000);
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    const QString dest = dir.file("dest.bin");
    // The destination already exists with a mode of its own; the copy must take mode and time from
    // the source, whereas WriteFileAtomic keeps those permissions of the file it replaces.
    ASSERT_TRUE(writeFile(dest, "old"));
    QString error;
    ASSERT_TRUE(fw::CopyFileAtomic(source, dest, &error)) << error.toStdString();
    EXPECT_EQ(readFile(dest), bytes);
    EXPECT_EQ(modeOf(dest), 0751u);
    EXPECT_EQ(QFileInfo(dest).lastModified(), stamp);
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"dest.bin", "src.bin"}));
}

TEST(AtomicFile, CopyReplacesALinkWithoutWritingThroughIt)
{
    TempFolder dir;
    ASSERT_TRUE(writeFile(dir.file("src"), "new"));
    ASSERT_TRUE(writeFile(dir.file("target"), "precious"));
    // The first argument is the file pointed to, the second the link's name. The copy has to
    // replace that name and leave the target's bytes alone.
    ASSERT_TRUE(QFile::link(dir.file("target"), dir.file("link")));
    ASSERT_TRUE(fw::CopyFileAtomic(dir.file("src"), dir.file("link")));
    EXPECT_FALSE(QFileInfo(dir.file("link")).isSymLink());
    EXPECT_EQ(readFile(dir.file("link")), QByteArray("new"));
    EXPECT_EQ(readFile(dir.file("target")), QByteArray("precious"));
}

TEST(AtomicFile, CopyFailuresLeaveTheDestination)
{
    TempFolder dir;
    ASSERT_TRUE(writeFile(dir.file("dest"), "good"));
    EXPECT_FALSE(fw::CopyFileAtomic(dir.file("missing"), dir.file("dest")));
    EXPECT_EQ(readFile(dir.file("dest")), QByteArray("good"));

    ASSERT_TRUE(writeFile(dir.file("src"), "bad"));
    setMode(dir.file("dest"), 0444);
    EXPECT_FALSE(fw::CopyFileAtomic(dir.file("src"), dir.file("dest")));
    EXPECT_EQ(readFile(dir.file("dest")), QByteArray("good"));
    EXPECT_FALSE(fw::CopyFileAtomic(dir.file("src"), dir.file("nofolder/dest")));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"dest", "src"}));
}

namespace {

// `cmp`, no code of ours, tells whether two files hold the same bytes.
bool sameBytes(const QString& a, const QString& b)
{
    // cmp exits with 0 for equal files and 1 for different ones; execute returns a negative value
    // if it cannot start or crashes, so a missing cmp counts as a difference.
    return QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b}) == 0;
}

// The shifted term changes every 512 bytes, so neighbouring blocks differ and a misplaced one
// shows: byte 0 is 0, while byte 512 is 0 ^ 1 = 1.
QByteArray patternBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131) ^ (i >> 9));
    return bytes;
}

} // namespace

// Where the kernel cannot copy between two files (another file system, or
// one without the kernel's copy), the bytes go by reads and writes; any
// other failure fails the copy and leaves nothing under the new name.
TEST(AtomicFile, CopiesFallBackToReadsAndWritesWhereTheKernelCannotCopy)
{
    TempFolder dir;
    const QString source = dir.file("src.bin");
    ASSERT_TRUE(writeFile(source, patternBytes(200 * 1024 + 3))); // more than one read of the fallback
    const struct {
        const char* what;
        int refusal;
        bool copied;
    } cases[] = {
        {"the kernel copies", 0, true},
        {"another file system", EXDEV, true},
        {"a file system without the kernel's copy", EOPNOTSUPP, true},
        {"files the kernel's copy does not take", EINVAL, true},
        {"a kernel without it", ENOSYS, true},
        {"a read error", EIO, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fw::RefuseKernelCopyForTests(c.refusal);
        const QString atomic = dir.file(QStringLiteral("atomic%1").arg(n));
        const QString staged = dir.file(QStringLiteral("staged%1").arg(n));
        // Only this third name advances n, so a case's files share a number (atomic0, staged0,
        // copier0) and every case copies to unused names.
        const QString copied = dir.file(QStringLiteral("copier%1").arg(n++));
        const bool viaAtomic = fw::CopyFileAtomic(source, atomic);
        const bool viaStaged = fw::CopyFileTo(source, staged);
        fw::NewFileCopier copier;
        const bool viaCopier = copier.Copy(source, copied);
        // The results are held in variables so that the refusal is lifted before any check runs.
        fw::RefuseKernelCopyForTests(0);
        EXPECT_EQ(viaAtomic, c.copied);
        EXPECT_EQ(viaStaged, c.copied);
        EXPECT_EQ(viaCopier, c.copied);
        for (const QString& path : {atomic, staged, copied}) {
            EXPECT_EQ(QFileInfo::exists(path), c.copied) << path.toStdString();
            if (c.copied) {
                EXPECT_TRUE(sameBytes(source, path)) << path.toStdString();
            }
        }
    }
    QStringList left = entriesOf(dir.path());
    left.removeIf([](const QString& name) { return !name.startsWith(u'.'); });
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString() << ": no temporary file stays";
}

// A copy from another file system, as the kernel does it here (its own copy
// or the refusal that sends the bytes by reads and writes).
TEST(AtomicFile, CopiesFromAnotherFileSystem)
{
    TempFolder dir;
    const QString memory = testsupport::MemoryFolder();
    struct stat a {}, b {};
    // Different device numbers prove two file systems; without them the test would not cross a
    // boundary and is skipped.
    if (::stat(QFile::encodeName(memory).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(dir.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "the folder in memory lies on the test folder's file system";
    QTemporaryDir other(memory + QStringLiteral("/velquin-test-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    const QString source = other.path() + QStringLiteral("/src.bin");
    ASSERT_TRUE(writeFile(source, patternBytes(300 * 1024)));
    fw::NewFileCopier copier;
    ASSERT_TRUE(copier.Copy(source, dir.file("copy.bin")));
    EXPECT_TRUE(sameBytes(source, dir.file("copy.bin")));
    ASSERT_TRUE(fw::CopyFileAtomic(source, dir.file("atomic.bin")));
    EXPECT_TRUE(sameBytes(source, dir.file("atomic.bin")));
}

// Copies into new names keep the mode bits a umask would take away.
TEST(AtomicFile, NewFileCopiesKeepEveryModeBitAndTheTime)
{
    TempFolder dir;
    const QString source = dir.file("src");
    ASSERT_TRUE(writeFile(source, "bytes"));
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1400000000);
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    const mode_t mask = fw::ProcessUmask();
    EXPECT_EQ(mask & 0777, mask);
    for (const mode_t mode : {mode_t(0644), mode_t(0777), mode_t(0600), mode_t(0666)}) {
        SCOPED_TRACE(mode);
        // chmod leaves the modification time alone, so the stamp set once above holds for every
        // round. With a umask of 022, a plain create would turn 0666 into 0644 and 0777 into 0755.
        setMode(source, mode);
        // Base 8 gives names such as copy644, though the trace above prints the same mode in
        // decimal, as 420.
        const QString copy = dir.file(QStringLiteral("copy%1").arg(mode, 0, 8));
        fw::NewFileCopier copier;
        ASSERT_TRUE(copier.Copy(source, copy));
        EXPECT_EQ(modeOf(copy), mode);
        EXPECT_EQ(QFileInfo(copy).lastModified(), stamp);
        EXPECT_FALSE(copier.Copy(source, copy)) << "never over a file that is there";
        EXPECT_EQ(readFile(copy), "bytes");
    }
}

} // namespace atomic_file_test
