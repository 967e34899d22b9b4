/*
 * Fills 32-byte directory entries in memory the caller provides. The label and dot entries are
 * built through WriteShortEntry, so they share its field layout and fixed time stamps.
 */
#include "DirectoryEntry.h"

#include "ByteOrder.h"

#include <cstring>

namespace sectorpress {

void WriteShortEntry(uint8_t* e, const uint8_t* name11, uint8_t attributes, uint32_t firstCluster, uint32_t size)
{
    std::memset(e, 0, dirEntryBytes);
    // Copies exactly 11 bytes and looks for no terminator, so a shorter name must arrive already
    // padded.
    std::memcpy(e, name11, 11);                        // 0  DIR_Name: 8 + 3 bytes, blank padded
    e[11] = attributes;                                // 11 DIR_Attr
    e[12] = 0;                                         // 12 DIR_NTRes: no lower-case flags
    e[13] = 0;                                         // 13 DIR_CrtTimeTenth
    PutLE16(e + 14, fixedTime);                        // 14 DIR_CrtTime     LE16
    PutLE16(e + 16, fixedDate);                        // 16 DIR_CrtDate     LE16
    PutLE16(e + 18, fixedDate);                        // 18 DIR_LstAccDate  LE16
    // The cluster number is stored in two halves: 0x00012345 puts 0x0001 here and 0x2345 at offset
    // 26.
    PutLE16(e + 20, uint16_t(firstCluster >> 16));     // 20 DIR_FstClusHI   LE16 (0 on FAT12/16)
    PutLE16(e + 22, fixedTime);                        // 22 DIR_WrtTime     LE16
    PutLE16(e + 24, fixedDate);                        // 24 DIR_WrtDate     LE16
    PutLE16(e + 26, uint16_t(firstCluster));           // 26 DIR_FstClusLO   LE16
    PutLE32(e + 28, size);                             // 28 DIR_FileSize    LE32
}

void WriteVolumeLabelEntry(uint8_t* entry, const char* label11)
{
    // A label has no data, hence cluster 0 and size 0.
    WriteShortEntry(entry, reinterpret_cast<const uint8_t*>(label11), attrVolumeId, 0, 0);
}

void WriteDotEntries(uint8_t* entries, uint32_t selfCluster, uint32_t parentCluster)
{
    static const uint8_t dot[11] = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    static const uint8_t dotDot[11] = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    // FAT records size 0 for directories; their extent follows from the cluster chain.
    WriteShortEntry(entries, dot, attrDirectory, selfCluster, 0);
    // For a folder at cluster 5 directly in the root, "." holds 5 and ".." holds 0, even on FAT32,
    // where the root has cluster 2.
    WriteShortEntry(entries + dirEntryBytes, dotDot, attrDirectory, parentCluster, 0);
}

} // namespace sectorpress
