#include "fw/archive/CArchive.h"
#include "project/CAddressTable.h"
#include "project/CProjectManager.h"

#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace c_address_table_test {

using testsupport::hex;

namespace {

constexpr int kCurrent = 2018941;

// An archive text: 0xFF, 0xFFFE, a one-byte length, UTF-16LE characters.
QByteArray text(const char* s)
{
    QByteArray b = hex("FF FEFF");
    b.append(static_cast<char>(qstrlen(s)));
    for (const char* p = s; *p; ++p) {
        b.append(*p);
        b.append('\0');
    }
    return b;
}

QByteArray int32(uint32_t v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return b;
}

// One CAddress as an archive object: a new class the first time, the class
// reference 0x8001 afterwards.
QByteArray address(bool first, uint32_t a, uint32_t p1, uint32_t p2, const char* name)
{
    QByteArray b = first ? hex("FFFF 0000 0800 4341646472657373") : hex("0180");
    return b + int32(a) + int32(p1) + int32(p2) + text(name);
}

QByteArray factory(bool n16, bool blocks)
{
    QByteArray b = hex("00100000 C0FF0200 00000400 00000400 00000600");
    if (n16)
        b += hex("00000900 0100 02000800");
    b += hex("0000 0000 0000");
    if (blocks)
        b += hex("0000 0000");
    return b;
}

// A table record: the allocator, then the lists 32-bit, 64-bit, string,
// bitmap, graph and (from version 300) 16-bit.
QByteArray tableRecord(int version, uint32_t n16Address = 0x80000)
{
    QByteArray b = factory(version >= 300, version >= 316);
    b += hex("0100") + address(true, 0x20004, 0, 0, "0x020004-Speed");
    b += hex("0000");
    b += hex("0100") + address(false, 0, 0, 0, "0x000000-BUFF");
    b += hex("0100") + address(false, 0x40000, 16, 8, "0x040000_(16x8)");
    b += hex("0100") + address(false, 0x60000, 5, 0, "0x060000_(array=5)");
    if (version >= 300)
        b += hex("0100") + address(false, n16Address, 0, 0, "0x080000");
    return b;
}

QString load(CAddressTable& t, const QByteArray& bytes, int version)
{
    CArchive ar(bytes, version);
    t.Serialize(ar);
    if (ar.IsOk() && !ar.AtEnd())
        return QStringLiteral("bytes left over");
    return ar.ErrorString();
}

int records(const CAddressTable& t)
{
    return t.GetN16List().size() + t.GetN32List().size() + t.GetN64List().size() + t.GetStringList().size() +
           t.GetBitmapList().size() + t.GetArrayList().size();
}

} // namespace

TEST(CAddressTable, NewProjectHoldsTheBufferAndTheTimers)
{
    CAddressTable t;
    EXPECT_EQ(records(t), 0);
    EXPECT_EQ(t.AddBufferVp(), 1);
    ASSERT_EQ(t.GetStringList().size(), 1);
    EXPECT_EQ(t.GetStringList()[0]->GetAddress(), 0);
    EXPECT_EQ(t.GetStringList()[0]->GetName(), QStringLiteral("0x000000-BUFF"));
    ASSERT_EQ(t.GetN32List().size(), 8);
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(t.GetN32List()[n]->GetAddress(), 0x2FFE0 + 4 * n);
        EXPECT_EQ(t.GetN32List()[n]->GetName(), QString::asprintf("0x%06X_Timer%d", 0x2FFE0 + 4 * n, n));
    }
    EXPECT_EQ(t.GetN32List()[7]->GetName(), QStringLiteral("0x02FFFC_Timer7"));
    EXPECT_EQ(t.NewString(), 0x80);
    EXPECT_EQ(t.NewN32(), 0x20000);
    EXPECT_EQ(t.NewN16(), 0x80000);
    EXPECT_EQ(t.NewN64(), 0x30000);
    EXPECT_EQ(t.GetStringList()[1]->GetName(), QStringLiteral("0x000080"));
    // Releasing the buffer or a timer enters nothing into the free lists.
    const qsizetype freeStrings = t.GetFactory().FreeList(CAddressFactory::kString).Count();
    const qsizetype freeNumbers = t.GetFactory().FreeList(CAddressFactory::kNumber32).Count();
    EXPECT_EQ(t.ReleaseString(QStringLiteral("0x000000-BUFF")), 1);
    EXPECT_EQ(t.ReleaseN32(QStringLiteral("0x02FFE0")), 1);
    EXPECT_EQ(t.GetStringList().size(), 1);
    EXPECT_EQ(t.GetN32List().size(), 8);
    EXPECT_EQ(t.GetFactory().FreeList(CAddressFactory::kString).Count(), freeStrings);
    EXPECT_EQ(t.GetFactory().FreeList(CAddressFactory::kNumber32).Count(), freeNumbers);
}

TEST(CAddressTable, FindByTheFirstEightCharacters)
{
    CAddressTable t;
    t.AddBufferVp();
    ASSERT_EQ(t.NewBitmap(16, 8), 0x40000);
    ASSERT_EQ(t.NewBitmap(16, 8), 0x40010);
    const int graph = t.NewArray(5);
    ASSERT_EQ(graph, 0x60000);
    EXPECT_EQ(t.GetArrayList()[0]->GetName(), QStringLiteral("0x060000_(array=5)"));
    // A graph record at 0x06A000, as a file may hold it.
    CAddressTable u;
    ASSERT_EQ(u.GetFactory().AllocGraphBlock(0xA000), 0x60000);
    ASSERT_EQ(u.NewArray(5), 0x6A000);
    ASSERT_EQ(u.GetFactory().AllocBitmapBlock(0xA000), 0x40000);
    ASSERT_EQ(u.NewBitmap(16, 8), 0x4A000);
    EXPECT_EQ(u.GetArrayList()[0]->GetName(), QStringLiteral("0x06a000_(array=5)"));
    EXPECT_EQ(u.GetBitmapList()[0]->GetName(), QStringLiteral("0x04A000_(16x8)"));

    EXPECT_EQ(t.FindString(QStringLiteral("0x000000")), t.GetStringList()[0]);
    EXPECT_EQ(t.FindString(QStringLiteral("0x000000-anything")), t.GetStringList()[0]);
    EXPECT_EQ(t.FindN32(QStringLiteral("0x02FFE4")), t.GetN32List()[1]);
    EXPECT_EQ(t.FindN32(QStringLiteral("0x02ffe4")), nullptr);
    EXPECT_EQ(t.FindN32(QString()), nullptr);
    EXPECT_EQ(t.FindString(QString()), nullptr);
    EXPECT_EQ(u.FindArray(QStringLiteral("0x06A000")), u.GetArrayList()[0]);
    EXPECT_EQ(u.FindBitmap(QStringLiteral("0x04a000")), nullptr);
    EXPECT_EQ(u.FindBitmap(QStringLiteral("0x04A000")), u.GetBitmapList()[0]);

    // FindAddress chooses the list by the first four characters.
    EXPECT_EQ(t.FindAddress(QStringLiteral("0x000000-BUFF")), t.GetStringList()[0]);
    EXPECT_EQ(t.FindAddress(QStringLiteral("0x040010_(16x8)")), t.GetBitmapList()[1]);
    EXPECT_EQ(t.FindAddress(QStringLiteral("0x060000")), t.GetArrayList()[0]);
    EXPECT_EQ(t.FindAddress(QStringLiteral("0x02FFFC")), t.GetN32List()[7]);
    EXPECT_EQ(t.FindAddress(QStringLiteral("0x080000")), nullptr);
    EXPECT_EQ(t.FindAddress(QStringLiteral("0xFFFF21-Backlight")), CAddressTable::SystemRegisterMarker());
    EXPECT_EQ(t.FindAddress(QStringLiteral("0xFFFF10-RTC_Year")), nullptr);
    EXPECT_EQ(t.FindAddress(QStringLiteral("None")), nullptr);
    EXPECT_EQ(t.GetVpName(QStringLiteral("0xFFFF21-Backlight")), QStringLiteral("0xFFFF21-Backlight"));
    EXPECT_EQ(t.GetVpName(QStringLiteral("0x02FFE8")), QStringLiteral("0x02FFE8_Timer2"));
    EXPECT_EQ(t.GetVpName(QStringLiteral("0x030000")), QStringLiteral("0x030000"));

    // A bitmap block above 0x50000 is still a bitmap VP.
    CAddressTable w;
    ASSERT_EQ(w.GetFactory().AllocBitmapBlock(0x10000), 0x40000);
    ASSERT_EQ(w.NewBitmap(8, 8), 0x50000);
    EXPECT_EQ(w.FindAddress(QStringLiteral("0x050000")), w.GetBitmapList()[0]);
}

TEST(CAddressTable, BlocksOfBitmapsAndGraphs)
{
    CAddressTable t;
    EXPECT_EQ(t.NewBitmap(9, 2), 0x40000);
    EXPECT_EQ(t.GetBitmapList()[0]->GetName(), QStringLiteral("0x040000_(9x2)"));
    EXPECT_EQ(t.GetBitmapList()[0]->GetParam1(), 9);
    EXPECT_EQ(t.GetBitmapList()[0]->GetParam2(), 2);
    EXPECT_EQ(t.NewBitmap(8, 1), 0x40004); // 9 x 2 took 4 units
    EXPECT_EQ(t.NewBitmap(100, 10), 0x40005);
    EXPECT_EQ(t.GetFactory().GetBitmapBlocks()[2]->m_nLength, 130);
    EXPECT_EQ(t.NewArray(0x10), 0x60000);
    EXPECT_EQ(t.NewArray(0x10), 0x60010);
    EXPECT_EQ(t.GetArrayList()[1]->GetParam1(), 0x10);
    // Sizes that give no block, or one too large, create nothing.
    for (auto [w, h] : {std::pair<unsigned, int>{0, 8}, {8, 0}, {8, -1}, {0xFFFFFFFFu, 0x7FFFFFFF}, {0x100000u, 2}})
        EXPECT_EQ(t.NewBitmap(w, h), -1) << w << "x" << h;
    EXPECT_EQ(t.NewArray(0), -1);
    EXPECT_EQ(t.NewArray(0xF000), -1);
    EXPECT_EQ(t.GetBitmapList().size(), 3);
    EXPECT_EQ(t.GetArrayList().size(), 2);

    EXPECT_EQ(t.ReleaseArray(QStringLiteral("0x060000")), 1);
    EXPECT_EQ(t.NewArray(0x10), 0x60000);
    EXPECT_EQ(t.ReleaseBitmap(QStringLiteral("0x040000_(9x2)")), 1);
    EXPECT_EQ(t.NewBitmap(16, 2), 0x40000);
}

TEST(CAddressTable, ReleaseAndCreateGiveTheSameAddress)
{
    CAddressTable t;
    const struct {
        const char* kind;
        int (CAddressTable::*make)();
        int (CAddressTable::*release)(const QString&);
    } kinds[] = {
        {"16-bit", &CAddressTable::NewN16, &CAddressTable::ReleaseN16},
        {"32-bit", &CAddressTable::NewN32, &CAddressTable::ReleaseN32},
        {"64-bit", &CAddressTable::NewN64, &CAddressTable::ReleaseN64},
        {"string", &CAddressTable::NewString, &CAddressTable::ReleaseString},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        (t.*k.make)();
        const int second = (t.*k.make)();
        (t.*k.make)();
        EXPECT_EQ((t.*k.release)(VpHexText(second) + "-remark"), 1);
        EXPECT_EQ((t.*k.release)(VpHexText(second)), 0);
        EXPECT_EQ((t.*k.release)(QString()), 0);
        EXPECT_EQ((t.*k.make)(), second);
    }
    // Manual allocation: reserve, then record; a taken address is refused.
    EXPECT_EQ(t.ReserveAddress(CAddressFactory::kNumber16, 0x80100), 1);
    EXPECT_EQ(t.AddVpRecord(CAddressFactory::kNumber16, 0x80100), 1);
    EXPECT_EQ(t.FindN16(QStringLiteral("0x080100"))->GetName(), QStringLiteral("0x080100"));
    EXPECT_EQ(t.ReserveAddress(CAddressFactory::kNumber16, 0x80100), 0);
    EXPECT_EQ(t.ReserveAddress(CAddressFactory::kNumber16, 0x80000), 0);
    EXPECT_EQ(t.ReserveAddress(4, 0x40000), 0);
    const int before = records(t);
    EXPECT_EQ(t.AddVpRecord(CAddressFactory::kNumber16, -1), 1);
    EXPECT_EQ(t.AddVpRecord(4, 0x40000), 1);
    EXPECT_EQ(records(t), before);

    t.RemoveAll();
    EXPECT_EQ(records(t), 0);
    EXPECT_EQ(t.NewN16(), 0x80000);
}

TEST(CAddressTable, RenameInBothDisplayModes)
{
    CProjectManager project;
    CAddressTable& t = project.m_addressTable;
    for (int i = 0; i < 9; ++i)
        t.NewN16();
    ASSERT_EQ(t.GetFactory().AllocGraphBlock(0xA000), 0x60000);
    ASSERT_EQ(t.NewArray(5), 0x6A000);
    t.NewString();

    // Hex form.
    EXPECT_EQ(t.RenameN16(QStringLiteral("0x080002"), QStringLiteral("0x080002-Level")), 1);
    EXPECT_EQ(t.FindN16(QStringLiteral("0x080002"))->GetName(), QStringLiteral("0x080002-Level"));
    EXPECT_EQ(t.RenameN32(QStringLiteral("0x080002"), QStringLiteral("0x080002-x")), 0);

    // Area form: both texts begin with it, the record keeps the hex form.
    project.g_VpDisplayMode = kVpDisplayArea;
    EXPECT_EQ(t.RenameN16(QStringLiteral("4:0x0008"), QStringLiteral("4:0x0008-Speed")), 1);
    EXPECT_EQ(t.FindN16(QStringLiteral("0x080010"))->GetName(), QStringLiteral("0x080010-Speed"));
    EXPECT_EQ(t.FindN16(QStringLiteral("0x080010"))->GetDisplayName(), QStringLiteral("4:0x0008-Speed"));
    EXPECT_EQ(t.RenameArray(QStringLiteral("3:0xA000"), QStringLiteral("3:0xA000-Trend")), 1);
    EXPECT_EQ(t.GetArrayList()[0]->GetName(), QStringLiteral("0x06a000-Trend"));
    EXPECT_EQ(t.FindArray(QStringLiteral("0x06A000")), t.GetArrayList()[0]);
    EXPECT_EQ(t.RenameString(QStringLiteral("0:0x0040"), QStringLiteral("0:0x0040")), 1);
    EXPECT_EQ(t.FindString(QStringLiteral("0x000080"))->GetName(), QStringLiteral("0x000080"));
    EXPECT_EQ(t.RenameN16(QStringLiteral("4:0x0100"), QStringLiteral("4:0x0100-none")), 0);
    EXPECT_EQ(t.RenameN64(QStringLiteral(""), QStringLiteral("")), 0);
}

TEST(CAddressTable, LoadAndStoreWithVersionGates)
{
    for (int version : {kCurrent, 2017100, 316}) {
        SCOPED_TRACE(version);
        CAddressTable t;
        t.AddBufferVp(); // replaced by the load
        ASSERT_EQ(load(t, tableRecord(version), version), QString());
        ASSERT_EQ(t.GetN32List().size(), 1);
        EXPECT_EQ(t.GetN32List()[0]->GetName(), QStringLiteral("0x020004-Speed"));
        EXPECT_EQ(t.GetN64List().size(), 0);
        EXPECT_EQ(t.GetStringList()[0]->GetName(), QStringLiteral("0x000000-BUFF"));
        EXPECT_EQ(t.GetBitmapList()[0]->GetParam2(), 8);
        EXPECT_EQ(t.GetArrayList()[0]->GetParam1(), 5);
        ASSERT_EQ(t.GetN16List().size(), 1);
        EXPECT_EQ(t.NewN16(), 0x80002);
        EXPECT_EQ(t.GetFactory().GetGraphBlocks().size(), 0);
    }
    {
        // Before 300 there is no 16-bit list.
        CAddressTable t;
        ASSERT_EQ(load(t, tableRecord(299), 299), QString());
        EXPECT_EQ(t.GetN16List().size(), 0);
        EXPECT_EQ(t.GetN32List().size(), 1);
        EXPECT_EQ(t.NewN16(), 0x80000);
    }
    {
        // Before 316 the allocator holds no blocks: they are rebuilt from the
        // records, so new bitmaps and graphs do not overlap the stored ones.
        CAddressTable t;
        ASSERT_EQ(load(t, tableRecord(315), 315), QString());
        EXPECT_EQ(t.NewArray(16), 0x60005);
        EXPECT_EQ(t.NewBitmap(8, 1), 0x40010);
        EXPECT_EQ(t.GetFactory().GetFreeBitmapBytes(), 0x20000 - 17);
    }
    // Stored whole, byte for byte as read.
    CAddressTable t;
    ASSERT_EQ(load(t, tableRecord(kCurrent), kCurrent), QString());
    CArchive out(kCurrent);
    t.Serialize(out);
    EXPECT_EQ(out.Data(), tableRecord(kCurrent));
}

TEST(CAddressTable, RebuildFreeListsOfAnOldProject)
{
    CAddressTable t;
    ASSERT_EQ(load(t, tableRecord(299), 299), QString());
    ASSERT_EQ(t.ReserveAddress(CAddressFactory::kNumber16, 0x80000), 1);
    t.AddVpRecord(CAddressFactory::kNumber16, 0x80000);
    t.RebuildFreeLists();
    // Every record's address is taken again, the counters stand past the areas.
    EXPECT_FALSE(t.GetFactory().FreeList(CAddressFactory::kNumber32).Contains(0x20004));
    EXPECT_FALSE(t.GetFactory().FreeList(CAddressFactory::kNumber16).Contains(0x80000));
    EXPECT_EQ(t.GetFactory().FreeList(CAddressFactory::kNumber32).Count(), 16367);
    EXPECT_EQ(t.GetFactory().FreeList(CAddressFactory::kString).Count(), 1023);
    EXPECT_EQ(t.NewN32(), 0x20000);
    EXPECT_EQ(t.NewN32(), 0x20008);
    EXPECT_EQ(t.NewN16(), 0x80002);
    EXPECT_EQ(t.GetFactory().GetGraphBlocks().size(), 1);
}

TEST(CAddressTable, BadRecordsAreRefused)
{
    QByteArray n32InStringArea = tableRecord(kCurrent);
    // The 32-bit record moved to 0x000080.
    const QByteArray from = int32(0x20004);
    n32InStringArea.replace(n32InStringArea.indexOf(from), 4, int32(0x80));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"16-bit VP at 0x123456", tableRecord(kCurrent, 0x123456)},
        {"16-bit VP at -1", tableRecord(kCurrent, 0xFFFFFFFF)},
        {"32-bit VP in the string area", n32InStringArea},
        {"truncated", tableRecord(kCurrent).chopped(5)},
        {"unknown class", tableRecord(kCurrent).replace("CAddress", "CAddresz")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAddressTable t;
        t.AddBufferVp();
        EXPECT_FALSE(load(t, c.bytes, kCurrent).isEmpty());
        EXPECT_EQ(records(t), 0);
        EXPECT_EQ(t.NewN16(), 0x80000);
    }
}

// The revision changes with every change of the lists, and only then; two
// tables never share one.
TEST(CAddressTable, TheRevisionFollowsEveryChange)
{
    CAddressTable t;
    CAddressTable other;
    std::vector<uint64_t> seen{t.Revision()};
    const auto changes = [&](const char* what, bool expected) {
        const uint64_t now = t.Revision();
        EXPECT_EQ(now != seen.back(), expected) << what;
        if (expected)
            EXPECT_EQ(std::count(seen.begin(), seen.end(), now), 0) << what;
        seen.push_back(now);
    };
    t.AddBufferVp();
    changes("buffer and timers", true);
    t.NewN16();
    changes("a 16-bit VP", true);
    t.NewN32();
    changes("a 32-bit VP", true);
    t.NewN64();
    changes("a 64-bit VP", true);
    t.NewString();
    changes("a string VP", true);
    t.NewBitmap(16, 8);
    changes("a bitmap", true);
    t.NewArray(5);
    changes("a graph", true);
    t.AddVpRecord(CAddressFactory::kNumber16, 0x080100);
    changes("a record", true);
    EXPECT_EQ(t.RenameN16(QStringLiteral("0x080000"), QStringLiteral("0x080000-Level")), 1);
    changes("a rename", true);
    EXPECT_EQ(t.RenameN16(QStringLiteral("0x080200"), QStringLiteral("0x080200-x")), 0);
    changes("a refused rename", false);
    EXPECT_EQ(t.ReleaseN16(QStringLiteral("0x080000")), 1);
    changes("a release", true);
    EXPECT_EQ(t.ReleaseN16(QStringLiteral("0x080000")), 0);
    changes("a refused release", false);
    t.FindN16(QStringLiteral("0x080100"));
    t.RebuildFreeLists();
    changes("a look-up and the free lists rebuilt", false);
    other.NewN16();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), other.Revision()), 0) << "another table";
    changes("a change of another table", false);
    t.RemoveAll();
    changes("emptied", true);
    CArchive ar(tableRecord(kCurrent), kCurrent);
    t.Serialize(ar);
    changes("read", true);
}

} // namespace c_address_table_test
