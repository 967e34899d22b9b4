// The script editor's grids on the document: what an edit of each row
// does to the model, to the rows shown and to the tree, and the messages of
// refused values; every table runs in English and in Chinese.
#include "ScriptEditorTestSupport.h"

#include <gtest/gtest.h>

namespace script_grids_test {

using scripteditortest::Dialogs;
using scripteditortest::Editor;
using scripteditortest::Language;
using D = CScriptDocument;

namespace {

// Selects a map object's tree item by its id, which puts that object's rows in the grid. The tests
// call it before an edit, because edit and row work on the rows of the current item.
void selectMap(Editor& e, uint32_t id) { e.select(D::kItemMap, int(id)); }

} // namespace

// Each case starts from a map object with both lengths at 1 and edits one length row. Both lengths
// are then checked, because an edit of VP Len also sets the Modbus length that belongs to it.
TEST(ScriptGrids, MapLengthsAreClamped)
{
    struct Case {
        const char* what;
        uint32_t vpaddr;
        uint32_t mbaddr;
        D::GridRow row;
        QVariant value;
        int vplen, mblen;
        bool vpLenEnabled;
    };
    // N16 addresses step by 2, so from 0x08FFF0 to the end of the area at 0x08FFFF there are 8 VPs
    // and 50 becomes 8. On coils one 16-bit VP takes 16 addresses, so 10 VPs give 160. In the last
    // case registers 0xFFF0 to 0xFFFF are 16, so the Modbus length stops there while VP Len stays
    // 100.
    const Case cases[] = {
        {"N16 on holding registers: VP Len 300", 0x080000, 0x40000, D::kRowVpLen, 300, 255, 255, true},
        {"N16 on coils: 16 bits a VP", 0x080000, 0x00000, D::kRowVpLen, 10, 10, 160, true},
        {"G16: VP Len 2000", 0x060000, 0x40000, D::kRowVpLen, 2000, 1366, 1366, true},
        {"N32 keeps one VP", 0x020000, 0x40000, D::kRowVpLen, 5, 1, 2, false},
        {"N64 keeps one VP", 0x030000, 0x30000, D::kRowVpLen, 5, 1, 4, false},
        {"N16 0xFFF0 into its area", 0x08FFF0, 0x40000, D::kRowVpLen, 50, 8, 8, true},
        {"Modbus Len up to what the VPs fill", 0x080000, 0x40000, D::kRowModbusLen, 9, 1, 1, true},
        {"Modbus Len 0 is 1", 0x080000, 0x40000, D::kRowModbusLen, 0, 1, 1, true},
        {"Modbus Len ends at register 0xFFFF", 0x060000, 0x4FFF0, D::kRowVpLen, 100, 100, 16, true},
    };
    for (int language : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Language l(language);
            Editor e;
            // The 0xFFF0 case needs a project VP close to the end of the N16 area. It is appended
            // before the script is loaded, so that the load runs with the longer VP list.
            e.project.n16.append(0x08FFF0);
            e.doc.LoadScript(e.doc.m_strScriptPath);
            const uint32_t id = e.addMap(c.vpaddr, 1, c.mbaddr, 1);
            selectMap(e, id);
            e.edit(c.row, c.value);
            // The reference is taken after the edit and used with no further edit, since an edit
            // may move the objects in their list.
            const _tScriptMapObj& after = *e.doc.FindMapObject(id);
            EXPECT_EQ(after.vplen, c.vplen);
            EXPECT_EQ(after.mblen, c.mblen);
            EXPECT_EQ(e.row(D::kRowVpLen)->GetValue(), QVariant(c.vplen)) << "the row shows what is kept";
            EXPECT_EQ(e.row(D::kRowModbusLen)->GetValue(), QVariant(c.mblen));
            // N32 and N64 objects hold a single VP, so their VP Len row is disabled; its value is
            // still shown as 1.
            EXPECT_EQ(e.row(D::kRowVpLen)->IsEnabled(), c.vpLenEnabled);
            EXPECT_EQ(e.doc.MapBranch()->child(0)->text(), D::MapItemText(after)) << "the tree follows";
            EXPECT_TRUE(e.doc.m_bModified);
        }
}

// A map object over a VP array of more than 255 VPs, its lengths made in
// the grid: saved and read again as made, whatever the export can cut of
// it; only the export says when its Modbus length cannot cover its VPs.
TEST(ScriptGrids, ArraySpansMadeInTheGridAreReadAgainAsMade)
{
    // vplen and mblen are typed into the grid; leftOut is the message expected from the export,
    // empty when the object is exported.
    struct Case {
        int vplen, mblen;
        int pieces; // "relative" elements of the export
        QString leftOut;
    };
    // 300 VPs are more than one element takes, so they become 2 elements, while 255 fit in 1. A
    // Modbus length below the VP length is not refused as such: 300/256 and 255/16 are both
    // exported, and 300/16 is left out.
    const Case cases[] = {
        {300, 300, 2, {}},
        {300, 256, 2, {}},
        {300, 16, 0, "Relative[0x060000,4x:0x0000]:mblen[16] cannot cover vplen[300]!"},
        {255, 16, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.vplen).arg(c.mblen).toStdString());
        // English alone is used here, because the export message is compared word for word.
        Language l(0);
        // Collects the messages in texts. Nothing clears it in this test, so the later comparisons
        // see all that was said since the start of the case.
        Dialogs dialogs;
        Editor e;
        const uint32_t id = e.addMap(0x060000, 1, 0x40000, 1);
        selectMap(e, id);
        // VP Len goes first. With one VP the Modbus length would be cut back to 1, and a later
        // edit of VP Len would set it anew, so the other order would lose the typed value.
        e.edit(D::kRowVpLen, c.vplen);
        e.edit(D::kRowModbusLen, c.mblen);
        ASSERT_EQ(e.doc.FindMapObject(id)->vplen, c.vplen);
        ASSERT_EQ(e.doc.FindMapObject(id)->mblen, c.mblen) << "the grid takes it";
        // The save has to succeed before the load below, which reads the same file back. It gives
        // no message even for 300/16.
        ASSERT_TRUE(e.doc.OnSave());
        EXPECT_TRUE(dialogs.texts.isEmpty()) << dialogs.texts.join('\n').toStdString();

        ASSERT_TRUE(e.doc.LoadScript(e.doc.m_strScriptPath));
        EXPECT_TRUE(dialogs.texts.isEmpty()) << "read without a word: " << dialogs.texts.join('\n').toStdString();
        // An assertion that stops the test, because the next lines index element 0 of the list.
        ASSERT_EQ(e.doc.m_mapObjects.size(), 1) << "kept";
        EXPECT_EQ(e.doc.m_mapObjects[0].vpaddr, 0x060000u);
        EXPECT_EQ(e.doc.m_mapObjects[0].vplen, c.vplen);
        EXPECT_EQ(e.doc.m_mapObjects[0].mblen, c.mblen);
        ASSERT_EQ(e.doc.MapBranch()->rowCount(), 1) << "in the tree";

        // No message is expected up to here, so texts should hold just what the export says: the
        // left-out object first, if there is one, then the path with OK. Leaving an object out
        // does not stop the export.
        e.doc.OnExport();
        QStringList said;
        if (!c.leftOut.isEmpty())
            said << c.leftOut;
        said << e.doc.m_strModbusPath + "    OK";
        EXPECT_EQ(dialogs.texts, said);
        // The blank after the name makes the count take opening tags with attributes, one for each
        // exported piece.
        EXPECT_EQ(scripttest::TextOf(testsupport::readFile(e.doc.m_strModbusPath)).count("<relative "), c.pieces);
        // The next save keeps it too.
        ASSERT_TRUE(e.doc.OnSave());
        // The script file has the whole length, for example 300, and not the pieces: the export's
        // cutting must not reach the document's own objects.
        EXPECT_TRUE(scripttest::TextOf(testsupport::readFile(e.doc.m_strScriptPath))
                        .contains(QStringLiteral("vplen=\"%1\"").arg(c.vplen)));
    }
}

// A Read is tied to a map object by the full Modbus address, type digit included. When the type or
// register of the map changes, the Reads of its start address must change as well, or they would
// point at an address no longer mapped.
TEST(ScriptGrids, ModbusTypeAndAddressMoveTheReadsWithTheMap)
{
    for (int language : {0, 1}) {
        Language l(language);
        Dialogs dialogs;
        Editor e;
        D& d = e.doc;
        const uint32_t id = e.addMap(0x080000, 2, 0x40005, 2);
        // The last argument is the slave: this object has register 9 on slave 4, while the others
        // are on slave 1.
        e.addMap(0x080002, 1, 0x40009, 1, 4);
        const uint32_t read = e.addLogic(scripttest::Read(-1, 0x40005, 2));
        // 0x40006 lies inside the first map's two registers but is not its start address, so this
        // Read must stay where it is.
        const uint32_t other = e.addLogic(scripttest::Read(-1, 0x40006, 1));
        selectMap(e, id);

        // The type is the leading digit of the address: 0x40005 becomes 0x30005, with register
        // 0x0005 unchanged.
        e.edit(D::kRowModbusType, "Input_Reg_3x");
        EXPECT_EQ(d.FindMapObject(id)->mbaddr, 0x30005u) << "the register number stays";
        EXPECT_EQ(d.FindMapObject(id)->mbType, kModbusInputReg);
        EXPECT_EQ(d.FindLogicObject(read)->addr, 0x30005u);
        EXPECT_EQ(d.FindLogicObject(other)->addr, 0x40006u) << "only Reads of the map's own address";
        EXPECT_EQ(e.item(D::kItemLogic, int(read))->text(), D::LogicItemText(*d.FindLogicObject(read)));

        // Typed again in another form (the same text is no change).
        e.edit(D::kRowModbusAddress, "5");
        EXPECT_EQ(dialogs.texts, QStringList{"0x30005 used!"}) << "its own address again";
        e.edit(D::kRowModbusAddress, "0x20");
        EXPECT_EQ(d.FindMapObject(id)->mbaddr, 0x30020u);
        EXPECT_EQ(d.FindLogicObject(read)->addr, 0x30020u);
        // The row shows the address as four hex digits whatever form was typed, here 0x20 as
        // 0x0020.
        EXPECT_EQ(e.row(D::kRowModbusAddress)->GetValue(), QVariant("0x0020"));

        // Another slave may have the same address; this slave may not.
        e.edit(D::kRowModbusType, "Holding_Reg_4x");
        e.edit(D::kRowModbusAddress, "9");
        EXPECT_EQ(d.FindMapObject(id)->mbaddr, 0x40009u) << "slave 4 has 0x40009, this is slave 1";
        e.edit(D::kRowSlaveId, 4);
        // Emptied so that the next check sees just the message of the address edit, without those
        // of the edits before it.
        dialogs.texts.clear();
        e.edit(D::kRowModbusAddress, "0x9");
        EXPECT_EQ(dialogs.texts, QStringList{"0x40009 used!"});
        EXPECT_EQ(e.row(D::kRowModbusAddress)->GetValue(), QVariant("0x0009")) << "the old value shown";
        // A slave ID above 247 is cut to 247, in the object and in the row.
        e.edit(D::kRowSlaveId, 300);
        EXPECT_EQ(d.FindMapObject(id)->slaveID, 247);
        EXPECT_EQ(e.row(D::kRowSlaveId)->GetValue(), QVariant(247));
    }
}

// A map object's VP is exchanged, not just overwritten: the new VP leaves the free list and the
// old one goes back to it. The two lists together must always make up m_allVps, or a VP would be
// lost or offered twice.
TEST(ScriptGrids, VpResourceAndAddressExchangeTheVpWithAFreeOne)
{
    for (int language : {0, 1}) {
        Language l(language);
        Editor e;
        D& d = e.doc;
        const uint32_t id = e.addMap(0x080000, 3, 0x40000, 3);
        selectMap(e, id);
        e.edit(D::kRowVpAddress, "0x080004");
        // The test keeps the tree item and not the id, because the exchange can give the object
        // another key. The key is read from the item again after each edit, and the object pointer
        // is fetched anew with it.
        QStandardItem* item = d.CurrentItem();
        const _tScriptMapObj* o = d.FindMapObject(uint32_t(D::KeyOf(item)));
        ASSERT_NE(o, nullptr) << "the tree item follows the object";
        EXPECT_EQ(o->vpaddr, 0x080004u);
        // The options offer free VPs, so the VP the object now holds is not among them.
        EXPECT_FALSE(e.row(D::kRowVpAddress)->HasOption("0x080004"));
        EXPECT_TRUE(e.row(D::kRowVpAddress)->HasOption("0x080000")) << "the old VP is free again";
        // Each VP is either mapped or free, so the two sizes must add up to the size of the full
        // list.
        EXPECT_EQ(d.m_mapObjects.size() + d.m_freeVps.size(), d.m_allVps.size());

        e.edit(D::kRowVpAddress, "0x080006");
        EXPECT_EQ(d.FindMapObject(uint32_t(D::KeyOf(item)))->vpaddr, 0x080004u) << "no such VP: nothing changes";

        // A change of the resource type picks a VP of that type and sets the lengths again: the 3
        // VPs become 1, and one 32-bit VP takes 2 registers.
        e.edit(D::kRowVpResource, "N32");
        o = d.FindMapObject(uint32_t(D::KeyOf(item)));
        EXPECT_EQ(o->type, kScriptN32);
        EXPECT_EQ(o->vpaddr, 0x020000u) << "the first free N32 VP";
        EXPECT_EQ(o->vplen, 1);
        EXPECT_EQ(o->mblen, 2);
        EXPECT_FALSE(e.row(D::kRowVpLen)->IsEnabled());
        // Gathers the addresses of the free VPs to show both sides of the exchange: 0x080004 came
        // back and 0x020000 went out.
        QList<uint32_t> free;
        for (const _tScriptMapObj& f : d.m_freeVps)
            free.append(f.vpaddr);
        EXPECT_TRUE(free.contains(0x080004)) << "its N16 VP is free again";
        EXPECT_FALSE(free.contains(0x020000));
    }
}

// The command decides which rows are enabled and where the options of Operation Variable come
// from: mapped Modbus addresses for a Read, project VPs for a Write. The edits build on each
// other, so their order matters.
TEST(ScriptGrids, LogicRowsFollowTheCommand)
{
    for (int language : {0, 1}) {
        Language l(language);
        Dialogs dialogs;
        Editor e;
        D& d = e.doc;
        // These two maps supply the options of the Read: registers 0x0010 and 0x0011 from the
        // first, coils 0x0004 to 0x0006 from the second.
        e.addMap(0x080000, 2, 0x40010, 2);
        e.addMap(0x080002, 1, 0x00004, 3);
        const uint32_t id = e.addLogic(scripttest::Command(kScriptBLCtrl, -1, kValueConst, 5, 0));
        e.select(D::kItemLogic, int(id));
        EXPECT_FALSE(e.row(D::kRowOperationVariable)->IsEnabled());
        EXPECT_TRUE(e.row(D::kRowOperationValue)->IsEnabled());
        EXPECT_FALSE(e.row(D::kRowModbusLen)->IsEnabled());

        e.edit(D::kRowPerformOperation, "Read");
        // Looked up after each edit: an edit may move the list.
        const auto o = [&] { return d.FindLogicObject(id); };
        EXPECT_EQ(o()->cmd, kScriptRead);
        EXPECT_EQ(e.row(D::kRowOperationVariable)->GetOptions(),
                  (QStringList{"4x:0x0010", "4x:0x0011", "0x:0x0004", "0x:0x0005", "0x:0x0006"}));
        EXPECT_EQ(o()->addr, 0x40010u) << "the first register";
        EXPECT_TRUE(e.row(D::kRowSlaveId)->IsEnabled());
        EXPECT_FALSE(e.row(D::kRowOperationValue)->IsEnabled());

        // Coil 7 is one past the mapped coils 4 to 6, so it is refused and the object keeps its
        // address. Coil 6, the last mapped one, is taken below.
        e.edit(D::kRowOperationVariable, "0x:0x0007");
        EXPECT_EQ(dialogs.texts, QStringList{"0x00007 not exist!"});
        EXPECT_EQ(o()->addr, 0x40010u);
        EXPECT_EQ(e.row(D::kRowOperationVariable)->GetValue(), QVariant("4x:0x0010")) << "the old address shown";
        e.edit(D::kRowOperationVariable, "0x:0x0006");
        EXPECT_EQ(o()->addr, 0x00006u);

        e.edit(D::kRowPerformOperation, "Write");
        EXPECT_EQ(o()->addr, 0x020000u) << "the first project VP";
        EXPECT_FALSE(e.row(D::kRowOperationVariable)->IsAllowEdit());
        EXPECT_EQ(e.row(D::kRowOperationVariable)->GetOptionCount(), 10);
        EXPECT_FALSE(e.row(D::kRowVpLen)->IsEnabled()) << "a constant operand";
        // With a variable operand the value is a VP, which starts at the first project VP, and VP
        // Len now counts for something, so its row is enabled.
        e.edit(D::kRowOperationValueType, "variable");
        EXPECT_EQ(o()->value_type, kValueVariable);
        EXPECT_EQ(o()->vpaddr_val, 0x020000u);
        EXPECT_TRUE(e.row(D::kRowVpLen)->IsEnabled());
        // The same upper limit of 1366 holds here as for the length of a map object.
        e.edit(D::kRowVpLen, 2000);
        EXPECT_EQ(o()->vplen, 1366);

        e.edit(D::kRowPerformCondition, ">=");
        EXPECT_EQ(o()->condition, kConditionGreaterEqual);
        EXPECT_TRUE(e.row(D::kRowConditionVariable)->IsEnabled());
        e.edit(D::kRowPerformCondition, "about");
        EXPECT_EQ(o()->condition, kConditionGreaterEqual) << "not a condition: unchanged";
        EXPECT_EQ(e.row(D::kRowPerformCondition)->GetValue(), QVariant(">="));
        e.edit(D::kRowConditionVariable, "0x080004");
        // 5000000000 is beyond 32 bits (4294967295 at most), so this fails if the value passes
        // through a 32-bit type on its way.
        e.edit(D::kRowConditionValue, "5000000000");
        EXPECT_EQ(o()->vpaddr_condition, 0x080004u);
        EXPECT_EQ(o()->value_condition, INT64_C(5000000000));
        // Back to a constant first: with a variable operand the Operation Value row is read as a
        // VP and not as a number.
        e.edit(D::kRowOperationValueType, "const");
        e.edit(D::kRowOperationValue, "-12");
        EXPECT_EQ(o()->constValue, -12);
        // A label is cut to 127 characters, not refused.
        e.edit(D::kRowLabel, QString(200, u'x'));
        EXPECT_EQ(o()->label.size(), 127);
        EXPECT_EQ(e.item(D::kItemLogic, int(id))->text(), D::LogicItemText(*o()));
    }
}

// A VP typed into the VP cells of a map object and of a logic object as
// people type it: a Chinese input method's full-width forms are the VP
// they show, spaces and a line end around it aside; the object and
// Script.xml hold that VP. A text the cells do not read as a VP keeps
// their own rules: "VP Address" takes only a free VP of the object's type.
TEST(ScriptGrids, AVpTypedInFullWidthFormsIsTheVpItShows)
{
    Editor e;
    D& d = e.doc;
    const uint32_t map = e.addMap(0x080000, 2, 0x40010, 2);
    // A Write with a variable operand, so that Operation Value takes a VP in the last case.
    const uint32_t logic = e.addLogic(scripttest::Command(kScriptWrite, -1, kValueVariable, 5, 0));
    // The cases run in order on one editor and build on each other: the map goes from 0x080000 to
    // 0x080004 and 0x080010, and the third text leaves it at 0x080010.
    const struct {
        bool onMap;
        D::GridRow row;
        const char* typed;
        uint32_t vp;
        const char* attribute;
    } cases[] = {
        {true, D::kRowVpAddress, "０ｘ０８０００４", 0x080004, "vpaddr=\"0x080004\""},
        {true, D::kRowVpAddress, "\u3000０Ｘ０８００１０\r\n", 0x080010, "vpaddr=\"0x080010\""},
        {true, D::kRowVpAddress, "０ｘ０８００ＦＦ", 0x080010, "vpaddr=\"0x080010\""}, // no free VP: unchanged
        {false, D::kRowConditionVariable, "０ｘ０８０００ａ", 0x08000A, "vpaddr_condition=\"0x08000a\""},
        {false, D::kRowConditionVariable, " 0x080004\n", 0x080004, "vpaddr_condition=\"0x080004\""},
        {false, D::kRowOperationValue, "０ｘ０２００００", 0x020000, "vpaddr_val=\"0x020000\""},
    };
    // The tree item follows the map object as its VP is exchanged.
    QStandardItem* mapItem = e.item(D::kItemMap, int(map));
    ASSERT_NE(mapItem, nullptr);
    e.select(D::kItemLogic, int(logic));
    // A condition is chosen first, since Condition Variable belongs to a command that has one.
    e.edit(D::kRowPerformCondition, ">=");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The map is selected through its item, because its id may change with the VP; the logic
        // object keeps its id.
        if (c.onMap)
            e.select(mapItem);
        else
            e.select(D::kItemLogic, int(logic));
        e.edit(c.row, QString::fromUtf8(c.typed));
        uint32_t held = 0;
        if (c.onMap) {
            const _tScriptMapObj* o = d.FindMapObject(uint32_t(D::KeyOf(mapItem)));
            ASSERT_NE(o, nullptr);
            held = o->vpaddr;
        } else {
            const _tScriptLgcObj* o = d.FindLogicObject(logic);
            ASSERT_NE(o, nullptr);
            // The row typed into decides which of the two VP fields of the logic object must hold
            // the value.
            held = c.row == D::kRowConditionVariable ? o->vpaddr_condition : o->vpaddr_val;
        }
        EXPECT_EQ(held, c.vp);
        // The XML is taken from memory, so no save is needed. Case is ignored below because hex
        // digits may be written either way, as in 0x08000a and 0x08000A.
        const QString xml = scripttest::TextOf(d.ScriptXmlBytes());
        EXPECT_TRUE(xml.contains(QLatin1String(c.attribute), Qt::CaseInsensitive)) << c.attribute << "\n"
                                                                                  << xml.toStdString();
    }
}

// An edit of a section's page number moves all its commands to the new page and frees the old
// number. A number that is in use or not in the project is refused with a message.
TEST(ScriptGrids, SectionRenumbering)
{
    for (int language : {0, 1}) {
        Language l(language);
        Dialogs dialogs;
        Editor e;
        D& d = e.doc;
        e.addLogic(scripttest::Command(kScriptBLCtrl, 3, kValueConst, 1, 0));
        e.addLogic(scripttest::Command(kScriptBLCtrl, 3, kValueConst, 2, 0));
        e.addLogic(scripttest::Command(kScriptBLCtrl, 5, kValueConst, 3, 0));
        e.select(D::kItemPage, 3);

        // "03" differs from the shown text but is the same page 3, so it counts as an edit and is
        // refused as used, even by the section itself.
        e.edit(D::kRowOperationPage, "03");
        EXPECT_EQ(dialogs.texts, QStringList{"Page[3] used!"});
        e.edit(D::kRowOperationPage, "5");
        e.edit(D::kRowOperationPage, "12");
        EXPECT_EQ(dialogs.texts, (QStringList{"Page[3] used!", "Page[5] used!", "Page[12] not exist!"}));
        EXPECT_EQ(e.row(D::kRowOperationPage)->GetValue(), QVariant("3"));

        // Both commands of page 3 go to page 1 together, which the page list further down shows as
        // 1, 1, 0.
        e.edit(D::kRowOperationPage, "1");
        EXPECT_EQ(e.childTexts(d.LogicBranch()), (QStringList{"Global", "Page[1]", "Page[5]"}));
        e.select(D::kItemPage, 5);
        e.edit(D::kRowOperationPage, "0");
        EXPECT_EQ(e.childTexts(d.LogicBranch()), (QStringList{"Global", "Page[1]", "Page[0]"}))
            << "a renumbered section keeps its place";
        QList<int> pages;
        for (const _tScriptLgcObj& o : d.m_logicObjects)
            pages.append(o.page);
        EXPECT_EQ(pages, (QList<int>{1, 1, 0}));
        // The free list must follow the renumbering: the number given up goes in and the number
        // taken comes out.
        EXPECT_NE(CScriptModel::FindPageEntry(d.m_freePages, 3), nullptr) << "page 3 is free for a later Add";
        EXPECT_EQ(CScriptModel::FindPageEntry(d.m_freePages, 1), nullptr);
        // The file keeps the tree's order of the sections.
        ASSERT_TRUE(d.OnSave());
        const QString saved = scripttest::TextOf(testsupport::readFile(d.m_strScriptPath));
        // Page 1 comes before page 0 in the file, so the sections are not sorted by number when
        // saved.
        EXPECT_LT(saved.indexOf("PageNo=\"1\""), saved.indexOf("PageNo=\"0\""));
    }
}

TEST(ScriptGrids, SettingsAreClampedAndTheDefaultSlaveCascades)
{
    struct Case {
        D::GridRow row;
        int value;
        int kept;
    };
    // Values on both sides of the limits: Interval 50 is raised to 100 and 70000 cut to 65535,
    // while RTC calibration 10000 stays and 10001 is cut to it.
    const Case cases[] = {
        {D::kRowInterval, 50, 100},      {D::kRowInterval, 70000, 65535}, {D::kRowRtcCalibration, 10000, 10000},
        {D::kRowRtcCalibration, 10001, 10000}, {D::kRowCommandInterval, 0, 1}, {D::kRowDefaultSlaveId, 0, 1},
    };
    for (int language : {0, 1}) {
        Language l(language);
        for (const Case& c : cases) {
            // A new editor for each case, so that no value is left over from the case before.
            Editor e;
            e.select(D::kItemRoot);
            e.edit(c.row, c.value);
            EXPECT_EQ(e.row(c.row)->GetValue(), QVariant(c.kept)) << c.row << " " << c.value;
        }
        Editor e;
        D& d = e.doc;
        // One map is on the default slave 1 and the other on slave 2. Objects that had the old
        // default follow it to 3; the one on slave 2 keeps its own.
        const uint32_t one = e.addMap(0x080000, 1, 0x40000, 1, 1);
        const uint32_t two = e.addMap(0x080002, 1, 0x40001, 1, 2);
        _tScriptLgcObj r = scripttest::Read(-1, 0x40000, 1);
        const uint32_t read = e.addLogic(r);
        e.select(D::kItemRoot);
        e.edit(D::kRowDefaultSlaveId, 3);
        EXPECT_EQ(d.m_config.SlaveID, 3);
        EXPECT_EQ(d.FindMapObject(one)->slaveID, 3);
        EXPECT_EQ(d.FindMapObject(two)->slaveID, 2);
        EXPECT_EQ(d.FindLogicObject(read)->slaveID, 3);
        EXPECT_EQ(d.MapBranch()->child(0)->text(), "Relative[0x080000,4x:0x0000],vplen[1],mblen[1],slaveID[3]");
        EXPECT_TRUE(d.RootItem()->text().endsWith("*(Interval=100,SlaveID=3,EnRTC=0,CmdInTime=2)"));
        // The setting and the objects changed with it go back in a single undo, so they can never
        // be left half changed.
        d.Undo();
        EXPECT_EQ(d.FindMapObject(one)->slaveID, 1) << "one undo step";
        EXPECT_EQ(d.m_config.SlaveID, 1);
    }
}

// Filling the grid for an object also corrects its lengths, so merely selecting an object with bad
// values changes the document. That must count as an edit, with the modified flag and an undo
// step, or the correction would go unsaved.
TEST(ScriptGrids, AFillThatCorrectsAnObjectReadFromAFileIsAnEdit)
{
    Editor e;
    D& d = e.doc;
    // Both lengths are 0 in the file. The load takes them without marking the document; the
    // correction to 1 comes with the selection.
    ASSERT_TRUE(testsupport::writeFile(d.m_strScriptPath, "<Modbus><config><relative vpaddr=\"0x080000\" vplen=\"0\" "
                                                          "slaveID=\"1\" mbaddr=\"0x40000\" mblen=\"0\"/></config>"
                                                          "<global/></Modbus>"));
    d.LoadScript(d.m_strScriptPath);
    ASSERT_FALSE(d.m_bModified);
    e.select(D::kItemMap, int(d.m_mapObjects[0].id));
    EXPECT_EQ(d.m_mapObjects[0].vplen, 1);
    EXPECT_EQ(d.m_mapObjects[0].mblen, 1);
    EXPECT_TRUE(d.m_bModified) << "the corrected object is to be saved";
    EXPECT_TRUE(d.CanUndo());

    // An object the fill leaves as it is changes nothing.
    ASSERT_TRUE(d.OnSave());
    // Another item is selected first, so that selecting the map again fills its grid once more,
    // this time with nothing to correct.
    e.select(D::kItemMapBranch);
    e.select(D::kItemMap, int(d.m_mapObjects[0].id));
    EXPECT_FALSE(d.m_bModified);
}

TEST(ScriptGrids, EachItemKindHasItsTableAndTheGridIsShownAgainOnRequest)
{
    for (int language : {0, 1}) {
        Language l(language);
        Editor e;
        D& d = e.doc;
        const uint32_t id = e.addMap(0x080000, 1, 0x40000, 1);
        e.select(D::kItemRoot);
        EXPECT_EQ(d.CurrentGridKind(), D::kGridSettings);
        EXPECT_FALSE(e.row(D::kRowReadMode)->IsVisible()) << "kept as the file has it, not shown";
        EXPECT_FALSE(d.m_grid.IsMarkModifiedProperties()) << "changed values are not bold";
        e.select(D::kItemMap, int(id));
        EXPECT_EQ(d.CurrentGridKind(), D::kGridMap);
        EXPECT_EQ(e.row(D::kRowGroupMapping)->GetName(), theApp.m_Multilingual.Dialog(226));
        EXPECT_EQ(e.row(D::kRowVpResource)->GetOptionCount(), 4);
        EXPECT_EQ(e.row(D::kRowModbusType)->GetOptionCount(), 4);
        // row gives null for a row that the current table does not have, so the map's table has no
        // Operation Page.
        EXPECT_EQ(e.row(D::kRowOperationPage), nullptr);
        e.select(D::kItemGlobal, kScriptGlobalSection);
        EXPECT_EQ(d.CurrentGridKind(), D::kGridEmpty);

        // Changed behind the grid's back, shown when asked.
        e.select(D::kItemMap, int(id));
        // The field is written directly, past the grid, so the row still shows 1 until
        // RefreshAfterEdit fills it again from the object.
        d.FindMapObject(id)->slaveID = 9;
        EXPECT_EQ(e.row(D::kRowSlaveId)->GetValue(), QVariant(1));
        d.RefreshAfterEdit();
        EXPECT_EQ(e.row(D::kRowSlaveId)->GetValue(), QVariant(9));
    }
}

} // namespace script_grids_test
