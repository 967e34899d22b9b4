/*
 * Checks reading and writing of section and key values in an INI file on disk. Tests work in a
 * temporary folder and compare either the exact bytes of the file or what the getters return
 * afterwards. Writers answer non-zero on success and 0 on failure, while getters fall back to the
 * default passed in. Writing several entries in one call has to leave the same file as writing
 * them one by one.
 */
#include "project/CIniConfigFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace c_ini_config_file_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

// Follows one file from missing to written to changed, so the steps depend on each other and on
// their order.
TEST(CIniConfigFile, WritesAndReadsConfigIni)
{
    TempFolder dir;
    const CIniConfigFile ini(dir.file("Config.ini"));
    EXPECT_EQ(ini.m_strPath, dir.file("Config.ini"));

    // Missing file: the defaults.
    EXPECT_EQ(ini.GetInt("PROJECT SETTING", "SSPAGE", 65535), 65535u);
    EXPECT_EQ(ini.GetString("projectLanSetCfg", "IPADDR", "10.1.1.10"), QStringLiteral("10.1.1.10"));

    EXPECT_NE(ini.WriteInt("PROJECT SETTING", "BACKOPTIMIZATION", 1), 0);
    EXPECT_NE(ini.WriteString("PROJECT SETTING", "PROJECT_DeviceModel", "QL-800"), 0);
    EXPECT_NE(ini.WriteInt("PROJECT SETTING", "SSPAGE", -1), 0);
    EXPECT_NE(ini.WriteInt("ICONSIZE_LIMIT", "IconSizeLimit_Disable", 0), 0);
    // Sections appear in the order of their first write, new keys go to the end of their section,
    // and lines end in CR LF.
    const QByteArray written = "[PROJECT SETTING]\r\n"
                               "BACKOPTIMIZATION=1\r\n"
                               "PROJECT_DeviceModel=QL-800\r\n"
                               "SSPAGE=-1\r\n"
                               "[ICONSIZE_LIMIT]\r\n"
                               "IconSizeLimit_Disable=0\r\n";
    EXPECT_EQ(readFile(ini.m_strPath), written);
    EXPECT_EQ(ini.GetInt("PROJECT SETTING", "SSPAGE", 0), 0xFFFFFFFFu); // "-1" read as unsigned
    EXPECT_EQ(static_cast<int>(ini.GetInt("PROJECT SETTING", "SSPAGE", 0)), -1);
    // Section and key are found without regard to case, while the value comes back as it was
    // written.
    EXPECT_EQ(ini.GetString("project setting", "project_devicemodel", ""), QStringLiteral("QL-800"));
    EXPECT_EQ(ini.GetInt("PROJECT SETTING", "CMD_PROMPT", 0), 0u); // missing key: the default

    // Rewriting a value keeps the other lines.
    EXPECT_NE(ini.WriteInt("PROJECT SETTING", "BACKOPTIMIZATION", 0), 0);
    // Derives the expected bytes from the earlier ones, so a moved line or a changed line end
    // would also fail.
    EXPECT_EQ(readFile(ini.m_strPath), QByteArray(written).replace("BACKOPTIMIZATION=1", "BACKOPTIMIZATION=0"));
}

// A buffer of 260 characters includes the terminating null, so at most 259 reach the caller: a
// value of 259 is whole, one of 260 loses its last character. The write itself still succeeds.
TEST(CIniConfigFile, StringsComeThroughA260CharacterBuffer)
{
    TempFolder dir;
    const CIniConfigFile ini(dir.file("Config.ini"));
    const struct {
        int length;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {258, 258}, {259, 259}, {260, 259}, {1000, 259}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const QString value(c.length, u'v');
        ASSERT_NE(ini.WriteString("S", "K", value), 0);
        EXPECT_EQ(ini.GetString("S", "K", "d"), value.left(c.expected));
        // The default goes through the same buffer.
        EXPECT_EQ(ini.GetString("S", "Missing", value).size(), c.expected);
    }
    // A surrogate pair across the cut is not split.
    QString pairs = QString(258, u'v') + QString::fromUtf8("\xF0\x9F\x98\x80");
    ASSERT_NE(ini.WriteString("S", "K", pairs), 0);
    // The text has 258 letters and one character of two UTF-16 units, 260 in all. A cut at 259
    // would leave half of that character, so the result stops at 258.
    EXPECT_EQ(ini.GetString("S", "K", ""), QString(258, u'v'));
}

// A failed write answers 0 and leaves things as they were: a missing folder is not created, and an
// existing file keeps its bytes.
TEST(CIniConfigFile, FailedWritesAreReported)
{
    TempFolder dir;
    const CIniConfigFile missingFolder(dir.file("Resource/Config.ini"));
    EXPECT_EQ(missingFolder.WriteInt("S", "K", 1), 0);
    const CIniConfigFile ini(dir.file("Config.ini"));
    ASSERT_TRUE(writeFile(ini.m_strPath, "[S]\r\nK=1\r\n"));
    // A line break inside a value would start a new line and so add the key K2, which is why the
    // value is refused as a whole.
    EXPECT_EQ(ini.WriteString("S", "K", "2\r\nK2=3"), 0);
    EXPECT_EQ(readFile(ini.m_strPath), QByteArray("[S]\r\nK=1\r\n"));
}

TEST(CIniConfigFile, SeveralKeysAtOnceLeaveWhatOneAtATimeLeaves)
{
    TempFolder dir;
    // Starts from a file with a comment, LF line ends, spaces around the equals sign and a blank
    // line, so that both ways of writing meet text they did not produce.
    const QByteArray start = "; settings\n[PROJECT SETTING]\nSLAVE_ADR = 3\n\n[Other]\nx=1\n";
    const QList<CIniConfigFile::Entry> entries = {
        {"PROJECT SETTING", "SLAVE_ADR", "9"},
        {"PROJECT SETTING", "PROJECT_DeviceModel", "LM800x480-12"},
        {"PROJECT SETTING", "BAD", "two\nlines"}, // refused, the others go on
        {"ICONSIZE_LIMIT", "IconSizeLimit_Disable", "0"},
        {"project setting", "slave_adr", "10"},
    };
    const CIniConfigFile each(dir.file("each.ini"));
    const CIniConfigFile once(dir.file("once.ini"));
    ASSERT_TRUE(writeFile(each.m_strPath, start));
    ASSERT_TRUE(writeFile(once.m_strPath, start));
    for (const CIniConfigFile::Entry& e : entries)
        each.WriteString(e.section, e.key, e.value);
    // Success is reported even though one entry was refused, so the result does not tell whether
    // every entry was stored.
    EXPECT_NE(once.WriteStrings(entries), 0);
    EXPECT_EQ(readFile(once.m_strPath), readFile(each.m_strPath));
    // The last entry names the same key in lower case and wins over the 9 written before it:
    // entries take effect in list order.
    EXPECT_EQ(once.GetString("PROJECT SETTING", "SLAVE_ADR", ""), QStringLiteral("10"));

    // A new file is made; a missing folder is a failure.
    const CIniConfigFile fresh(dir.file("fresh.ini"));
    EXPECT_NE(fresh.WriteStrings({{"S", "K", "v"}}), 0);
    EXPECT_EQ(readFile(fresh.m_strPath), QByteArray("[S]\r\nK=v\r\n"));
    EXPECT_EQ(CIniConfigFile(dir.file("missing/x.ini")).WriteStrings({{"S", "K", "v"}}), 0);
}

} // namespace c_ini_config_file_test
