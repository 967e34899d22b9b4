// "Script.xml" and "Modbus.xml": the bytes of both files against documents
// written here from the file form (UTF-16LE with a byte-order mark, tabs,
// no declaration, attributes in their fixed order), xmllint's view of them,
// reading back, and the export's cutting, grouping and merging of Reads.
#include "ScriptTestSupport.h"

#include "ForkKill.h"
#include "TestSupport.h"
#include "app/core/CCorvaneApp.h"
#include "fw/files/FileGroup.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <functional>

#include <gtest/gtest.h>

namespace script_files_test {

using scripttest::EmptyScript;
using scripttest::MapObject;
using scripttest::TextOf;
using scripttest::Utf16Document;
using testsupport::TempFolder;

namespace {

// A script with a map object of each kind of label, a logic object of each
// command, the global section and two page sections (page 1 empty), the
// sections added in the order 3, 1.
CScriptModel sampleScript()
{
    CScriptModel m = EmptyScript();
    // The values stand in the order interval, ReadInputMode, SlaveID, EnRTC, cmdintime. Apart from
    // the 0 they differ from the ones an empty script writes (100, 0, 1, 0, 2), so a setting left
    // out of the file shows.
    m.m_config = {200, 0, 3, 12, 5};
    // The ampersand forces the writer to escape a label; the arguments run from VP address and
    // length over Modbus address and length to slave and label.
    m.AddMapObject(-1, MapObject(m, 0x080000, 2, 0x40001, 2, 1, "fan & pump"));
    // One VP of two 16-bit words fills 32 coils. The label is left out, which Script.xml still
    // writes as an empty attribute.
    m.AddMapObject(-1, MapObject(m, 0x020000, 1, 0x00010, 32, 2));
    // Page 3 comes first here while the documents below list page 1 first, so a writer that kept
    // the order of use would fail.
    m.UsePage(3);
    m.UsePage(1);
    _tScriptLgcObj read = scripttest::Read(-1, 0x40001, 2, kConditionGreaterEqual, 0x080010, 5);
    read.label = "fan";
    m.AddLogicObject(-1, read);
    // Unconditional objects read back with the project's lowest VP as their
    // condition VP.
    _tScriptLgcObj light = scripttest::Command(kScriptBLCtrl, -1, kValueVariable, 0, 0x08000A);
    light.vpaddr_condition = 0x020000;
    m.AddLogicObject(-1, light);
    _tScriptLgcObj write = scripttest::Command(kScriptWrite, 3, kValueConst, -7, 0, 0x080020);
    write.condition = kConditionNotEqual;
    write.vpaddr_condition = 0x080002;
    // The value doesn't fit in 32 bits, so a path that narrows it to int would change the text in
    // the file.
    write.value_condition = INT64_C(5000000000);
    write.label = "w<1>";
    m.AddLogicObject(-1, write);
    _tScriptLgcObj beep = scripttest::Command(kScriptBeepCtrl, 3, kValueVariable, 0, 0x08000A);
    beep.condition = kConditionLess;
    beep.vpaddr_condition = 0x080004;
    beep.value_condition = -3;
    beep.label = "beep";
    m.AddLogicObject(-1, beep);
    return m;
}

// Each command has an attribute order of its own, and the two operand addresses differ in case:
// BLCtrl writes "0x08000a" and BeepCtrl "0x08000A" for the same VP 0x08000A. The comparison is
// byte for byte, so neither may be made uniform.
const char kSampleScriptXml[] =
    "<Modbus interval=\"200\" ReadInputMode=\"0\" SlaveID=\"3\" EnRTC=\"12\" cmdintime=\"5\">\n"
    "\t<config>\n"
    "\t\t<relative vpaddr=\"0x080000\" vplen=\"2\" slaveID=\"1\" mbaddr=\"0x40001\" mblen=\"2\" "
    "label=\"fan &amp; pump\"/>\n"
    "\t\t<relative vpaddr=\"0x020000\" vplen=\"1\" slaveID=\"2\" mbaddr=\"0x00010\" mblen=\"32\" label=\"\"/>\n"
    "\t</config>\n"
    "\t<global>\n"
    "\t\t<Read condition=\"&gt;=\" vpaddr_condition=\"0x080010\" value_condition=\"5\" slaveID=\"1\" vplen=\"1\" "
    "mbaddr=\"0x40001\" mblen=\"2\" label=\"fan\"/>\n"
    "\t\t<BLCtrl condition=\"always\" vpaddr_condition=\"0x020000\" value_condition=\"0\" value_type=\"variable\" "
    "vpaddr_val=\"0x08000a\" label=\"\" vplen=\"1\"/>\n"
    "\t</global>\n"
    "\t<Page PageNo=\"1\"/>\n"
    "\t<Page PageNo=\"3\">\n"
    "\t\t<Write condition=\"!=\" vpaddr_condition=\"0x080002\" value_condition=\"5000000000\" value_type=\"const\" "
    "vpaddr_val=\"-7\" vpaddr=\"0x080020\" label=\"w&lt;1&gt;\" vplen=\"1\"/>\n"
    "\t\t<BeepCtrl condition=\"&lt;\" vpaddr_condition=\"0x080004\" value_condition=\"-3\" value_type=\"variable\" "
    "vpaddr_val=\"0x08000A\" label=\"beep\" vplen=\"1\"/>\n"
    "\t</Page>\n"
    "</Modbus>\n";

// Beside the missing labels, the Read differs from the form above in one place: vplen stands last
// and not before mbaddr. A change to sampleScript() has to be carried into both documents.
const char kSampleModbusXml[] =
    "<Modbus interval=\"200\" ReadInputMode=\"0\" SlaveID=\"3\" EnRTC=\"12\" cmdintime=\"5\">\n"
    "\t<config>\n"
    "\t\t<relative vpaddr=\"0x080000\" vplen=\"2\" slaveID=\"1\" mbaddr=\"0x40001\" mblen=\"2\"/>\n"
    "\t\t<relative vpaddr=\"0x020000\" vplen=\"1\" slaveID=\"2\" mbaddr=\"0x00010\" mblen=\"32\"/>\n"
    "\t</config>\n"
    "\t<global>\n"
    "\t\t<Read condition=\"&gt;=\" vpaddr_condition=\"0x080010\" value_condition=\"5\" slaveID=\"1\" "
    "mbaddr=\"0x40001\" mblen=\"2\" vplen=\"1\"/>\n"
    "\t\t<BLCtrl condition=\"always\" vpaddr_condition=\"0x020000\" value_condition=\"0\" value_type=\"variable\" "
    "vpaddr_val=\"0x08000a\" vplen=\"1\"/>\n"
    "\t</global>\n"
    "\t<Page PageNo=\"1\"/>\n"
    "\t<Page PageNo=\"3\">\n"
    "\t\t<Write condition=\"!=\" vpaddr_condition=\"0x080002\" value_condition=\"5000000000\" value_type=\"const\" "
    "vpaddr_val=\"-7\" vpaddr=\"0x080020\" vplen=\"1\"/>\n"
    "\t\t<BeepCtrl condition=\"&lt;\" vpaddr_condition=\"0x080004\" value_condition=\"-3\" value_type=\"variable\" "
    "vpaddr_val=\"0x08000A\" vplen=\"1\"/>\n"
    "\t</Page>\n"
    "</Modbus>\n";

// The lines of a document's text, blanks and tabs at their start removed.
QStringList linesOf(const QByteArray& document)
{
    // The last line ends in a newline, and SkipEmptyParts drops the empty piece behind it.
    // Indentation is lost here, so it takes the byte comparisons to check the tabs.
    QStringList out;
    for (const QString& line : TextOf(document).split(u'\n', Qt::SkipEmptyParts))
        out.append(line.trimmed());
    return out;
}

// The element lines of the export that begin with the name.
QStringList exportedElements(CScriptModel& m, const char* name, QStringList* messages = nullptr)
{
    QStringList out;
    // The blank after the name keeps a longer name that begins alike from matching, but it also
    // skips an element without attributes.
    for (const QString& line : linesOf(m.ModbusXmlBytes(messages)))
        if (line.startsWith(QLatin1Char('<') + QLatin1String(name) + QLatin1Char(' ')))
            out.append(line);
    return out;
}

// Builds the one line a Read of slave 1 gives, so a condition with < or > must be passed in
// already escaped, as "&gt;". Address 0x4000A with length 5 gives mbaddr="0x4000A" mblen="5", and
// shorter addresses are filled to five digits.
QString exportedRead(uint32_t mbaddr, int mblen, const char* condition = "always",
                     const char* conditionVp = "0x080000", int value = 0)
{
    return QStringLiteral("<Read condition=\"%1\" vpaddr_condition=\"%2\" value_condition=\"%3\" slaveID=\"1\" "
                          "mbaddr=\"0x%4\" mblen=\"%5\" vplen=\"1\"/>")
        .arg(condition, conditionVp)
        .arg(value)
        .arg(QString::number(mbaddr, 16).toUpper().rightJustified(5, u'0'))
        .arg(mblen);
}

// A copy of the lists without what a file does not carry.
struct Content {
    QList<_tScriptMapObj> maps;
    QList<_tScriptLgcObj> logic;
    _tScriptConfig config;
    // The defaulted comparison covers the three members; used pages and free VPs aren't among
    // them, so tests that need those compare them separately.
    bool operator==(const Content&) const = default;
};
Content contentOf(const CScriptModel& m)
{
    Content c{m.m_mapObjects, m.m_logicObjects, m.m_config};
    for (_tScriptMapObj& o : c.maps)
        o.mblenMax = 0;
    for (_tScriptLgcObj& o : c.logic) {
        // The id is numbered by the model and the flag is set by an export, so two scripts equal
        // in their files can differ in both.
        o.id = 0;
        o.exported = false;
    }
    return c;
}

} // namespace

TEST(ScriptFiles, AnEmptyScriptWritesTheSettingsAnEmptyConfigAndAnEmptyGlobal)
{
    CScriptModel m = EmptyScript();
    // With no objects the two documents are the same, as their differences (labels, cutting,
    // grouping) lie in the objects.
    const QByteArray expected = Utf16Document("<Modbus interval=\"100\" ReadInputMode=\"0\" SlaveID=\"1\" EnRTC=\"0\" "
                                              "cmdintime=\"2\">\n\t<config/>\n\t<global/>\n</Modbus>\n");
    EXPECT_EQ(m.ScriptXmlBytes(), expected) << TextOf(m.ScriptXmlBytes()).toStdString();
    EXPECT_EQ(m.ModbusXmlBytes(nullptr), expected);
}

TEST(ScriptFiles, ScriptXmlBytesAreTheFileForm)
{
    const CScriptModel m = sampleScript();
    const QByteArray bytes = m.ScriptXmlBytes();
    EXPECT_EQ(bytes, Utf16Document(kSampleScriptXml)) << TextOf(bytes).toStdString();
}

TEST(ScriptFiles, ModbusXmlBytesAreTheModuleForm)
{
    CScriptModel m = sampleScript();
    QStringList messages;
    const QByteArray bytes = m.ModbusXmlBytes(&messages);
    EXPECT_EQ(bytes, Utf16Document(kSampleModbusXml)) << TextOf(bytes).toStdString();
    // The Read of 0x40001 and 0x40002 lies inside the first map object's span, so nothing is left
    // out and no message is due.
    EXPECT_TRUE(messages.isEmpty());
    // The export sets this flag in the model itself, which is why ModbusXmlBytes() needs a model
    // that isn't const while ScriptXmlBytes() takes a const one.
    EXPECT_EQ(m.m_logicObjects[0].exported, true);
    EXPECT_EQ(m.m_logicObjects[1].exported, false) << "only Reads join Read groups";
}

TEST(ScriptFiles, XmllintAcceptsBothFiles)
{
    if (!testsupport::haveProgram("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    TempFolder dir;
    CScriptModel m = sampleScript();
    // ExportModbusXml() takes its path from the model, unlike SaveScriptXml(), so it has to be set
    // before the call.
    m.m_strModbusPath = dir.file("Modbus.xml");
    QString error;
    ASSERT_TRUE(m.SaveScriptXml(dir.file("Script.xml"), &error)) << error.toStdString();
    ASSERT_TRUE(m.ExportModbusXml(nullptr, &error)) << error.toStdString();
    for (const char* name : {"Script.xml", "Modbus.xml"}) {
        const auto lint = testsupport::run("xmllint", {"--noout", dir.file(name)});
        EXPECT_EQ(lint.exitCode, 0) << name << ": " << lint.err.constData();
        // xmllint's own reading of the values, entities resolved.
        const auto label = testsupport::run("xmllint", {"--xpath", "string(//Page[@PageNo='3']/Write/@vpaddr_val)",
                                                        dir.file(name)});
        EXPECT_EQ(label.out.trimmed(), "-7") << name;
    }
    const auto label = testsupport::run("xmllint", {"--xpath", "string(//relative/@label)", dir.file("Script.xml")});
    EXPECT_EQ(label.out.trimmed(), "fan & pump");
    const auto count = testsupport::run("xmllint", {"--xpath", "count(/Modbus/*)", dir.file("Modbus.xml")});
    EXPECT_EQ(count.out.trimmed(), "4") << "config, global and two pages";
}

TEST(ScriptFiles, ASavedScriptReadsBackEqual)
{
    const CScriptModel m = sampleScript();
    CScriptModel back = EmptyScript();
    // Cleared settings make sure that the values compared below came from the file and not from
    // EmptyScript().
    back.m_config = {};
    ScriptReadReport report;
    ASSERT_TRUE(back.ReadScriptBytes(m.ScriptXmlBytes(), &report)) << report.error.toStdString();
    EXPECT_FALSE(report.failed) << report.lines.toStdString();
    EXPECT_TRUE(contentOf(back) == contentOf(m));
    EXPECT_EQ(back.m_logicObjects[2].value_condition, INT64_C(5000000000));
    EXPECT_EQ(back.m_usedPages.size(), 2);
    EXPECT_EQ(back.m_usedPages[0].page, 1) << "sections come back in file order";
    EXPECT_EQ(back.m_freeVps.size(), 8);
    // Writing the script read back must give the same bytes, which also covers the page order and
    // the labels that were escaped.
    EXPECT_EQ(back.ScriptXmlBytes(), m.ScriptXmlBytes());
}

TEST(ScriptFiles, ExportedSpansAndRunsReadBackAsSeparateObjectsWithoutLabels)
{
    CScriptModel m = sampleScript();
    CScriptModel back = EmptyScript();
    ScriptReadReport report;
    ASSERT_TRUE(back.ReadScriptBytes(m.ModbusXmlBytes(nullptr), &report));
    // Nothing in the sample is long enough to be cut (the spans have 2 and 1 VPs, the Read 2
    // registers), so the counts stay at 2 and 4.
    ASSERT_EQ(back.m_mapObjects.size(), 2);
    EXPECT_EQ(back.m_mapObjects[0].label, QString());
    EXPECT_EQ(back.m_logicObjects.size(), 4);
    EXPECT_EQ(back.m_logicObjects[0].label, QString());
}

TEST(ScriptFiles, ALongMapSpanIsCutInto255VpPiecesInsideItsSpanAndArea)
{
    struct Case {
        const char* what;
        uint32_t vpaddr;
        uint16_t vplen;
        uint32_t mbaddr;
        uint16_t mblen;
        QStringList pieces; // vpaddr vplen mbaddr mblen; none: refused
    };
    // A full piece of N16 VPs moves the VP address by 255 * 2 = 0x1FE and the registers by 255,
    // hence 0x0801FE and 0x400FF. N32 moves them by 0x3FC and 510: of 1100 registers two pieces
    // take 1020, and the last 90 VPs get the 80 left. Coils from 0x0F000 end at 0x0FFFF, which
    // leaves 4096; the first piece takes 4080 and the second 16.
    const Case cases[] = {
        {"255 VPs, one element", 0x080000, 255, 0x40000, 255, {"0x080000 255 0x40000 255"}},
        {"256 VPs", 0x080000, 256, 0x40000, 256, {"0x080000 255 0x40000 255", "0x0801FE 1 0x400FF 1"}},
        {"N16 on coils, 16 bits a VP", 0x080000, 300, 0x00000, 4800,
         {"0x080000 255 0x00000 4080", "0x0801FE 45 0x00FF0 720"}},
        {"N64, 8 bytes and 4 registers a VP", 0x030000, 510, 0x30000, 2040,
         {"0x030000 255 0x30000 1020", "0x0307F8 255 0x303FC 1020"}},
        {"a short span shared out in VP order", 0x020000, 600, 0x40000, 1100,
         {"0x020000 255 0x40000 510", "0x0203FC 255 0x401FE 510", "0x0207F8 90 0x403FC 80"}},
        {"a span cut at its area's end", 0x080000, 300, 0x0F000, 8000,
         {"0x080000 255 0x0F000 4080", "0x0801FE 45 0x0FFF0 16"}},
        {"one element cut at its area's end", 0x080000, 10, 0x0FFF0, 160, {"0x080000 10 0x0FFF0 16"}},
        {"one element keeps the length it was given", 0x080000, 10, 0x40000, 4, {"0x080000 10 0x40000 4"}},
        {"no VPs", 0x080000, 0, 0x40000, 0, {}},
    };
    for (const Case& c : cases) {
        CScriptModel m = EmptyScript();
        ASSERT_TRUE(m.AddMapObject(-1, MapObject(m, c.vpaddr, c.vplen, c.mbaddr, c.mblen, 7, "no label")));
        QStringList pieces;
        QStringList messages;
        for (const QString& line : exportedElements(m, "relative", &messages)) {
            // Split at the quotes, five attributes give 11 parts with the values at the odd
            // places: vpaddr at 1, vplen at 3, slaveID at 5, mbaddr at 7, mblen at 9.
            const QStringList f = line.split(u'"');
            ASSERT_EQ(f.size(), 11) << line.toStdString();
            EXPECT_EQ(f[5], "7") << "every piece keeps the slave";
            pieces.append(QStringList{f[1], f[3], f[7], f[9]}.join(u' '));
            // Inside the object's span and inside its area.
            const uint32_t start = f[7].toUInt(nullptr, 16);
            const uint32_t length = f[9].toUInt();
            EXPECT_GT(length, 0u) << c.what;
            EXPECT_GE(start, c.mbaddr) << c.what;
            // The end is exclusive: a piece from 0x400FF with length 1 may reach 0x40100, the end
            // of a span of 256 from 0x40000.
            EXPECT_LE(start + length, c.mbaddr + c.mblen) << c.what;
            // The last address is start + length - 1; taking start + length would name the next
            // area for a piece that ends at 0x0FFFF.
            EXPECT_EQ(ModbusAreaOf(start + length - 1), ModbusAreaOf(c.mbaddr)) << c.what;
        }
        EXPECT_EQ(pieces, c.pieces) << c.what;
        // A span without VPs gives neither a piece nor a message, and ten VPs on four registers
        // pass unchanged, as the whole span fits in one piece.
        EXPECT_TRUE(messages.isEmpty()) << c.what;
        EXPECT_EQ(m.m_mapObjects[0].vplen, c.vplen) << "the model keeps the whole span";
    }
}

TEST(ScriptFiles, AMapSpanTooShortForItsPiecesIsLeftOutOfTheExportWithAMessage)
{
    theApp.m_Multilingual.SetLanguage(0); // the messages in English
    struct Case {
        const char* what;
        uint32_t vpaddr;
        uint16_t vplen;
        uint32_t mbaddr;
        uint16_t mblen;
        const char* message;
    };
    // Two full N32 pieces need 1020 registers, so 1000 can't even fill those two, while the 1100
    // of the test above could. For 600 N16 VPs the first piece takes 255 of 300 registers and
    // leaves 45 where the second needs 255. A length of 0 is refused even for a span of one piece.
    const Case cases[] = {
        // 1366 VPs need 21 856 bits; the coils from 0x0F000 hold 4 096.
        {"G16 on coils near the area's end", 0x060000, 1366, 0x0F000, 4096,
         "Relative[0x060000,0x:0xF000]:mblen[4096] cannot cover vplen[1366]!"},
        {"600 N32 VPs on 1000 registers", 0x020000, 600, 0x40000, 1000,
         "Relative[0x020000,4x:0x0000]:mblen[1000] cannot cover vplen[600]!"},
        {"600 N16 VPs on 300 registers", 0x080000, 600, 0x40000, 300,
         "Relative[0x080000,4x:0x0000]:mblen[300] cannot cover vplen[600]!"},
        {"no Modbus length", 0x080000, 2, 0x40000, 0, "Relative[0x080000,4x:0x0000]:mblen[0] cannot cover vplen[2]!"},
    };
    for (const Case& c : cases) {
        CScriptModel m = EmptyScript();
        ASSERT_TRUE(m.AddMapObject(-1, MapObject(m, c.vpaddr, c.vplen, c.mbaddr, c.mblen)));
        ASSERT_TRUE(m.AddMapObject(-1, MapObject(m, 0x080010, 1, 0x40100, 1)));
        // A Read of the object left out has no map object in the module.
        _tScriptLgcObj left = scripttest::Read(-1, c.mbaddr, 1);
        _tScriptLgcObj kept = scripttest::Read(-1, 0x40100, 1);
        m.AddLogicObject(-1, left);
        m.AddLogicObject(-1, kept);
        QStringList messages;
        const QByteArray bytes = m.ModbusXmlBytes(&messages);
        QStringList maps, reads;
        for (const QString& line : linesOf(bytes)) {
            if (line.startsWith("<relative "))
                maps.append(line);
            if (line.startsWith("<Read "))
                reads.append(line);
        }
        EXPECT_EQ(maps, QStringList{"<relative vpaddr=\"0x080010\" vplen=\"1\" slaveID=\"1\" mbaddr=\"0x40100\" "
                                    "mblen=\"1\"/>"})
            << c.what;
        EXPECT_EQ(reads, QStringList{exportedRead(0x40100, 1)}) << c.what;
        ASSERT_GE(messages.size(), 1) << c.what;
        EXPECT_EQ(messages.first(), c.message) << c.what;
        EXPECT_EQ(messages.size(), 2) << "and the Read of its span: " << c.what;
        EXPECT_EQ(m.m_mapObjects.size(), 2) << "the model keeps it";
    }
}

TEST(ScriptFiles, AReadIsCutIntoRunsOf64)
{
    struct Case {
        uint16_t mblen;
        QList<QPair<uint32_t, int>> runs;
    };
    // Each run starts 0x40 after the last: 130 registers give 64 from 0x40100, 64 from 0x40140 and
    // 2 from 0x40180. An exact multiple leaves no empty run at the end, and a length of 0 gives no
    // Read.
    const Case cases[] = {
        {130, {{0x40100, 64}, {0x40140, 64}, {0x40180, 2}}},
        {64, {{0x40100, 64}}},
        {128, {{0x40100, 64}, {0x40140, 64}}},
        {1, {{0x40100, 1}}},
        {0, {}},
    };
    for (const Case& c : cases) {
        CScriptModel m = EmptyScript();
        // The map object covers 0x40100 to 0x4019F, more than the longest Read here (up to
        // 0x40181), so no run is left out for want of one.
        m.AddMapObject(-1, MapObject(m, 0x030000, 40, 0x40100, 160));
        _tScriptLgcObj r = scripttest::Read(-1, 0x40100, c.mblen);
        m.AddLogicObject(-1, r);
        QStringList expected;
        for (const auto& run : c.runs)
            expected.append(exportedRead(run.first, run.second));
        EXPECT_EQ(exportedElements(m, "Read"), expected) << c.mblen;
        EXPECT_EQ(m.m_logicObjects[0].mblen, c.mblen) << "the model keeps the whole Read";
        EXPECT_EQ(m.m_logicObjects[0].addr, 0x40100u);
    }
}

TEST(ScriptFiles, ReadsOfOneConditionAreExportedTogether)
{
    // R1, R2, R3 compare X > 5, Y > 7, X > 5: R3 joins R1's group.
    CScriptModel m = EmptyScript();
    m.AddMapObject(-1, MapObject(m, 0x030000, 40, 0x40100, 160));
    const uint32_t x = 0x080010, y = 0x080004;
    _tScriptLgcObj r1 = scripttest::Read(-1, 0x40101, 1, kConditionGreater, x, 5);
    _tScriptLgcObj r2 = scripttest::Read(-1, 0x40102, 1, kConditionGreater, y, 7);
    _tScriptLgcObj r3 = scripttest::Read(-1, 0x40103, 1, kConditionGreater, x, 5);
    m.AddLogicObject(-1, r1);
    m.AddLogicObject(-1, r2);
    m.AddLogicObject(-1, r3);
    // Groups follow the first Read of each, and inside a group the list order holds: R1, R3, then
    // R2. R1 and R3 leave 0x40102 between them, so they stay two elements whatever the merge
    // setting is.
    const QStringList expected = {exportedRead(0x40101, 1, "&gt;", "0x080010", 5),
                                  exportedRead(0x40103, 1, "&gt;", "0x080010", 5),
                                  exportedRead(0x40102, 1, "&gt;", "0x080004", 7)};
    EXPECT_EQ(exportedElements(m, "Read"), expected);
    // The model keeps its order.
    EXPECT_EQ(m.m_logicObjects[1].addr, 0x40102u);
}

TEST(ScriptFiles, MergingJoinsTouchingReadsOfAGroupOnly)
{
    struct Case {
        const char* what;
        int merge;
        uint32_t secondAddress;
        // Another command between the two Reads ends the first group, unlike the Read with another
        // condition in the test above, which R3 could step over.
        bool commandBetween;
        QStringList reads;
    };
    // The first Read covers 0x40000 to 0x40009, so one from 0x4000A touches it and gives 10 + 5 =
    // 15. One from 0x40004 ends at 0x40008, inside the first, and the result keeps the farther
    // end: 10, not 15.
    const Case cases[] = {
        {"touching, merge on", 1, 0x4000A, false, {exportedRead(0x40000, 15)}},
        {"gap, merge on", 1, 0x4000B, false, {exportedRead(0x40000, 10), exportedRead(0x4000B, 5)}},
        {"touching, merge off", 0, 0x4000A, false, {exportedRead(0x40000, 10), exportedRead(0x4000A, 5)}},
        {"overlapping, merge on", 1, 0x40004, false, {exportedRead(0x40000, 10)}},
        {"two groups", 1, 0x4000A, true, {exportedRead(0x40000, 10), exportedRead(0x4000A, 5)}},
    };
    for (const Case& c : cases) {
        CScriptModel m = EmptyScript();
        m.m_bMergeReads = c.merge;
        m.AddMapObject(-1, MapObject(m, 0x030000, 40, 0x40000, 160));
        _tScriptLgcObj a = scripttest::Read(-1, 0x40000, 10);
        _tScriptLgcObj b = scripttest::Read(-1, c.secondAddress, 5);
        _tScriptLgcObj light = scripttest::Command(kScriptBLCtrl, -1, kValueConst, 3, 0);
        m.AddLogicObject(-1, a);
        if (c.commandBetween)
            m.AddLogicObject(-1, light);
        m.AddLogicObject(-1, b);
        EXPECT_EQ(exportedElements(m, "Read"), c.reads) << c.what;
        EXPECT_EQ(m.m_logicObjects.last().mblen, 5) << "merging works on copies";
    }
}

TEST(ScriptFiles, MergingKeepsSectionsAndSlavesApart)
{
    CScriptModel m = EmptyScript();
    m.m_bMergeReads = 1;
    m.AddMapObject(-1, MapObject(m, 0x030000, 40, 0x40000, 160));
    m.UsePage(2);
    // In address order the page's Read lies between the two global ones;
    // the other slave's Read touches the first.
    _tScriptLgcObj g1 = scripttest::Read(-1, 0x40014, 4);
    _tScriptLgcObj p1 = scripttest::Read(2, 0x40004, 6);
    _tScriptLgcObj g2 = scripttest::Read(-1, 0x40010, 4);
    // Slave 9 differs from the map object's slave 1, and the Read still goes out, so the search
    // for a map object goes by address.
    _tScriptLgcObj other = scripttest::Read(-1, 0x40018, 2, kConditionAlways, 0x080000, 0, 9);
    for (_tScriptLgcObj* r : {&g1, &p1, &g2, &other})
        m.AddLogicObject(-1, *r);
    const QStringList lines = linesOf(m.ModbusXmlBytes(nullptr));
    const qsizetype global = lines.indexOf("<global>");
    const qsizetype page = lines.indexOf("<Page PageNo=\"2\">");
    // Both places must be found before they serve as indexes below; indexOf() gives -1 for a
    // missing line.
    ASSERT_GE(global, 0);
    ASSERT_GT(page, global);
    // 0x40010 to 0x40013 was added after 0x40014 to 0x40017, so merging can't rely on list order
    // to find that they touch: 4 + 4 = 8 from 0x40010.
    EXPECT_EQ(lines[global + 1], exportedRead(0x40010, 8));
    EXPECT_EQ(lines[global + 2], exportedRead(0x40018, 2).replace("slaveID=\"1\"", "slaveID=\"9\""));
    EXPECT_EQ(lines[global + 3], "</global>");
    EXPECT_EQ(lines[page + 1], exportedRead(0x40004, 6));
}

TEST(ScriptFiles, AReadOutsideEveryMapObjectIsLeftOutOfTheExportWithAMessage)
{
    CScriptModel m = EmptyScript();
    // Only 0x40000 and 0x40001 are mapped: the kept Read takes the last of them and the first one
    // on page 4 starts just after.
    m.AddMapObject(-1, MapObject(m, 0x080000, 2, 0x40000, 2));
    m.UsePage(4);
    _tScriptLgcObj lost = scripttest::Read(-1, 0x40100, 1);
    _tScriptLgcObj kept = scripttest::Read(-1, 0x40001, 1);
    _tScriptLgcObj onPage = scripttest::Read(4, 0x40002, 1);
    _tScriptLgcObj outside = scripttest::Read(4, 0x25000, 1);
    for (_tScriptLgcObj* r : {&lost, &kept, &onPage, &outside})
        m.AddLogicObject(-1, *r);
    QStringList messages;
    EXPECT_EQ(exportedElements(m, "Read", &messages), QStringList{exportedRead(0x40001, 1)});
    // 0x25000 lies in no area and has no text form, hence the empty brackets in the last message.
    EXPECT_EQ(messages, (QStringList{"Global:mbAddr[4x:0x0100] not exist!", "Page[4]:mbAddr[4x:0x0002] not exist!",
                                     "Page[4]:mbAddr[] not exist!"}));
    EXPECT_EQ(m.m_logicObjects.size(), 4) << "the model keeps them";
}

TEST(ScriptFiles, SectionsFollowTheOrderAskedFor)
{
    CScriptModel m = EmptyScript();
    m.UsePage(5);
    m.UsePage(2);
    // -1 stands for the global section, and the pages follow as listed; the call without a list
    // sorts them by number, 2 before 5.
    const QStringList lines = linesOf(m.ScriptXmlBytes({-1, 5, 2}));
    EXPECT_EQ(lines.mid(1, 4), (QStringList{"<config/>", "<global/>", "<Page PageNo=\"5\"/>", "<Page PageNo=\"2\"/>"}));
    EXPECT_EQ(linesOf(m.ScriptXmlBytes()).mid(3, 2), (QStringList{"<Page PageNo=\"2\"/>", "<Page PageNo=\"5\"/>"}));

    // Objects of several sections mixed in the list go to their sections,
    // each section in list order.
    _tScriptLgcObj a = scripttest::Command(kScriptBLCtrl, 5, kValueConst, 1, 0);
    _tScriptLgcObj b = scripttest::Command(kScriptBLCtrl, -1, kValueConst, 2, 0);
    _tScriptLgcObj c = scripttest::Command(kScriptBLCtrl, 5, kValueConst, 3, 0);
    for (_tScriptLgcObj* o : {&a, &b, &c})
        m.AddLogicObject(-1, *o);
    QStringList shape;
    // A BLCtrl line is reduced to its fifth quoted value, vpaddr_val, which numbers the three
    // objects; other lines keep their first two words. So the object added first appears as "1".
    for (const QString& line : linesOf(m.ScriptXmlBytes()))
        shape.append(line.startsWith("<BLCtrl") ? line.section(u'"', 9, 9) : line.section(u' ', 0, 1));
    EXPECT_EQ(shape.mid(1), (QStringList{"<config/>", "<global>", "2", "</global>", "<Page PageNo=\"2\"/>",
                                         "<Page PageNo=\"5\">", "1", "3", "</Page>", "</Modbus>"}));
}

TEST(ScriptFiles, CodesOutsideTheirTablesWriteNothingOfThem)
{
    CScriptModel m = EmptyScript();
    // Code 9 has no name to serve as a tag, so the whole element is missing; a value type of 5
    // costs the Write just value_type and vpaddr_val.
    _tScriptLgcObj unknown = scripttest::Command(9, -1, kValueConst, 0, 0);
    _tScriptLgcObj noOperand = scripttest::Command(kScriptWrite, -1, 5, 0, 0, 0x080002);
    m.AddLogicObject(-1, unknown);
    m.AddLogicObject(-1, noOperand);
    const QStringList lines = linesOf(m.ScriptXmlBytes());
    EXPECT_EQ(lines.mid(2, 3), (QStringList{"<global>",
                                           "<Write condition=\"always\" vpaddr_condition=\"0x080000\" "
                                           "value_condition=\"0\" vpaddr=\"0x080002\" label=\"\" vplen=\"1\"/>",
                                           "</global>"}));
}

TEST(ScriptFiles, ReadingMatchesNamesInAnyCaseAndNumbersInBothForms)
{
    CScriptModel m = EmptyScript();
    // Decimal 524288 is 0x080000 and 262145 is 0x40001. The document also holds an unknown
    // element, a second config and a second page 3, which are passed over without making the
    // report fail.
    const char* text = "<MODBUS INTERVAL=\"300\" slaveid=\"4\">"
                       "<CONFIG><RELATIVE VPADDR=\"524288\" VPLEN=\"0x2\" SLAVEID=\"1\" MBADDR=\"262145\" "
                       "MBLEN=\"2\" LABEL=\"x\"/></CONFIG>"
                       "<other/><config><relative vpaddr=\"0x080002\" mbaddr=\"0x40000\"/></config>"
                       "<GLOBAL><read CONDITION=\"ALWAYS\" MBADDR=\"0x40001\" MBLEN=\"1\"/></GLOBAL>"
                       "<page pageno=\"0x3\"><WRITE VPADDR=\"0x080004\" VALUE_TYPE=\"CONST\" VPADDR_VAL=\"0x10\"/></page>"
                       "<Page PageNo=\"3\"><BLCtrl/></Page>"
                       "</MODBUS>";
    ScriptReadReport report;
    ASSERT_TRUE(m.ReadScriptBytes(text, &report)) << report.error.toStdString();
    EXPECT_FALSE(report.failed) << report.lines.toStdString();
    EXPECT_EQ(m.m_config.interval, 300);
    EXPECT_EQ(m.m_config.SlaveID, 4);
    EXPECT_EQ(m.m_config.cmdintime, 2) << "a missing setting keeps its value";
    ASSERT_EQ(m.m_mapObjects.size(), 1) << "only the first config counts";
    EXPECT_EQ(m.m_mapObjects[0].vpaddr, 0x080000u);
    EXPECT_EQ(m.m_mapObjects[0].vplen, 2);
    EXPECT_EQ(m.m_mapObjects[0].mbaddr, 0x40001u);
    // The area isn't in the file; it is worked out from the address, here 0x40001.
    EXPECT_EQ(m.m_mapObjects[0].mbType, kModbusHoldingReg);
    EXPECT_EQ(m.m_mapObjects[0].label, "x");
    ASSERT_EQ(m.m_logicObjects.size(), 2) << "the second element of page 3 adds nothing";
    EXPECT_EQ(m.m_logicObjects[0].page, -1);
    EXPECT_EQ(m.m_logicObjects[1].page, 3);
    EXPECT_EQ(m.m_logicObjects[1].cmd, kScriptWrite);
    EXPECT_EQ(m.m_logicObjects[1].constValue, 16);
    EXPECT_EQ(m.m_usedPages.size(), 1);
}

TEST(ScriptFiles, ReadingTakesEveryEncodingOfTheDocument)
{
    // The label holds characters outside ASCII, so a wrong byte order or encoding changes it even
    // where the tags can be read.
    const QString text = "<Modbus interval=\"150\"><config/><global><Read label=\"温度\"/></global></Modbus>";
    QByteArray le, be;
    // Each UTF-16 unit is split by hand, low byte first for one form and high byte first for the
    // other, so the input doesn't depend on the machine or on Qt's encoder.
    for (const QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-16LE with BOM", QByteArray("\xFF\xFE", 2) + le},
        {"UTF-16LE without BOM", le},
        {"UTF-16BE with BOM", QByteArray("\xFE\xFF", 2) + be},
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with BOM and declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + text.toUtf8()},
    };
    for (const auto& c : cases) {
        CScriptModel m = EmptyScript();
        ScriptReadReport report;
        ASSERT_TRUE(m.ReadScriptBytes(c.bytes, &report)) << c.what << ": " << report.error.toStdString();
        EXPECT_EQ(m.m_config.interval, 150) << c.what;
        ASSERT_EQ(m.m_logicObjects.size(), 1) << c.what;
        EXPECT_EQ(m.m_logicObjects[0].label, QString::fromUtf8("温度")) << c.what;
    }
}

TEST(ScriptFiles, LabelsAreCutTo127Characters)
{
    CScriptModel m = EmptyScript();
    const QString longLabel(300, u'a');
    const QString text = "<Modbus><global><Read label=\"" + longLabel + "\"/></global></Modbus>";
    ASSERT_TRUE(m.ReadScriptBytes(text.toUtf8(), nullptr));
    EXPECT_EQ(m.m_logicObjects[0].label, QString(127, u'a'));
    // The emoji takes two UTF-16 units, so the text has 128 and a plain cut at 127 would keep half
    // of it; the result is 126 long.
    EXPECT_EQ(ScriptLabel(QString(126, u'a') + QString::fromUtf8("😀")), QString(126, u'a'))
        << "never half a surrogate pair";
}

TEST(ScriptFiles, UnreadableDocumentsLeaveTheModelAsItWas)
{
    const QByteArray good = sampleScript().ScriptXmlBytes();
    // The entity b stands for 8 * 10 = 80 characters and four of them for 320, so that document is
    // refused although it stays small when expanded. The last two cases fail by depth and by
    // number of elements.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"not XML", "Modbus interval=3"},
        {"truncated", good.left(good.size() / 2)},
        {"other root", "<Project><config/></Project>"},
        {"two roots", "<Modbus/><Modbus/>"},
        {"entities", "<!DOCTYPE Modbus [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                     "<Modbus><global><Read label=\"&b;&b;&b;&b;\"/></global></Modbus>"},
        {"external entity", "<!DOCTYPE Modbus [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Modbus>&x;</Modbus>"},
        {"undeclared entity", "<Modbus><global><Read label=\"&nothing;\"/></global></Modbus>"},
        {"deep nesting", "<Modbus><global>" + QByteArray("<Read>").repeated(5000) + QByteArray("</Read>").repeated(5000) +
                             "</global></Modbus>"},
        {"too many elements", "<Modbus><global>" + QByteArray("<Read/>").repeated(260000) + "</global></Modbus>"},
    };
    for (const auto& c : cases) {
        // Starting from a filled script matters: on an empty one, a reader that cleared the lists
        // before it failed would go unnoticed.
        CScriptModel m = sampleScript();
        const Content before = contentOf(m);
        const auto usedBefore = m.m_usedPages;
        ScriptReadReport report;
        EXPECT_FALSE(m.ReadScriptBytes(c.bytes, &report)) << c.what;
        EXPECT_FALSE(report.error.isEmpty()) << c.what;
        EXPECT_TRUE(contentOf(m) == before) << c.what;
        EXPECT_EQ(m.m_usedPages, usedBefore) << c.what;
    }
}

// In the Chinese interface the lines of a map span its Modbus length cannot
// cover (exported; read, it is taken as it stands) and of a script without
// its global section are Chinese but for the element and its values.
TEST(ScriptFiles, TheLinesOfASpanNotCoveredAndOfNoGlobalSectionAreInTheLanguageInForce)
{
    theApp.m_Multilingual.SetLanguage(1);
    // The app object is shared with the other tests, so the guard sets English back even when an
    // ASSERT leaves this function early.
    const auto english = qScopeGuard([] { theApp.m_Multilingual.SetLanguage(0); });
    CScriptModel read = EmptyScript();
    ScriptReadReport report;
    // A missing global section is reported but the read still succeeds, and 600 VPs on 300
    // registers add no line of their own.
    ASSERT_TRUE(read.ReadScriptBytes("<Modbus><config><relative vpaddr=\"0x080002\" vplen=\"600\" slaveID=\"1\" "
                                     "mbaddr=\"0x40400\" mblen=\"300\"/></config></Modbus>",
                                     &report));
    EXPECT_EQ(report.lines, QString::fromUtf8("Global:ERROR:文件中没有<global>元素\r\n"));
    EXPECT_EQ(read.m_mapObjects.size(), 1);
    CScriptModel written = EmptyScript();
    ASSERT_TRUE(written.AddMapObject(-1, MapObject(written, 0x080000, 600, 0x40000, 300)));
    QStringList messages;
    written.ModbusXmlBytes(&messages);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.first(), QString::fromUtf8("Relative[0x080000,4x:0x0000]:mblen[300]不足以覆盖vplen[600]!"));
}

TEST(ScriptFiles, FilesOnDiskMissingOversizedAndNotScripts)
{
    theApp.m_Multilingual.SetLanguage(0); // the reasons in English
    TempFolder dir;
    CScriptModel m = EmptyScript();
    ScriptReadReport report;
    // False with an empty error means that there is no file, false with a text means that
    // something is there but can't be used. Callers must look at both.
    EXPECT_FALSE(m.ReadScriptXml(dir.file("Script.xml"), &report)) << "missing";
    EXPECT_TRUE(report.error.isEmpty()) << "a missing file is no error";
    EXPECT_FALSE(CScriptModel::IsModbusScriptFile(dir.file("Script.xml")));
    EXPECT_FALSE(m.ReadScriptXml(dir.path(), &report)) << "a folder";
    EXPECT_FALSE(report.error.isEmpty());

    QFile big(dir.file("big.xml"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize() makes the file one byte larger than the limit without writing it out; the nine
    // bytes at its start are a script by themselves, so the size is what refuses it.
    ASSERT_TRUE(big.write("<Modbus/>") == 9 && big.resize(CScriptModel::kMaxFileBytes + 1));
    big.close();
    EXPECT_FALSE(m.ReadScriptXml(dir.file("big.xml"), &report));
    EXPECT_TRUE(report.error.contains("larger")) << report.error.toStdString();

    // This is well-formed XML with another root, so the refusal can't come from a parse error.
    ASSERT_TRUE(testsupport::writeFile(dir.file("tree.xml"), "<Project><TNode name=\"a\" type=\"1\"/></Project>"));
    QString why;
    EXPECT_FALSE(CScriptModel::IsModbusScriptFile(dir.file("tree.xml"), &why));
    EXPECT_TRUE(why.contains("Project")) << why.toStdString();

    const CScriptModel sample = sampleScript();
    ASSERT_TRUE(sample.SaveScriptXml(dir.file("Script.xml")));
    EXPECT_TRUE(CScriptModel::IsModbusScriptFile(dir.file("Script.xml")));
    EXPECT_TRUE(m.ReadScriptXml(dir.file("Script.xml"), &report));
    EXPECT_EQ(m.m_mapObjects.size(), 2);
}

TEST(ScriptFiles, LoadScriptStartsFromTheProjectAndKeepsTheSettings)
{
    TempFolder dir;
    const CScriptModel sample = sampleScript();
    ASSERT_TRUE(sample.SaveScriptXml(dir.file("Script.xml")));
    CScriptModel m = EmptyScript();
    // The flag, a setting and an extra object are set up so that each would show if LoadScript()
    // left it as it was.
    m.m_bModified = 1;
    m.m_config.EnRTC = 77;
    _tScriptLgcObj stale = scripttest::Read(-1, 0, 1);
    m.AddLogicObject(-1, stale);
    ScriptReadReport report;
    ASSERT_TRUE(m.LoadScript(dir.file("Script.xml"), scripttest::SmallProject(), &report));
    EXPECT_EQ(m.m_bModified, 0);
    EXPECT_EQ(m.m_logicObjects.size(), 4);
    EXPECT_EQ(m.m_logicObjects[0].id, 10000u);
    EXPECT_EQ(m.m_config.EnRTC, 12);
    EXPECT_EQ(m.m_allVps.size(), 10);

    // A missing file: the project's lists and the settings, nothing else.
    m.m_config.EnRTC = 88;
    EXPECT_FALSE(m.LoadScript(dir.file("none.xml"), scripttest::SmallProject(), &report));
    EXPECT_TRUE(m.m_mapObjects.isEmpty());
    EXPECT_TRUE(m.m_logicObjects.isEmpty());
    EXPECT_EQ(m.m_freeVps.size(), 10);
    EXPECT_EQ(m.m_config.EnRTC, 88);
}

TEST(ScriptFiles, AFileThatCannotBeWrittenIsNotWrittenAtAll)
{
    TempFolder dir;
    CScriptModel m = sampleScript();
    QString error;
    EXPECT_FALSE(m.SaveScriptXml(dir.file("missing/Script.xml"), &error));
    EXPECT_FALSE(error.isEmpty());
    m.m_strModbusPath = dir.file("missing/Modbus.xml");
    EXPECT_FALSE(m.ExportModbusXml(nullptr, &error));
    m.m_strModbusPath.clear();
    EXPECT_FALSE(m.ExportModbusXml(nullptr, &error)) << "no path, no success";

    ASSERT_TRUE(testsupport::writeFile(dir.file("Script.xml"), "old"));
    ASSERT_TRUE(m.SaveScriptXml(dir.file("Script.xml"), &error)) << error.toStdString();
    EXPECT_EQ(testsupport::readFile(dir.file("Script.xml")), m.ScriptXmlBytes());
    // Hidden files are listed too, as a temporary file may have a name that begins with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Script.xml"})
        << "no temporary file is left";
}

// A save or an export killed at any instant (every sync and rename, 40
// random instants inside) leaves its file with the old bytes or the whole
// new document, and nothing staged after the next save's sweep.
TEST(ScriptFiles, AFileIsWrittenWholeOrNotAtAll)
{
    testsupport::KillFolder shm;
    // path() is joined to the name without a slash, so it has to end in one.
    const QString script = shm.path() + "Script.xml";
    const QString modbus = shm.path() + "Modbus.xml";
    const QByteArray old = "old bytes";
    struct Case {
        const char* what;
        QString path;
        QByteArray whole;
        std::function<void(CScriptModel&)> write;
    };
    const Case cases[] = {
        {"script save kills", script, Utf16Document(kSampleScriptXml),
         [&](CScriptModel& m) { m.SaveScriptXml(script); }},
        {"export kills", modbus, Utf16Document(kSampleModbusXml),
         [&](CScriptModel& m) {
             m.m_strModbusPath = modbus;
             m.ExportModbusXml(nullptr);
         }},
    };
    for (const Case& c : cases) {
        CScriptModel m = sampleScript();
        // Each try has to start from the old bytes, or a finished write from an earlier try would
        // pass for the result of a killed one. ASSERT_TRUE may be used as the lambda returns
        // nothing; it leaves just the lambda.
        const auto prepare = [&] { ASSERT_TRUE(testsupport::writeFile(c.path, old)); };
        const auto verify = [&](bool* staging) {
            // The sweep has to come before the listing, since files staged by a killed write may
            // lie there until then; what is still there beside the target counts as staging.
            EXPECT_TRUE(fw::SweepAbandonedEntries(shm.path()));
            *staging = QDir(shm.path()).entryList(QDir::Files | QDir::Hidden) != QStringList{QFileInfo(c.path).fileName()};
            // An empty or half-written file equals neither of the two contents and so counts as
            // broken.
            const QByteArray bytes = testsupport::readFile(c.path);
            return bytes == old || bytes == c.whole;
        };
        const testsupport::KillTally t = testsupport::KillEverywhere(prepare, [&] { c.write(m); }, verify, 40, 646);
        testsupport::ExpectEveryKillWhole(t, 2, c.what);
        // verify() expects the folder to hold its own target and nothing else, so the file of this
        // case must go before the next one runs.
        QFile::remove(c.path);
    }
}

} // namespace script_files_test
