/*
 * Checks the rows that ExportVpUsage appends for one page element. Each test fills address fields
 * on a CPageElement, passes a page name and a list, and reads the list afterwards. A
 * FakePageServices stands before the elements in each test and supplies the names of known
 * addresses. Together the tests pin down which addresses count, in what order and spelling their
 * rows appear, and whose fields are read.
 */
#include "page/CPageElement.h"

#include "FakePageServices.h"

#include <gtest/gtest.h>

namespace export_vp_usage_test {

namespace {

// Puts the six fields in a fixed order so that one comparison covers the whole row.
QStringList rowText(const ExportVpInfo& r)
{
    return {r.m_strVpAddress, r.m_strVpType, r.m_strPageName, r.m_strElementName, r.m_strElementID, r.m_strRemarks};
}

} // namespace

TEST(ExportVpUsage, NoAddressNoRow)
{
    FakePageServices project;
    CPageElement e;
    e.m_elementType = 100;
    e.m_strAddress = "None";
    e.m_strAddressEnableVP = "none";
    e.m_strAddressFg1VP = "NONE";
    e.m_strAddressBgVP = QStringLiteral("无");
    QList<ExportVpInfo> rows;
    e.ExportVpUsage("PG0001", rows);
    EXPECT_TRUE(rows.isEmpty());
}

TEST(ExportVpUsage, RowsInRoleOrderInLowerCase)
{
    FakePageServices project;
    project.vpNames = {{"0x080010", "speed"}};
    CPageElement e;
    e.m_elementType = 103;
    e.m_elementID = 4;
    e.m_strAddressFontVP = "0x020004";
    e.m_strAddress = "0x080010";
    // Assigned out of order on purpose: the rows must follow the roles, not these assignments.
    e.m_strAddressRule2VP = "0x06000A";
    e.m_strAddressTspVP = "Temp";
    QList<ExportVpInfo> rows;
    e.ExportVpUsage("PG0002-Main", rows);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rowText(rows[0]), (QStringList{"speed", "N16", "PG0002-Main", "Number Variable", "4", "VP"}));
    // A text that is no hex address still gets a row, in lower case and with an empty type.
    EXPECT_EQ(rowText(rows[1]), (QStringList{"temp", "", "PG0002-Main", "Number Variable", "4", "TspVP"}));
    EXPECT_EQ(rowText(rows[2]), (QStringList{"0x020004", "N32", "PG0002-Main", "Number Variable", "4", "FontVP"}));
    EXPECT_EQ(rowText(rows[3]), (QStringList{"0x06000a", "GRAPH", "PG0002-Main", "Number Variable", "4", "Rule2VP"}));
    // The element itself keeps its texts.
    EXPECT_EQ(e.m_strAddressRule2VP, "0x06000A");
}

TEST(ExportVpUsage, OnlyTheKeysOwnFields)
{
    FakePageServices project;
    CPageElement key;
    key.m_elementType = 100;
    key.m_bPIPAlive = 1;
    key.m_strAddress = "0x080000";
    auto title = std::make_unique<CPageElement>();
    title->m_strAddress = "0x000000-BUFF";
    key.SetPipTitle(std::move(title));
    QList<ExportVpInfo> rows;
    key.ExportVpUsage("PG0000", rows);
    // The title has an address too, so a second row would mean that its fields were read.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].m_strElementName, "Touch Key");
}

} // namespace export_vp_usage_test
