#pragma once
// The 32-byte short directory entry of FAT: an 8.3 name, attributes, time
// stamps, first cluster and size; also the volume label and the "." and
// ".." entries of a folder.
#include <cstddef>
#include <cstdint>

namespace sectorpress {

constexpr size_t dirEntryBytes = 32;

// Attribute bits (byte 11 of an entry).
constexpr uint8_t attrReadOnly = 0x01;
constexpr uint8_t attrHidden = 0x02;
constexpr uint8_t attrSystem = 0x04;
constexpr uint8_t attrVolumeId = 0x08;
constexpr uint8_t attrDirectory = 0x10;
constexpr uint8_t attrArchive = 0x20;
constexpr uint8_t attrLongName = attrReadOnly | attrHidden | attrSystem | attrVolumeId;

// Every time stamp of a built volume is the same, so that the same folder
// always gives the same image: 2020-01-01 00:00:00. The volume id is that
// moment in the packed form (date << 16 | time), as time-based ids are.
constexpr uint16_t fixedDate = (2020 - 1980) << 9 | 1 << 5 | 1; // bits 15-9 year-1980, 8-5 month, 4-0 day
constexpr uint16_t fixedTime = 0;                               // bits 15-11 hour, 10-5 minute, 4-0 seconds/2
constexpr uint32_t fixedVolumeId = uint32_t(fixedDate) << 16 | fixedTime;

// A short entry for an 11-byte name (8 name bytes and 3 extension bytes,
// blank padded, no dot).
void WriteShortEntry(uint8_t* entry, const uint8_t* name11, uint8_t attributes, uint32_t firstCluster,
                     uint32_t size);

// The volume label entry of the root folder.
void WriteVolumeLabelEntry(uint8_t* entry, const char* label11);

// The "." and ".." entries that open every folder but the root; the parent
// cluster of a folder in the root is 0.
void WriteDotEntries(uint8_t* entries, uint32_t selfCluster, uint32_t parentCluster);

} // namespace sectorpress
