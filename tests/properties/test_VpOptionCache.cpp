// The VP option lists of the property grids, made once for each state of
// the project's VP table: what a cell is offered follows every change of
// the table, of the address display form and of the texts the cell held;
// the lookups of a VP text find what a walk of the list finds.
#include "app/core/CCorvaneApp.h"
#include "fw/ui/PropertyGrid.h"
#include "project/CAddressFactory.h"
#include "project/VpAddressForms.h"
#include "properties/VpOptionCache.h"

#include <gtest/gtest.h>

#include <memory>

namespace vp_option_cache_test {

namespace {

using fw::CMFCPropertyGridProperty;

class VpOptionCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        project.g_VpDisplayMode = kVpDisplayHex;
        project.m_addressTable.RemoveAll();
        for (int address : {0x080030, 0x080010, 0x080020})
            project.m_addressTable.AddVpRecord(CAddressFactory::kNumber16, address);
    }
    void TearDown() override
    {
        project.m_addressTable.RemoveAll();
        project.g_VpDisplayMode = kVpDisplayHex;
    }
    // A cell holding the texts, then given the 16-bit VPs.
    QStringList offered(const QStringList& held = {"None"})
    {
        cell->RemoveAllOptions();
        for (const QString& t : held)
            cell->AddOption(t);
        vpoptions::AddVps(cell.get(), project.GetVpN16List());
        return cell->GetOptions();
    }
    CProjectManager& project = theApp.m_projectManager;
    std::unique_ptr<CMFCPropertyGridProperty> cell =
        std::make_unique<CMFCPropertyGridProperty>(QStringLiteral("VP"), QVariant(QString()));
};

} // namespace

TEST_F(VpOptionCache, TheOptionsFollowTheTable)
{
    EXPECT_EQ(offered(), (QStringList{"None", "0x080010", "0x080020", "0x080030"}));
    EXPECT_EQ(offered(), (QStringList{"None", "0x080010", "0x080020", "0x080030"})) << "each once";
    project.NewVpN16();
    const QString made = project.GetVpN16List().last()->GetName();
    QStringList expected{"None", "0x080010", "0x080020", "0x080030"};
    expected.insert(made < "0x080010" ? 1 : 4, made);
    EXPECT_EQ(offered(), expected);
    ASSERT_EQ(project.RenameVpN16("0x080020", "0x080020-Speed"), 1);
    expected.replace(expected.indexOf("0x080020"), "0x080020-Speed");
    EXPECT_EQ(offered(), expected);
    ASSERT_EQ(project.ReleaseVpN16("0x080010"), 1);
    expected.removeAll("0x080010");
    EXPECT_EQ(offered(), expected);
    project.m_addressTable.RemoveAll();
    EXPECT_EQ(offered(), QStringList{"None"});
}

TEST_F(VpOptionCache, TheFormAndTheHeldTextsMakeTheirOwnLists)
{
    EXPECT_EQ(offered(), (QStringList{"None", "0x080010", "0x080020", "0x080030"}));
    project.g_VpDisplayMode = kVpDisplayArea;
    EXPECT_EQ(offered(), (QStringList{"None", "4:0x0008", "4:0x0010", "4:0x0018"}));
    const QString none = QString::fromUtf8("无");
    EXPECT_EQ(offered({none}), (QStringList{none, "4:0x0008", "4:0x0010", "4:0x0018"}));
    EXPECT_EQ(offered({}), (QStringList{"4:0x0008", "4:0x0010", "4:0x0018"}));
    // A VP the cell held already stays where it is, once.
    EXPECT_EQ(offered({"None", "4:0x0010"}), (QStringList{"None", "4:0x0010", "4:0x0008", "4:0x0018"}));
    project.g_VpDisplayMode = kVpDisplayHex;
    EXPECT_EQ(offered(), (QStringList{"None", "0x080010", "0x080020", "0x080030"}));
}

TEST_F(VpOptionCache, ACellThatGrowsItsListLeavesTheOthersAlone)
{
    CMFCPropertyGridProperty other(QStringLiteral("VP"), QVariant(QString()));
    other.AddOption("None");
    vpoptions::AddVps(&other, project.GetVpN16List());
    offered();
    cell->AddOption("0xFFFF21-Backlight");
    EXPECT_TRUE(cell->HasOption("0xFFFF21-Backlight"));
    EXPECT_FALSE(other.HasOption("0xFFFF21-Backlight"));
    EXPECT_EQ(other.GetOptions(), (QStringList{"None", "0x080010", "0x080020", "0x080030"}));
    // A second list added to a cell: both, each VP once.
    project.m_addressTable.AddVpRecord(CAddressFactory::kNumber32, 0x020010);
    offered();
    vpoptions::AddVps(cell.get(), project.GetVpN32List());
    EXPECT_EQ(cell->GetOptions(), (QStringList{"None", "0x080010", "0x080020", "0x080030", "0x020010"}));
    EXPECT_EQ(cell->GetOptionList().index.value("0x020010"), 4);
}

TEST_F(VpOptionCache, LookupsFindWhatAWalkOfTheListFinds)
{
    ASSERT_EQ(project.RenameVpN16("0x080020", "0x080020-Speed"), 1);
    const QList<CAddress*>& n16 = project.GetVpN16List();
    EXPECT_EQ(vpoptions::Find(n16, "0x080020")->GetName(), "0x080020-Speed");
    EXPECT_EQ(vpoptions::Find(n16, "0x080020-Other")->GetName(), "0x080020-Speed");
    EXPECT_EQ(vpoptions::Find(n16, "0x080022"), nullptr);
    EXPECT_EQ(vpoptions::Find(n16, ""), nullptr);
    EXPECT_EQ(vpoptions::VpName("0x080020"), "0x080020-Speed");
    EXPECT_EQ(vpoptions::VpName("0x080022"), "0x080022");
    EXPECT_EQ(vpoptions::VpName("None"), "None");
    EXPECT_EQ(vpoptions::VpName("0xFFFF21-Backlight"), "0xFFFF21-Backlight");
    // Graph names are lowercase; a text in capitals finds them.
    const int graph = project.NewVpArray(8);
    ASSERT_GE(graph, 0);
    const QString name = project.GetVpArrayList().last()->GetName();
    EXPECT_EQ(vpoptions::Find(project.GetVpArrayList(), name.left(8).toUpper())->GetName(), name);
    EXPECT_EQ(vpoptions::VpName(VpHexText(uint32_t(graph))), name);
    // After a release the record is gone from the lookups too.
    ASSERT_EQ(project.ReleaseVpN16("0x080020-Speed"), 1);
    EXPECT_EQ(vpoptions::Find(n16, "0x080020"), nullptr);
    EXPECT_EQ(vpoptions::VpName("0x080020"), "0x080020");
}

} // namespace vp_option_cache_test
