#pragma once
// The SCSI commands the library sends to a USB disk, as command descriptor
// blocks (CDBs), and the parts of their answers it reads. Multi-byte fields
// of CDBs and answers are big-endian.
#include <cstddef>
#include <cstdint>

namespace sectorpress {

constexpr uint8_t opInquiry = 0x12;
constexpr uint8_t opReadCapacity10 = 0x25;
constexpr uint8_t opRead10 = 0x28;

// INQUIRY asks for 50 bytes; the first 36 are the standard INQUIRY data.
constexpr uint32_t inquiryAllocationBytes = 50;
constexpr uint32_t standardInquiryBytes = 36;
constexpr uint32_t readCapacityBytes = 8;
constexpr uint32_t senseBytes = 24;
constexpr unsigned commandTimeoutMs = 2000;

struct CCdb {
    uint8_t bytes[16] = {};
    uint8_t length = 0;
};

// INQUIRY: 12 00 00 00 32 00 (allocation length 50 in byte 4).
CCdb InquiryCdb();
// READ CAPACITY(10): 25 and nine zero bytes.
CCdb ReadCapacity10Cdb();
// READ(10): 28 00, LBA in bytes 2-5, 00, block count in bytes 7-8, 00.
CCdb Read10Cdb(uint32_t lba, uint16_t blocks);

// The READ CAPACITY(10) answer: bytes 0-3 the last logical block address,
// bytes 4-7 the block length in bytes.
struct CCapacity {
    uint32_t lastLba = 0;
    uint32_t blockLength = 0;
};
CCapacity ParseCapacity(const uint8_t* answer8);

// Whether standard INQUIRY data is the display module's: the removable
// medium bit (byte 1 bit 7) set, vendor bytes 8-13 "QUOREL" (exact case),
// and product bytes 16-24 "Lumio_LCD" or bytes 16-17 "ZR" or "ZS".
bool IsModuleInquiry(const uint8_t* inquiry36);

} // namespace sectorpress
