// Setting texts of elements turned into the module's codes. Every match is
// exact and case-sensitive unless said otherwise; a text that matches no
// entry gets the fallback.
#include "page/CPageElement.h"

#include "page/CPageServices.h"

namespace {

// Turns setting texts into integer codes by searching constant tables, and works out number
// pattern, data type, width and area name from an element's fields. The table searches share one
// helper and fall back to 0, which is also the code of each table's first entry, so a caller can't
// tell an unknown text from that entry. For data type and width, a nonzero m_wVPMode decides
// alone; only at 0 do the address or its type text count. Page and font names are resolved by the
// page services instead.
struct TextCode {
    const char* text;
    int code;
};

// Several texts share code 12, so a code can't be turned back into one text.
constexpr TextCode kTouchActions[] = {
    {"None", 0},
    {"Keyboard Number", 1},
    {"Keyboard English", 2},
    {"Adjust Backlight", 3},
    {"Adjust RTC", 4},
    {"Slider Single", 5},
    {"Slider Dual", 6},
    {"Listing", 7},
    {"Listing with slider button", 8},
    {"Keyboard Password", 9},
    {"Project Selector", 10},
    {"Keyboard Chinese", 11},
    {"PIP Keyboard", 12},
    {"PIP Menu", 12},
    {"PIP Number Keyboard", 12},
    {"PIP Chinese Keyboard", 12},
    {"Keyboard Number(PIP)", 12},
    {"Keyboard English(PIP)", 12},
    {"Keyboard Password(PIP)", 12},
    {"Keyboard RTC(PIP)", 12},
    {"PIP RTC", 13},
    {"VP := Value", 128},
    {"VP := VP + Value", 129},
    {"VP := VP - Value", 130},
    {"VP := VP * Value", 131},
    {"VP := VP / Value", 132},
    {"VP := Concatenate(VP,Value)", 133},
    {"VP := DelLastChar(VP)", 134},
    {"BUFF := VP", 135},
    {"VP := BUFF", 136},
    {"Enter", 137},
    {"Esc", 138},
    {"CapLock", 139},
    {"Buf := Con(Buff,Cap/Nom(Byte0/Byte1))", 140},
    {"Byte0(VP) := Byte0(Value)", 141},
    {"Byte1(VP) := Byte0(Value)", 142},
    {"Byte2(VP) := Byte0(Value)", 143},
    {"Byte3(VP) := Byte0(Value)", 144},
    {"bit0(VP) := LSB(Value)", 145},
    {"bit1(VP) := LSB(Value)", 146},
    {"bit2(VP) := LSB(Value)", 147},
    {"bit3(VP) := LSB(Value)", 148},
    {"bit4(VP) := LSB(Value)", 149},
    {"bit5(VP) := LSB(Value)", 150},
    {"bit6(VP) := LSB(Value)", 151},
    {"bit7(VP) := LSB(Value)", 152},
    {"*VP := *VP XOR Value", 153},
    {"*VP := Value,Enter", 154},
    {"Move Cursor Left", 155},
    {"Move Cursor Right", 156},
    {"VP := VP + Value, Loop", 157},
    {"VP := VP - Value, Loop", 158},
    {"bitn(VP) := LSB(Value)", 159},
};

constexpr TextCode kAlignments[] = {
    {"Left", 0},
    {"Center", 1},
    {"Right", 2},
    {"Multi-Line Left", 3},
    {"Multi-Line Center", 4},
    {"Multi-Line Right", 5},
};

// "MM" is the month, "mm" the minute.
constexpr TextCode kRtcFormats[] = {
    {"HH:mm:ss", 0}, {"YYYY-MM-dd", 1}, {"YYYY-MM-dd HH:mm:ss", 2}, {"W YYYY-MM-dd", 3}, {"W YYYY-MM-dd HH:mm:ss", 4},
    {"YYYY", 5},     {"MM", 6},         {"DD", 7},                  {"HH", 8},           {"mm", 9},
    {"ss", 10},
};

// N is deduced from the array, so a new row needs no count kept in step. The first match wins: a
// repeated text further down would never be reached.
template <size_t N>
int lookup(const TextCode (&table)[N], const QString& text, int fallback)
{
    for (const TextCode& entry : table)
        if (text == QLatin1String(entry.text))
            return entry.code;
    return fallback;
}

// The area prefix of an address text: its first four characters.
QString areaPrefix(const QString& address) { return address.left(4); }

} // namespace

int TouchActionCode(const QString& action) { return lookup(kTouchActions, action, 0); }

int CPageElement::AlignmentCode(const QString& align) { return lookup(kAlignments, align, 0); }

// Case matters here: "DD" gives 7, while "dd" alone matches nothing and gives 0, the code of
// "HH:mm:ss".
int CPageElement::RtcFormatCode(const QString& format) { return lookup(kRtcFormats, format, 0); }

// Joins integer part, point, decimal part and an optional suffix: "4", "2" and m_uValue 2 give
// "4.2F"; "Auto", "2" and 1 give "0.2#".
QString CPageElement::FormatNumberPattern() const
{
    QString pattern;
    if (m_strNumberInteger == QLatin1String("Auto") || m_strNumberInteger == QStringLiteral("自动"))
        pattern = QStringLiteral("0.");
    else
        pattern = m_strNumberInteger + '.';
    pattern += m_strNumberDecimal;
    if (m_uValue == 1)
        pattern += '#';
    else if (m_uValue == 2)
        pattern += 'F';
    return pattern;
}

uint16_t CPageElement::GetNumberDataType() const
{
    // Float is settled first, so neither mode nor address can change its code 4.
    if (m_strDateFormat.compare(QLatin1String("Float"), Qt::CaseInsensitive) == 0)
        return 4;
    const bool isUnsigned = m_strDateFormat.compare(QLatin1String("Unsigned"), Qt::CaseInsensitive) == 0;
    // 0 16-bit, 1 32-bit, 2 64-bit (each + 128 when unsigned), 3 string.
    int type = 1;
    // Stays false for strings and for an unknown area or mode, where "Unsigned" has no effect.
    bool canBeUnsigned = false;
    if (m_wVPMode == 0) {
        // An address shorter than four characters comes back whole, matches no area and keeps type
        // 1.
        const QString prefix = areaPrefix(m_strAddress);
        if (prefix == QLatin1String("0x00")) {
            type = 3;
        } else if (prefix == QLatin1String("0x02")) {
            // The same type as the default, but a recognised area may also be unsigned.
            type = 1;
            canBeUnsigned = true;
        } else if (prefix == QLatin1String("0x08")) {
            type = 0;
            canBeUnsigned = true;
        } else if (prefix == QLatin1String("0x03")) {
            type = 2;
            canBeUnsigned = true;
        }
    } else {
        switch (m_wVPMode) {
        case 16: type = 0; canBeUnsigned = true; break;
        case 32: type = 1; canBeUnsigned = true; break;
        case 64: type = 2; canBeUnsigned = true; break;
        case 128: type = 3; break;
        default: break;
        }
    }
    // The base type is at most 3 here, so adding 128 leaves it readable in the low bits: an
    // unsigned value at "0x08" gives 0 + 128 = 128, one in mode 64 gives 2 + 128 = 130.
    if (isUnsigned && canBeUnsigned)
        type += 128;
    return static_cast<uint16_t>(type);
}

int CPageElement::GetVpWidth() const
{
    if (m_wVPMode != 0) {
        if (m_wVPMode == 32)
            return 32;
        if (m_wVPMode == 64)
            return 64;
        // Any other nonzero mode, 128 included, counts as 16 bits.
        return 16;
    }
    if (m_strAddressType == QLatin1String("VP_N16") || m_strAddressType == QLatin1String("16 bit number"))
        return 16;
    if (m_strAddressType == QLatin1String("VP_N32") || m_strAddressType == QLatin1String("32 bit number"))
        return 32;
    // Reached by every remaining type text, an empty one too.
    return 64;
}

int CPageElement::GetVpBitsFromAddress() const
{
    if (m_wVPMode == 0)
        return areaPrefix(m_strAddress) == QLatin1String("0x08") ? 16 : 32;
    if (m_wVPMode == 16 || m_wVPMode == 32 || m_wVPMode == 64)
        return m_wVPMode;
    // Mode 128 ends here with 0, where GetVpWidth gives 16, so the two are not interchangeable.
    return 0;
}

QString CPageElement::GetVpAreaType(const QString& address)
{
    const QString prefix = areaPrefix(address);
    const auto is = [&](const char* a) { return prefix == QLatin1String(a); };
    if (is("0x00") || is("0x01"))
        return QStringLiteral("STR");
    if (is("0x02"))
        return QStringLiteral("N32");
    if (is("0x08") || is("0x09"))
        return QStringLiteral("N16");
    if (is("0x03"))
        return QStringLiteral("N64");
    if (is("0x04") || is("0x05"))
        return QStringLiteral("BITMAP");
    if (is("0x06") || is("0x07"))
        return QStringLiteral("GRAPH");
    // Lowercased because this prefix has hex letters: "0xFF" and "0xff" both match. The
    // comparisons above stay case-sensitive.
    if (prefix.toLower() == QLatin1String("0xff"))
        return QStringLiteral("SYS");
    // An unknown or too short prefix gives a null string, which callers can test with isEmpty().
    return {};
}

int CPageElement::PageNumberOf(const QString& pageName) { return PageServices().GetPageId(pageName); }

uint16_t CPageElement::FontIndexOf(const QString& fontName)
{
    // The service's 0xFFFF is read as "not found", so it never reaches the caller as an index.
    const uint16_t id = PageServices().GetFontIdByName(fontName);
    // Font 6 stands in for a font the library does not know.
    return id == 0xFFFF ? 6 : id;
}
