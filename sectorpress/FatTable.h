#pragma once
// The file allocation table: one entry per cluster, 12, 16 or 32 bits wide
// (little-endian; FAT12 packs two entries into three bytes), holding the
// next cluster of a chain, 0 for a free cluster or an end-of-chain mark.
// The table is built in the first FAT of the image and copied to the
// second one at the end.
#include "BootSector.h"

#include <cstdint>

namespace sectorpress {

class CFatTable {
public:
    // Clears both FATs of the volume in `image` and sets the two reserved
    // entries (media byte, clean-volume end mark).
    CFatTable(uint8_t* image, const CFatLayout& layout);

    // Links `count` clusters from `first` into one chain that ends there.
    void SetChain(uint32_t first, uint32_t count);
    void Set(uint32_t cluster, uint32_t value);
    uint32_t Get(uint32_t cluster) const;
    uint32_t EndOfChain() const;

    // Copies the first FAT over the second.
    void Mirror();

private:
    uint8_t* m_fat;
    const CFatLayout& m_layout;
};

} // namespace sectorpress
