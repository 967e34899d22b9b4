#include "fw/files/FolderListing.h"

#include "TestSupport.h"

#include "fw/files/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <unistd.h>

#include <gtest/gtest.h>

namespace folder_listing_test {

using testsupport::TempFolder;
using testsupport::writeFile;

TEST(FolderListing, WindowsOrder)
{
    TempFolder dir;
    for (const char* name : {"b", "B", "a", "_x", "A_B", "AB", "Z", "abc", "ABC", "10", "9", "\xC3\xA9"})
        ASSERT_TRUE(writeFile(dir.file(QString::fromUtf8(name)), "x"));
    ASSERT_TRUE(QDir().mkdir(dir.file("Pages")));
    // Upper-cased code units first ("_" after the letters, "AB" before
    // "A_B"), then the names' own units ("ABC" before "abc").
    EXPECT_EQ(fw::ListFolder(dir.path(), fw::ListFiles),
              (QStringList{"10", "9", "a", "AB", "ABC", "abc", "A_B", "B", "b", "Z", "_x", "\u00E9"}));
    EXPECT_EQ(fw::ListFolder(dir.path(), fw::ListFolders), QStringList{"Pages"});
    EXPECT_EQ(fw::ListFolder(dir.path()).size(), 13);
    EXPECT_TRUE(fw::ListFolder(dir.file("missing")).isEmpty());

    EXPECT_TRUE(fw::SameFileName("Background Images", "BACKGROUND images"));
    EXPECT_FALSE(fw::SameFileName("Icons", "Icon"));
    EXPECT_LT(fw::CompareFileNames("PG0001", "pg0002"), 0);
    EXPECT_EQ(fw::CompareFileNames("x", "x"), 0);
}

// Links are listed apart, whatever they point to; the rest as ListFolder
// lists it.
TEST(FolderListing, LinksApart)
{
    TempFolder dir;
    ASSERT_TRUE(writeFile(dir.file("b"), "x"));
    ASSERT_TRUE(writeFile(dir.file("A"), "x"));
    ASSERT_TRUE(QDir().mkdir(dir.file("Pages")));
    ASSERT_TRUE(QFile::link(dir.file("b"), dir.file("toFile")));
    ASSERT_TRUE(QFile::link(dir.file("Pages"), dir.file("toFolder")));
    ASSERT_TRUE(QFile::link(dir.file("gone"), dir.file("dangling")));
    const struct {
        fw::ListFilter filter;
        QStringList names;
    } cases[] = {
        {fw::ListFiles, {"A", "b"}},
        {fw::ListFolders, {"Pages"}},
        {fw::ListAll, {"A", "b", "Pages"}},
    };
    for (const auto& c : cases) {
        QStringList links{"stale"};
        EXPECT_EQ(fw::ListFolderWithoutLinks(dir.path(), c.filter, &links), c.names);
        EXPECT_EQ(links, (QStringList{"dangling", "toFile", "toFolder"}));
        EXPECT_EQ(fw::ListFolderWithoutLinks(dir.path(), c.filter, nullptr), c.names);
    }
}

TEST(FolderListing, CaseInsensitiveLookup)
{
    TempFolder dir;
    const QString base = dir.path() + "Demo";
    ASSERT_TRUE(QDir().mkpath(base + "/Resource/Background Images"));
    ASSERT_TRUE(writeFile(base + "/Resource/Background Images/DP0001-sky.bmp", "x"));
    ASSERT_TRUE(QDir().mkpath(base + "/Output/img"));
    ASSERT_TRUE(QDir().mkpath(base + "/Output/IMG"));
    ASSERT_TRUE(QDir().mkpath(base + "/Two/Img"));
    ASSERT_TRUE(QDir().mkpath(base + "/Two/IMG"));

    const struct {
        QString path;
        QString expected;
        bool found;
    } cases[] = {
        {base + "/Resource/Background Images/DP0001-sky.bmp", base + "/Resource/Background Images/DP0001-sky.bmp",
         true},
        {base + "/resource/BACKGROUND IMAGES/dp0001-SKY.BMP", base + "/Resource/Background Images/DP0001-sky.bmp",
         true},
        {base + "/RESOURCE/background images/", base + "/Resource/Background Images/", true},
        {base + "/Output/img", base + "/Output/img", true},          // the exact name first
        {base + "/Output/Img", base + "/Output/IMG", true},          // else the first in listing order
        {base + "/two/iMG", base + "/Two/IMG", true},
        {base + "/resource/Missing/dp0001-sky.bmp", base + "/Resource/Missing/dp0001-sky.bmp", false},
        {base + "/resource/background images/DP0002.bmp", base + "/Resource/Background Images/DP0002.bmp", false},
        {dir.path() + "demo", base, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        bool found = !c.found;
        EXPECT_EQ(fw::ResolvePath(c.path, &found), c.expected);
        EXPECT_EQ(found, c.found);
    }

    // Below a known folder, and relative to the current folder.
    bool found = false;
    EXPECT_EQ(fw::ResolvePath(base, "resource/background images", &found), base + "/Resource/Background Images");
    EXPECT_TRUE(found);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base));
    const QString relative = fw::ResolvePath("RESOURCE/background images/dp0001-sky.bmp", &found);
    QDir::setCurrent(before);
    EXPECT_EQ(relative, QStringLiteral("Resource/Background Images/DP0001-sky.bmp"));
    EXPECT_TRUE(found);
}

// The names of one folder that a file system ignoring case takes for one,
// at every depth, each group in listing order; links are not entered.
TEST(FolderListing, CaseTwinsAreFoundInEveryFolder)
{
    TempFolder dir;
    const QString root = dir.path();
    for (const char* folder : {"Resource/USRBIN", "Resource/Pages", "resource", "Output"})
        ASSERT_TRUE(QDir().mkpath(root + "/" + folder));
    for (const char* file : {"Demo.vz9", "demo.VZ9", "Resource/USRBIN/notes.txt", "Resource/USRBIN/NOTES.txt",
                             "Resource/USRBIN/Notes.txt", "Resource/USRBIN/other.txt", "Resource/Pages/PG0000",
                             "Output/x"})
        ASSERT_TRUE(writeFile(root + "/" + file, "x"));
    ASSERT_TRUE(QFile::link(root + "/Resource", root + "/Output/RESOURCE-link"));
    EXPECT_EQ(fw::FindCaseTwins(root), (QList<QStringList>{{"Demo.vz9", "demo.VZ9"},
                                                           {"Resource", "resource"},
                                                           {"Resource/USRBIN/NOTES.txt", "Resource/USRBIN/Notes.txt",
                                                            "Resource/USRBIN/notes.txt"}}));
    ASSERT_TRUE(writeFile(root + "/Output/X", "x"));
    EXPECT_EQ(fw::FindCaseTwins(root, {"OUTPUT", "Resource"}), (QList<QStringList>{{"Demo.vz9", "demo.VZ9"},
                                                                                  {"Resource", "resource"}}))
        << "folders left out";
    EXPECT_EQ(fw::FindCaseTwins(root + "/Resource/Pages"), QList<QStringList>{});
    EXPECT_EQ(fw::FindCaseTwins(root + "/missing"), QList<QStringList>{});
}

// A file system that keeps case is told so by an entry of the folder, or
// by a probe that leaves nothing behind; a folder taken as ignoring case
// for a test, and all below it, is.
TEST(FolderListing, AFolderThatKeepsCaseIsToldFromOneThatIgnoresIt)
{
    TempFolder dir;
    const QString empty = dir.file("empty");
    const QString full = dir.file("full");
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(QDir().mkpath(full));
    ASSERT_TRUE(writeFile(full + "/Notes.txt", "x"));
    EXPECT_FALSE(fw::FolderIgnoresCase(full));
    EXPECT_FALSE(fw::FolderIgnoresCase(empty));
    EXPECT_EQ(QDir(empty).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{})
        << "the probe is gone";
    fw::TreatFoldersAsIgnoringCaseForTests({empty});
    EXPECT_TRUE(fw::FolderIgnoresCase(empty));
    EXPECT_TRUE(fw::FolderIgnoresCase(empty + "/below"));
    EXPECT_FALSE(fw::FolderIgnoresCase(full));
    fw::TreatFoldersAsIgnoringCaseForTests({});
    EXPECT_FALSE(fw::FolderIgnoresCase(empty));
}

// A real FAT file system, mounted from an image through a loop device.
TEST(FolderListing, AFatDiskIgnoresCase)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a FAT image needs root";
    if (!testsupport::haveProgram("mkfs.fat"))
        GTEST_SKIP() << "mkfs.fat is not installed";
    TempFolder dir;
    const QString image = dir.file("fat.img");
    const QString mountPoint = dir.file("mnt");
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(4 * 1024 * 1024));
    f.close();
    ASSERT_EQ(testsupport::run("mkfs.fat", {image}).exitCode, 0);
    const auto mounted = testsupport::run("mount", {"-o", "loop", "-t", "vfat", image, mountPoint});
    if (mounted.exitCode != 0)
        GTEST_SKIP() << "this machine cannot mount a FAT image: " << mounted.err.trimmed().toStdString();
    const auto unmount = qScopeGuard([&] { testsupport::run("umount", {mountPoint}); });
    EXPECT_TRUE(fw::FolderIgnoresCase(mountPoint)) << "told by the probe, in an empty folder";
    ASSERT_TRUE(writeFile(mountPoint + "/notes.txt", "x"));
    EXPECT_TRUE(fw::FolderIgnoresCase(mountPoint));
}

// A copy onto a file system that ignores case, of a folder holding names
// that differ only in case, is refused before anything is written, naming
// them; onto one that keeps case it copies both.
TEST(FolderListing, ACopyOntoADiskThatIgnoresCaseRefusesTwins)
{
    TempFolder dir;
    const QString source = dir.file("project");
    ASSERT_TRUE(QDir().mkpath(source + "/Resource/USRBIN"));
    ASSERT_TRUE(writeFile(source + "/Resource/USRBIN/notes.txt", "lower"));
    ASSERT_TRUE(writeFile(source + "/Resource/USRBIN/NOTES.txt", "UPPER"));
    const QString stick = dir.file("stick");
    ASSERT_TRUE(QDir().mkpath(stick));
    fw::TreatFoldersAsIgnoringCaseForTests({stick});
    const auto restore = qScopeGuard([] { fw::TreatFoldersAsIgnoringCaseForTests({}); });
    for (const bool destinationIsNew : {false, true}) {
        SCOPED_TRACE(destinationIsNew);
        fw::CopyFolderOptions options;
        options.destinationIsNew = destinationIsNew;
        const QString to = stick + (destinationIsNew ? "/new" : "/copy");
        if (destinationIsNew)
            ASSERT_TRUE(QDir().mkpath(to));
        const fw::FolderResult r = fw::CopyFolder(source, to, options);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.refusal.contains("Resource/USRBIN/NOTES.txt and Resource/USRBIN/notes.txt"))
            << r.refusal.toStdString();
        EXPECT_EQ(QDir(to).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
        QDir(to).removeRecursively();
    }
    EXPECT_EQ(QDir(stick).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    const fw::FolderResult kept = fw::CopyFolder(source, dir.file("disk/copy"));
    EXPECT_TRUE(kept.ok) << kept.refusal.toStdString();
    EXPECT_EQ(testsupport::readFile(dir.file("disk/copy/Resource/USRBIN/notes.txt")), "lower");
    EXPECT_EQ(testsupport::readFile(dir.file("disk/copy/Resource/USRBIN/NOTES.txt")), "UPPER");
}

} // namespace folder_listing_test
