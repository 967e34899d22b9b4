// The on-disk structures byte for byte, against fixtures written field by
// field from the FAT and MBR tables, and the layout rules against the way
// a reader derives the FAT type.
#include "FatReader.h"
#include "TestSupport.h"
#include "sectorpress/BootSector.h"
#include "sectorpress/DirectoryEntry.h"
#include "sectorpress/FatTable.h"
#include "sectorpress/LongName.h"
#include "sectorpress/PartitionTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace fat_structures_test {

using namespace sectorpress;
using testsupport::hex;

namespace {

// The explicit length keeps zero bytes, which a plain C string would end at.
QByteArray bytes(const uint8_t* p, int n) { return QByteArray(reinterpret_cast<const char*>(p), n); }

TEST(FatStructures, Fat16BootSector)
{
    // The numbers fit together: 65536 sectors less 1 reserved, 2 * 32 for the FATs and 32 for the
    // root folder leave 65439, which is 8179 whole clusters of 8. A total of 65536 is one too many
    // for the 16-bit field, so that field is 0 and the 32-bit one holds it.
    CFatLayout l;
    l.type = FatType::fat16;
    l.totalSectors = 65536;
    l.sectorsPerCluster = 8;
    l.reservedSectors = 1;
    l.fatSectors = 32;
    l.rootEntries = 512;
    l.clusterCount = 8179;
    uint8_t s[512];
    WriteBootSector(s, l, 0x50210000, "QUOREL     ");
    // The first jump, EB 3C, lands at 2 + 0x3C = 62, just where EB FE stands, a jump to itself. On
    // FAT32 the longer header moves that spot to 2 + 0x58 = 90.
    EXPECT_EQ(bytes(s, 64), hex("EB3C90 | 4D5357494E342E31 |" // jump, OEM name
                                "0002 | 08 | 0100 | 02 | 0002 | 0000 | F8 | 2000 | 3F00 | FF00 |"
                                "00000000 | 00000100 |"         // hidden, 32-bit total
                                "80 | 00 | 29 | 00002150 | 51554F52454C2020202020 |"
                                "4641543136202020 | EBFE"));
    EXPECT_EQ(s[510], 0x55);
    EXPECT_EQ(s[511], 0xAA);
}

TEST(FatStructures, Fat32BootSectorAndFsInfo)
{
    // A 250 MiB disk behind a partition table: 512000 - 63 = 511937 sectors. After the reserved
    // sectors and two FATs of 996, 509913 remain, or 127478 whole clusters of 4.
    CFatLayout l;
    l.type = FatType::fat32;
    l.volumeStart = 63;
    l.totalSectors = 511937;
    l.sectorsPerCluster = 4;
    l.reservedSectors = 32;
    l.fatSectors = 996;
    l.clusterCount = 127478;
    uint8_t s[512];
    WriteBootSector(s, l, 0x50210000, "QUOREL     ");
    EXPECT_EQ(bytes(s, 92), hex("EB5890 | 4D5357494E342E31 |"
                                "0002 | 04 | 2000 | 02 | 0000 | 0000 | F8 | 0000 | 3F00 | FF00 |"
                                "3F000000 | C1CF0700 |"
                                "E4030000 | 0000 | 0000 | 02000000 | 0100 | 0600 | 000000000000000000000000 |"
                                "80 | 00 | 29 | 00002150 | 51554F52454C2020202020 | 4641543332202020 | EBFE"));

    WriteFsInfoSector(s, 127000, 480);
    EXPECT_EQ(bytes(s, 4), hex("52526141"));
    // After the second signature come the free cluster count (127000 = 0x1F018) and the next free
    // cluster (480 = 0x1E0), both little-endian.
    EXPECT_EQ(bytes(s + 484, 28), hex("72724161 | 18F00100 | E0010000 | 000000000000000000000000 | 000055AA"));
}

TEST(FatStructures, Fat12EntriesShareBytes)
{
    CFatLayout l;
    l.type = FatType::fat12;
    l.reservedSectors = 1;
    l.fatSectors = 1;
    l.clusterCount = 100;
    // One boot sector and two FAT copies. The 0xAA fill shows which bytes the table code touches.
    std::vector<uint8_t> image(3 * 512, 0xAA);
    CFatTable fat(image.data(), l);
    fat.SetChain(2, 1);
    // Two clusters from 3 on: entry 3 points to 4, and entry 4 ends the chain.
    fat.SetChain(3, 2);
    // Entries 0-5: FF8, FFF, FFF, 004, FFF, 000.
    EXPECT_EQ(bytes(image.data() + 512, 9), hex("F8FFFF | FF4F00 | FF0F00"));
    EXPECT_EQ(fat.Get(3), 4u);
    fat.Mirror();
    EXPECT_EQ(bytes(image.data() + 1024, 9), bytes(image.data() + 512, 9));
    EXPECT_EQ(image[0], 0xAA); // the boot sector is not the FAT's
}

TEST(FatStructures, Fat32EntriesKeepTheirTopBits)
{
    CFatLayout l;
    l.type = FatType::fat32;
    l.reservedSectors = 1;
    l.fatSectors = 1;
    l.clusterCount = 100;
    std::vector<uint8_t> image(3 * 512);
    CFatTable fat(image.data(), l);
    fat.SetChain(2, 2);
    // An entry uses only 28 of its 32 bits, so even the end mark leaves the top four clear:
    // 0FFFFFFF, not FFFFFFFF.
    EXPECT_EQ(bytes(image.data() + 512, 16), hex("F8FFFF0F | FFFFFF0F | 03000000 | FFFFFF0F"));
}

TEST(FatStructures, ShortEntry)
{
    uint8_t e[32];
    WriteShortEntry(e, reinterpret_cast<const uint8_t*>("PAGES   BIN"), attrArchive, 0x12345, 0x1000);
    // The cluster number is split: for 0x12345 the high word 0x0001 stands before the write time
    // and the low word 0x2345 after the write date. The size, 0x1000, comes last.
    EXPECT_EQ(bytes(e, 32), hex("50414745532020204249 4E | 20 | 00 | 00 | 0000 | 2150 | 2150 | 0100 |"
                                "0000 | 2150 | 4523 | 00100000"));
}

TEST(FatStructures, LongNameEntry)
{
    // "HELLO W.TXT" for the short name HELLOW~1.TXT (checksum 0x1B): one
    // entry, the name's end marked by 0x0000 and the rest 0xFFFF.
    const uint8_t shortName[] = "HELLOW~1TXT";
    EXPECT_EQ(ShortNameChecksum(shortName), 0x1B);
    uint8_t e[32];
    WriteLongNameEntries(e, u"HELLO W.TXT", 0x1B);
    EXPECT_EQ(bytes(e, 32), hex("41 | 480045004C004C004F00 | 0F | 00 | 1B | 200057002E00540058005400 | 0000 |"
                                "0000FFFF"));

    // 14 characters take two entries, the last part first.
    uint8_t two[64];
    // An entry holds 13 characters in groups of 5, 6 and 2. The first 13 fill part 1 up to "LM"
    // with no end mark; "N" and the 0x0000 go to part 2, whose number 0x42 is 2 plus the
    // last-entry flag 0x40.
    WriteLongNameEntries(two, u"ABCDEFGHIJKLMN", 0x77);
    EXPECT_EQ(two[0], 0x42);
    EXPECT_EQ(bytes(two + 1, 4), hex("4E000000"));
    EXPECT_EQ(two[32], 0x01);
    EXPECT_EQ(bytes(two + 32 + 28, 4), hex("4C004D00"));
}

TEST(FatStructures, ShortNames)
{
    struct Case {
        const char16_t* name;
        const char* shortName; // exact, or the first generated one
        bool longName;
    };
    // The base ends at the first inner dot and the extension starts after the last, so A.B.C gives
    // A and C. Characters a short name can't hold become "_", with a surrogate pair counting as
    // one.
    const Case cases[] = {
        {u"PAGES.BIN", "PAGES   BIN", false},
        {u"A", "A          ", false},
        {u"12345678.123", "12345678123", false},
        {u"A LONG FILE.TXT", "ALONGF~1TXT", true},
        {u".HIDDEN", "HIDDEN~1   ", true},
        {u"MULTI.PART.NAME.TAR.GZ", "MULTI~1 GZ ", true},
        {u"X+Y=Z;[1].BIN", "X_Y_Z_~1BIN", true},
        {u"ABCDEFGHI", "ABCDEF~1   ", true},
        {u"NAME.JPEG", "NAME~1  JPE", true},
        {u"A.B.C", "A~1     C  ", true},
        {u"\u00DCBER.TXT", "_BER~1  TXT", true},
        {u"\U0001F600.TXT", "_~1     TXT", true},
    };
    for (const Case& c : cases) {
        const std::u16string name = c.name;
        uint8_t out[11];
        const bool exact = ExactShortName(name, out);
        EXPECT_EQ(exact, !c.longName) << c.shortName;
        if (c.longName) {
            uint8_t basis[11];
            ShortNameBasis(name, basis);
            // The tail is laid over the basis, cutting the base where needed: ABCDEFGHI becomes
            // ABCDEF~1.
            ASSERT_TRUE(WithNumericTail(basis, 1, out));
        }
        EXPECT_EQ(bytes(out, 11), QByteArray(c.shortName)) << c.shortName;
    }
    uint8_t out[11];
    // "~10" needs three of the eight places, so five letters stay. Seven digits and the tilde
    // would fill all eight and leave none of the name, so that number is refused.
    ASSERT_TRUE(WithNumericTail(reinterpret_cast<const uint8_t*>("ABCDEFGHTXT"), 10, out));
    EXPECT_EQ(bytes(out, 11), QByteArray("ABCDE~10TXT"));
    EXPECT_FALSE(WithNumericTail(reinterpret_cast<const uint8_t*>("ABCDEFGHTXT"), 1000000, out));
}

TEST(FatStructures, StorableNames)
{
    std::u16string s;
    EXPECT_TRUE(DecodeUtf8("Ünï名\xF0\x9F\x98\x80", s));
    EXPECT_EQ(s, u"Ünï名\U0001F600");
    // In order: a byte UTF-8 never uses, a sequence cut short, an overlong "/", a lone surrogate,
    // and a code point above U+10FFFF.
    for (const char* bad : {"\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(DecodeUtf8(bad, s)) << bad;
    EXPECT_TRUE(IsStorableName(u"a b+c;d[1].txt"));
    EXPECT_FALSE(IsStorableName(u""));
    EXPECT_FALSE(IsStorableName(std::u16string(256, u'a')));
    EXPECT_TRUE(IsStorableName(std::u16string(255, u'a')));
    for (const char16_t* bad : {u"a:b", u"a*", u"a/b", u"a\\b", u"a?", u"a|b", u"<a>", u"\"a\"", u"a\tb"})
        EXPECT_FALSE(IsStorableName(bad));
}

TEST(FatStructures, MasterBootRecord)
{
    uint8_t s[512];
    CPartitionTable t = WholeDiskTable(131072);
    // The type is filled in here, after the table is made, since it depends on the volume's FAT
    // type.
    t[0].type = 0x06;
    WriteMasterBootRecord(s, t, 131072);
    // 131072 sectors: 16 heads of 63 sectors. First sector 63 is CHS 0/1/1,
    // the last, 131071, CHS 130/0/32.
    EXPECT_EQ(bytes(s + 446, 16), hex("00 | 010100 | 06 | 002082 | 3F000000 | C1FF0100"));
    EXPECT_EQ(bytes(s + 462, 48), QByteArray(48, '\0'));
    EXPECT_EQ(bytes(s + 510, 2), hex("55AA"));
}

TEST(FatStructures, LayoutsAgreeWithTheWayReadersCountClusters)
{
    // Around each threshold every volume size gives a layout whose FAT
    // type is the one its cluster count implies, with a FAT that holds
    // every cluster and clusters that lie within the volume.
    struct Sweep {
        uint32_t from;
        uint32_t to;
        uint32_t clusterBytes;
    };
    // FAT12 ends below 4085 clusters and FAT16 below 65525. With 8 sectors per cluster the first
    // limit is 4085 * 8 = 32680 sectors plus the system area, inside the first range; the others
    // cross a limit in the same way.
    const Sweep sweeps[] = {{32000, 33400, 4096}, {16300, 16800, 2048}, {262000, 263200, 2048}, {524000, 525200, 4096}};
    int fat12 = 0, fat16 = 0, fat32 = 0;
    for (const Sweep& sweep : sweeps) {
        for (uint32_t n = sweep.from; n < sweep.to; ++n) {
            const auto l = LayOutVolume(0, n, sweep.clusterBytes);
            ASSERT_TRUE(l) << n;
            uint8_t s[512];
            WriteBootSector(s, *l, 1, "QUOREL     ");
            const fatreader::Bpb bpb = fatreader::readBpb(s);
            const int bits = l->type == FatType::fat12 ? 12 : l->type == FatType::fat16 ? 16 : 32;
            ASSERT_EQ(bpb.fatBits, bits) << n;
            ASSERT_EQ(bpb.clusters, l->clusterCount) << n;
            // The FAT needs two entries more than there are clusters, as entries 0 and 1 stand for
            // none.
            ASSERT_GE(uint64_t(bpb.fatSectors) * 512 * 8 / bits, uint64_t(bpb.clusters) + 2) << n;
            ASSERT_LE(bpb.dataStart + bpb.clusters * bpb.sectorsPerCluster, n) << n;
            (bits == 12 ? fat12 : bits == 16 ? fat16 : fat32)++;
        }
    }
    // Without these counts, sweeps that missed a limit would still pass.
    EXPECT_GT(fat12, 0);
    EXPECT_GT(fat16, 0);
    EXPECT_GT(fat32, 0);
    EXPECT_FALSE(LayOutVolume(0, 40, 4096));
    // 3000 bytes is not a whole number of 512-byte sectors.
    EXPECT_FALSE(LayOutVolume(0, 100000, 3000));
}

} // namespace

} // namespace fat_structures_test
