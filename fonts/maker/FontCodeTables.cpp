/*
 * Supplies the 128-entry Unicode tables for national 7-bit sets and for the upper halves of code
 * pages. A national table is ASCII with a few codes replaced; a code page table is decoded byte by
 * byte and then corrected. Each family is built whole on its first request, in a function-local
 * static that C++ initialises once even when threads arrive together. The tables do not change
 * afterwards, so the pointers handed out stay valid until the program's statics are destroyed.
 */
#include "fonts/maker/FontCodeTables.h"

#include "fw/text/CodePage.h"

#include <QByteArray>
#include <QString>

#include <map>

namespace {

// Holds the full code, not a table index: national tables use it directly, while code page tables
// subtract 0x80.
struct Difference {
    uint8_t code;
    uint16_t unicode;
};

// The lookups index the array of these by id minus kFirstCountry and never read country, so its
// rows must stay in id order without gaps.
struct NationalSet {
    int country;
    const char16_t* name;
    std::initializer_list<Difference> differences;
};

// The positions where a national set differs from ASCII.
const NationalSet kNationalSets[kCountryCount] = {
    {17, u"USA", {}},
    {18, u"France",
     {{0x40, 0x00E0}, {0x5B, 0x00B0}, {0x5C, 0x00E7}, {0x5D, 0x00A7}, {0x7B, 0x00E9}, {0x7C, 0x00F9}, {0x7D, 0x00E8},
      {0x7E, 0x00A8}}},
    {19, u"Germany",
     {{0x40, 0x00A7}, {0x5B, 0x00C4}, {0x5C, 0x00D6}, {0x5D, 0x00DC}, {0x7B, 0x00E4}, {0x7C, 0x00F6}, {0x7D, 0x00FC},
      {0x7E, 0x00DF}}},
    {20, u"United Kingdom", {{0x40, 0x00A3}}},
    {21, u"Denmark\u2160",
     {{0x5B, 0x00C6}, {0x5C, 0x00D8}, {0x5D, 0x00C5}, {0x7B, 0x00E6}, {0x7C, 0x00F8}, {0x7D, 0x00E5}}},
    {22, u"Denmark\u2161",
     {{0x40, 0x00C9}, {0x5B, 0x00C6}, {0x5C, 0x00D8}, {0x5D, 0x00C5}, {0x5E, 0x00DC}, {0x60, 0x00E9}, {0x7B, 0x00E6},
      {0x7C, 0x00F8}, {0x7D, 0x00E5}, {0x7E, 0x00FC}}},
    {23, u"Sweden",
     {{0x24, 0x00A4}, {0x40, 0x00C9}, {0x5B, 0x00C4}, {0x5C, 0x00D6}, {0x5D, 0x00C5}, {0x5E, 0x00DC}, {0x60, 0x00E9},
      {0x7B, 0x00E4}, {0x7C, 0x00F6}, {0x7D, 0x00E5}, {0x7E, 0x00FC}}},
    {24, u"Italy",
     {{0x5B, 0x00B0}, {0x5D, 0x00E9}, {0x60, 0x00F9}, {0x7B, 0x00E0}, {0x7C, 0x00F2}, {0x7D, 0x00E8}, {0x7E, 0x00EC}}},
    {25, u"Spain",
     {{0x40, 0x20A7}, {0x5B, 0x00A1}, {0x5C, 0x00D1}, {0x5D, 0x00BF}, {0x60, 0x2018}, {0x7B, 0x00A8}, {0x7C, 0x00F1}}},
    {26, u"Japan", {{0x5C, 0x00A5}}},
    {27, u"Norway",
     {{0x24, 0x00A4}, {0x40, 0x00C9}, {0x5B, 0x00C6}, {0x5C, 0x00D8}, {0x5D, 0x00C5}, {0x5E, 0x00DC}, {0x60, 0x00E9},
      {0x7B, 0x00E6}, {0x7C, 0x00F8}, {0x7D, 0x00E5}, {0x7E, 0x00FC}}},
};

// CodePageTable builds a table for each page listed here, so a page in kCodePageBlockOrder must
// also be here or its lookup gives nullptr.
constexpr int kSupportedCodePages[] = {437,  737,  852,  858,  860,  863,  865,  866,  874,  932,
                                       1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

// Where the module's tables differ from the published mapping.
void applyExceptions(int codePage, CodeTable128& t)
{
    if (codePage == 874) {
        const Difference fixes[] = {{0x8B, 0x2018}, {0x8C, 0x2019}, {0x8D, 0x201C}, {0x8E, 0x201D}, {0x8F, 0x2022},
                                    {0x90, 0x201D}, {0x91, 0x2014}, {0xDB, 0x0E49}, {0xDC, 0x0E4A}, {0xDD, 0x0E4B},
                                    {0xDE, 0x0E4C}, {0xFC, 0x00A2}, {0xFD, 0x00AC}, {0xFE, 0x00A6}, {0xFF, 0x00A0}};
        // Byte 0x8B, for instance, lands at index 0x0B.
        for (const Difference& d : fixes)
            t[d.code - 0x80] = d.unicode;
        for (int code = 0x92; code <= 0x97; ++code)
            t[code - 0x80] = kNoCharacter;
    } else if (codePage == 932) {
        // Only the half-width katakana: the other bytes lead two-byte codes.
        t.fill(kNoCharacter);
        // The range runs from 0xA1, giving U+FF61, to 0xDF, giving U+FF9F. The fill has to come
        // first or it would erase these entries.
        for (int code = 0xA1; code <= 0xDF; ++code)
            t[code - 0x80] = static_cast<uint16_t>(0xFF61 + code - 0xA1);
    } else if (codePage == 1255) {
        t[0xCA - 0x80] = 0x05BA;
    }
}

// Decodes each byte from 0x80 to 0xFF on its own and applies the exceptions last, since the loop
// would otherwise overwrite them.
CodeTable128 buildCodePageTable(int codePage)
{
    CodeTable128 t;
    for (int i = 0; i < 128; ++i) {
        bool ok = false;
        const QString s = fw::DecodeCodePage(QByteArray(1, static_cast<char>(0x80 + i)), codePage, &ok);
        // A byte counts only if it decodes alone to exactly one UTF-16 unit; a failed decode or
        // any other length is stored as kNoCharacter.
        t[static_cast<size_t>(i)] = ok && s.size() == 1 ? s.at(0).unicode() : kNoCharacter;
    }
    applyExceptions(codePage, t);
    return t;
}

} // namespace

const CodeTable128* NationalSetTable(int country)
{
    static const auto tables = [] {
        std::array<CodeTable128, kCountryCount> all{};
        for (int b = 0; b < kCountryCount; ++b) {
            CodeTable128& t = all[static_cast<size_t>(b)];
            // Control codes below 0x20 have no character, while 0x7F keeps its own value. The
            // differences are laid over this, so in set 18 code 0x40 first gets U+0040 and then
            // U+00E0.
            for (int code = 0; code < 128; ++code)
                t[static_cast<size_t>(code)] = code < 0x20 ? kNoCharacter : static_cast<uint16_t>(code);
            for (const Difference& d : kNationalSets[b].differences)
                t[d.code] = d.unicode;
        }
        return all;
    }();
    if (country < kFirstCountry || country >= kFirstCountry + kCountryCount)
        return nullptr;
    // Id 19 gives index 2; the range check above keeps the index within the array.
    return &tables[static_cast<size_t>(country - kFirstCountry)];
}

// Uses the same id range as NationalSetTable, so an id has a name exactly when it has a table.
const char16_t* CountryName(int country)
{
    if (country < kFirstCountry || country >= kFirstCountry + kCountryCount)
        return nullptr;
    return kNationalSets[country - kFirstCountry].name;
}

// Searches the list that CodePageTable builds from, so true here means that CodePageTable returns
// a table.
bool IsSupportedCodePage(int codePage)
{
    for (int cp : kSupportedCodePages)
        if (cp == codePage)
            return true;
    return false;
}

const CodeTable128* CodePageTable(int codePage)
{
    // The first call decodes all the listed pages, whichever one is asked for; later calls only
    // search the map.
    static const auto tables = [] {
        std::map<int, CodeTable128> all;
        for (int cp : kSupportedCodePages)
            all.emplace(cp, buildCodePageTable(cp));
        return all;
    }();
    // A lookup with find adds no entry for an unknown page, and the address of a map element stays
    // the same as long as the map lives.
    const auto it = tables.find(codePage);
    return it == tables.end() ? nullptr : &it->second;
}
