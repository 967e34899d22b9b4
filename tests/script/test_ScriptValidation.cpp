// The checks of a script file against the project and against its own map
// objects while it is read: which objects are left out and the report line
// each refusal adds.
#include "ScriptTestSupport.h"

#include "app/core/CCorvaneApp.h"

#include <gtest/gtest.h>

namespace script_validation_test {

using scripttest::EmptyScript;

namespace {

// One map object on holding registers 0x40000 and 0x40001.
const char kOneMap[] = "<config><relative vpaddr=\"0x080000\" vplen=\"1\" slaveID=\"1\" mbaddr=\"0x40000\" "
                       "mblen=\"2\" label=\"\"/></config>";

} // namespace

// Each row goes through one read of a fresh model, then the report text, its failed flag and the
// object counts are compared. A refused object is left out while the read goes on, so a later
// section can still add lines or objects.
TEST(ScriptValidation, RefusedObjectsAndTheirReportLines)
{
    // The language belongs to the global theApp and outlasts a test, so it is set here instead of
    // relying on what ran before.
    theApp.m_Multilingual.SetLanguage(0); // the lines in English
    struct Case {
        const char* what;
        QString body; // the children of "Modbus"
        // Expected lines without their line ends. An empty list also means that report.failed must
        // stay false.
        QStringList lines;
        int maps;
        // A reported object can still be kept: the Read at 0x40002 adds a line and counts as 1
        // here, while an unknown command adds a line and counts as 0.
        int logic;
    };
    // A QString, because the rows append their sections with +, which two plain character arrays
    // do not allow.
    const QString one = kOneMap;
    // VP addresses are compared as numbers but reported as written: 524288 is 0x080000, so the
    // first row's second object is a duplicate, and its line keeps the decimal text. The object in
    // front of ERROR is printed from its parsed attributes, so "&gt;" shows as ">", while the
    // refused word after it is in lower case ("Bogus" gives "bogus"). The map object of kOneMap
    // covers 0x40000 and 0x40001, which makes 0x40002 the first address outside. In the row on
    // reading order Page 9 stands first in the file, yet its line follows those of config and
    // global.
    const Case cases[] = {
        {"a second map object of one VP",
         "<config><relative vpaddr=\"0x080000\" vplen=\"1\" slaveID=\"1\" mbaddr=\"0x40000\" mblen=\"1\"/>"
         "<relative vpaddr=\"524288\" vplen=\"2\" slaveID=\"1\" mbaddr=\"0x40005\" mblen=\"2\"/></config><global/>",
         {"<relative vpaddr=\"524288\" vplen=\"2\" slaveID=\"1\" mbaddr=\"0x40005\" mblen=\"2\" />ERROR:524288"},
         1, 0},
        {"a string VP", "<config><relative vpaddr=\"0x000080\" mbaddr=\"0x40000\"/></config><global/>",
         {"<relative vpaddr=\"0x000080\" mbaddr=\"0x40000\" />ERROR:0x000080"}, 0, 0},
        {"no VP of the project", "<config><relative vpaddr=\"0x080006\" mbaddr=\"0x40000\"/></config><global/>",
         {"<relative vpaddr=\"0x080006\" mbaddr=\"0x40000\" />ERROR:0x080006"}, 0, 0},
        {"no VP address", "<config><relative mbaddr=\"0x40000\"/></config><global/>",
         {"<relative mbaddr=\"0x40000\" />ERROR:"}, 0, 0},
        {"a Modbus address in no area", "<config><relative vpaddr=\"0x080002\" mbaddr=\"0x25000\"/></config><global/>",
         {"<relative vpaddr=\"0x080002\" mbaddr=\"0x25000\" />ERROR:0x25000"}, 0, 0},
        // Lengths are not checked: what the grid made is read as it stands.
        {"a map span its Modbus length cannot cover",
         "<config><relative vpaddr=\"0x060000\" vplen=\"1366\" slaveID=\"1\" mbaddr=\"0x0F000\" mblen=\"4096\"/>"
         "<relative vpaddr=\"0x020000\" vplen=\"600\" slaveID=\"1\" mbaddr=\"0x40010\" mblen=\"1000\"/>"
         "<relative vpaddr=\"0x080002\" vplen=\"600\" slaveID=\"1\" mbaddr=\"0x40400\" mblen=\"1100\"/>"
         "</config><global/>",
         {}, 3, 0},
        {"a map object without Modbus length",
         "<config><relative vpaddr=\"0x080002\" vplen=\"1\" mbaddr=\"0x40000\"/></config><global/>", {}, 1, 0},
        {"other children of config", "<config><relation vpaddr=\"0x080002\"/></config><global/>", {}, 0, 0},
        {"a Read one past every map span", one + "<global><Read mbaddr=\"0x40002\" mblen=\"1\"/></global>",
         {"Global:<Read mbaddr=\"0x40002\" mblen=\"1\" />ERROR:0x40002 not exist!"}, 1, 1},
        {"a Read inside a map span", one + "<global><read mbaddr=\"0x40001\"/></global>", {}, 1, 1},
        {"an unknown command", one + "<global><Delay condition=\"always\"/></global>",
         {"Global:<Delay condition=\"always\" />ERROR:delay"}, 1, 0},
        {"an unknown condition", one + "<global/><Page PageNo=\"2\"><BLCtrl condition=\"=&gt;\"/></Page>",
         {"Page[2]:<BLCtrl condition=\"=>\" />ERROR:=>"}, 1, 0},
        {"a condition VP that is none", one + "<global><BeepCtrl condition=\"==\" vpaddr_condition=\"0x1234\"/></global>",
         {"Global:<BeepCtrl condition=\"==\" vpaddr_condition=\"0x1234\" />ERROR:0x1234"}, 1, 0},
        {"an unknown value type", one + "<global><BLCtrl value_type=\"Bogus\" vpaddr_val=\"1\"/></global>",
         {"Global:<BLCtrl value_type=\"Bogus\" vpaddr_val=\"1\" />ERROR:bogus"}, 1, 0},
        {"an operand VP that is none",
         one + "<global><BLCtrl value_type=\"variable\" vpaddr_val=\"0x080006\"/></global>",
         {"Global:<BLCtrl value_type=\"variable\" vpaddr_val=\"0x080006\" />ERROR:0x080006"}, 1, 0},
        {"a Write to a VP that is none", one + "<global><Write vpaddr=\"0x080008\"/></global>",
         {"Global:<Write vpaddr=\"0x080008\" />ERROR:0x080008 not exist!"}, 1, 0},
        {"one line per failed attribute", one + "<global><Jump condition=\"maybe\" value_type=\"X\"/></global>",
         {"Global:<Jump condition=\"maybe\" value_type=\"X\" />ERROR:jump",
          "Global:<Jump condition=\"maybe\" value_type=\"X\" />ERROR:maybe",
          "Global:<Jump condition=\"maybe\" value_type=\"X\" />ERROR:x"},
         1, 0},
        {"a page the project lacks", one + "<global/><Page PageNo=\"12\"><Read mbaddr=\"0x40000\"/></Page>",
         {"Page[12] not exist!"}, 1, 0},
        {"a page section without its number", one + "<global/><Page><Read mbaddr=\"0x40000\"/></Page>",
         {"Page[65535] not exist!"}, 1, 0},
        {"lines in reading order",
         "<Page PageNo=\"9\"/><config><relative vpaddr=\"0x1\"/></config><global><X/></global><Page PageNo=\"8\"/>",
         {"<relative vpaddr=\"0x1\" />ERROR:0x1", "Global:<X />ERROR:x", "Page[9] not exist!", "Page[8] not exist!"},
         0, 0},
        {"an attribute value with markup", one + "<global><Write vpaddr=\"&lt;0x&amp;&quot;\"/></global>",
         {"Global:<Write vpaddr=\"<0x&\"\" />ERROR:<0x&\" not exist!"}, 1, 0},
    };
    for (const Case& c : cases) {
        // A new model for each row, since a VP mapped by one row would be refused as a duplicate
        // in the next.
        CScriptModel m = EmptyScript();
        ScriptReadReport report;
        // The return value stays true when objects are refused; report.failed tells of those.
        ASSERT_TRUE(m.ReadScriptBytes(("<Modbus>" + c.body + "</Modbus>").toUtf8(), &report))
            << c.what << ": " << report.error.toStdString();
        // The last line ends in "\r\n" too, so a row without lines expects an empty text.
        QString expected;
        for (const QString& line : c.lines)
            expected += line + "\r\n";
        EXPECT_EQ(report.lines, expected) << c.what;
        EXPECT_EQ(report.failed, !c.lines.isEmpty()) << c.what;
        EXPECT_EQ(m.m_mapObjects.size(), c.maps) << c.what;
        EXPECT_EQ(m.m_logicObjects.size(), c.logic) << c.what;
        // A VP of the project is either mapped or free. A map object takes just its start VP off
        // the free list, whatever its vplen: the three long spans of one row leave three fewer
        // free VPs, not thousands.
        EXPECT_EQ(m.m_mapObjects.size() + m.m_freeVps.size(), m.m_allVps.size()) << c.what;
    }
}

// A file without its global section fails the read, and its report says why.
TEST(ScriptValidation, AMissingGlobalSectionFailsTheReadAndSaysWhy)
{
    theApp.m_Multilingual.SetLanguage(0); // the lines in English
    CScriptModel m = EmptyScript();
    ScriptReadReport report;
    // The call still returns true here: the missing section shows in report.failed and the report
    // line, not in the return value. A caller that tests the return value alone would miss it.
    ASSERT_TRUE(m.ReadScriptBytes("<Modbus><config/></Modbus>", &report));
    EXPECT_TRUE(report.failed);
    EXPECT_EQ(report.lines, "Global:ERROR:the file has no <global> element\r\n");
}

// With condition "always" the VP named in the file is replaced by the project's lowest one. A real
// comparison keeps its own VP, and an object without the attribute gets 0.
TEST(ScriptValidation, AnUnconditionalObjectComparesTheLowestProjectVp)
{
    CScriptModel m = EmptyScript();
    // The first two objects differ in their condition alone, so the different VPs they end up with
    // come from the condition. The report pointer may be null when the lines are not wanted.
    ASSERT_TRUE(m.ReadScriptBytes("<Modbus><global><Write condition=\"always\" vpaddr_condition=\"0x080010\" "
                                  "vpaddr=\"0x080002\"/><Write condition=\"&gt;\" vpaddr_condition=\"0x080010\" "
                                  "vpaddr=\"0x080002\"/><Write vpaddr=\"0x080002\"/></global></Modbus>",
                                  nullptr));
    ASSERT_EQ(m.m_logicObjects.size(), 3);
    EXPECT_EQ(m.m_logicObjects[0].vpaddr_condition, 0x020000u) << "the project's lowest VP";
    EXPECT_EQ(m.m_logicObjects[1].vpaddr_condition, 0x080010u);
    EXPECT_EQ(m.m_logicObjects[2].vpaddr_condition, 0u) << "no attribute, no VP";

    // A project without VPs has no lowest one to put in, so the field falls back to 0. The object
    // is kept all the same; index 0 below relies on that.
    ScriptProjectData none;
    CScriptModel bare = EmptyScript(none);
    ASSERT_TRUE(bare.ReadScriptBytes("<Modbus><global><BLCtrl vpaddr_condition=\"0x080010\"/></global></Modbus>",
                                     nullptr));
    EXPECT_EQ(bare.m_logicObjects[0].vpaddr_condition, 0u);
}

// Values are cut to the width of their field instead of being refused, and the type and id of a
// map object come from the project's VP rather than from the file.
TEST(ScriptValidation, ReadObjectsTakeTheirFieldsAndTheProjectsType)
{
    CScriptModel m = EmptyScript();
    // The values are picked to show the conversions: slaveID 258 is 0x102 and keeps 2, mblen 82000
    // keeps 82000 - 65536 = 16464, "-0x10" is a signed hexadecimal -16, and "VARIABLE" matches
    // whatever its case.
    ASSERT_TRUE(m.ReadScriptBytes(
        "<Modbus><config><relative vpaddr=\"0x030000\" vplen=\"300\" slaveID=\"258\" mbaddr=\"0x10004\" "
        "mblen=\"82000\" label=\"wide\"/></config><global><Read condition=\"!=\" vpaddr_condition=\"0x030000\" "
        "value_condition=\"-0x10\" slaveID=\"7\" vplen=\"3\" mbaddr=\"0x10005\" mblen=\"9\" label=\"r\"/>"
        "<Write value_type=\"VARIABLE\" vpaddr_val=\"0x080004\" vpaddr=\"0x060000\"/></global></Modbus>",
        nullptr));
    ASSERT_EQ(m.m_mapObjects.size(), 1);
    const _tScriptMapObj& map = m.m_mapObjects[0];
    EXPECT_EQ(map.type, kScriptN64) << "the type comes from the project's VP";
    EXPECT_EQ(map.vplen, 300) << "no range checks while reading";
    EXPECT_EQ(map.slaveID, 2) << "low 8 bits";
    EXPECT_EQ(map.mbType, kModbusInput);
    EXPECT_EQ(map.mblen, 82000 & 0xFFFF) << "enough for both pieces of its 300 VPs";
    EXPECT_EQ(map.label, "wide");
    // Map ids are those of the project's VP entries; 0x030000 is the third entry of m_allVps.
    EXPECT_EQ(map.id, m.m_allVps[2].id);
    const _tScriptLgcObj& read = m.m_logicObjects[0];
    EXPECT_EQ(read.cmd, kScriptRead);
    EXPECT_EQ(read.condition, kConditionNotEqual);
    EXPECT_EQ(read.value_condition, -16);
    EXPECT_EQ(read.slaveID, 7);
    EXPECT_EQ(read.vplen, 3);
    // The addr field depends on the command: a Read stores its mbaddr there, a Write its vpaddr,
    // as the check of 0x060000 below shows.
    EXPECT_EQ(read.addr, 0x10005u);
    EXPECT_EQ(read.mblen, 9);
    EXPECT_EQ(read.label, "r");
    const _tScriptLgcObj& write = m.m_logicObjects[1];
    EXPECT_EQ(write.value_type, kValueVariable);
    EXPECT_EQ(write.vpaddr_val, 0x080004u);
    EXPECT_EQ(write.addr, 0x060000u);
}

TEST(ScriptValidation, AScriptWithASpanItsLengthCannotCoverReadsBackWithIt)
{
    theApp.m_Multilingual.SetLanguage(0); // the lines in English
    // A grid may make such an object (1366 array VPs on coils near their
    // end); its "Script.xml" reads back whole, without a line; only the
    // export leaves it out, saying so.
    CScriptModel made = EmptyScript();
    // The span ends at 0xF000 + 4096 = 0x10000, the end of the 16-bit offsets, so it cannot be
    // made longer to fit the 1366 VPs. Position -1 appends.
    ASSERT_TRUE(made.AddMapObject(-1, scripttest::MapObject(made, 0x060000, 1366, 0x0F000, 4096)));
    ASSERT_TRUE(made.AddMapObject(-1, scripttest::MapObject(made, 0x080000, 2, 0x40000, 2)));
    // This Read lies inside the second map object (0x40000, length 2), so it adds no line of its
    // own to the read or the export.
    _tScriptLgcObj read = scripttest::Read(-1, 0x40000, 2);
    made.AddLogicObject(-1, read);
    CScriptModel back = EmptyScript();
    ScriptReadReport report;
    ASSERT_TRUE(back.ReadScriptBytes(made.ScriptXmlBytes(), &report));
    EXPECT_FALSE(report.failed) << report.lines.toStdString();
    ASSERT_EQ(back.m_mapObjects.size(), 2);
    EXPECT_EQ(back.m_mapObjects[0].vpaddr, 0x060000u);
    EXPECT_EQ(back.m_mapObjects[0].vplen, 1366);
    EXPECT_EQ(back.m_mapObjects[0].mblen, 4096);
    EXPECT_EQ(back.m_logicObjects.size(), 1);
    QStringList messages;
    back.ModbusXmlBytes(&messages);
    // The whole list is compared, so the second map object and the Read must pass without a
    // message.
    EXPECT_EQ(messages, QStringList{"Relative[0x060000,0x:0xF000]:mblen[4096] cannot cover vplen[1366]!"});
}

// The export cuts a span of more than 255 VPs into several relative elements, and a read takes
// these as separate map objects; they are not joined again.
TEST(ScriptValidation, AnExportedLongSpanReadsBackPieceByPiece)
{
    ScriptProjectData project = scripttest::SmallProject();
    // The small project already has 0x080000, which the loop would otherwise list twice. The 300
    // VPs lie 2 apart, from 0x080000 to 0x080256.
    project.n16.clear();
    for (int i = 0; i < 300; ++i)
        project.n16.append(0x080000 + 2 * i);
    CScriptModel m = EmptyScript(project);
    ASSERT_TRUE(m.AddMapObject(-1, scripttest::MapObject(m, 0x080000, 300, 0x40000, 300)));
    QStringList messages;
    const QByteArray exported = m.ModbusXmlBytes(&messages);
    EXPECT_TRUE(messages.isEmpty());
    // The same project is needed for reading back: the second piece starts at 0x0801FE, and a map
    // object on a VP the project lacks is refused.
    CScriptModel back = EmptyScript(project);
    ScriptReadReport report;
    ASSERT_TRUE(back.ReadScriptBytes(exported, &report));
    EXPECT_FALSE(report.failed) << report.lines.toStdString();
    // 300 VPs make pieces of 255 and 45. The second starts at VP 0x080000 + 2 * 255 = 0x0801FE and
    // at register 0x40000 + 255 = 0x400FF.
    ASSERT_EQ(back.m_mapObjects.size(), 2);
    EXPECT_EQ(back.m_mapObjects[0].vplen, 255);
    EXPECT_EQ(back.m_mapObjects[0].mblen, 255);
    EXPECT_EQ(back.m_mapObjects[1].vpaddr, 0x0801FEu);
    EXPECT_EQ(back.m_mapObjects[1].mbaddr, 0x400FFu);
    EXPECT_EQ(back.m_mapObjects[1].mblen, 45);
}

} // namespace script_validation_test
