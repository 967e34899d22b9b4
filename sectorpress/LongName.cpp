/*
 * Turns file names into the two forms a FAT directory stores. A UTF-8 name is decoded to UTF-16
 * and can be tested for storability; it then either is an 8.3 name as it stands or gets one made
 * from a basis and a numeric tail. The checksum covers the 11-byte short name and goes into the
 * long name entries, so the short name has to be final before those are written. The functions
 * keep no state and write into buffers of the caller.
 */
#include "LongName.h"

#include "ByteOrder.h"
#include "DirectoryEntry.h"

#include <cstring>

namespace sectorpress {

namespace {

// Lower-case letters, blanks and dots are refused, so callers deal with the dot themselves. What
// passes is ASCII, which is why the callers' casts to one byte lose nothing.
bool IsShortNameChar(char16_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '$': case '%': case '\'': case '-': case '_': case '@': case '~':
    case '`': case '!': case '(': case ')': case '{': case '}': case '^':
    case '#': case '&':
        return true;
    default:
        return false;
    }
}

// Where each of the 13 characters of a long name entry lies in the entry:
// 5 at bytes 1-10, 6 at bytes 14-25, 2 at bytes 28-31 (UTF-16LE).
constexpr size_t charOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

} // namespace

bool DecodeUtf8(std::string_view in, std::u16string& out)
{
    out.clear();
    size_t i = 0;
    while (i < in.size()) {
        const uint8_t b = uint8_t(in[i]);
        uint32_t cp = 0;
        size_t more = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            more = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            more = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            more = 3;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input is malformed; without this test the loop
        // below would read past it.
        if (i + more >= in.size() && more > 0)
            return false;
        for (size_t k = 1; k <= more; ++k) {
            const uint8_t c = uint8_t(in[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        // Values past U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives
        // 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += more + 1;
    }
    return true;
}

// The limit counts UTF-16 units, so a surrogate pair takes two of the 255. A name of 255 units
// fills 20 long name entries.
bool IsStorableName(const std::u16string& name)
{
    if (name.empty() || name.size() > 255)
        return false;
    for (char16_t c : name) {
        if (c < 0x20)
            return false;
        switch (c) {
        case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
            return false;
        default:
            break;
        }
    }
    return true;
}

// Fills the blank-padded fields while it checks: "README.TXT" becomes "README  TXT". On false,
// `out` may hold part of the name and must not be used.
bool ExactShortName(const std::u16string& name, uint8_t* out)
{
    std::memset(out, ' ', 11);
    size_t base = 0;
    size_t ext = 0;
    bool inExt = false;
    for (char16_t c : name) {
        if (c == '.') {
            if (inExt || base == 0)
                return false;
            inExt = true;
            continue;
        }
        if (!IsShortNameChar(c))
            return false;
        if (inExt) {
            if (ext == 3)
                return false;
            out[8 + ext++] = uint8_t(c);
        } else {
            if (base == 8)
                return false;
            out[base++] = uint8_t(c);
        }
    }
    // A dot needs an extension after it, so "README." is not exact although each of its characters
    // is.
    return base > 0 && (!inExt || ext > 0);
}

void ShortNameBasis(const std::u16string& name, uint8_t* out)
{
    std::memset(out, ' ', 11);
    // Blanks go everywhere, dots at the start.
    std::u16string s;
    // With "MY FILE.TAR.GZ" this leaves "MYFILE.TAR.GZ"; the name part then ends at the first dot
    // and the extension starts after the last, giving "MYFILE" and "GZ".
    for (char16_t c : name) {
        if (c == ' ' || (c == '.' && s.empty()))
            continue;
        s.push_back(c);
    }
    const auto mapped = [](char16_t c) -> uint8_t { return IsShortNameChar(c) ? uint8_t(c) : '_'; };
    size_t n = 0;
    size_t i = 0;
    for (; i < s.size() && s[i] != '.' && n < 8; ++i) {
        // A surrogate pair is one character and becomes one "_".
        if (s[i] >= 0xDC00 && s[i] <= 0xDFFF)
            continue;
        out[n++] = mapped(s[i]);
    }
    // A name of nothing but blanks and dots leaves no characters, yet the name part must not be
    // blank.
    if (n == 0)
        out[n++] = '_';
    const size_t lastDot = s.rfind(u'.');
    if (lastDot != std::u16string::npos) {
        size_t e = 0;
        for (size_t k = lastDot + 1; k < s.size() && e < 3; ++k) {
            if (s[k] >= 0xDC00 && s[k] <= 0xDFFF)
                continue;
            out[8 + e++] = mapped(s[k]);
        }
    }
}

// `out` must not be the basis itself: its name part is blanked before the kept characters are
// copied. With n = 12 the tail takes 3 of the 8 places, so "MYFILE" becomes "MYFIL~12"; the
// longest tail, of 7 characters, still leaves one.
bool WithNumericTail(const uint8_t* basis, uint32_t n, uint8_t* out)
{
    if (n == 0 || n > 999999)
        return false;
    char tail[8];
    size_t len = 0;
    tail[len++] = '~';
    char digits[7];
    size_t d = 0;
    for (uint32_t v = n; v > 0; v /= 10)
        digits[d++] = char('0' + v % 10);
    while (d > 0)
        tail[len++] = digits[--d];
    std::memcpy(out, basis, 11);
    size_t baseLen = 0;
    while (baseLen < 8 && basis[baseLen] != ' ')
        ++baseLen;
    const size_t keep = baseLen < 8 - len ? baseLen : 8 - len;
    std::memset(out, ' ', 8);
    std::memcpy(out, basis, keep);
    std::memcpy(out + keep, tail, len);
    return true;
}

uint8_t ShortNameChecksum(const uint8_t* name11)
{
    uint8_t sum = 0;
    // Rotates the 8-bit sum right by one bit before adding each byte, so the order of the
    // characters counts too.
    for (int i = 0; i < 11; ++i)
        sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + name11[i]);
    return sum;
}

void WriteLongNameEntries(uint8_t* entries, const std::u16string& name, uint8_t checksum)
{
    // A name of 14 units takes two entries: the first on disk is part 2 with order byte 0x42, the
    // second is part 1 with 0x01.
    const size_t count = LongNameEntryCount(name.size());
    for (size_t part = 0; part < count; ++part) {
        // Part k (from 1) holds characters 13 (k - 1) .. 13 k - 1 and stands
        // count - k entries from the first one.
        uint8_t* e = entries + (count - 1 - part) * dirEntryBytes;
        std::memset(e, 0, dirEntryBytes);
        e[0] = uint8_t(part + 1) | (part + 1 == count ? 0x40 : 0); // 0  LDIR_Ord, 0x40 on the last part
        e[11] = attrLongName;                                         // 11 LDIR_Attr
        e[12] = 0;                                                    // 12 LDIR_Type
        e[13] = checksum;                                             // 13 LDIR_Chksum
        PutLE16(e + 26, 0);                                           // 26 LDIR_FstClusLO: always 0
        // A name whose length is a multiple of 13 fills its last part and gets neither terminator
        // nor fill.
        for (size_t k = 0; k < 13; ++k) {
            const size_t at = part * 13 + k;
            // After the name's end: one 0x0000 terminator, then 0xFFFF fill.
            const uint16_t unit = at < name.size() ? uint16_t(name[at]) : at == name.size() ? 0x0000 : 0xFFFF;
            PutLE16(e + charOffsets[k], unit);                        // LDIR_Name1/2/3 UTF-16LE
        }
    }
}

} // namespace sectorpress
