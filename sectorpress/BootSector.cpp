#include "BootSector.h"

#include "ByteOrder.h"

#include <cstring>

namespace sectorpress {

namespace {

// Cluster count limits of each FAT type. A reader takes a volume with fewer
// than 4085 clusters for FAT12 and one with fewer than 65525 for FAT16,
// whatever its boot sector says, so the layout has to agree with them.
constexpr uint32_t fat12MaxClusters = 4084;
constexpr uint32_t fat16MaxClusters = 65524;
constexpr uint32_t fat32MaxClusters = 0x0FFFFFF5 - 2;

uint32_t MinClusters(FatType type)
{
    switch (type) {
    case FatType::fat12: return 1;
    case FatType::fat16: return fat12MaxClusters + 1;
    case FatType::fat32: return fat16MaxClusters + 1;
    }
    return 1;
}

uint32_t MaxClusters(FatType type)
{
    switch (type) {
    case FatType::fat12: return fat12MaxClusters;
    case FatType::fat16: return fat16MaxClusters;
    case FatType::fat32: return fat32MaxClusters;
    }
    return 0;
}

// Sectors of one FAT with entries for `clusters` clusters and the two
// reserved entries 0 and 1.
uint32_t FatSectorsFor(FatType type, uint64_t clusters)
{
    const uint64_t entries = clusters + 2;
    uint64_t bytes = 0;
    switch (type) {
    case FatType::fat12: bytes = (entries * 3 + 1) / 2; break;
    case FatType::fat16: bytes = entries * 2; break;
    case FatType::fat32: bytes = entries * 4; break;
    }
    return uint32_t((bytes + sectorBytes - 1) / sectorBytes);
}

// The layout of one FAT type, with the smallest FAT that holds the clusters
// left beside it. When `capClusters` is set and the volume would have more
// clusters than the type allows, the FAT is made larger until it has not.
std::optional<CFatLayout> LayOutAs(FatType type, uint32_t volumeStart, uint32_t volumeSectors,
                                   uint32_t sectorsPerCluster, bool capClusters)
{
    CFatLayout l;
    l.type = type;
    l.volumeStart = volumeStart;
    l.totalSectors = volumeSectors;
    l.sectorsPerCluster = sectorsPerCluster;
    l.reservedSectors = type == FatType::fat32 ? 32 : 1;
    l.rootEntries = type == FatType::fat32 ? 0 : 512;

    const int64_t beforeFats = int64_t(l.reservedSectors) + l.RootDirSectors();
    const auto clustersWith = [&](int64_t fatSectors) -> int64_t {
        const int64_t data = int64_t(volumeSectors) - beforeFats - int64_t(CFatLayout::fatCount) * fatSectors;
        return data < 0 ? -1 : data / sectorsPerCluster;
    };
    // A FAT sized for the clusters that a one-sector FAT leaves is big
    // enough for the (fewer) clusters it leaves itself; shrink it while a
    // smaller one still holds what remains.
    const int64_t most = clustersWith(1);
    if (most < 1)
        return std::nullopt;
    int64_t fat = FatSectorsFor(type, uint64_t(most));
    while (fat > 1 && clustersWith(fat - 1) >= 0 && FatSectorsFor(type, uint64_t(clustersWith(fat - 1))) <= fat - 1)
        --fat;
    int64_t clusters = clustersWith(fat);
    if (capClusters && clusters > int64_t(MaxClusters(type))) {
        const int64_t data = int64_t(volumeSectors) - beforeFats;
        const int64_t keep = int64_t(MaxClusters(type) + 1) * sectorsPerCluster - 1;
        fat = (data - keep + 1) / 2;
        if (fat < 1)
            fat = 1;
        clusters = clustersWith(fat);
        while (clusters > int64_t(MaxClusters(type)))
            clusters = clustersWith(++fat);
    }
    if (clusters < int64_t(MinClusters(type)) || clusters > int64_t(MaxClusters(type)))
        return std::nullopt;
    // FAT12/16 give the FAT size in a 16-bit field.
    if (type != FatType::fat32 && fat > 0xFFFF)
        return std::nullopt;
    l.fatSectors = uint32_t(fat);
    l.clusterCount = uint32_t(clusters);
    return l;
}

constexpr uint8_t mediaFixedDisk = 0xF8;
constexpr uint8_t extendedBootSignature = 0x29;
constexpr uint8_t biosHardDisk = 0x80;
constexpr uint16_t sectorsPerTrack = 63;
constexpr uint16_t headCount = 255;

} // namespace

std::optional<CFatLayout> LayOutVolume(uint32_t volumeStart, uint32_t volumeSectors, uint32_t clusterBytes)
{
    if (clusterBytes < sectorBytes || clusterBytes % sectorBytes != 0)
        return std::nullopt;
    const uint32_t spc = clusterBytes / sectorBytes;
    if ((spc & (spc - 1)) != 0 || spc > 128)
        return std::nullopt;
    for (FatType type : {FatType::fat12, FatType::fat16, FatType::fat32}) {
        if (auto l = LayOutAs(type, volumeStart, volumeSectors, spc, false))
            return l;
    }
    // Between two types a larger FAT of the smaller type takes the clusters
    // that neither type could otherwise count.
    for (FatType type : {FatType::fat16, FatType::fat12}) {
        if (auto l = LayOutAs(type, volumeStart, volumeSectors, spc, true))
            return l;
    }
    return std::nullopt;
}

void WriteBootSector(uint8_t* s, const CFatLayout& l, uint32_t volumeId, const char* label)
{
    std::memset(s, 0, sectorBytes);
    const bool fat32 = l.type == FatType::fat32;
    // The jump over the parameter block to the boot code, and the boot code:
    // a loop, since the volume is not bootable.
    const uint8_t bootCode = fat32 ? 90 : 62;
    s[0] = 0xEB;                                   // 0  BS_jmpBoot: jmp short
    s[1] = uint8_t(bootCode - 2);
    s[2] = 0x90;                                   //    nop
    std::memcpy(s + 3, "MSWIN4.1", 8);             // 3  BS_OEMName
    PutLE16(s + 11, sectorBytes);                  // 11 BPB_BytsPerSec  LE16
    s[13] = uint8_t(l.sectorsPerCluster);          // 13 BPB_SecPerClus
    PutLE16(s + 14, uint16_t(l.reservedSectors));  // 14 BPB_RsvdSecCnt  LE16
    s[16] = CFatLayout::fatCount;                  // 16 BPB_NumFATs
    PutLE16(s + 17, uint16_t(l.rootEntries));      // 17 BPB_RootEntCnt  LE16, 0 on FAT32
    const bool small = !fat32 && l.totalSectors < 0x10000;
    PutLE16(s + 19, small ? uint16_t(l.totalSectors) : 0); // 19 BPB_TotSec16 LE16
    s[21] = mediaFixedDisk;                        // 21 BPB_Media
    PutLE16(s + 22, fat32 ? 0 : uint16_t(l.fatSectors)); // 22 BPB_FATSz16 LE16, 0 on FAT32
    PutLE16(s + 24, sectorsPerTrack);              // 24 BPB_SecPerTrk   LE16
    PutLE16(s + 26, headCount);                    // 26 BPB_NumHeads    LE16
    PutLE32(s + 28, l.volumeStart);                // 28 BPB_HiddSec     LE32: sectors before the volume
    PutLE32(s + 32, small ? 0 : l.totalSectors);   // 32 BPB_TotSec32    LE32

    uint8_t* ext = s + 36;                         // extended fields of FAT12/16
    if (fat32) {
        PutLE32(s + 36, l.fatSectors);             // 36 BPB_FATSz32     LE32
        PutLE16(s + 40, 0);                        // 40 BPB_ExtFlags    LE16: both FATs mirrored
        PutLE16(s + 42, 0);                        // 42 BPB_FSVer       LE16: 0.0
        PutLE32(s + 44, CFatLayout::rootCluster);  // 44 BPB_RootClus    LE32
        PutLE16(s + 48, CFatLayout::fsInfoSector); // 48 BPB_FSInfo      LE16
        PutLE16(s + 50, CFatLayout::backupBootSector); // 50 BPB_BkBootSec LE16
        ext = s + 64;                              // 52 BPB_Reserved: 12 zero bytes
    }
    ext[0] = biosHardDisk;                         // +0  BS_DrvNum
    ext[1] = 0;                                    // +1  BS_Reserved1 (clean volume)
    ext[2] = extendedBootSignature;                // +2  BS_BootSig
    PutLE32(ext + 3, volumeId);                    // +3  BS_VolID       LE32
    std::memcpy(ext + 7, label, 11);               // +7  BS_VolLab
    const char* typeName = fat32 ? "FAT32   " : l.type == FatType::fat16 ? "FAT16   " : "FAT12   ";
    std::memcpy(ext + 18, typeName, 8);            // +18 BS_FilSysType (offset 54, or 82 on FAT32)

    s[bootCode] = 0xEB;                            // boot code: jmp $
    s[bootCode + 1] = 0xFE;
    s[510] = 0x55;                                 // 510 signature 0x55 0xAA
    s[511] = 0xAA;
}

void WriteFsInfoSector(uint8_t* s, uint32_t freeClusters, uint32_t nextFree)
{
    std::memset(s, 0, sectorBytes);
    PutLE32(s + 0, 0x41615252);     // 0   FSI_LeadSig   LE32 "RRaA"
    PutLE32(s + 484, 0x61417272);   // 484 FSI_StrucSig  LE32 "rrAa"
    PutLE32(s + 488, freeClusters); // 488 FSI_Free_Count LE32
    PutLE32(s + 492, nextFree);     // 492 FSI_Nxt_Free  LE32
    PutLE32(s + 508, 0xAA550000);   // 508 FSI_TrailSig  LE32
}

} // namespace sectorpress
