/*
 * Checks the lookup rules and the stored form of CTable, a list of CUnit entries found by number
 * or by the first six characters of a name. The tests build entries with one helper, add them,
 * then query, remove or serialize the table.
 */
#include "resources/CTable.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace c_table_test {

using testsupport::hex;

namespace {

// Makes an entry on the heap. The tests pass it straight to AddEntry and do not delete it
// themselves.
CUnit* entry(int id, const QString& name, const QString& file)
{
    auto* u = new CUnit;
    u->m_nId = id;
    u->SetName(name);
    u->SetFileName(file);
    return u;
}

} // namespace

TEST(CTable, LookupsCompareTheSixCharacterKey)
{
    CTable t;
    t.AddEntry(entry(3, "DI0003-arrow", "DI0003-arrow"));
    t.AddEntry(entry(12, "DI0012-Logo", "DI0012-old"));
    // A null entry is ignored, so the count below stays at 2.
    t.AddEntry(nullptr);
    EXPECT_EQ(t.GetCount(), 2);

    struct Case {
        const char* name;
        int id; // -1: none
    };
    // Text after the sixth character does not matter, but case does, and five characters or none
    // match nothing.
    const Case cases[] = {
        {"DI0012", 12}, {"DI0012-other text", 12}, {"di0012", -1}, {"DI001", -1}, {"", -1}, {"DI0003", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CUnit* u = t.FindByName(c.name);
        EXPECT_EQ(u ? u->m_nId : -1, c.id);
    }
    // File names follow the same rule: "DI0012-x" finds the entry whose file is "DI0012-old".
    EXPECT_EQ(t.FindByFileName("DI0012-x")->m_nId, 12);
    EXPECT_EQ(t.GetNameById(3), "DI0003-arrow");
    EXPECT_EQ(t.GetNameById(4), QString());
    EXPECT_EQ(t.RemoveById(4), 0);
    EXPECT_EQ(t.RemoveById(3), 1);
    EXPECT_EQ(t.FindById(3), nullptr);
    EXPECT_EQ(t.GetCount(), 1);
}

TEST(CTable, StoredAsItsObjectList)
{
    CTable t;
    t.AddEntry(entry(0, "PG0000", "PG0000"));
    t.AddEntry(entry(1, "PG0001-Main", "PG0001"));
    CArchive out(2018941);
    t.Serialize(out);
    // The first entry spells out its class after FFFF; the second refers back to it with 0180,
    // which is 0x8001 low byte first. 0B is the length 11 of "PG0001-Main".
    const QByteArray expected = hex("0200 FFFF 0000 0500") + QByteArray("CUnit") +
                                hex("00000000 FF FEFF 06 500047003000300030003000"
                                    "FF FEFF 06 500047003000300030003000 00000000 00000000"
                                    "0180 01000000 FF FEFF 0B 500047003000300030003100 2D004D00610069006E00"
                                    "FF FEFF 06 500047003000300030003100 00000000 00000000");
    EXPECT_EQ(out.Data(), expected);

    CArchive in(expected, 2018941);
    CTable back;
    // Loading must replace what the table holds, not add to it, so this entry has to be gone
    // afterwards.
    back.AddEntry(entry(9, "stale", "stale"));
    back.Serialize(in);
    EXPECT_TRUE(in.IsOk());
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetList()[1]->GetName(), "PG0001-Main");
    EXPECT_EQ(back.FindById(9), nullptr);
}

} // namespace c_table_test
