/*
 * Checks the settings of a project in the two places they are kept: the text file "Config.ini" in
 * the project's resource folder and a binary record in the project file. Loading the record also
 * reads "Config.ini" and storing it also writes that file, so the record tests need a project
 * folder. Some values read from the text file land in the project manager or in the font library
 * of the global application object, which tests share. The remaining tests cover the packed
 * settings word, the screen angle derived from it and the element limits held by the application.
 */
#include "app/core/CCorvaneApp.h"
#include "fw/archive/CArchive.h"
#include "project/CIniConfigFile.h"
#include "project/CProjectConfig.h"
#include "project/CProjectManager.h"

#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace c_project_config_test {

using testsupport::hex;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// A project manager set up with a temporary folder as its location, so that the configuration file
// lands there. Nothing is written until a test asks for it.
struct Project {
    Project()
    {
        p.m_strLocation = tmp.path();
        p.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
    }
    QString ini() const { return tmp.path() + QStringLiteral("Demo_1.tmp/Resource/Config.ini"); }
    void writeIni(const QByteArray& text)
    {
        // Called for its effect, as the result is dropped: the resource folder has to be there
        // before the file can be written.
        p.GetResourceDir();
        // A fatal failure in a helper returns from the helper alone; the calling test would go on.
        ASSERT_TRUE(writeFile(ini(), text));
    }
    // Declared before the manager, so the folder is created first and removed after the manager is
    // gone.
    TempFolder tmp;
    CProjectManager p;
};

// The configuration record of a project file of stamp 2018941, field by field.
QByteArray currentRecord()
{
    // Numbers are little-endian: 00C20100 is 0x0001C200, which is 115200. The string has the
    // prefix FF FEFF, a length of 0A for 10 characters and then UTF-16 text. The whole record is
    // 24 bytes of numbers, 24 of string and 12 at the end, 60 in all.
    return hex("00C20100"   // baud rate 115200
               "0A000000"   // buzzer level 10
               "3F000000"   // backlight level 63
               "02000000"   // RTC mode 2
               "58020000"   // dim time 600
               "0C000000"   // dim level 12
               "FF FEFF 0A 5000 4700 3000 3000 3000 3300 2E00 4B00 5800 4D00" // "PG0003.KXM"
               "7DCE1E00"   // stamp 2018941
               "07000000"   // reserved
               "55AA0101"); // packed settings 0x0101AA55
}

} // namespace

// A new object already holds the defaults; calling SetDefaults later restores them but leaves out
// the fields checked at the end.
TEST(CProjectConfig, Defaults)
{
    CProjectConfig c;
    EXPECT_EQ(c.m_strStartPage, QStringLiteral("PG0000.KXM"));
    EXPECT_EQ(c.m_nBaudRate, 0u);
    EXPECT_EQ(c.m_nBuzzerLevel, 10u);
    EXPECT_EQ(c.m_nBacklightLevel, 63u);
    EXPECT_EQ(c.m_nRtcMode, 1);
    EXPECT_EQ(c.m_nDimTime, 600u);
    EXPECT_EQ(c.m_nDimLevel, 12u);
    EXPECT_EQ(c.m_nImageSizeOption, 2);
    EXPECT_EQ(c.m_nProjectVersion, 0u);
    EXPECT_EQ(c.m_nReserved, 0);
    EXPECT_EQ(c.m_dwPackedSettings, 0xAA55u);
    // Separate from m_nBaudRate above, which starts at 0: the two baud rates have different
    // defaults and must not be mixed up.
    EXPECT_EQ(c.m_nSerialBaud, 115200);
    EXPECT_EQ(c.m_nSerialParity, 0);
    EXPECT_EQ(c.m_nSlaveAddress, 1);
    EXPECT_EQ(c.m_nBackOptimization, 1);
    EXPECT_EQ(c.m_nSaverPage, 0xFFFF);
    EXPECT_EQ(c.m_strIpAddr, QStringLiteral("10.1.1.10"));
    EXPECT_EQ(c.m_strGateway, QStringLiteral("10.1.1.1"));
    EXPECT_EQ(c.m_strMask, QStringLiteral("255.255.255.0"));
    EXPECT_EQ(c.m_strTcpPort, QStringLiteral("1234"));
    EXPECT_EQ(c.m_strTftpPort, QStringLiteral("69"));
    EXPECT_EQ(c.m_strWriteFlash, QStringLiteral("1"));
    // The keyboard colours and the model name keep their values.
    c.m_crKbUp[3] = 0x123456;
    c.m_strDeviceModel = QStringLiteral("LM800x480-01");
    // Changed so that the check for 10 below proves the reset ran; the two kept fields alone could
    // not show that.
    c.m_nBuzzerLevel = 1;
    c.SetDefaults();
    EXPECT_EQ(c.m_crKbUp[3], 0x123456u);
    EXPECT_EQ(c.m_strDeviceModel, QStringLiteral("LM800x480-01"));
    EXPECT_EQ(c.m_nBuzzerLevel, 10u);
}

// With no file at all, reading puts defaults into most settings. Unusual values are stored first,
// so that a field overwritten by the read can be told from one left alone.
TEST(CProjectConfig, ReadConfigIniWithoutTheFile)
{
    Project pr;
    CProjectManager& p = pr.p;
    p.m_nIconSizeLimitDisable = 5;
    p.m_nIconConvertEnable = 6;
    p.g_VpDisplayMode = 1;
    p.m_config.m_strDeviceModel = QStringLiteral("LM800x480-01");
    p.m_config.m_nSaverPage = 3;
    p.m_config.ReadConfigIni();
    EXPECT_EQ(p.m_nEnableWave, 1);
    EXPECT_EQ(p.g_VpDisplayMode, 2);
    EXPECT_EQ(theApp.m_fontLibrary.GetCountry(), 17);
    EXPECT_EQ(theApp.m_fontLibrary.GetCodePage(), 256);
    EXPECT_EQ(p.m_config.m_nSaverPage, 65535);
    // The name set above is lost: a missing file clears the model name and does not keep the old
    // one.
    EXPECT_EQ(p.m_config.m_strDeviceModel, QString());
    EXPECT_EQ(p.m_config.m_strIpAddr, QStringLiteral("10.1.1.10"));
    EXPECT_EQ(p.m_config.m_strWriteFlash, QStringLiteral("1"));
    EXPECT_EQ(p.m_nGuiKeyboard, 0);
    EXPECT_EQ(p.m_nGuiFont, 0);
    // The icon switches stay as they were.
    EXPECT_EQ(p.m_nIconSizeLimitDisable, 5);
    EXPECT_EQ(p.m_nIconConvertEnable, 6);
    // After a reset they read 0.
    p.Reset();
    // The manager was reset, so location and work folder are given again before the next read.
    // Both names, p and pr.p, mean the same object.
    pr.p.m_strLocation = pr.tmp.path();
    pr.p.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
    p.m_config.ReadConfigIni();
    EXPECT_EQ(p.m_nIconSizeLimitDisable, 0);
    EXPECT_EQ(p.m_nIconConvertEnable, 0);
}

// An existing file that lacks a key is treated differently from a missing file for some settings.
// This test holds the first case against the one before it.
TEST(CProjectConfig, ReadConfigIniWithMissingKeys)
{
    Project pr;
    pr.writeIni("[PROJECT SETTING]\r\nCMD_PROMPT=3\r\n");
    CProjectManager& p = pr.p;
    p.m_nIconSizeLimitDisable = 5;
    p.m_config.m_nSaverPage = 3;
    p.m_config.ReadConfigIni();
    EXPECT_EQ(p.m_config.m_nCmdPrompt, 3);
    EXPECT_EQ(p.m_config.m_nBackOptimization, 1);
    EXPECT_EQ(p.m_config.m_nSlaveAddress, 1);
    EXPECT_EQ(p.g_VpDisplayMode, 2);
    EXPECT_EQ(p.m_nEnableWave, 1);
    EXPECT_EQ(theApp.m_fontLibrary.GetCountry(), 17);
    EXPECT_EQ(theApp.m_fontLibrary.GetCodePage(), 256);
    // A missing key reads 0, unlike a missing file.
    EXPECT_EQ(p.m_config.m_nSaverPage, 0);
    EXPECT_EQ(p.m_config.m_strMask, QStringLiteral("255.255.255.0"));
    EXPECT_EQ(p.m_config.m_strTcpPort, QStringLiteral("1234"));
    // The 5 stored above is overwritten with 0 as soon as the file exists, even without the
    // section. Without the file it stayed 5.
    EXPECT_EQ(p.m_nIconSizeLimitDisable, 0);
}

TEST(CProjectConfig, ReadConfigIniValues)
{
    Project pr;
    // The values differ from the defaults, so a key that was skipped or stored in the wrong field
    // would be noticed.
    pr.writeIni("[PROJECT SETTING]\r\n"
                "BACKOPTIMIZATION=0\r\nPROJECT_DeviceModel=LM1024x600-04\r\nCMD_PROMPT=1\r\nSLAVE_ADR=17\r\n"
                "ADR_DIS_MODE=1\r\nGUI_KEYBOARD=1\r\nGUI_FONT=1\r\nEN_WAVE=0\r\nCOUNTRY=20\r\nCODEPAGE=936\r\n"
                "SSMODE=2\r\nSSTIME1=30\r\nSSPAGE=4\r\nCMD_FORMAT=1\r\nCMD_TIMEOUT=-3\r\n"
                "[projectLanSetCfg]\r\nIPADDR=192.168.0.7\r\nGWADDR=192.168.0.1\r\nMask=255.255.0.0\r\n"
                "TCPPort=502\r\nTFTPPort=6969\r\nWriteFlash=0\r\n"
                "[ICONSIZE_LIMIT]\r\nIconSizeLimit_Disable=1\r\n[ICON_CONVERTICO]\r\nIconConvert_Enable=1\r\n");
    CProjectManager& p = pr.p;
    CProjectConfig& c = p.m_config;
    c.ReadConfigIni();
    EXPECT_EQ(c.m_nBackOptimization, 0);
    EXPECT_EQ(c.m_strDeviceModel, QStringLiteral("LM1024x600-04"));
    EXPECT_EQ(c.m_nCmdPrompt, 1);
    EXPECT_EQ(c.m_nSlaveAddress, 17);
    // The display mode, the wave switch and the icon switches belong to the manager, and country
    // and code page to the shared font library, though all of them come from this one file.
    EXPECT_EQ(p.g_VpDisplayMode, 1);
    EXPECT_EQ(p.m_nEnableWave, 0);
    EXPECT_EQ(theApp.m_fontLibrary.GetCountry(), 20);
    EXPECT_EQ(theApp.m_fontLibrary.GetCodePage(), 936);
    EXPECT_EQ(c.m_nSaverMode, 2);
    EXPECT_EQ(c.m_nSaverTime1, 30);
    EXPECT_EQ(c.m_nSaverPage, 4);
    EXPECT_EQ(c.m_nCmdFormat, 1);
    // Negative numbers survive: the reader returns an unsigned value, which turns back into -3 in
    // a signed field.
    EXPECT_EQ(c.m_nCmdTimeout, -3);
    EXPECT_EQ(c.m_strIpAddr, QStringLiteral("192.168.0.7"));
    EXPECT_EQ(c.m_strGateway, QStringLiteral("192.168.0.1"));
    EXPECT_EQ(c.m_strMask, QStringLiteral("255.255.0.0"));
    EXPECT_EQ(c.m_strTcpPort, QStringLiteral("502"));
    EXPECT_EQ(c.m_strTftpPort, QStringLiteral("6969"));
    EXPECT_EQ(c.m_strWriteFlash, QStringLiteral("0"));
    EXPECT_EQ(p.m_nIconSizeLimitDisable, 1);
    EXPECT_EQ(p.m_nIconConvertEnable, 1);
    // Whatever the file says, both start off, and the next write says so.
    EXPECT_EQ(p.m_nGuiKeyboard, 0);
    EXPECT_EQ(p.m_nGuiFont, 0);
    c.WriteConfigIni();
    const CIniConfigFile ini(pr.ini());
    // The default 9 can't be confused with a stored 0, so a key missing from the file would fail
    // here. The file held 1 before, so the write has replaced it.
    EXPECT_EQ(ini.GetInt(QStringLiteral("PROJECT SETTING"), QStringLiteral("GUI_KEYBOARD"), 9), 0u);
    EXPECT_EQ(ini.GetInt(QStringLiteral("PROJECT SETTING"), QStringLiteral("GUI_FONT"), 9), 0u);
}

// Reading must cope with any text and still leave values in range. The first loop checks limits
// common to all cases; the second part checks exact results for three of them.
TEST(CProjectConfig, GarbageInConfigIni)
{
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"words for numbers",
         "[PROJECT SETTING]\nBACKOPTIMIZATION=abc\nSLAVE_ADR=12abc\nADR_DIS_MODE=seven\nCOUNTRY=\nSSPAGE=-\n"},
        {"display mode out of range", "[PROJECT SETTING]\nADR_DIS_MODE=7\n"},
        {"huge numbers", "[PROJECT SETTING]\nSSPAGE=99999999999999999999\nADR_DIS_MODE=-2147483649\n"},
        {"a model name of 600 characters", "[PROJECT SETTING]\nPROJECT_DeviceModel=" + QByteArray(600, 'M') + "\n"},
        {"binary", QByteArray("\0\xFF\xFE[\x01]\n=\n[PROJECT SETTING\n==\n\x80\x81=\x82", 24)},
        {"no sections", "ADR_DIS_MODE=1\nSLAVE_ADR=5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new project for each case, so nothing read from one text carries over to the next.
        Project pr;
        pr.writeIni(c.text);
        pr.p.m_config.ReadConfigIni();
        const CProjectManager& p = pr.p;
        EXPECT_TRUE(p.g_VpDisplayMode == 1 || p.g_VpDisplayMode == 2);
        // Strings come through the 260-character buffer of the INI reader, so a name of 600
        // characters arrives as 259.
        EXPECT_LE(p.m_config.m_strDeviceModel.size(), 259);
        EXPECT_EQ(p.m_nGuiKeyboard, 0);
    }
    // Numbers are read the way the profile reader reads them.
    Project pr;
    pr.writeIni(cases[0].text);
    pr.p.m_config.ReadConfigIni();
    // The key exists but has no digits, so it reads 0. The default 1 applies to a missing key, not
    // to an unreadable value.
    EXPECT_EQ(pr.p.m_config.m_nBackOptimization, 0);
    // Leading digits count and reading stops at the first other character: "12abc" gives 12.
    EXPECT_EQ(pr.p.m_config.m_nSlaveAddress, 12);
    // The word "seven" reads as 0, which is not a valid mode, so mode 2 is used.
    EXPECT_EQ(pr.p.g_VpDisplayMode, 2);
    Project pr2;
    pr2.writeIni(cases[1].text);
    pr2.p.m_config.ReadConfigIni();
    EXPECT_EQ(pr2.p.g_VpDisplayMode, 2);
    Project pr3;
    pr3.writeIni(cases[5].text);
    pr3.p.m_config.ReadConfigIni();
    // Keys ahead of any section header belong to no section, so the 5 in the text is not found and
    // the default 1 stands.
    EXPECT_EQ(pr3.p.m_config.m_nSlaveAddress, 1);
}

// Checks the order of the written lines, what is left out, and that a second project reads the
// same values back.
TEST(CProjectConfig, WriteConfigIni)
{
    Project pr;
    CProjectManager& p = pr.p;
    CProjectConfig& c = p.m_config;
    c.m_nBackOptimization = 0;
    c.m_strDeviceModel = QStringLiteral("LM800x480-12");
    c.m_nSlaveAddress = 9;
    c.m_nSaverPage = 65535;
    c.m_nCmdTimeout = -1;
    p.g_VpDisplayMode = 1;
    p.m_nEnableWave = 1;
    // The code page is kept in the shared font library and not in the configuration object, so it
    // has to be set there for the writer to pick it up. The country in the expected lines is also
    // taken from there.
    theApp.m_fontLibrary.SetCodePage(1252);
    p.m_nIconConvertEnable = 1;
    // A project object that read no "Config.ini" yet holds 1 for the GUI
    // keyboard and font flags. The network texts are no business of this
    // writer.
    c.m_strIpAddr = QStringLiteral("1.2.3.4");
    // Nothing in the test has made the resource folder yet, so the folder has to come into being
    // as part of this call.
    c.WriteConfigIni();

    const QString text = QString::fromUtf8(readFile(pr.ini()));
    const char* const order[] = {"[PROJECT SETTING]", "BACKOPTIMIZATION=0", "PROJECT_DeviceModel=LM800x480-12",
                                 "CMD_PROMPT=0", "SLAVE_ADR=9", "ADR_DIS_MODE=1", "GUI_KEYBOARD=1", "GUI_FONT=1",
                                 "EN_WAVE=1", "COUNTRY=17", "CODEPAGE=1252", "SSMODE=0", "SSTIME1=0",
                                 "SSPAGE=65535", "CMD_FORMAT=0", "CMD_TIMEOUT=-1", "[ICONSIZE_LIMIT]",
                                 "IconSizeLimit_Disable=0", "[ICON_CONVERTICO]", "IconConvert_Enable=1"};
    qsizetype at = 0;
    for (const char* line : order) {
        // Searching from the previous hit makes this a check of order: a line that stands too
        // early is not found and gives -1, which fails the comparison.
        const qsizetype found = text.indexOf(QString::fromLatin1(line), at);
        EXPECT_GE(found, at) << line;
        // Keeps the last good position when a line is missing. Storing -1 would start the next
        // search near the end of the text and cause further failures.
        at = std::max(found, at);
    }
    EXPECT_FALSE(text.contains(QStringLiteral("projectLanSetCfg")));
    EXPECT_FALSE(text.contains(QStringLiteral("IPADDR")));

    // Read back, everything written comes again.
    CProjectManager q;
    q.m_strLocation = p.m_strLocation;
    q.m_strWorkFolderName = p.m_strWorkFolderName;
    // Moves the shared library off 1252, so the check below proves that the value came from the
    // file and was not just left over from the write.
    theApp.m_fontLibrary.SetCodePage(256);
    q.m_config.ReadConfigIni();
    EXPECT_EQ(q.m_config.m_strDeviceModel, QStringLiteral("LM800x480-12"));
    EXPECT_EQ(q.m_config.m_nSlaveAddress, 9);
    EXPECT_EQ(q.m_config.m_nCmdTimeout, -1);
    EXPECT_EQ(q.m_config.m_nSaverPage, 65535);
    EXPECT_EQ(q.g_VpDisplayMode, 1);
    EXPECT_EQ(theApp.m_fontLibrary.GetCodePage(), 1252);
    EXPECT_EQ(q.m_nIconConvertEnable, 1);
    EXPECT_EQ(q.m_config.m_strIpAddr, QStringLiteral("10.1.1.10"));
}

// Takes the binary record through loading and storing, for a current stamp and for an older,
// shorter layout. An archive made from bytes loads, one made from a stamp alone stores.
TEST(CProjectConfig, ProjectFileRecord)
{
    Project pr;
    pr.writeIni("[PROJECT SETTING]\r\nPROJECT_DeviceModel=LM480x272-12\r\n");
    CProjectConfig& c = pr.p.m_config;
    {
        CArchive ar(currentRecord(), 2018941);
        c.Serialize(ar);
        ASSERT_TRUE(ar.IsOk()) << ar.ErrorString().toStdString();
        // Being at the end shows that the whole record was consumed; a field read with the wrong
        // width would leave bytes over or fail.
        EXPECT_TRUE(ar.AtEnd());
    }
    EXPECT_EQ(c.m_nBaudRate, 115200u);
    EXPECT_EQ(c.m_nRtcMode, 2);
    EXPECT_EQ(c.m_nDimTime, 600u);
    EXPECT_EQ(c.m_strStartPage, QStringLiteral("PG0003.KXM"));
    EXPECT_EQ(c.m_nProjectVersion, 2018941u);
    EXPECT_EQ(c.m_nReserved, 7);
    EXPECT_EQ(c.m_dwPackedSettings, 0x0101AA55u);
    // Loading read "Config.ini" first.
    EXPECT_EQ(c.m_strDeviceModel, QStringLiteral("LM480x272-12"));
    {
        // Storing gives the same bytes and writes "Config.ini".
        QFile::remove(pr.ini());
        CArchive out(2018941);
        c.Serialize(out);
        // Compares bytes, so order, width and string format of the stored fields are all fixed by
        // this one check.
        EXPECT_EQ(out.Data(), currentRecord());
        EXPECT_TRUE(QFileInfo::exists(pr.ini()));
    }

    // Stamp 299 has no reserved word and no packed settings: they keep
    // their values, those of a reset.
    QByteArray old = currentRecord().chopped(12) + hex("2B010000");
    // The first load left 7 and 0x0101AA55 in the two fields that the old layout lacks. Without a
    // reset they would still be there after the next load.
    pr.p.Reset();
    pr.p.m_strLocation = pr.tmp.path();
    pr.p.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
    {
        // The old record drops the last 12 bytes and adds its own stamp: 60-12+4 = 52 bytes.
        // 2B010000 is 0x12B, which is 299.
        CArchive ar(old, 299);
        c.Serialize(ar);
        ASSERT_TRUE(ar.IsOk());
        EXPECT_TRUE(ar.AtEnd());
    }
    EXPECT_EQ(c.m_nProjectVersion, 299u);
    EXPECT_EQ(c.m_nReserved, 0);
    EXPECT_EQ(c.m_dwPackedSettings, 0xAA55u);
    CArchive out(299);
    c.Serialize(out);
    // Storing with the old stamp gives the old layout again, without the two later fields.
    EXPECT_EQ(out.Data(), old);

    // A record cut short is an archive error, not a crash.
    CArchive bad(currentRecord().left(30), 2018941);
    // The 30 bytes end inside the start page: 24 of numbers, 4 of string prefix and one of its ten
    // characters.
    c.Serialize(bad);
    EXPECT_TRUE(bad.HasError());
}

// One 32-bit word holds four bytes. Selector 1 is bits 8 to 15, selector 2 bits 0 to 7, the flag
// bits 16 to 23, and the top byte bits 24 to 31. Setters can change more than their own byte, so
// the whole word is compared.
TEST(CProjectConfig, PackedSettingsWord)
{
    CProjectConfig c;
    EXPECT_EQ(c.GetPackedByte(1), 0xAA);
    EXPECT_EQ(c.GetPackedByte(2), 0x55);
    // Any selector but 2 is not tested further than this: 3 reads the same byte as selector 1,
    // while writing with selector 0 below changes nothing.
    EXPECT_EQ(c.GetPackedByte(3), 0xAA);
    EXPECT_EQ(c.GetPackedFlag(), 0);
    EXPECT_EQ(c.IsTopByteSet(), 0);

    const struct {
        const char* step;
        std::function<void(CProjectConfig&)> apply;
        uint32_t word;
    } steps[] = {
        {"touch lock on", [](CProjectConfig& x) { x.SetPackedFlag(true); }, 0x0001AA55},
        {"upside-down on", [](CProjectConfig& x) { x.SetTopByte(true); }, 0x0101AA55},
        {"upside-down on again", [](CProjectConfig& x) { x.SetTopByte(true); }, 0x0201AA55},
        {"touch lock on clears upside-down", [](CProjectConfig& x) { x.SetPackedFlag(true); }, 0x0001AA55},
        {"upside-down on", [](CProjectConfig& x) { x.SetTopByte(true); }, 0x0101AA55},
        {"touch lock off", [](CProjectConfig& x) { x.SetPackedFlag(false); }, 0x0100AA55},
        {"selector 1", [](CProjectConfig& x) { x.SetPackedByte(1, 0x12); }, 0x00001255},
        {"selector 2", [](CProjectConfig& x) { x.SetPackedByte(2, 0x34); }, 0x00001234},
        {"other selector", [](CProjectConfig& x) { x.SetPackedByte(0, 0x56); }, 0x00001234},
        {"upside-down on", [](CProjectConfig& x) { x.SetTopByte(true); }, 0x01001234},
        {"upside-down off", [](CProjectConfig& x) { x.SetTopByte(false); }, 0x00001234},
    };
    // The steps run on one object, so each expected word builds on the one before and the order
    // matters. Setting the top byte adds 1 to it, hence 0x01 and then 0x02. Switching the flag on
    // clears the top byte, switching it off keeps it. Storing a byte by selector 1 clears the
    // upper half: 0x0100AA55 becomes 0x00001255.
    for (const auto& s : steps) {
        s.apply(c);
        EXPECT_EQ(c.m_dwPackedSettings, s.word) << s.step;
    }
    c.m_dwPackedSettings = 0x0200AA55;
    // The top byte counts as set for 2 as well as for 1, which matters because repeated setting
    // raises it.
    EXPECT_EQ(c.IsTopByteSet(), 1);
    EXPECT_EQ(c.GetPackedFlag(), 0);
    c.m_dwPackedSettings = 0x00800000;
    // A flag byte of 0x80 answers 1: the getter reduces it to yes or no and does not look at the
    // lowest bit alone.
    EXPECT_EQ(c.GetPackedFlag(), 1);
}

// The angle is 0 or 90 from the rotation, plus 180 when the top byte is set: 90 with it gives 270.
// A rotation of 180 gives 90, so it is handled like 90 and not passed through.
TEST(CProjectConfig, ScreenAngle)
{
    CProjectManager p;
    const struct {
        int rotation;
        bool upsideDown;
        int angle;
    } cases[] = {{0, false, 0}, {0, true, 180}, {90, false, 90}, {90, true, 270}, {180, false, 90}};
    for (const auto& c : cases) {
        p.m_nRotation = c.rotation;
        // Setting adds to the top byte instead of storing 1, so it is cleared before each case.
        p.m_config.SetTopByte(false);
        if (c.upsideDown)
            p.m_config.SetTopByte(true);
        EXPECT_EQ(p.m_config.GetScreenAngle(), c.angle) << c.rotation << " " << c.upsideDown;
    }
}

// Fills the shared table with 1000 plus the index, so each answer tells which entry was read. Four
// kinds, 100, 128, 134 and 136, share the touch key entry.
TEST(CProjectConfig, ElementLimits)
{
    auto& limits = theApp.m_elementLimits;
    for (size_t i = 0; i < limits.size(); ++i)
        limits[i] = static_cast<uint16_t>(1000 + i);
    const struct {
        int kind;
        int limit;
    } cases[] = {
        {100, kLimitTouchKey},     {128, kLimitTouchKey},      {134, kLimitTouchKey},     {136, kLimitTouchKey},
        {101, kLimitStringVar},    {102, kLimitStaticString},  {103, kLimitNumberVar},    {104, kLimitRtc},
        {105, kLimitAnimation},    {106, kLimitStaticIcon},    {107, kLimitBitmap},       {109, kLimitGraph},
        {118, kLimitDrawPad},      {120, kLimitProgressBar},   {121, kLimitIndexedIcon},  {122, kLimitDecimalIcon},
        {123, kLimitVirtualKey},   {124, kLimitTimer},         {125, kLimitBitIcon},      {126, kLimitQrCode},
        {127, kLimitTachometer},   {135, kLimitRtcTachometer},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CProjectConfig::GetElementLimit(c.kind), 1000 + c.limit) << c.kind;
    // Kinds without an entry get 0, including gaps inside the range such as 108 and values outside
    // it.
    for (int kind : {108, 110, 117, 119, 99, 137, 0, -1, 65536})
        EXPECT_EQ(CProjectConfig::GetElementLimit(kind), 0) << kind;
    // Puts the application's own limits back, since the table is shared with other tests. The
    // checks above don't end the test when they fail, so this line is still reached.
    limits = CCorvaneApp::DefaultElementLimits();
    EXPECT_EQ(CProjectConfig::GetElementLimit(135), 8);
}

} // namespace c_project_config_test
