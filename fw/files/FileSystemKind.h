#pragma once
// The kinds of file system (statfs's f_type) the files layer tells apart.
namespace fw::fskind {

constexpr long kExt4 = 0xEF53; // ext2, ext3 and ext4 alike
constexpr long kXfs = 0x58465342;
constexpr long kBtrfs = 0x9123683E;
constexpr long kTmpfs = 0x01021994;
constexpr long kF2fs = 0xF2F52010;
constexpr long kFat = 0x4D44;
constexpr long kExfat = 0x2011BAB0;
constexpr long kFuse = 0x65735546;

// Stamped by this machine's kernel with nanosecond times.
constexpr bool KeepsNanoseconds(long type)
{
    return type == kExt4 || type == kXfs || type == kBtrfs || type == kTmpfs || type == kF2fs;
}

} // namespace fw::fskind
