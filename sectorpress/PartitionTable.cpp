#include "PartitionTable.h"

#include "ByteOrder.h"

#include <cstring>

namespace sectorpress {

namespace {

constexpr uint32_t sectorsPerTrack = 63;
constexpr uint8_t typeFat16Large = 0x06;

// Heads of the disk's CHS geometry: the fewest of the usual translations
// that keep the disk within 1024 cylinders.
uint32_t HeadsFor(uint32_t diskSectors)
{
    for (uint32_t heads : {16u, 32u, 64u, 128u}) {
        if (diskSectors / (heads * sectorsPerTrack) <= 1024)
            return heads;
    }
    return 255;
}

// The three CHS bytes of a sector: head, sector (bits 0-5) with cylinder
// bits 8-9 (bits 6-7), cylinder bits 0-7. Beyond cylinder 1023 the
// largest address stands in, as usual.
void PutChs(uint8_t* p, uint32_t lba, uint32_t heads)
{
    uint32_t cylinder = lba / (heads * sectorsPerTrack);
    uint32_t head = lba / sectorsPerTrack % heads;
    uint32_t sector = lba % sectorsPerTrack + 1;
    if (cylinder > 1023) {
        cylinder = 1023;
        head = heads - 1;
        sector = sectorsPerTrack;
    }
    p[0] = uint8_t(head);
    p[1] = uint8_t(sector | (cylinder >> 2 & 0xC0));
    p[2] = uint8_t(cylinder);
}

} // namespace

CPartitionTable WholeDiskTable(uint32_t diskSectors)
{
    CPartitionTable t{};
    if (diskSectors > firstPartitionSector) {
        t[0].firstSector = firstPartitionSector;
        t[0].sectorCount = diskSectors - firstPartitionSector;
        t[0].type = typeFat16Large;
    }
    return t;
}

CPartitionTable CylinderTable(uint32_t diskSectors, const uint32_t* sizes, int count)
{
    CPartitionTable t{};
    const uint64_t cylinder = uint64_t(HeadsFor(diskSectors)) * sectorsPerTrack;
    const uint64_t cylinders = diskSectors / cylinder;
    uint64_t next = 0;     // first free cylinder
    uint64_t wanted = 0;   // sectors asked for so far
    for (int i = 0; i < count && i < 4; ++i) {
        wanted += sizes[i];
        // Each partition ends on the cylinder boundary nearest to where the
        // sizes asked for so far end, and at the last whole cylinder.
        uint64_t end = (wanted + cylinder / 2) / cylinder;
        if (end > cylinders)
            end = cylinders;
        if (end <= next)
            continue;
        const uint64_t first = next == 0 ? firstPartitionSector : next * cylinder;
        t[i].firstSector = uint32_t(first);
        t[i].sectorCount = uint32_t(end * cylinder - first);
        t[i].type = typeFat16Large;
        next = end;
    }
    return t;
}

uint8_t PartitionTypeFor(const CFatLayout& layout)
{
    switch (layout.type) {
    case FatType::fat12: return 0x01;
    case FatType::fat16: return layout.totalSectors < 0x10000 ? 0x04 : typeFat16Large;
    case FatType::fat32: return 0x0C; // FAT32 addressed by LBA
    }
    return typeFat16Large;
}

void WriteMasterBootRecord(uint8_t* s, const CPartitionTable& table, uint32_t diskSectors)
{
    std::memset(s, 0, sectorBytes);
    const uint32_t heads = HeadsFor(diskSectors);
    for (size_t i = 0; i < table.size(); ++i) {
        const CPartitionEntry& p = table[i];
        if (p.sectorCount == 0)
            continue;
        uint8_t* e = s + 446 + 16 * i;                  // 446 + 16 i: partition entry i
        e[0] = 0x00;                                    // +0  status: not bootable
        PutChs(e + 1, p.firstSector, heads);            // +1  CHS of the first sector
        e[4] = p.type;                                  // +4  partition type
        PutChs(e + 5, p.firstSector + p.sectorCount - 1, heads); // +5 CHS of the last sector
        PutLE32(e + 8, p.firstSector);                  // +8  first sector    LE32
        PutLE32(e + 12, p.sectorCount);                 // +12 sector count    LE32
    }
    s[510] = 0x55;                                      // 510 signature 0x55 0xAA
    s[511] = 0xAA;
}

} // namespace sectorpress
