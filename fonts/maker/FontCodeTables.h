#pragma once
// The character tables of the module's one-byte encodings: the eleven
// national 7-bit sets (country ids 17 to 27) and the upper halves of the
// nineteen single-byte code pages, as uint16 Unicode values with 0xFFFF
// where a code has no character.
#include <array>
#include <cstdint>

using CodeTable128 = std::array<uint16_t, 128>;

constexpr uint16_t kNoCharacter = 0xFFFF;
constexpr int kFirstCountry = 17;
constexpr int kCountryCount = 11;

// Codes 0x00-0x7F of a national set; nullptr for an id outside 17-27.
const CodeTable128* NationalSetTable(int country);
// The name the builder dialogs list for a country id ("USA", "France", ...);
// nullptr for an unknown id.
const char16_t* CountryName(int country);

// Bytes 0x80-0xFF of one of the nineteen code pages; nullptr for any other.
const CodeTable128* CodePageTable(int codePage);
bool IsSupportedCodePage(int codePage);

// The code pages in the block order of the code-page file and of the EXT
// metrics file (858 has a table but no block).
constexpr std::array<int, 18> kCodePageBlockOrder = {437,  737,  852,  860,  863,  865,  866,  874,  932,
                                                     1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
