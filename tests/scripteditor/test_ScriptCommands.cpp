// The script editor's editing commands on the document: Add in its seven
// cases, Delete, Move, Sort, Copy and Paste of objects and sections, Clear
// all, and the undo and redo of each.
#include "ScriptEditorTestSupport.h"

#include <gtest/gtest.h>

namespace script_commands_test {

using scripteditortest::Dialogs;
using scripteditortest::Editor;
using scripteditortest::Language;
using D = CScriptDocument;

namespace {

// Addresses in list order, so a comparison checks the order of the map objects as well as their
// presence.
QList<uint32_t> mapAddresses(const D& d)
{
    QList<uint32_t> out;
    for (const _tScriptMapObj& o : d.m_mapObjects)
        out.append(o.vpaddr);
    return out;
}

// The logic objects of all sections share one list, and a section is told by the page field (-1
// for Global). Objects of different sections can therefore lie mixed in the result.
QList<int> logicPages(const D& d)
{
    QList<int> out;
    for (const _tScriptLgcObj& o : d.m_logicObjects)
        out.append(o.page);
    return out;
}

// The constants serve as name tags: the tests give each object a value of its own and follow it
// through moves and pastes.
QList<int64_t> logicValues(const D& d)
{
    QList<int64_t> out;
    for (const _tScriptLgcObj& o : d.m_logicObjects)
        out.append(o.constValue);
    return out;
}

// Condition, target VP and type are the same for all these objects, so the value and the page are
// what tells them apart.
_tScriptLgcObj constWrite(int page, int64_t value)
{
    return scripttest::Command(kScriptWrite, page, kValueConst, value, 0, 0x080002);
}

} // namespace

TEST(ScriptCommands, AddOnTheMapBranchTakesTheLowestFreeHoldingRegister)
{
    Editor e;
    D& d = e.doc;
    // The two objects use up N16 VPs 0x080002 and 0x080004 and registers 0x40000 and 0x40001,
    // which leaves 0x080000 and 0x40002 as the lowest free ones.
    e.addMap(0x080002, 1, 0x40000, 1);
    e.addMap(0x080004, 1, 0x40001, 1);
    e.select(D::kItemMapBranch);
    d.OnAddObject();
    ASSERT_EQ(d.m_mapObjects.size(), 3);
    const _tScriptMapObj& added = d.m_mapObjects.last();
    EXPECT_EQ(added.vpaddr, 0x080000u) << "the first free N16 VP";
    EXPECT_EQ(added.mbaddr, 0x40002u);
    EXPECT_EQ(added.mbType, kModbusHoldingReg);
    EXPECT_EQ(added.slaveID, 1);
    EXPECT_EQ(added.mblen, 1);
    EXPECT_EQ(added.mblenMax, 1);
    EXPECT_EQ(d.MapBranch()->rowCount(), 3);
    EXPECT_EQ(d.MapBranch()->child(2)->text(), "Relative[0x080000,4x:0x0002],vplen[1],mblen[1],slaveID[1]");
    EXPECT_EQ(D::KindOf(d.CurrentItem()), D::kItemMapBranch) << "not selected";
    // addMap changes the model directly and leaves this flag alone, so it is the Add command that
    // set it.
    EXPECT_TRUE(d.m_bModified);
}

// Unlike Add on the branch, this one inserts behind the selected object and derives the Modbus
// address from the VP's place in the project, not from what is free.
TEST(ScriptCommands, AddOnAMapObjectTakesTheLowestFreeVpAndItsPlace)
{
    Editor e;
    D& d = e.doc;
    const uint32_t first = e.addMap(0x080000, 1, 0x40002, 1);
    e.addMap(0x080002, 1, 0x40000, 1);
    e.select(D::kItemMap, int(first));
    d.OnAddObject();
    ASSERT_EQ(d.m_mapObjects.size(), 3);
    // Index 1 is right behind the selected object, which pushes the other one to index 2.
    const _tScriptMapObj& added = d.m_mapObjects[1];
    EXPECT_EQ(added.vpaddr, 0x020000u) << "the lowest free VP, of any type";
    EXPECT_EQ(added.type, kScriptN32);
    // 0x020000 is the first VP of the project and so gets the first register, although the second
    // map object already lies on 0x40000.
    EXPECT_EQ(added.mbaddr, 0x40000u) << "its place in the project's VPs, even when used";
    // A 32-bit VP fills two 16-bit registers.
    EXPECT_EQ(added.mblen, 2);
    EXPECT_EQ(d.MapBranch()->child(1)->text(), D::MapItemText(added));
    EXPECT_EQ(D::KeyOf(d.CurrentItem()), int(added.id)) << "the new object is selected";
    EXPECT_EQ(d.SelectedKind(), SNK_MAP_OBJECT);
}

TEST(ScriptCommands, AddOnTheLogicBranchTakesTheLowestFreePageInOrder)
{
    Editor e;
    D& d = e.doc;
    // Pages 0 and 4 get sections without objects, leaving 1, 2, 3 and 5 free. The first Add takes
    // 1, and its section is placed by number between 0 and 4.
    d.UsePage(0);
    d.UsePage(4);
    d.RebuildTree();
    e.select(D::kItemLogicBranch);
    d.OnAddObject();
    EXPECT_EQ(e.childTexts(d.LogicBranch()), (QStringList{"Global", "Page[0]", "Page[1]", "Page[4]"}));
    // These take pages 2, 3 and 5, so the branch holds Global and all six pages of the project: 7
    // rows.
    for (int i = 0; i < 3; ++i)
        d.OnAddObject();
    EXPECT_EQ(d.LogicBranch()->rowCount(), 7);
    EXPECT_TRUE(d.m_freePages.isEmpty());
    const auto before = d.m_usedPages;
    d.OnAddObject();
    EXPECT_EQ(d.m_usedPages, before) << "every page has a section";
}

// Add on a section appends to it and leaves the selection alone; Add on an object inserts right
// behind it and selects the new one.
TEST(ScriptCommands, AddLogicObjectsInSections)
{
    struct Case {
        const char* what;
        int kind;
        // For a logic object this is an index into ids below, since the real id exists only after
        // the object is added. For a section it is the page, -1 being Global.
        int key;   // selected item
        int page;  // the new object's section
        // The list starts as global 1, page 2's object, global 3. Behind the first is index 1,
        // behind the second index 2, and an append gives index 3.
        int index; // its place in the logic list
        bool selected;
    };
    const Case cases[] = {
        {"on Global", D::kItemGlobal, -1, -1, 3, false},
        {"after a global object", D::kItemLogic, 0, -1, 1, true},
        {"on a page section", D::kItemPage, 2, 2, 3, false},
        {"after an object of a page", D::kItemLogic, 1, 2, 2, true},
    };
    for (const Case& c : cases) {
        // A new editor per case keeps the starting list and the ids the same for all four.
        Editor e;
        D& d = e.doc;
        e.addMap(0x080004, 2, 0x40010, 2);
        // Added second but with the lower Modbus address, so 0x40003 with length 5 proves that the
        // address decides and not the order of adding.
        e.addMap(0x080002, 1, 0x40003, 5);
        const uint32_t ids[] = {e.addLogic(constWrite(-1, 1)), e.addLogic(constWrite(2, 2)),
                                e.addLogic(constWrite(-1, 3))};
        e.select(c.kind, c.kind == D::kItemLogic ? int(ids[c.key]) : c.key);
        d.OnAddObject();
        ASSERT_EQ(d.m_logicObjects.size(), 4) << c.what;
        const _tScriptLgcObj& o = d.m_logicObjects[c.index];
        EXPECT_EQ(o.page, c.page) << c.what;
        EXPECT_EQ(o.cmd, kScriptRead) << c.what;
        EXPECT_EQ(o.condition, kConditionAlways) << c.what;
        EXPECT_EQ(o.addr, 0x40003u) << c.what << ": the lowest Modbus address of the map objects";
        EXPECT_EQ(o.mblen, 5) << c.what;
        EXPECT_EQ(o.vpaddr_condition, 0x020000u) << c.what << ": the project's lowest VP";
        EXPECT_EQ(o.slaveID, 1) << c.what;
        // Logic ids count up as objects are added, so the fourth object gets this id wherever it
        // is placed.
        EXPECT_EQ(o.id, 10003u) << c.what;
        QStandardItem* item = e.item(D::kItemLogic, int(o.id));
        ASSERT_NE(item, nullptr) << c.what;
        EXPECT_EQ(D::KeyOf(item->parent()), c.page) << c.what;
        EXPECT_EQ(d.CurrentItem() == item, c.selected) << c.what;
        // The row counts within the section, not in the whole list: behind the first global object
        // it is row 1, in front of the other global one.
        if (c.selected)
            EXPECT_EQ(item->row(), e.item(D::kItemLogic, int(ids[c.key]))->row() + 1) << c.what;
        else
            EXPECT_EQ(item->row(), item->parent()->rowCount() - 1) << c.what;
    }
}

TEST(ScriptCommands, DeleteOfObjectsAndSections)
{
    Editor e;
    D& d = e.doc;
    const uint32_t map = e.addMap(0x080000, 1, 0x40000, 1);
    const uint32_t global = e.addLogic(constWrite(-1, 1));
    e.addLogic(constWrite(3, 2));
    e.addLogic(constWrite(3, 3));
    const uint32_t onFour = e.addLogic(constWrite(4, 4));

    // The root, the two branches and Global are fixed parts of the tree, so Delete on them must
    // change neither the script nor the modified flag.
    for (int kind : {int(D::kItemRoot), int(D::kItemMapBranch), int(D::kItemLogicBranch), int(D::kItemGlobal)}) {
        e.select(kind, -1);
        d.OnDelete();
    }
    EXPECT_FALSE(d.m_bModified) << "nothing to delete";
    EXPECT_EQ(d.m_logicObjects.size(), 4);

    e.select(D::kItemMap, int(map));
    d.OnDelete();
    EXPECT_TRUE(d.m_mapObjects.isEmpty());
    // The small project has 10 VPs in all, and none is mapped any more.
    EXPECT_EQ(d.m_freeVps.size(), 10) << "its VP is free again";
    EXPECT_EQ(d.MapBranch()->rowCount(), 0);
    EXPECT_EQ(D::KindOf(d.CurrentItem()), D::kItemMapBranch) << "the selection moved to the parent";

    e.select(D::kItemLogic, int(global));
    d.OnDelete();
    EXPECT_EQ(e.item(D::kItemLogic, int(global)), nullptr);

    // Deleting a section takes its objects along: values 2 and 3 go with page 3, and the object on
    // page 4 is all that is left.
    e.select(D::kItemPage, 3);
    d.OnDelete();
    EXPECT_EQ(logicPages(d), QList<int>{4});
    EXPECT_EQ(d.SectionItem(3), nullptr);
    EXPECT_NE(CScriptModel::FindPageEntry(d.m_freePages, 3), nullptr) << "page 3 is free again";
    EXPECT_EQ(D::KindOf(d.CurrentItem()), D::kItemPage) << "the next section is selected";
    EXPECT_NE(e.item(D::kItemLogic, int(onFour)), nullptr);
}

// A move exchanges two objects of one section in the shared list; objects of other sections
// between them keep their places.
TEST(ScriptCommands, MoveSwapsWithTheNeighbourOfTheSameSection)
{
    Editor e;
    D& d = e.doc;
    const uint32_t a = e.addLogic(constWrite(-1, 1));
    e.addLogic(constWrite(2, 2));
    e.addLogic(constWrite(2, 3));
    const uint32_t b = e.addLogic(constWrite(-1, 4));

    e.select(D::kItemLogic, int(a));
    d.OnMoveUp();
    EXPECT_FALSE(d.m_bModified) << "the first stays first";
    e.select(D::kItemLogic, int(b));
    d.OnMoveDown();
    EXPECT_FALSE(d.m_bModified) << "the last stays last";

    // The object with value 4 at index 3 trades places with its global neighbour at index 0, so 1,
    // 2, 3, 4 becomes 4, 2, 3, 1.
    d.OnMoveUp();
    EXPECT_EQ(logicValues(d), (QList<int64_t>{4, 2, 3, 1})) << "across the page's objects between them";
    EXPECT_EQ(e.childTexts(d.SectionItem(-1)).first(), D::LogicItemText(d.m_logicObjects[0]));
    EXPECT_EQ(D::KeyOf(d.CurrentItem()), int(b)) << "the selection follows the moved object";
    EXPECT_EQ(d.CurrentItem()->row(), 0);
    EXPECT_TRUE(d.m_bModified);

    // Saved and read back in the new order.
    ASSERT_TRUE(d.OnSave());
    Editor back;
    back.doc.m_strScriptPath = d.m_strScriptPath;
    back.doc.LoadScript(d.m_strScriptPath);
    // The file groups objects by section, Global first, so the mixed list 4, 2, 3, 1 comes back as
    // 4, 1 and then 2, 3. The order inside each section is what survives a save.
    EXPECT_EQ(logicValues(back.doc), (QList<int64_t>{4, 1, 2, 3}));

    // Map objects move the same way; sections do not move.
    const uint32_t m1 = e.addMap(0x080000, 1, 0x40000, 1);
    e.addMap(0x080002, 1, 0x40001, 1);
    e.select(D::kItemMap, int(m1));
    d.OnMoveDown();
    EXPECT_EQ(mapAddresses(d), (QList<uint32_t>{0x080002, 0x080000}));
    e.select(D::kItemPage, 2);
    d.OnMoveUp();
    EXPECT_EQ(e.childTexts(d.LogicBranch()), (QStringList{"Global", "Page[2]"}));
}

TEST(ScriptCommands, SortOrdersMapObjectsByVpAndLeavesASortedScriptAlone)
{
    Editor e;
    D& d = e.doc;
    e.addMap(0x080000, 1, 0x40000, 1);
    e.addMap(0x080004, 1, 0x40001, 1);
    // The objects are already in order, so the sort must leave neither a modified mark nor an undo
    // step behind.
    d.OnSortMapObjects();
    EXPECT_FALSE(d.m_bModified);
    EXPECT_FALSE(d.CanUndo());

    const uint32_t low = e.addMap(0x020000, 1, 0x40002, 2);
    e.addMap(0x080002, 1, 0x40004, 1);
    // This object is third in the list and moves to row 0, so the selection has to follow its id
    // and not its row.
    e.select(D::kItemMap, int(low));
    d.OnSortMapObjects();
    EXPECT_EQ(mapAddresses(d), (QList<uint32_t>{0x020000, 0x080000, 0x080002, 0x080004}));
    EXPECT_TRUE(d.m_bModified);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.MapBranch()->child(i)->text(), D::MapItemText(d.m_mapObjects[i]));
    EXPECT_EQ(D::KeyOf(d.CurrentItem()), int(low)) << "the selection stays with its object";
    EXPECT_EQ(d.CurrentItem()->row(), 0);
}

TEST(ScriptCommands, CopyAndPasteOfLogicObjects)
{
    Editor e;
    D& d = e.doc;
    const uint32_t map = e.addMap(0x080000, 1, 0x40000, 1);
    const uint32_t a = e.addLogic(constWrite(-1, 1));
    const uint32_t b = e.addLogic(constWrite(2, 2));

    e.select(D::kItemMap, int(map));
    d.OnCopy();
    e.select(D::kItemLogic, int(b));
    // The paste target is a logic object, which would take a copied logic object, so the unchanged
    // count is due to what was copied.
    d.OnPaste();
    EXPECT_EQ(d.m_logicObjects.size(), 2) << "a map object is not copied";

    e.select(D::kItemLogic, int(a));
    d.OnCopy();
    e.select(D::kItemLogic, int(b));
    d.OnPaste();
    d.OnPaste();
    ASSERT_EQ(logicValues(d), (QList<int64_t>{1, 2, 1, 1}));
    EXPECT_EQ(logicPages(d), (QList<int>{-1, 2, 2, 2})) << "the copies take the selected object's section";
    // The last object has the newest id, so the second paste landed behind the first copy and not
    // between it and the selected object.
    EXPECT_EQ(d.m_logicObjects[3].id, 10003u);
    EXPECT_EQ(e.childTexts(d.SectionItem(2)).size(), 3);

    e.select(D::kItemGlobal, -1);
    d.OnPaste();
    EXPECT_EQ(logicPages(d).last(), -1) << "appended to the selected section";
    EXPECT_EQ(d.SectionItem(-1)->rowCount(), 2);

    // A copied object that is gone pastes nothing.
    e.select(D::kItemLogic, int(a));
    // Copy holds on to the object and not to a snapshot of its content, so deleting the original
    // leaves nothing to paste.
    d.OnDelete();
    e.select(D::kItemPage, 2);
    const qsizetype count = d.m_logicObjects.size();
    d.OnPaste();
    EXPECT_EQ(d.m_logicObjects.size(), count);
}

TEST(ScriptCommands, CopyAndPasteOfSections)
{
    Editor e;
    D& d = e.doc;
    e.addLogic(constWrite(3, 1));
    e.addLogic(constWrite(-1, 9));
    e.addLogic(constWrite(3, 2));
    const uint32_t onFive = e.addLogic(constWrite(5, 5));
    e.select(D::kItemPage, 3);
    d.OnCopy();

    d.OnPaste();
    // Object 0 is on page 3 itself, so this is the copied section again, reached through one of
    // its objects.
    e.select(D::kItemLogic, int(e.doc.m_logicObjects[0].id));
    d.OnPaste();
    EXPECT_EQ(d.m_logicObjects.size(), 4) << "nothing is pasted onto the section it came from";
    EXPECT_FALSE(d.m_bModified);

    e.select(D::kItemLogic, int(onFive));
    d.OnPaste();
    // Values 1 and 2 of page 3 are appended in their order. The 9 lying between them in the list
    // belongs to Global and is not copied.
    EXPECT_EQ(logicValues(d), (QList<int64_t>{1, 9, 2, 5, 1, 2}));
    EXPECT_EQ(logicPages(d), (QList<int>{3, -1, 3, 5, 5, 5}));
    EXPECT_EQ(e.childTexts(d.SectionItem(5)).size(), 3);

    e.select(D::kItemGlobal, -1);
    d.OnPaste();
    EXPECT_EQ(logicPages(d).mid(6), (QList<int>{-1, -1}));

    // On the root: a new section on the lowest free page.
    e.select(D::kItemRoot);
    d.OnPaste();
    ASSERT_NE(d.SectionItem(0), nullptr);
    EXPECT_EQ(e.childTexts(d.LogicBranch()), (QStringList{"Global", "Page[0]", "Page[3]", "Page[5]"}));
    EXPECT_EQ(d.SectionItem(0)->rowCount(), 2);
    // Two objects each went to page 5 and to Global, so the new section's pair starts at index 8.
    // Page 0 was the lowest page without a section.
    EXPECT_EQ(logicPages(d).mid(8), (QList<int>{0, 0}));
    EXPECT_TRUE(d.m_bModified);
}

TEST(ScriptCommands, ClearAllAsksAndKeepsTheSettings)
{
    Language english(0);
    // Put in place before any command runs, because Clear all asks through a message box that the
    // hook has to answer.
    Dialogs dialogs;
    Editor e;
    D& d = e.doc;
    e.addMap(0x080000, 1, 0x40000, 1);
    e.addLogic(constWrite(2, 1));
    // A value other than the default 100, so that the root text at the end shows the settings were
    // kept and not reset.
    d.m_config.interval = 500;
    dialogs.answer = IDCANCEL;
    d.OnClearAll();
    EXPECT_EQ(d.m_mapObjects.size(), 1);
    ASSERT_EQ(dialogs.texts, QStringList{"Clear Current Script Content ?"});
    EXPECT_EQ(dialogs.types[0], UINT(MB_OKCANCEL | MB_ICONQUESTION));

    dialogs.answer = IDOK;
    d.OnClearAll();
    EXPECT_TRUE(d.m_mapObjects.isEmpty());
    EXPECT_TRUE(d.m_logicObjects.isEmpty());
    EXPECT_TRUE(d.m_usedPages.isEmpty());
    // All 10 VPs and 6 pages of the project are free again, so nothing cleared still holds one.
    EXPECT_EQ(d.m_freeVps.size(), 10);
    EXPECT_EQ(d.m_freePages.size(), 6);
    EXPECT_EQ(d.RootItem()->text(), "Script*(Interval=500,SlaveID=1,EnRTC=0,CmdInTime=2)");
}

TEST(ScriptCommands, EveryEditIsUndoneAndRedone)
{
    // The default answer is OK, which lets the Clear all among the commands go through.
    Dialogs dialogs;
    Editor e;
    D& d = e.doc;
    e.addMap(0x080000, 1, 0x40000, 1);
    const QByteArray start = d.ScriptXmlBytes();
    // The plus turns each lambda into a plain function pointer. Lambdas have types of their own,
    // and auto could not deduce one list type from them.
    const auto commands = {
        +[](Editor& x) { x.select(D::kItemMapBranch); x.doc.OnAddObject(); },
        +[](Editor& x) { x.select(D::kItemLogicBranch); x.doc.OnAddObject(); },
        +[](Editor& x) { x.select(D::kItemGlobal, -1); x.doc.OnAddObject(); },
        +[](Editor& x) { x.select(D::kItemMap, int(x.doc.m_mapObjects[0].id)); x.doc.OnDelete(); },
        +[](Editor& x) { x.select(D::kItemRoot); x.edit(D::kRowInterval, 400); },
        +[](Editor& x) { x.doc.OnClearAll(); },
    };
    QList<QByteArray> states{start};
    for (auto command : commands) {
        command(e);
        states.append(d.ScriptXmlBytes());
        // A command that left the script's XML unchanged would make the undo and redo comparisons
        // below prove nothing.
        EXPECT_NE(states.last(), states[states.size() - 2]);
    }
    // The seven states come from the start and six commands, so this runs from index 5 down to 0.
    // The index is signed because the loop ends at -1.
    for (qsizetype i = states.size() - 2; i >= 0; --i) {
        ASSERT_TRUE(d.CanUndo());
        d.Undo();
        EXPECT_EQ(d.ScriptXmlBytes(), states[i]) << "undo to state " << i;
        // The tree has to follow the model on an undo, which comparing the XML alone would not
        // show.
        EXPECT_EQ(d.MapBranch()->rowCount(), d.m_mapObjects.size());
    }
    EXPECT_FALSE(d.CanUndo());
    EXPECT_FALSE(d.m_bModified) << "back where it was loaded";
    for (qsizetype i = 1; i < states.size(); ++i) {
        d.Redo();
        EXPECT_EQ(d.ScriptXmlBytes(), states[i]) << "redo to state " << i;
    }
    EXPECT_TRUE(d.m_bModified);
    // A save is the new clean state; undo beyond it marks the script again.
    ASSERT_TRUE(d.OnSave());
    // The saved state is the last one, so one step back differs from the file, and the redo
    // returns to exactly what was saved.
    d.Undo();
    EXPECT_TRUE(d.m_bModified);
    d.Redo();
    EXPECT_FALSE(d.m_bModified);
}

} // namespace script_commands_test
