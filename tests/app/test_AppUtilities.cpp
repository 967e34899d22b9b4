/*
 * Pins down the helpers of CCorvaneApp for folder creation, hex numbers and narrow text, and its
 * page look-up. The first three are static and are judged by their return value together with what
 * is on disk or in the returned bytes. The look-up needs an instance, so that test builds its own
 * instead of using theApp.
 */
#include "app/core/CCorvaneApp.h"

#include "FakePageDocument.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace app_utilities_test {

using testsupport::TempFolder;

TEST(AppUtilities, CreateFolderPathMakesEveryLevel)
{
    TempFolder dir;
    const QString path = dir.path() + "a/b/c";
    // None of the three levels exists yet, so one call has to make a, then b inside it, then c.
    EXPECT_TRUE(CCorvaneApp::CreateFolderPath(path));
    EXPECT_TRUE(QFileInfo(dir.path() + "a").isDir());
    EXPECT_TRUE(QFileInfo(dir.path() + "a/b").isDir());
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(CCorvaneApp::CreateFolderPath(path)) << "an existing path is fine";
    EXPECT_TRUE(CCorvaneApp::CreateFolderPath(dir.path() + "d/e/")) << "a trailing slash ends the last level";
    EXPECT_TRUE(QFileInfo(dir.path() + "d/e").isDir());
}

TEST(AppUtilities, CreateFolderPathRefusals)
{
    TempFolder dir;
    EXPECT_FALSE(CCorvaneApp::CreateFolderPath(QString()));
    const QString before = QDir::currentPath();
    // A bare name would be created in the current folder, so the test moves there first; the
    // exists() check then looks where a stray folder would have appeared.
    QDir::setCurrent(dir.path());
    EXPECT_FALSE(CCorvaneApp::CreateFolderPath("plain"));
    QDir::setCurrent(before); // the folder goes with the test
    EXPECT_FALSE(QFileInfo(dir.path() + "plain").exists()) << "a path without a slash creates nothing";
    // A level that is a file cannot be made into a folder: nothing below it.
    testsupport::writeFile(dir.path() + "file", "x");
    EXPECT_FALSE(CCorvaneApp::CreateFolderPath(dir.path() + "file/sub/deeper"));
    EXPECT_FALSE(QFileInfo(dir.path() + "file/sub").exists());
}

TEST(AppUtilities, HexTextToIntReadsAsStrtolDoes)
{
    struct Case {
        const char* text;
        long value;
    };
    // Reading stops at the first character that is no hex digit, so "12g4" gives 0x12 and
    // "0x080000-ABC" gives 0x080000. Results are held to the 32-bit range: FFFFFFFF becomes
    // 0x7FFFFFFF even where long is wider. The lowest value is written as -0x7FFFFFFF - 1 because
    // the literal 0x80000000 does not fit a 32-bit int.
    const Case cases[] = {
        {"0x1A", 26},        {"1a", 26},           {"  -0x10", -16},      {"+ff", 255},
        {"12g4", 0x12},      {"zz", 0},            {"", 0},               {"0x", 0},
        {"0x080000-ABC", 0x080000}, {"7FFFFFFF", 0x7FFFFFFF}, {"FFFFFFFF", 0x7FFFFFFF}, {"-FFFFFFFFF", -0x7FFFFFFF - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCorvaneApp::HexTextToInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(AppUtilities, ToNarrowStringFillsA128ByteBuffer)
{
    // A null string gives a null array, not a buffer of 128 bytes, so callers can meet both sizes.
    EXPECT_TRUE(CCorvaneApp::ToNarrowString(QString()).isNull());
    const QByteArray empty = CCorvaneApp::ToNarrowString(QStringLiteral(""));
    EXPECT_EQ(empty, QByteArray(128, '\0'));
    const QByteArray text = CCorvaneApp::ToNarrowString(QString::fromUtf8("Ab中"));
    ASSERT_EQ(text.size(), 128);
    // The length 5 is passed so that the zero after the two letters and two GBK bytes takes part
    // in the comparison.
    EXPECT_EQ(text.left(5), QByteArray("Ab\xD6\xD0\0", 5)); // GBK of 中, then zeros
    // Of 300 characters 127 are kept, and the last byte stays free for the closing zero.
    const QByteArray longText = CCorvaneApp::ToNarrowString(QString(300, 'x'));
    ASSERT_EQ(longText.size(), 128);
    EXPECT_EQ(longText.left(127), QByteArray(127, 'x'));
    EXPECT_EQ(longText.at(127), '\0') << "at most 127 bytes of text";
    // "#" escapes are decoded: "#41" is the byte 0x41, "##" one "#".
    const QByteArray escaped = CCorvaneApp::ToNarrowString(QStringLiteral("a#41##b"));
    // Seven characters shrink to four bytes, a, A, # and b, and the fifth byte is already filler.
    EXPECT_EQ(escaped.left(5), QByteArray("aA#b\0", 5));
}

TEST(AppUtilities, FindPageWorkAreaComparesTheFirstSixCharacters)
{
    auto* first = reinterpret_cast<CWorkArea*>(0x1000);
    auto* second = reinterpret_cast<CWorkArea*>(0x2000);
    FakePageDocument page("PG0001-Start", first), global("GPG002(0,3)", second);
    // The instance is declared after the pages and so is destroyed before them; global can stay
    // registered to the end without its pointer outliving it.
    CCorvaneApp app;
    app.AddPageDocument(&page);
    app.AddPageDocument(&global);
    EXPECT_EQ(app.FindPageWorkArea("PG0001"), first);
    // The name differs from the registered "PG0001-Start" only after the sixth character, so it
    // finds the same page.
    EXPECT_EQ(app.FindPageWorkArea("PG0001-Other name"), first);
    EXPECT_EQ(app.FindPageWorkArea("GPG002"), second);
    EXPECT_EQ(app.FindPageWorkArea("pg0001"), nullptr) << "case-sensitive";
    EXPECT_EQ(app.FindPageWorkArea("PG0002"), nullptr);
    app.RemovePageDocument(&page);
    EXPECT_EQ(app.FindPageWorkArea("PG0001"), nullptr);
}

} // namespace app_utilities_test
