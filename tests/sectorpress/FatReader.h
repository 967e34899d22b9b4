#pragma once
// A reader of the few FAT and MBR fields the tests look at, written from the
// format's tables (offsets and byte order as the format defines them), so
// that the library's images are not only checked against its own code.
#include <cstdint>
#include <cstring>
#include <string>

namespace fatreader {

inline uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

struct Mbr {
    bool signature = false;   // bytes 510-511 = 55 AA
    uint8_t type[4] = {};     // entry i at 446 + 16 i: byte 4 type
    uint32_t first[4] = {};   // bytes 8-11 first sector LE32
    uint32_t count[4] = {};   // bytes 12-15 sector count LE32
};

inline Mbr readMbr(const uint8_t* s)
{
    Mbr m;
    m.signature = s[510] == 0x55 && s[511] == 0xAA;
    for (int i = 0; i < 4; ++i) {
        const uint8_t* e = s + 446 + 16 * i;
        m.type[i] = e[4];
        m.first[i] = le32(e + 8);
        m.count[i] = le32(e + 12);
    }
    return m;
}

// Whether a sector is a FAT volume boot sector: a jump at byte 0 and "FAT"
// at 54 (FAT12/16) or 82 (FAT32).
inline bool isBootSector(const uint8_t* s)
{
    return (s[0] == 0xEB || s[0] == 0xE9) && (std::memcmp(s + 54, "FAT", 3) == 0 || std::memcmp(s + 82, "FAT", 3) == 0);
}

struct Bpb {
    uint32_t bytesPerSector = 0;  // 11 LE16
    uint32_t sectorsPerCluster = 0; // 13
    uint32_t reserved = 0;        // 14 LE16
    uint32_t fats = 0;            // 16
    uint32_t rootEntries = 0;     // 17 LE16
    uint32_t totalSectors = 0;    // 19 LE16, or 32 LE32
    uint32_t fatSectors = 0;      // 22 LE16, or 36 LE32 on FAT32
    uint32_t hidden = 0;          // 28 LE32
    std::string label;            // 43 (FAT12/16) or 71 (FAT32), 11 bytes
    // Derived as the format prescribes.
    uint32_t dataStart = 0;       // sectors from the boot sector
    uint32_t clusters = 0;
    int fatBits = 0;              // 12, 16 or 32 by the cluster count
};

inline Bpb readBpb(const uint8_t* s)
{
    Bpb b;
    b.bytesPerSector = le16(s + 11);
    b.sectorsPerCluster = s[13];
    b.reserved = le16(s + 14);
    b.fats = s[16];
    b.rootEntries = le16(s + 17);
    b.totalSectors = le16(s + 19) ? le16(s + 19) : le32(s + 32);
    b.fatSectors = le16(s + 22) ? le16(s + 22) : le32(s + 36);
    b.hidden = le32(s + 28);
    const bool fat32Form = le16(s + 22) == 0;
    b.label.assign(reinterpret_cast<const char*>(s + (fat32Form ? 71 : 43)), 11);
    const uint32_t rootSectors = (b.rootEntries * 32 + b.bytesPerSector - 1) / (b.bytesPerSector ? b.bytesPerSector : 1);
    b.dataStart = b.reserved + b.fats * b.fatSectors + rootSectors;
    b.clusters = b.sectorsPerCluster ? (b.totalSectors - b.dataStart) / b.sectorsPerCluster : 0;
    b.fatBits = b.clusters < 4085 ? 12 : b.clusters < 65525 ? 16 : 32;
    return b;
}

} // namespace fatreader
