/*
 * Checks the text form of font settings in both directions. BuildFontSettings turns a
 * CFontSettings into bytes, and ParseFontSettings writes the keys it finds into a value the caller
 * has set up, so that value's earlier contents matter. ReadFontSettingsFile works on a path and
 * reports by its result whether the file was taken.
 */
#include "fonts/maker/CFontSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace font_settings_test {

namespace {

TEST(FontSettings, FileIsGbkWithCrLfInTheKeysOrder)
{
    CFontSettings s;
    s.width = 8;
    s.height = 16;
    // The first check is the leftmost digit, so these five are written as 00101.
    s.dbcsChecks = {false, false, true, false, true};
    s.font1.name = QStringLiteral("宋体");
    s.font3.name = QString();
    s.font1.scaleX = -3;
    const QByteArray bytes = BuildFontSettings(s);
    const QByteArray expected =
        "[FONTEXT PROPERTY]\r\nWIDTH=8\r\nHEIGHT=16\r\nDW_DBCS_WIDTH=32\r\nB_DBCS_WIDTH=0\r\nB_AUTOSPAREINFO=0\r\n"
        "DW_BASELINE=28\r\nB_BASELINE=1\r\nB_ASCII=1\r\nDW_ASCII=0\r\nB_EXT=0\r\nDW_EXT=0\r\nB_DBCS=0\r\nDW_DBCS=0\r\n"
        "DW_DBCSCHK=00101\r\nFONT1 NAME=\xCB\xCE\xCC\xE5\r\nFONT1 SIZE=32\r\nFONT1 SCALEX=-3\r\nFONT1 SCALEY=0\r\n"
        "FONT1 SHIFTX=0\r\nFONT1 SHIFTY=0\r\nFONT1 ITALIC=0\r\nFONT1 BOLD=0\r\nFONT1 CENTERED=0\r\n"
        "FONT1 REVERSE=0\r\nFONT1 BOTTOMED=0\r\nFONT3 NAME=\r\nFONT3 SIZE=32\r\nFONT3 SCALEX=0\r\nFONT3 SCALEY=0\r\n"
        "FONT3 SHIFTX=0\r\nFONT3 SHIFTY=0\r\nFONT3 ITALIC=0\r\nFONT3 BOLD=0\r\nFONT3 CENTERED=0\r\n"
        "FONT3 REVERSE=0\r\nFONT3 BOTTOMED=0\r\n";
    EXPECT_EQ(bytes, expected);
    // Width, height and SCALEX differ from a fresh value's, so a key lost on the way shows up
    // here.
    CFontSettings back;
    ParseFontSettings(bytes, &back);
    EXPECT_EQ(back, s);
}

TEST(FontSettings, ReaderRules)
{
    // Short digit runs align to the right: 101 reads as 00101. A number that can't be read gives
    // 0, while an absent WIDTH leaves the default 16. The last line needs no line end.
    const struct {
        const char* text;
        std::array<bool, 5> checks;
        int width;
    } cases[] = {
        {"DW_DBCSCHK=00101\n", {false, false, true, false, true}, 16},
        {"DW_DBCSCHK=101\n", {false, false, true, false, true}, 16},
        {"WIDTH=abc\n", {}, 0},
        {"WIDTH=12\nno equals sign\nUNKNOWN=3\n", {}, 12},
        {"HEIGHT=20\nWIDTH=9", {}, 9},
    };
    for (const auto& c : cases) {
        CFontSettings s;
        ParseFontSettings(c.text, &s);
        EXPECT_EQ(s.dbcsChecks, c.checks) << c.text;
        EXPECT_EQ(s.width, c.width) << c.text;
    }
    CFontSettings s;
    ParseFontSettings("FONT1 NAME=Not Installed Face\r\nFONT3 NAME=\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA\r\n", &s);
    EXPECT_EQ(s.font1.name, QStringLiteral("Not Installed Face"));
    EXPECT_EQ(s.font3.name, QStringLiteral("微软雅黑"));
    EXPECT_EQ(s.height, 32); // a missing key keeps its value
}

TEST(FontSettings, MissingAndOversizedFilesAreNotRead)
{
    testsupport::TempFolder dir;
    CFontSettings s;
    s.width = 5;
    EXPECT_FALSE(ReadFontSettingsFile(dir.file(QStringLiteral("missing.ini")), &s));
    // The valid key comes first, so reading even the start of the file would change the width from
    // 5 to 7.
    QByteArray big = "WIDTH=7\n";
    big += QByteArray(kMaxFontSettingsBytes, ' ');
    ASSERT_TRUE(testsupport::writeFile(dir.file(QStringLiteral("big.ini")), big));
    EXPECT_FALSE(ReadFontSettingsFile(dir.file(QStringLiteral("big.ini")), &s));
    EXPECT_EQ(s.width, 5);
}

} // namespace

} // namespace font_settings_test
