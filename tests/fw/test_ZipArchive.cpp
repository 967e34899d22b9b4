// The ZIP writer and reader, checked against Info-ZIP's unzip, zipinfo and
// zip: what we write they read with the password, what they write we read.
#include "fw/zip/ZipArchive.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zip_archive_test {

using testsupport::readFile;
using testsupport::run;
using testsupport::TempFolder;
using testsupport::writeFile;

TEST(ZipArchive, EntryNamesThatStayInTheirFolder)
{
    struct Case {
        const char* name;
        bool plain;
    };
    // A colon is refused only where it follows a drive letter: "C:sky.bmp" fails even without a
    // slash, while "ab:c.bmp" passes. Backslashes count as separators on every platform.
    const Case cases[] = {{"sky.bmp", true},   {"页面.bmp", true},  {"ab:c.bmp", true},  {"../sky.bmp", false},
                          {"..", false},       {".", false},        {"/etc/x", false},  {"dir/sky.bmp", false},
                          {"..\\sky", false},  {"C:sky.bmp", false}, {"c:\\x", false},   {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(fw::IsPlainEntryName(QString::fromUtf8(c.name)), c.plain) << c.name;
    // Built apart from the table because a const char* would end at the NUL and test just "a".
    EXPECT_FALSE(fw::IsPlainEntryName(QString("a") + QChar(0) + "b"));
}

TEST(ZipArchive, WrittenArchiveIsEncryptedDeflatedAndReadByUnzip)
{
    if (!testsupport::haveProgram("unzip") || !testsupport::haveProgram("zipinfo"))
        GTEST_SKIP() << "unzip is not installed";
    TempFolder dir;
    ASSERT_TRUE(writeFile(dir.file("source.bin"), QByteArray(5000, 'q')));
    const QString path = dir.file("out.kbd");
    fw::ZipWriter zip;
    ASSERT_TRUE(zip.Create(path));
    zip.SetPassword("835");
    EXPECT_TRUE(zip.AddFile(dir.file("source.bin"), "sky.bmp"));
    EXPECT_TRUE(zip.HasEntry("sky.bmp"));
    // The two refused adds must not spoil the writer: the entries around them still commit, and
    // the name list below shows exactly those two.
    EXPECT_FALSE(zip.AddBytes("x", "sky.bmp")) << "a second entry of the same name";
    EXPECT_FALSE(zip.AddBytes("x", "../up.bmp"));
    // The length is given because the bytes end in a NUL, which a plain literal conversion would
    // cut off.
    EXPECT_TRUE(zip.AddBytes(QByteArray("\xFF\xFE<\0", 4), "page.xml"));
    EXPECT_FALSE(QFileInfo::exists(path)) << "nothing at the path before the commit";
    ASSERT_TRUE(zip.Commit());
    // The two files are source.bin and out.kbd. Hidden files are listed as well, so a leftover
    // with a leading dot would be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file is left";
    // The umask can only be read by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 others must be able to read the archive, with 077 they must not.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(bool(QFileInfo(path).permissions() & QFileDevice::ReadOther), !(mask & S_IROTH))
        << "not left private as a temporary file";

    const auto test = run("unzip", {"-P", "835", "-t", path});
    EXPECT_EQ(test.exitCode, 0) << test.out.constData();
    // Without the password the entries do not open.
    EXPECT_NE(run("unzip", {"-P", "000", "-t", path}).exitCode, 0);
    const auto info = run("zipinfo", {path});
    ASSERT_EQ(info.exitCode, 0);
    // "B" / "T": upper case for an encrypted entry; "defN": deflated at
    // the normal level; the names are bare.
    const QStringList lines = QString::fromUtf8(info.out).split('\n', Qt::SkipEmptyParts);
    QStringList names;
    for (const QString& line : lines) {
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        // An entry line starts with its permissions and has nine fields, the type fifth, the
        // method sixth and the name last; the heading and the totals line are skipped. Taking the
        // last field works because neither name holds a space.
        if (f.size() < 9 || !f[0].startsWith('-'))
            continue;
        EXPECT_TRUE(f[4].at(0).isUpper()) << line.toStdString();
        EXPECT_EQ(f[5], "defN") << line.toStdString();
        names << f.last();
    }
    EXPECT_EQ(names, (QStringList{"sky.bmp", "page.xml"}));
    // The -p option sends only the entry's bytes to standard output, so they can be compared
    // exactly.
    const auto data = run("unzip", {"-P", "835", "-p", path, "sky.bmp"});
    EXPECT_EQ(data.out, QByteArray(5000, 'q'));
}

TEST(ZipArchive, ADiscardedArchiveLeavesTheOldFile)
{
    TempFolder dir;
    const QString path = dir.file("old.kbd");
    ASSERT_TRUE(writeFile(path, "old bytes"));
    {
        // The inner block ends the writer's life before the checks, so its destructor has already
        // cleaned up when the folder is listed.
        fw::ZipWriter zip;
        ASSERT_TRUE(zip.Create(path));
        EXPECT_TRUE(zip.AddBytes("new", "a.bmp"));
        // Dropped without a commit.
    }
    EXPECT_EQ(readFile(path), "old bytes");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.kbd"});
}

TEST(ZipArchive, ReadsAnInfoZipArchiveAndRefusesTheWrongPassword)
{
    if (!testsupport::haveProgram("zip"))
        GTEST_SKIP() << "zip is not installed";
    TempFolder dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("in")));
    // 70000 bytes is more than twice deflate's 32 KiB window, so the reader has to inflate past
    // it.
    ASSERT_TRUE(writeFile(dir.file("in/a.bmp"), QByteArray(70000, 'a')));
    ASSERT_TRUE(writeFile(dir.file("in/page.xml"), "<resource/>"));
    const QString path = dir.file("p.zip");
    // The -j option drops the "in" folder from the names, leaving the bare a.bmp and page.xml.
    ASSERT_EQ(run("zip", {"-q", "-j", "-P", "835", path, dir.file("in/a.bmp"), dir.file("in/page.xml")}).exitCode, 0);

    fw::ZipReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error().toStdString();
    ASSERT_EQ(reader.Entries().size(), 2);
    EXPECT_EQ(reader.Entries()[0].name, "a.bmp");
    EXPECT_EQ(reader.Entries()[0].uncompressedSize, 70000u);
    // Bit 0 of an entry's flags marks it as encrypted.
    EXPECT_TRUE(reader.Entries()[0].flags & 1);
    ASSERT_TRUE(QDir().mkpath(dir.file("out")));
    reader.SetPassword("835");
    ASSERT_TRUE(reader.ExtractAll(dir.file("out/"))) << reader.Error().toStdString();
    EXPECT_EQ(readFile(dir.file("out/a.bmp")), QByteArray(70000, 'a'));
    EXPECT_EQ(readFile(dir.file("out/page.xml")), "<resource/>");

    fw::ZipReader wrong;
    // Opening succeeds whatever the password, because the list of entries is not encrypted; the
    // password first matters on extraction.
    ASSERT_TRUE(wrong.Open(path));
    wrong.SetPassword("123");
    ASSERT_TRUE(QDir().mkpath(dir.file("wrong")));
    // The check byte of classic ZIP encryption lets about one wrong password in 256 through, and
    // then only bad deflate data or the CRC shows the error. Output may have begun by that time,
    // hence the look for leftovers.
    EXPECT_FALSE(wrong.ExtractAll(dir.file("wrong/")));
    EXPECT_TRUE(QDir(dir.file("wrong")).entryList(QDir::Files).isEmpty()) << "no partial file stays";
}

TEST(ZipArchive, LimitsAreCheckedBeforeAnythingIsWritten)
{
    TempFolder dir;
    const QString path = dir.file("big.zip");
    {
        fw::ZipWriter zip;
        ASSERT_TRUE(zip.Create(path));
        ASSERT_TRUE(zip.AddBytes(QByteArray(1000, 'x'), "one.bmp"));
        ASSERT_TRUE(zip.AddBytes(QByteArray(1000, 'y'), "two.bmp"));
        ASSERT_TRUE(zip.Commit());
    }
    // Each limit sits one below what the archive holds: 999 against entries of 1000 bytes, 1
    // against two entries, 1999 against 2000 bytes in total. Open itself refuses, before any
    // extraction is asked for.
    fw::ZipLimits small;
    small.maxEntrySize = 999;
    fw::ZipReader reader;
    EXPECT_FALSE(reader.Open(path, small));
    fw::ZipLimits few;
    few.maxEntries = 1;
    EXPECT_FALSE(reader.Open(path, few));
    fw::ZipLimits total;
    total.maxTotalSize = 1999;
    EXPECT_FALSE(reader.Open(path, total));
    // The same reader is used again after three refusals, so a failed Open must leave nothing
    // behind that blocks the next one.
    EXPECT_TRUE(reader.Open(path));
    EXPECT_FALSE(reader.Open(dir.file("missing.zip")));
    // Starts with the signature of a local entry header but has no central directory, so the first
    // bytes alone must not be enough.
    ASSERT_TRUE(writeFile(dir.file("junk.zip"), "PK\x03\x04 not really"));
    EXPECT_FALSE(reader.Open(dir.file("junk.zip")));
}

} // namespace zip_archive_test
