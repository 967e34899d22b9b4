#include "fw/files/AtomicFile.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

void setMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

// Nothing but the named files is left in the folder (no temporary files).
QStringList entriesOf(const QString& folder)
{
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
    setMode(source, 0751);
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1500000000);
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    const QString dest = dir.file("dest.bin");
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
