#pragma once
// The master boot record of a partitioned image: four partition entries in
// sector 0, each with a start and a length in sectors.
#include "BootSector.h"

#include <array>
#include <cstdint>

namespace sectorpress {

struct CPartitionEntry {
    uint32_t firstSector = 0;
    uint32_t sectorCount = 0; // 0: the entry is empty
    uint8_t type = 0;
};

using CPartitionTable = std::array<CPartitionEntry, 4>;

// The first track (63 sectors) of a partitioned disk holds only the master
// boot record; the first partition starts after it.
constexpr uint32_t firstPartitionSector = 63;

// One partition from sector 63 to the end of the disk.
CPartitionTable WholeDiskTable(uint32_t diskSectors);

// Partitions of the given sizes (sectors) laid one after the other on
// cylinder boundaries, the first from sector 63. A partition that no longer
// fits on the disk stays empty; every filled entry gets the type 0x06.
CPartitionTable CylinderTable(uint32_t diskSectors, const uint32_t* sizes, int count);

// The partition type byte that names the FAT type of a volume.
uint8_t PartitionTypeFor(const CFatLayout& layout);

// Sector 0 of the disk: no boot code, the four entries, the signature.
void WriteMasterBootRecord(uint8_t* sector, const CPartitionTable& table, uint32_t diskSectors);

} // namespace sectorpress
