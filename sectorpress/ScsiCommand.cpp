#include "ScsiCommand.h"

#include "ByteOrder.h"

#include <cstring>

namespace sectorpress {

CCdb InquiryCdb()
{
    CCdb c;
    c.length = 6;
    c.bytes[0] = opInquiry;                       // 0 operation code
    c.bytes[1] = 0;                               // 1 EVPD 0: standard data
    c.bytes[2] = 0;                               // 2 page code
    PutBE16(c.bytes + 3, inquiryAllocationBytes); // 3-4 allocation length BE16
    c.bytes[5] = 0;                               // 5 control
    return c;
}

CCdb ReadCapacity10Cdb()
{
    CCdb c;
    c.length = 10;
    c.bytes[0] = opReadCapacity10;                // 0 operation code, 1-9 zero
    return c;
}

CCdb Read10Cdb(uint32_t lba, uint16_t blocks)
{
    CCdb c;
    c.length = 10;
    c.bytes[0] = opRead10;                        // 0 operation code
    c.bytes[1] = 0;                               // 1 flags
    PutBE32(c.bytes + 2, lba);                    // 2-5 logical block address BE32
    c.bytes[6] = 0;                               // 6 group number
    PutBE16(c.bytes + 7, blocks);                 // 7-8 transfer length BE16
    c.bytes[9] = 0;                               // 9 control
    return c;
}

CCapacity ParseCapacity(const uint8_t* answer)
{
    CCapacity c;
    c.lastLba = GetBE32(answer);                  // 0-3 returned logical block address BE32
    c.blockLength = GetBE32(answer + 4);          // 4-7 block length in bytes BE32
    return c;
}

bool IsModuleInquiry(const uint8_t* d)
{
    if ((d[1] & 0x80) == 0)                       // 1 bit 7: removable medium
        return false;
    if (std::memcmp(d + 8, "QUOREL", 6) != 0)     // 8-15 vendor identification
        return false;
    const uint8_t* product = d + 16;              // 16-31 product identification
    return std::memcmp(product, "Lumio_LCD", 9) == 0 || std::memcmp(product, "ZR", 2) == 0 ||
           std::memcmp(product, "ZS", 2) == 0;
}

} // namespace sectorpress
