#pragma once
// Volume layout and the volume boot record of a FAT12/16/32 volume.
//
// A volume is, in sectors of 512 bytes from its boot sector:
//   reserved area (boot sector; on FAT32 also FSInfo and the backup boot
//   sector) | FAT 1 | FAT 2 | root directory (FAT12/16 only) | data clusters
// The data area is divided into clusters numbered from 2.
#include <cstdint>
#include <optional>

namespace sectorpress {

constexpr uint32_t sectorBytes = 512;

enum class FatType { fat12, fat16, fat32 };

struct CFatLayout {
    FatType type = FatType::fat12;
    uint32_t volumeStart = 0;       // image sector of the boot sector
    uint32_t totalSectors = 0;      // sectors of the volume
    uint32_t sectorsPerCluster = 0;
    uint32_t reservedSectors = 0;
    uint32_t fatSectors = 0;        // sectors of one FAT
    uint32_t rootEntries = 0;       // fixed root directory entries; 0 on FAT32
    uint32_t clusterCount = 0;      // data clusters, numbered 2 .. clusterCount + 1

    static constexpr uint32_t fatCount = 2;
    static constexpr uint32_t rootCluster = 2; // FAT32 root directory
    static constexpr uint32_t fsInfoSector = 1; // FAT32, within the volume
    static constexpr uint32_t backupBootSector = 6; // FAT32, within the volume

    uint32_t FatStart() const { return volumeStart + reservedSectors; }
    uint32_t RootDirStart() const { return FatStart() + fatCount * fatSectors; }
    uint32_t RootDirSectors() const { return rootEntries * 32 / sectorBytes; }
    uint32_t DataStart() const { return RootDirStart() + RootDirSectors(); }
    uint32_t ClusterBytes() const { return sectorsPerCluster * sectorBytes; }
    uint32_t LastCluster() const { return clusterCount + 1; }
    // Image byte offset of a data cluster.
    uint64_t ClusterOffset(uint32_t cluster) const
    {
        return (uint64_t(DataStart()) + uint64_t(cluster - 2) * sectorsPerCluster) * sectorBytes;
    }
};

// Lays out a volume of `volumeSectors` sectors at image sector `volumeStart`
// with clusters of `clusterBytes`. The FAT type follows from the cluster
// count alone, as every FAT reader decides it: below 4085 clusters FAT12,
// below 65525 FAT16, else FAT32. Nothing when no such volume fits.
std::optional<CFatLayout> LayOutVolume(uint32_t volumeStart, uint32_t volumeSectors, uint32_t clusterBytes);

// The 512-byte boot sector of the volume, with its BIOS parameter block.
// `label` is the 11-byte volume label field, blank padded.
void WriteBootSector(uint8_t* sector, const CFatLayout& layout, uint32_t volumeId, const char* label);

// The FAT32 FSInfo sector: free cluster count and the next-free hint
// (0xFFFFFFFF for "unknown").
void WriteFsInfoSector(uint8_t* sector, uint32_t freeClusters, uint32_t nextFree);

} // namespace sectorpress
