#pragma once
// Long file names of FAT: the name in UTF-16 spread over 32-byte entries of
// 13 characters each, stored before the short entry they belong to and tied
// to it by a checksum of its 8.3 name. Also the 8.3 names themselves: an
// exact one for names that fit, a generated one ("NAME~1.EXT") for others.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sectorpress {

// UTF-8 to UTF-16; false for malformed input.
bool DecodeUtf8(std::string_view utf8, std::u16string& utf16);

// Whether a name (without trailing dots and blanks) can be stored as a long
// name: 1 to 255 UTF-16 units, none of them a control character or one of
// " * / : < > ? \ |.
bool IsStorableName(const std::u16string& name);

// The 11-byte short name when `name` is already a valid upper-case 8.3 name
// (1 to 8 characters, optionally a dot and 1 to 3 characters, all of them
// allowed in short names); such a name needs no long name entries.
bool ExactShortName(const std::u16string& name, uint8_t* name11);

// The basis of a generated short name: blanks and leading dots dropped,
// characters not allowed in short names replaced by "_", up to 8
// characters before the first dot and up to 3 after the last.
void ShortNameBasis(const std::u16string& name, uint8_t* name11);

// The basis with the numeric tail "~n" at the end of its name part
// (shortening it as needed); false when n has more than six digits.
bool WithNumericTail(const uint8_t* basis11, uint32_t n, uint8_t* name11);

// The checksum of an 11-byte short name that each long name entry carries.
uint8_t ShortNameChecksum(const uint8_t* name11);

// Long name entries for a name of `units` UTF-16 units.
inline size_t LongNameEntryCount(size_t units) { return (units + 12) / 13; }

// Writes the LongNameEntryCount(name.size()) entries of `name`, in the
// order they stand on disk (the last part first).
void WriteLongNameEntries(uint8_t* entries, const std::u16string& name, uint8_t checksum);

} // namespace sectorpress
