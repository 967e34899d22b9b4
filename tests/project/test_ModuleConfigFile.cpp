// The module configuration file "Config.KXM": its bytes for a new
// project, the start page, the clamped levels, the codes of the baud rate,
// the clock mode and the angle, the keyboard colours and the network
// settings; every file written is also read by xmllint.
#include "app/core/CCorvaneApp.h"
#include "project/CProjectManager.h"

#include "ProjectFolderSupport.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

namespace module_config_file_test {

using testsupport::readFile;
using testsupport::run;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// Each test gets a new project in its own temporary folder, changes members of the configuration,
// then has the file written and looks at the result. The project manager is the application's
// single instance, so whatever a test changes there outlives it unless SetUp or TearDown puts it
// back.
class ModuleConfigFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeNewProject(p, tmp.path(), "Demo"));
        // Set here because the angle test leaves 90 in the shared manager, while the default
        // document expects angle 0.
        p.m_nRotation = 0;
        // With 17 and 256 set, kDefaults expects Country 1 and Codepage 19, so the numbers in the
        // file are not the ones given here.
        theApp.m_fontLibrary.SetCountry(17);
        theApp.m_fontLibrary.SetCodePage(256);
    }
    // Runs before the member tmp is destroyed, so the working copy is deleted while its folder
    // still exists.
    void TearDown() override
    {
        p.DeleteWorkingCopy();
        p.Reset();
        theApp.m_fontLibrary.Reset();
    }
    QString kxm() { return p.GetModuleOutputDir() + QStringLiteral("Config.KXM"); }
    // Writes the file and returns its bytes, after xmllint has read it.
    QByteArray write()
    {
        // EXPECT rather than ASSERT, as gtest's ASSERT macros cannot be used in a function that
        // returns a value. The call gives 1 for a file written and 0 for a failure.
        EXPECT_EQ(p.m_config.WriteModuleConfig(), 1);
        const QByteArray bytes = readFile(kxm());
        // Where xmllint is not installed this check is skipped and the tests still run.
        if (testsupport::haveProgram("xmllint")) {
            const auto r = run("xmllint", {"--noout", kxm()});
            EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        }
        return bytes;
    }
    // The value of one attribute of the first element of that name.
    static QString attribute(const QByteArray& bytes, const QString& element, const QString& name)
    {
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(bytes));
        return doc.documentElement().firstChildElement(element).attribute(name, QStringLiteral("<none>"));
    }

    TempFolder tmp;
    CProjectManager& p = theApp.m_projectManager;
};

// The document of a new 800 x 480 project without pages, keyboard colours
// or network interface, written out by hand.
const char kDefaults[] =
    "<Config>"
    "<Screen w=\"800\" h=\"480\" angle=\"0\"/>"
    "<START Pg=\"PG0000.KXM\"/>"
    "<BKL Lv=\"63\"/>"
    "<BUZ Ln=\"10\"/>"
    "<DIM Tm=\"600\" Lv=\"12\" Mode=\"0\" Tm1=\"0\" PageID=\"65535\"/>"
    "<TPI RtpDly=\"0\" RtpSpd=\"0\"/>"
    "<RTC DisCal=\"0\"/>"
    "<BUAD bps=\"0\"/>"
    "<TPKLOCK Value=\"0\"/>"
    "<CMD_PROMPT Value=\"0\"/>"
    "<Device ID=\"1\"/>"
    "<Country Value=\"1\"/>"
    "<Codepage Value=\"19\"/>"
    "<CMD_FORMAT Value=\"0\"/>"
    "<CMD_TIMEOUT Value=\"0\"/>"
    "</Config>\r\n";

} // namespace

// Compared byte for byte, so the order of elements and attributes, the lack of an XML declaration
// and the closing CR LF all count.
TEST_F(ModuleConfigFileTest, NewProjectGivesTheDefaultDocument)
{
    EXPECT_EQ(write(), QByteArray(kDefaults));
}

TEST_F(ModuleConfigFileTest, StartPageNamesAnExistingPageElseTheFirst)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(p.NewPage(), i);
    p.m_config.m_strStartPage = QStringLiteral("PG0003.KXM");
    EXPECT_EQ(attribute(write(), "START", "Pg"), QStringLiteral("PG0003.KXM"));
    // The configuration still asks for PG0003, so the name now has to come from the page table.
    ASSERT_EQ(p.DeletePage(QStringLiteral("PG0003")), 1);
    EXPECT_EQ(attribute(write(), "START", "Pg"), QStringLiteral("PG0000.KXM"));
    ASSERT_EQ(p.DeletePage(QStringLiteral("PG0000")), 1);
    EXPECT_EQ(attribute(write(), "START", "Pg"), QStringLiteral("PG0001.KXM")) << "the table's first page";
    // PG0000 was deleted above, so the name expected here is a fixed one and not taken from the
    // table.
    p.m_config.m_strStartPage = QStringLiteral("PG00");
    EXPECT_EQ(attribute(write(), "START", "Pg"), QStringLiteral("PG0000.KXM")) << "too short to name a page";
}

// 80 and 64 both come down to 63, and 63 itself passes unchanged. The write also stores the
// lowered backlight and buzzer levels back into the configuration.
TEST_F(ModuleConfigFileTest, LevelsAboveTheTopAreClampedInTheProjectToo)
{
    p.m_config.m_nBacklightLevel = 80;
    p.m_config.m_nBuzzerLevel = 64;
    p.m_config.m_nDimLevel = 63;
    const QByteArray bytes = write();
    EXPECT_EQ(attribute(bytes, "BKL", "Lv"), QStringLiteral("63"));
    EXPECT_EQ(attribute(bytes, "BUZ", "Ln"), QStringLiteral("63"));
    EXPECT_EQ(attribute(bytes, "DIM", "Lv"), QStringLiteral("63"));
    EXPECT_EQ(p.m_config.m_nBacklightLevel, 63u);
    EXPECT_EQ(p.m_config.m_nBuzzerLevel, 63u);
}

TEST_F(ModuleConfigFileTest, BaudAndClockCodes)
{
    // 2400 is not a listed rate and gets code 6, the same as 115200.
    const std::pair<unsigned, const char*> bauds[] = {{0, "0"},     {4800, "1"},   {9600, "2"},  {19200, "3"},
                                                      {38400, "4"}, {57600, "5"},  {115200, "6"}, {2400, "6"}};
    for (const auto& [rate, code] : bauds) {
        p.m_config.m_nBaudRate = rate;
        EXPECT_EQ(attribute(write(), "BUAD", "bps"), QString::fromLatin1(code)) << rate;
    }
    // Modes 0 and 1 swap their codes, 2 keeps its own, and values outside that range, such as 7
    // and -1, give 0.
    const std::pair<int, const char*> clocks[] = {{0, "1"}, {1, "0"}, {2, "2"}, {7, "0"}, {-1, "0"}};
    for (const auto& [mode, code] : clocks) {
        p.m_config.m_nRtcMode = mode;
        EXPECT_EQ(attribute(write(), "RTC", "DisCal"), QString::fromLatin1(code)) << mode;
    }
}

// Upside down adds 180 degrees to the rotation: 90 becomes 270.
TEST_F(ModuleConfigFileTest, AngleFollowsRotationAndUpsideDown)
{
    struct Case {
        int rotation;
        bool upsideDown;
        const char* angle;
    };
    for (const Case& c : {Case{0, false, "0"}, Case{0, true, "180"}, Case{90, false, "90"}, Case{90, true, "270"}}) {
        p.m_nRotation = c.rotation;
        // Set to false first, so that each case starts alike whatever the one before it left.
        p.m_config.SetTopByte(false);
        p.m_config.SetTopByte(c.upsideDown);
        EXPECT_EQ(attribute(write(), "Screen", "angle"), QString::fromLatin1(c.angle)) << c.rotation << c.upsideDown;
    }
}

TEST_F(ModuleConfigFileTest, KeyboardColoursWhenTheFileIsRead)
{
    // The colours are hex with red first, but the file holds decimal numbers with red in the low
    // byte: 0000FF becomes 255 * 65536 = 16711680. UA ends up as attribute A of UP, and DT as T of
    // DN. Keys absent from the ini file, such as those for G and T of UP, come out as 0.
    ASSERT_TRUE(writeFile(p.GetResourceDir() + "kb_color.ini",
                          "[KB_SKIN]\r\nUA=FF0000\r\nDT=0000FF\r\nBKG=FFFFFF\r\nIWIN=00FF00\r\n"));
    const QByteArray bytes = write();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(bytes));
    const QDomElement kbc = doc.documentElement().firstChildElement("KBC");
    ASSERT_FALSE(kbc.isNull());
    EXPECT_EQ(kbc.previousSiblingElement().tagName(), QStringLiteral("Device"));
    EXPECT_EQ(kbc.nextSiblingElement().tagName(), QStringLiteral("Country"));
    EXPECT_EQ(kbc.attribute("BKG"), QStringLiteral("16777215")) << "white";
    EXPECT_EQ(kbc.attribute("IWIN"), QStringLiteral("65280")) << "green";
    const QDomElement up = kbc.firstChildElement();
    ASSERT_EQ(up.tagName(), QStringLiteral("UP"));
    EXPECT_EQ(up.attribute("A"), QStringLiteral("255")) << "pure red in the low byte";
    const QDomElement down = up.nextSiblingElement();
    ASSERT_EQ(down.tagName(), QStringLiteral("DN"));
    EXPECT_EQ(down.attribute("T"), QStringLiteral("16711680")) << "pure blue";
    // Attributes in their order.
    EXPECT_TRUE(bytes.contains("<UP A=\"255\" B=\"") && bytes.contains("\" G=\"0\" T=\"0\"/><DN A=\"0\""))
        << bytes.constData();
}

TEST_F(ModuleConfigFileTest, NetworkSettingsOnlyForModelsWithTheInterface)
{
    EXPECT_FALSE(write().contains("NetConfig"));
    p.m_config.m_strDeviceModel = QStringLiteral("LM800x480-10");
    p.m_config.m_strIpAddr = QStringLiteral("192.168.1.2");
    const QByteArray bytes = write();
    EXPECT_TRUE(bytes.endsWith("<CMD_TIMEOUT Value=\"0\"/>"
                               "<NetConfig IPADDR=\"0201A8C0\" GWADDR=\"0101010A\" Mask=\"00FFFFFF\" TCPPort=\"1234\" "
                               "TFTPPort=\"69\" WriteFlash=\"1\"/></Config>\r\n"))
        << bytes.constData();
}

// The last number given goes to the last byte, so 1.2.3 counts as 1.2.0.3. Letters after a number
// are dropped. A number above 255 is not cut: 300 is 12C, which makes the text nine digits long.
TEST(ModuleConfigFile, FormatIpHex)
{
    const std::pair<const char*, const char*> cases[] = {
        {"10.1.1.10", "0A01010A"}, {"192.168.1.2", "0201A8C0"}, {"255.255.255.0", "00FFFFFF"},
        {"1.2.3", "03000201"},     {"7", "07000000"},           {"", "00000000"},
        {"1x.2.3.4", "04030201"},  {"300.0.0.1", "01000012C"},
    };
    for (const auto& [dotted, hex] : cases)
        EXPECT_EQ(CProjectConfig::FormatIpHex(QString::fromLatin1(dotted)), QString::fromLatin1(hex)) << dotted;
}

TEST_F(ModuleConfigFileTest, AFailedSaveKeepsTheEarlierFile)
{
    ASSERT_EQ(p.m_config.WriteModuleConfig(), 1);
    const QByteArray before = readFile(kxm());
    QFile::setPermissions(kxm(), QFileDevice::ReadOwner);
    // Changes what would be written, code 2 in place of 0, so a save that got through would show
    // in the bytes.
    p.m_config.m_nBaudRate = 9600;
    EXPECT_EQ(p.m_config.WriteModuleConfig(), 0);
    // Write permission is given back before the fixture deletes the working copy.
    QFile::setPermissions(kxm(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readFile(kxm()), before);
}

} // namespace module_config_file_test
