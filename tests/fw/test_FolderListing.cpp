#include "fw/files/FolderListing.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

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

} // namespace folder_listing_test
