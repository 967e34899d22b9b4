// The script model: the project's VPs and pages as entries, identifiers,
// and the list operations the editor's commands build on.
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace script_model_test {

using scripttest::EmptyScript;
using scripttest::MapObject;
using scripttest::SmallProject;

namespace {

// These tests build a CScriptModel, mostly from the sample project that EmptyScript loads, run
// list operations on it and check the lists afterwards. VP entries and pages move from a free list
// to a used one and back, while logic objects are new records that take their identifier from a
// counter. A map object finds its free VP entry through the identifier both share, so much of the
// checking is about identifiers and list order. Each test makes its own models, so the tests share
// no state and can run in any order.
QList<uint32_t> addressesOf(const QList<_tScriptMapObj>& list)
{
    QList<uint32_t> out;
    for (const _tScriptMapObj& e : list)
        out.append(e.vpaddr);
    return out;
}

// Reduces the logic objects to their identifiers in list order, so that one comparison checks both
// content and position.
QList<uint32_t> idsOf(const QList<_tScriptLgcObj>& list)
{
    QList<uint32_t> out;
    for (const _tScriptLgcObj& o : list)
        out.append(o.id);
    return out;
}

} // namespace

TEST(ScriptModel, StartsWithTheDefaultSettingsAndEmptyLists)
{
    // Constructed directly, without a project, so these are the values the model has before
    // anything is loaded.
    const CScriptModel m;
    EXPECT_EQ(m.m_config.interval, 100);
    EXPECT_EQ(m.m_config.ReadInputMode, 0);
    EXPECT_EQ(m.m_config.SlaveID, 1);
    EXPECT_EQ(m.m_config.EnRTC, 0);
    EXPECT_EQ(m.m_config.cmdintime, 2);
    EXPECT_EQ(m.m_bMergeReads, 0);
    EXPECT_EQ(m.m_bModified, 0);
    EXPECT_TRUE(m.m_allVps.isEmpty());
    EXPECT_EQ(m.m_nextMapId, 10000u);
    EXPECT_EQ(m.m_nextLogicId, 10000u);
}

TEST(ScriptModel, ProjectVpsAreSortedAndNumberedAlikeInBothLists)
{
    const CScriptModel m = EmptyScript();
    const QList<uint32_t> sorted = {0x020000, 0x02FFE0, 0x030000, 0x060000, 0x080000, 0x080002,
                                    0x080004, 0x08000A, 0x080010, 0x080020};
    EXPECT_EQ(addressesOf(m.m_allVps), sorted);
    EXPECT_EQ(addressesOf(m.m_freeVps), sorted);
    for (qsizetype i = 0; i < m.m_allVps.size(); ++i) {
        // Identifiers follow the sorted position: 0x080000 stands at index 4 and gets 10004 in
        // both lists. The shared number ties an entry in the free list to its twin in the full
        // list.
        EXPECT_EQ(m.m_allVps[i].id, 10000u + i);
        EXPECT_EQ(m.m_freeVps[i].id, 10000u + i);
        EXPECT_EQ(m.m_allVps[i].vplen, 1);
        EXPECT_EQ(m.m_allVps[i].mbaddr, 0u);
    }
    EXPECT_EQ(m.m_allVps[0].type, kScriptN32);
    EXPECT_EQ(m.m_allVps[2].type, kScriptN64);
    EXPECT_EQ(m.m_allVps[3].type, kScriptG16);
    EXPECT_EQ(m.m_allVps[4].type, kScriptN16);
    // Ten entries used 10000 to 10009, so the counter stands at the next unused number.
    EXPECT_EQ(m.m_nextMapId, 10000u + 10);
    EXPECT_EQ(m.m_allPages.size(), 6);
    EXPECT_EQ(m.m_freePages.size(), 6);
    EXPECT_TRUE(m.m_usedPages.isEmpty());
    EXPECT_EQ(m.m_allPages[3].page, 3);
}

TEST(ScriptModel, AProjectWithoutNumberVpsGivesNoEntries)
{
    // Pages alone must not produce VP entries, and the lookups must report an empty optional for
    // an empty list.
    ScriptProjectData p;
    p.pages = {0};
    const CScriptModel m = EmptyScript(p);
    EXPECT_TRUE(m.m_allVps.isEmpty());
    EXPECT_TRUE(m.m_freeVps.isEmpty());
    EXPECT_FALSE(CScriptModel::LowestVpEntry(m.m_freeVps).has_value());
    EXPECT_FALSE(CScriptModel::FirstN16Entry(m.m_freeVps).has_value());
}

TEST(ScriptModel, MapObjectsTakeAndGiveBackTheirVpEntries)
{
    CScriptModel m = EmptyScript();
    const _tScriptMapObj a = MapObject(m, 0x080000, 2, 0x40001, 2);
    const _tScriptMapObj b = MapObject(m, 0x080004, 1, 0x40003, 1);
    _tScriptMapObj c = MapObject(m, 0x020000, 1, 0x40010, 2);
    // Gives the label a value, so that the check after the removal can show it was cleared.
    c.label = "gone";
    ASSERT_TRUE(m.AddMapObject(-1, a));
    ASSERT_TRUE(m.AddMapObject(-1, b));
    EXPECT_FALSE(m.AddMapObject(-1, a)) << "the entry is no longer free";
    EXPECT_EQ(m.m_mapObjects.size(), 2);
    // Apart from -1, which appends, the first argument must name an existing map object. The
    // failed call must not take c's entry: ten VPs less a and b leaves 8 free.
    EXPECT_FALSE(m.AddMapObject(4242, c)) << "no map object has that identifier";
    EXPECT_EQ(m.m_freeVps.size(), 8);
    // Goes directly behind a, so the list reads a, c, b although c was added last.
    ASSERT_TRUE(m.AddMapObject(a.id, c));
    EXPECT_EQ(addressesOf(m.m_mapObjects), (QList<uint32_t>{0x080000, 0x020000, 0x080004}));
    EXPECT_FALSE(addressesOf(m.m_freeVps).contains(0x020000));

    ASSERT_TRUE(m.RemoveMapObject(c.id));
    EXPECT_FALSE(m.RemoveMapObject(c.id));
    // The entry keeps its identifier but not its sorted place, so after a removal the free list is
    // no longer in address order.
    EXPECT_EQ(m.m_freeVps.last().vpaddr, 0x020000u) << "back at the end of the free VPs";
    EXPECT_EQ(m.m_freeVps.last().id, c.id);
    EXPECT_EQ(m.m_freeVps.last().vplen, 1) << "a fresh VP entry again";
    EXPECT_EQ(m.m_freeVps.last().mbaddr, 0u);
    EXPECT_EQ(m.m_freeVps.last().type, kScriptN32);
    EXPECT_EQ(m.m_freeVps.last().label, QString());
    EXPECT_EQ(m.FindMapObject(b.id)->mbaddr, 0x40003u);
    EXPECT_EQ(m.FindMapObject(c.id), nullptr);
}

TEST(ScriptModel, ManyMapObjectsAreAddedInOnePassAsOneByOne)
{
    CScriptModel m = EmptyScript();
    // The reference model comes from the same project and so numbers its entries alike, which lets
    // records made from m be added to it as well.
    CScriptModel one = EmptyScript();
    const _tScriptMapObj a = MapObject(m, 0x080000, 2, 0x40001, 2);
    const _tScriptMapObj b = MapObject(m, 0x080004, 1, 0x40003, 1);
    const _tScriptMapObj c = MapObject(m, 0x020000, 1, 0x40010, 2);
    _tScriptMapObj stranger = a;
    stranger.id = 4242; // no entry of the project has it
    // The second a finds its entry taken by the first.
    const QList<_tScriptMapObj> records = {a, b, a, stranger, c};
    // The result counts only the records added. The repeated a and the stranger are skipped
    // without stopping the pass, so c behind them still gets in.
    EXPECT_EQ(m.AddMapObjects(records), 3);
    // Results are ignored here because the repeated a and the stranger are expected to fail.
    for (const _tScriptMapObj& r : records)
        one.AddMapObject(-1, r);
    EXPECT_EQ(addressesOf(m.m_mapObjects), (QList<uint32_t>{0x080000, 0x080004, 0x020000}));
    EXPECT_EQ(addressesOf(m.m_mapObjects), addressesOf(one.m_mapObjects));
    EXPECT_EQ(addressesOf(m.m_freeVps), addressesOf(one.m_freeVps)) << "the free VPs keep their order";
    EXPECT_EQ(m.m_freeVps.size(), 7);
    EXPECT_EQ(m.FindMapObject(c.id)->mbaddr, 0x40010u);
    EXPECT_EQ(m.AddMapObjects({}), 0);
    EXPECT_EQ(m.AddMapObjects({b}), 0) << "taken already";
    EXPECT_EQ(m.m_mapObjects.size(), 3);
}

TEST(ScriptModel, LogicObjectsGetNewIdentifiersAndGoBehindTheGivenOne)
{
    CScriptModel m = EmptyScript();
    _tScriptLgcObj r = scripttest::Read(-1, 0x40001, 1);
    // The new identifier is written into the argument, which is why the records in this test are
    // not const.
    ASSERT_TRUE(m.AddLogicObject(-1, r));
    EXPECT_EQ(r.id, 10000u);
    _tScriptLgcObj p = scripttest::Read(3, 0x40001, 1);
    ASSERT_TRUE(m.AddLogicObject(-1, p));
    EXPECT_EQ(p.id, 10001u);
    _tScriptLgcObj q = scripttest::Read(-1, 0x40002, 1);
    ASSERT_TRUE(m.AddLogicObject(10000, q));
    EXPECT_EQ(q.id, 10002u) << "the caller's record carries the new identifier";
    // The list order is the order of position, not of identifiers: 10002 was put between the two
    // older objects.
    EXPECT_EQ(idsOf(m.m_logicObjects), (QList<uint32_t>{10000, 10002, 10001}));
    _tScriptLgcObj lost = scripttest::Read(-1, 0x40003, 1);
    EXPECT_FALSE(m.AddLogicObject(777, lost));
    EXPECT_EQ(m.m_nextLogicId, 10003u) << "a failed add takes no identifier";
    EXPECT_EQ(m.m_logicObjects.size(), 3);

    ASSERT_TRUE(m.RemoveLogicObject(10002));
    EXPECT_FALSE(m.RemoveLogicObject(10002));
    _tScriptLgcObj again = scripttest::Read(-1, 0x40004, 1);
    ASSERT_TRUE(m.AddLogicObject(-1, again));
    // Two objects are left, but the number comes from the counter and not from the list size.
    EXPECT_EQ(again.id, 10003u) << "identifiers are not reused";
    EXPECT_EQ(m.FindLogicObject(10001)->page, 3);
}

TEST(ScriptModel, PagesMoveBetweenFreeAndUsed)
{
    CScriptModel m = EmptyScript();
    EXPECT_TRUE(m.UsePage(4));
    EXPECT_TRUE(m.UsePage(1));
    EXPECT_FALSE(m.UsePage(4)) << "already used";
    EXPECT_FALSE(m.UsePage(12)) << "no such page";
    ASSERT_EQ(m.m_usedPages.size(), 2);
    EXPECT_EQ(m.m_usedPages[0].page, 4);
    EXPECT_EQ(m.m_usedPages[1].page, 1);
    EXPECT_EQ(m.m_freePages.size(), 4);
    EXPECT_TRUE(m.PageExists(5));
    EXPECT_FALSE(m.PageExists(6));
    EXPECT_EQ(CScriptModel::LowestPageEntry(m.m_freePages)->page, 0);
    // The used list holds 4 and then 1, so this result shows a search by page number, not the
    // first entry.
    EXPECT_EQ(CScriptModel::LowestPageEntry(m.m_usedPages)->page, 1);
    EXPECT_FALSE(CScriptModel::LowestPageEntry({}).has_value());
    EXPECT_TRUE(m.ReleasePage(4));
    EXPECT_FALSE(m.ReleasePage(4));
    EXPECT_EQ(m.m_freePages.last().page, 4);
    EXPECT_NE(CScriptModel::FindPageEntry(m.m_usedPages, 1), nullptr);
    EXPECT_EQ(CScriptModel::FindPageEntry(m.m_usedPages, 4), nullptr);
    // Page 4 has been released by now, so only used page 1 follows -1, the page value that reads
    // outside a page carry in these tests.
    EXPECT_EQ(m.DefaultSectionOrder(), (QList<int>{-1, 1}));
}

TEST(ScriptModel, LookupsOfEntries)
{
    CScriptModel m = EmptyScript();
    // The free list after two map objects: the lowest address, the first
    // N16 entry, the lowest Modbus address, each a copy.
    EXPECT_EQ(CScriptModel::LowestVpEntry(m.m_freeVps)->vpaddr, 0x020000u);
    EXPECT_EQ(CScriptModel::FirstN16Entry(m.m_freeVps)->vpaddr, 0x080000u);
    QList<_tScriptMapObj> onlyWide = {m.m_allVps[0], m.m_allVps[2]};
    // A result therefore doesn't prove that an N16 entry exists; a caller that needs one must
    // check the type.
    EXPECT_EQ(CScriptModel::FirstN16Entry(onlyWide)->vpaddr, 0x030000u) << "no N16 entry: the last entry";

    ASSERT_TRUE(m.AddMapObject(-1, MapObject(m, 0x080002, 1, 0x40007, 1, 2)));
    ASSERT_TRUE(m.AddMapObject(-1, MapObject(m, 0x080004, 1, 0x40003, 1, 1)));
    ASSERT_TRUE(m.AddMapObject(-1, MapObject(m, 0x080010, 1, 0x40003, 1, 5)));
    EXPECT_EQ(CScriptModel::LowestModbusEntry(m.m_mapObjects)->vpaddr, 0x080004u) << "the first of equal ones";

    EXPECT_EQ(CScriptModel::FindMapEntry(u"0x080002", m.m_mapObjects, CScriptModel::kByVpAddress)->mbaddr, 0x40007u);
    // The key is text and may be hexadecimal or decimal: 524292 is 0x080004.
    EXPECT_EQ(CScriptModel::FindMapEntry(u"524292", m.m_mapObjects, CScriptModel::kByVpAddress)->vpaddr, 0x080004u);
    // Two entries have 0x40003; the extra argument picks the one whose last MapObject value was 5.
    EXPECT_EQ(CScriptModel::FindMapEntry(u"0x40003", m.m_mapObjects, CScriptModel::kByModbusAddress, 5)->vpaddr,
              0x080010u);
    // The value 2 occurs only with 0x40007, and both conditions must hold for the same entry.
    EXPECT_EQ(CScriptModel::FindMapEntry(u"0x40003", m.m_mapObjects, CScriptModel::kByModbusAddress, 2), nullptr);
    EXPECT_EQ(CScriptModel::FindMapEntry(u"0x080003", m.m_mapObjects, CScriptModel::kByVpAddress), nullptr);
    EXPECT_TRUE(CScriptModel::HasMapEntry(u"0x40007", m.m_mapObjects, CScriptModel::kByModbusAddress));
    EXPECT_FALSE(CScriptModel::HasMapEntry(u"0x40008", m.m_mapObjects, CScriptModel::kByModbusAddress));
    EXPECT_TRUE(CScriptModel::HasMapEntry(u"0x080002", m.m_mapObjects, CScriptModel::kByVpAddress));

    EXPECT_TRUE(CScriptModel::ReplaceMapKey(0x40003, m.m_mapObjects, CScriptModel::kByModbusAddress, 0x40009));
    EXPECT_EQ(m.m_mapObjects[1].mbaddr, 0x40009u);
    EXPECT_EQ(m.m_mapObjects[2].mbaddr, 0x40003u) << "only the first";
    EXPECT_FALSE(CScriptModel::ReplaceMapKey(0x41111, m.m_mapObjects, CScriptModel::kByModbusAddress, 1));

    EXPECT_TRUE(m.IsMappedModbusAddress(0x40007));
    EXPECT_FALSE(m.IsMappedModbusAddress(0x40008));
}

TEST(ScriptModel, ResetEmptiesTheListsButKeepsTheSettings)
{
    CScriptModel m = EmptyScript();
    // Differs from the default of 100, so a reset that restored the defaults would be noticed.
    m.m_config.interval = 500;
    _tScriptLgcObj r = scripttest::Read(-1, 0, 1);
    m.AddLogicObject(-1, r);
    m.UsePage(2);
    m.ResetScript();
    // The project's own VPs and pages go too, not just the script's objects, so the model has
    // nothing to map until a project is loaded again.
    EXPECT_TRUE(m.m_allVps.isEmpty());
    EXPECT_TRUE(m.m_freeVps.isEmpty());
    EXPECT_TRUE(m.m_allPages.isEmpty());
    EXPECT_TRUE(m.m_usedPages.isEmpty());
    EXPECT_TRUE(m.m_logicObjects.isEmpty());
    // The counter had moved to 10001. After a reset numbers start over, so an identifier kept from
    // before may name a different object.
    EXPECT_EQ(m.m_nextLogicId, 10000u);
    EXPECT_EQ(m.m_config.interval, 500);
}

} // namespace script_model_test
