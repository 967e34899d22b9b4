#include "FatTable.h"

#include "ByteOrder.h"

#include <cstring>

namespace sectorpress {

CFatTable::CFatTable(uint8_t* image, const CFatLayout& layout)
    : m_fat(image + uint64_t(layout.FatStart()) * sectorBytes), m_layout(layout)
{
    std::memset(m_fat, 0, uint64_t(layout.fatSectors) * CFatLayout::fatCount * sectorBytes);
    // Entry 0 holds the media byte in its low byte, all other bits set.
    // Entry 1 is an end-of-chain mark; on FAT16 and FAT32 its two top bits
    // also say "cleanly unmounted" and "no disk errors".
    switch (layout.type) {
    case FatType::fat12: Set(0, 0xFF8); break;
    case FatType::fat16: Set(0, 0xFFF8); break;
    case FatType::fat32: Set(0, 0x0FFFFFF8); break;
    }
    Set(1, EndOfChain());
}

uint32_t CFatTable::EndOfChain() const
{
    switch (m_layout.type) {
    case FatType::fat12: return 0xFFF;
    case FatType::fat16: return 0xFFFF;
    case FatType::fat32: return 0x0FFFFFFF;
    }
    return 0;
}

void CFatTable::Set(uint32_t cluster, uint32_t value)
{
    switch (m_layout.type) {
    case FatType::fat12: {
        // Entry n occupies the 12 bits at byte n * 3 / 2: the low 12 bits of
        // a little-endian word for even n, its high 12 bits for odd n.
        uint8_t* p = m_fat + cluster * 3 / 2;
        if (cluster & 1) {
            p[0] = uint8_t((p[0] & 0x0F) | (value << 4 & 0xF0));
            p[1] = uint8_t(value >> 4);
        } else {
            p[0] = uint8_t(value);
            p[1] = uint8_t((p[1] & 0xF0) | (value >> 8 & 0x0F));
        }
        break;
    }
    case FatType::fat16: PutLE16(m_fat + cluster * 2, uint16_t(value)); break;
    case FatType::fat32: {
        // The top four bits of a FAT32 entry are reserved and kept.
        uint8_t* p = m_fat + uint64_t(cluster) * 4;
        PutLE32(p, (GetLE32(p) & 0xF0000000) | (value & 0x0FFFFFFF));
        break;
    }
    }
}

uint32_t CFatTable::Get(uint32_t cluster) const
{
    switch (m_layout.type) {
    case FatType::fat12: {
        const uint8_t* p = m_fat + cluster * 3 / 2;
        const uint32_t word = GetLE16(p);
        return cluster & 1 ? word >> 4 : word & 0xFFF;
    }
    case FatType::fat16: return GetLE16(m_fat + cluster * 2);
    case FatType::fat32: return GetLE32(m_fat + uint64_t(cluster) * 4) & 0x0FFFFFFF;
    }
    return 0;
}

void CFatTable::SetChain(uint32_t first, uint32_t count)
{
    for (uint32_t i = 0; i + 1 < count; ++i)
        Set(first + i, first + i + 1);
    if (count > 0)
        Set(first + count - 1, EndOfChain());
}

void CFatTable::Mirror()
{
    const uint64_t bytes = uint64_t(m_layout.fatSectors) * sectorBytes;
    for (uint32_t i = 1; i < CFatLayout::fatCount; ++i)
        std::memcpy(m_fat + i * bytes, m_fat, bytes);
}

} // namespace sectorpress
