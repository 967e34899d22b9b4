#include "fw/archive/CArchive.h"
#include "project/CAddressFactory.h"

#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace c_address_factory_test {

using testsupport::hex;

namespace {

constexpr int kCurrent = 2018941;

// An allocator record, field by field.
const char* const kCounters =
    "00100000"  // string counter 0x1000
    "C0FF0200"  // 32-bit counter 0x2FFC0
    "00000400"  // 64-bit counter 0x40000
    "00000400"  // bitmap base 0x40000
    "00000600"; // graph base 0x60000
const char* const kN16 =
    "00000900"                     // 16-bit counter 0x90000
    "0200 02000800 10000800";      // 16-bit free list: 0x80002, 0x80010
const char* const kFreeLists =
    "0100 00010000"                // string free list: 0x100
    "0000"                         // 32-bit free list: empty
    "0100 00E00300";               // 64-bit free list: 0x3E000
const char* const kBlocks =
    // graph blocks: one new CQXMemoryAlloc {0x60000, 0, 16}
    "0100 FFFF 0000 0E00 4351584D656D6F7279416C6C6F63 00000600 00000000 10000000"
    // bitmap blocks: the same class again, {0x40000, 0, 130}
    "0100 0180 00000400 00000000 82000000";

QByteArray record(bool n16, bool blocks)
{
    QByteArray b = hex(kCounters);
    if (n16)
        b += hex(kN16);
    b += hex(kFreeLists);
    if (blocks)
        b += hex(kBlocks);
    return b;
}

// Loads a record; the archive's error message, empty when it was read whole.
QString load(CAddressFactory& f, const QByteArray& bytes, int version)
{
    CArchive ar(bytes, version);
    f.Serialize(ar);
    if (ar.IsOk() && !ar.AtEnd())
        return QStringLiteral("bytes left over");
    return ar.ErrorString();
}

QByteArray store(CAddressFactory& f)
{
    CArchive ar(kCurrent);
    f.Serialize(ar);
    return ar.Data();
}

bool isNewProjectState(const CAddressFactory& f)
{
    return f.FreeList(CAddressFactory::kNumber16).Count() == 32768 &&
           f.FreeList(CAddressFactory::kNumber32).Count() == 16368 &&
           f.FreeList(CAddressFactory::kNumber64).Count() == 8192 &&
           f.FreeList(CAddressFactory::kString).Count() == 1023 && f.GetBitmapBlocks().isEmpty() &&
           f.GetGraphBlocks().isEmpty() && f.GetCounter(CAddressFactory::kString) == 0x20000;
}

} // namespace

TEST(CAddressFactory, FillOfEachAreaAfterReset)
{
    const struct {
        int type;
        int count;
        uint32_t first;
        uint32_t last;
        int counter;
    } areas[] = {
        {CAddressFactory::kNumber16, 32768, 0x80000, 0x8FFFE, 0x90000},
        {CAddressFactory::kNumber32, 16368, 0x20000, 0x2FFBC, 0x2FFC0},
        {CAddressFactory::kNumber64, 8192, 0x30000, 0x3FFF8, 0x40000},
        {CAddressFactory::kString, 1023, 0x80, 0x1FF80, 0x20000},
    };
    CAddressFactory f;
    for (const auto& a : areas) {
        SCOPED_TRACE(a.type);
        const QList<uint32_t> list = f.FreeList(a.type).ToList();
        ASSERT_EQ(list.size(), a.count);
        EXPECT_EQ(list.first(), a.first);
        EXPECT_EQ(list.last(), a.last);
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        EXPECT_EQ(f.GetCounter(a.type), a.counter);
        // Every address of the area comes out once, in ascending order, and
        // the counter past the area refuses the next.
        CAddressFactory g;
        int previous = -1;
        for (int i = 0; i < a.count; ++i) {
            const int v = g.AllocAddress(a.type);
            ASSERT_GT(v, previous);
            previous = v;
        }
        EXPECT_EQ(g.AllocAddress(a.type), -1);
        EXPECT_EQ(previous, static_cast<int>(a.last));
    }
    EXPECT_EQ(f.GetBitmapBase(), 0x40000);
    EXPECT_EQ(f.GetGraphBase(), 0x60000);
    EXPECT_EQ(f.GetFreeBitmapBytes(), 0x20000);
    EXPECT_EQ(f.GetFreeGraphBytes(), 0x20000);
    EXPECT_EQ(f.AllocAddress(4), -1);
    EXPECT_EQ(f.AllocAddress(0), -1);
}

TEST(CAddressFactory, AllocateReleaseAndTake)
{
    CAddressFactory f;
    EXPECT_EQ(f.AllocString(), 0x80);
    EXPECT_EQ(f.AllocString(), 0x100);
    EXPECT_EQ(f.AllocString(), 0x180);
    f.ReleaseString(0x100);
    EXPECT_EQ(f.AllocString(), 0x100);
    EXPECT_EQ(f.AllocN16(), 0x80000);
    EXPECT_EQ(f.AllocN32(), 0x20000);
    EXPECT_EQ(f.AllocN64(), 0x30000);

    // Released addresses come back smallest first.
    f.ReleaseN16(0x80000);
    EXPECT_EQ(f.AllocN16(), 0x80000);

    // Outside the release ranges nothing is entered: the buffer, a timer.
    const qsizetype strings = f.FreeList(CAddressFactory::kString).Count();
    const qsizetype numbers = f.FreeList(CAddressFactory::kNumber32).Count();
    f.ReleaseString(0);
    f.ReleaseN32(0x2FFE0);
    f.ReleaseN16(0x90000);
    f.ReleaseAddress(4, 0x80);
    EXPECT_EQ(f.FreeList(CAddressFactory::kString).Count(), strings);
    EXPECT_EQ(f.FreeList(CAddressFactory::kNumber32).Count(), numbers);

    // Taking a given address.
    EXPECT_EQ(f.TakeAddress(CAddressFactory::kNumber16, 0x80004), 1);
    EXPECT_EQ(f.TakeAddress(CAddressFactory::kNumber16, 0x80004), 0);
    EXPECT_EQ(f.TakeN16(0x80002), 1);
    EXPECT_EQ(f.AllocN16(), 0x80006);
    EXPECT_EQ(f.TakeAddress(4, 0x80008), 0);
    EXPECT_EQ(f.TakeString(-1), 0);
}

TEST(CAddressFactory, TopOfTheNumber64AreaIsHandedOutButNotTakenBack)
{
    CAddressFactory f;
    int last = -1;
    for (int i = 0; i < 8192; ++i)
        last = f.AllocN64();
    EXPECT_EQ(last, 0x3FFF8);
    EXPECT_EQ(f.AllocN64(), -1);
    f.ReleaseN64(0x3E000);
    f.ReleaseN64(0x3FFF8);
    EXPECT_EQ(f.AllocN64(), -1);
    f.ReleaseN64(0x3DFF8);
    EXPECT_EQ(f.AllocN64(), 0x3DFF8);
}

TEST(CAddressFactory, GraphAndBitmapBlocksFirstFit)
{
    CAddressFactory f;
    EXPECT_EQ(f.AllocGraphBlock(16), 0x60000);
    EXPECT_EQ(f.AllocGraphBlock(16), 0x60010);
    EXPECT_EQ(f.AllocGraphBlock(16), 0x60020);
    f.FreeGraphBlock(0x60010);
    EXPECT_EQ(f.AllocGraphBlock(17), 0x60030);
    EXPECT_EQ(f.AllocGraphBlock(16), 0x60010);
    EXPECT_EQ(f.GetFreeGraphBytes(), 0x20000 - 16 * 3 - 17);
    // The list stays in address order.
    QList<int> starts;
    for (const CQXMemoryAlloc* b : f.GetGraphBlocks())
        starts << b->m_nStart;
    EXPECT_EQ(starts, QList<int>({0x60000, 0x60010, 0x60020, 0x60030}));
    // A start that matches no block is ignored.
    f.FreeGraphBlock(0x60001);
    EXPECT_EQ(f.GetGraphBlocks().size(), 4);

    const struct {
        const char* name;
        int length;
        int start;
    } empty[] = {
        {"0xF000 ends past 0x6EFFF", 0xF000, -1},
        {"0xEFFF fits", 0xEFFF, 0x60000},
        {"no units", 0, -1},
        {"negative", -8, -1},
    };
    for (const auto& c : empty) {
        CAddressFactory g;
        EXPECT_EQ(g.AllocGraphBlock(c.length), c.start) << c.name;
    }

    CAddressFactory b;
    EXPECT_EQ(b.AllocBitmapBlock(130), 0x40000);
    EXPECT_EQ(b.AllocBitmapBlock(0x1DFFE - 130), 0x40082);
    EXPECT_EQ(b.AllocBitmapBlock(1), -1);
    b.FreeBitmapBlock(0x40000);
    EXPECT_EQ(b.AllocBitmapBlock(130), 0x40000);
    EXPECT_EQ(b.GetFreeBitmapBytes(), 0x20000 - 0x1DFFE);
}

TEST(CAddressFactory, LoadAndStoreWithVersionGates)
{
    const struct {
        const char* name;
        int version;
        bool n16;
        bool blocks;
    } cases[] = {
        {"current", kCurrent, true, true},
        {"2017000", 2017000, true, true},
        {"316", 316, true, true},
        {"315: no blocks", 315, true, false},
        {"300", 300, true, false},
        {"299: no 16-bit items", 299, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAddressFactory f;
        f.AllocGraphBlock(8); // replaced by the load
        ASSERT_EQ(load(f, record(c.n16, c.blocks), c.version), QString());
        EXPECT_EQ(f.GetCounter(CAddressFactory::kString), 0x1000);
        EXPECT_EQ(f.GetCounter(CAddressFactory::kNumber32), 0x2FFC0);
        EXPECT_EQ(f.GetCounter(CAddressFactory::kNumber64), 0x40000);
        EXPECT_EQ(f.FreeList(CAddressFactory::kString).ToList(), QList<uint32_t>({0x100}));
        EXPECT_EQ(f.FreeList(CAddressFactory::kNumber32).Count(), 0);
        EXPECT_EQ(f.FreeList(CAddressFactory::kNumber64).ToList(), QList<uint32_t>({0x3E000}));
        if (c.n16) {
            EXPECT_EQ(f.FreeList(CAddressFactory::kNumber16).ToList(), QList<uint32_t>({0x80002, 0x80010}));
        } else {
            // What a reset left: the full list of a new project.
            EXPECT_EQ(f.FreeList(CAddressFactory::kNumber16).Count(), 32768);
            EXPECT_EQ(f.GetCounter(CAddressFactory::kNumber16), 0x90000);
        }
        if (c.blocks) {
            ASSERT_EQ(f.GetGraphBlocks().size(), 1);
            ASSERT_EQ(f.GetBitmapBlocks().size(), 1);
            EXPECT_EQ(f.GetBitmapBlocks()[0]->m_nLength, 130);
            EXPECT_EQ(f.GetFreeBitmapBytes(), 0x20000 - 130);
            EXPECT_EQ(f.AllocGraphBlock(16), 0x60010);
        } else {
            EXPECT_TRUE(f.GetGraphBlocks().isEmpty());
            EXPECT_TRUE(f.GetBitmapBlocks().isEmpty());
        }
        // Free list first, then the counter inside its area.
        EXPECT_EQ(f.AllocString(), 0x100);
        EXPECT_EQ(f.AllocString(), 0x1000);
        EXPECT_EQ(f.AllocString(), 0x1080);
        EXPECT_EQ(f.AllocN32(), -1);
    }
    // Written whole, byte for byte as read.
    CAddressFactory f;
    ASSERT_EQ(load(f, record(true, true), kCurrent), QString());
    EXPECT_EQ(store(f), record(true, true));
}

TEST(CAddressFactory, StoredOrderIsKept)
{
    // A string free list stored out of order is served and written in its
    // own order; releases go before the first greater entry.
    QByteArray bytes = hex(kCounters);
    bytes += hex(kN16);
    bytes += hex("0300 80010000 80000000 00010000 | 0000 | 0000");
    bytes += hex("0000 0000");
    CAddressFactory f;
    ASSERT_EQ(load(f, bytes, kCurrent), QString());
    EXPECT_EQ(f.FreeList(CAddressFactory::kString).ToList(), QList<uint32_t>({0x180, 0x80, 0x100}));
    EXPECT_EQ(store(f), bytes);
    f.ReleaseString(0x90);  // smaller than the first: in front
    f.ReleaseString(0x200); // greater than the last: appended
    f.ReleaseString(0x140); // else before the first greater entry
    EXPECT_EQ(f.FreeList(CAddressFactory::kString).ToList(),
              QList<uint32_t>({0x90, 0x140, 0x180, 0x80, 0x100, 0x200}));
    EXPECT_EQ(f.TakeString(0x80), 1);
    EXPECT_EQ(f.TakeString(0x80), 0);
    for (int expected : {0x90, 0x140, 0x180, 0x100, 0x200, 0x1000})
        EXPECT_EQ(f.AllocString(), expected);
}

TEST(CAddressFactory, BadRecordsAreRefused)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"string free list holds 0x20000",
         hex(kCounters) + hex(kN16) + hex("0100 00000200 | 0000 | 0000") + hex("0000 0000")},
        {"64-bit free list holds 0x40000",
         hex(kCounters) + hex(kN16) + hex("0000 | 0000 | 0100 00000400") + hex("0000 0000")},
        {"16-bit free list holds 0x7FFFE",
         hex(kCounters) + hex("00000900 0100 FEFF0700") + hex(kFreeLists) + hex("0000 0000")},
        {"graph block at 0x50000",
         hex(kCounters) + hex(kN16) + hex(kFreeLists) +
             hex("0100 FFFF 0000 0E00 4351584D656D6F7279416C6C6F63 00000500 00000000 10000000 0000")},
        {"bitmap block past 0x5DFFE",
         hex(kCounters) + hex(kN16) + hex(kFreeLists) +
             hex("0000 0100 FFFF 0000 0E00 4351584D656D6F7279416C6C6F63 00F00500 00000000 00F00000")},
        {"negative block length",
         hex(kCounters) + hex(kN16) + hex(kFreeLists) +
             hex("0100 FFFF 0000 0E00 4351584D656D6F7279416C6C6F63 00000600 00000000 F0FFFFFF 0000")},
        {"count larger than the file", hex(kCounters) + hex("00000900 FFFF FFFFFF0F 01000800")},
        {"truncated", record(true, true).chopped(3)},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAddressFactory f;
        f.AllocN16();
        EXPECT_FALSE(load(f, c.bytes, kCurrent).isEmpty());
        EXPECT_TRUE(isNewProjectState(f));
        EXPECT_EQ(f.AllocN16(), 0x80000);
    }
}

TEST(CAddressFactory, CounterBelowItsAreaHandsOutNothing)
{
    // A string counter of 0 would give the buffer address, a negative one
    // addresses below the memory map.
    for (const char* counter : {"00000000", "00FFFFFF"}) {
        CAddressFactory f;
        QByteArray bytes = hex(counter) + hex(kCounters).mid(4) + hex(kN16) + hex("0000 0000 0000") + hex("0000 0000");
        ASSERT_EQ(load(f, bytes, kCurrent), QString());
        EXPECT_EQ(f.AllocString(), -1) << counter;
    }
}

} // namespace c_address_factory_test
