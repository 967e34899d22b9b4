/*
 * Turns the script's codes, Modbus addresses and numbers into text and back. A name's position in
 * its table is its code, so formatting indexes the table and parsing searches it. Addresses are
 * flat numbers in which an area is a block of 0x10000 from its base, and the address functions
 * convert between that number, an area with an offset, and the area form. One number reader serves
 * both integer widths, and through the 32-bit one the address parser too.
 */
#include "script/ScriptCodes.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// The index in each of these tables is the code itself, so reordering or inserting entries changes
// what existing codes mean.
constexpr std::array<const char*, 4> kCommands = {"Read", "BLCtrl", "BeepCtrl", "Write"};
constexpr std::array<const char*, 7> kConditions = {"always", ">", "==", "<", "!=", ">=", "<="};
constexpr std::array<const char*, 4> kDataTypes = {"N16", "N32", "N64", "G16"};
constexpr std::array<const char*, 4> kAreas = {"Coil_0x", "Input_1x", "Input_Reg_3x", "Holding_Reg_4x"};
// The area digit of the area form, and the base, by area code.
constexpr std::array<char, 4> kAreaDigits = {'0', '1', '3', '4'};
// No area starts at 0x20000, so 0x20000 to 0x2FFFF belong to none, and neither does anything above
// 0x4FFFF.
constexpr std::array<uint32_t, 4> kAreaBases = {0x00000, 0x10000, 0x30000, 0x40000};

template <size_t N>
QString textOf(const std::array<const char*, N>& table, int code)
{
    return code >= 0 && code < static_cast<int>(N) ? QString::fromLatin1(table[code]) : QString();
}

template <size_t N>
int codeOf(const std::array<const char*, N>& table, QStringView text, Qt::CaseSensitivity cs)
{
    for (size_t i = 0; i < N; ++i)
        if (text.compare(QLatin1StringView(table[i]), cs) == 0)
            return static_cast<int>(i);
    return -1;
}

int hexDigit(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isBlank(char16_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The magnitude and sign of a number text; the magnitude saturates just
// above the 64-bit range.
int64_t parseNumber(QStringView text, int64_t low, int64_t high)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i].unicode()))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    // The "0x" counts only when a hexadecimal digit follows. Otherwise the base stays 10 and
    // reading stops at the x, which gives 0.
    if (i + 2 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        hexDigit(text[i + 2].unicode()) >= 0) {
        base = 16;
        i += 2;
    }
    constexpr uint64_t kLimit = uint64_t(std::numeric_limits<int64_t>::max()) + 1;
    uint64_t magnitude = 0;
    for (; i < n; ++i) {
        // Letters are digits to hexDigit even in base 10, so the test against the base ends the
        // number there: "12ab" reads as 12.
        const int d = hexDigit(text[i].unicode());
        if (d < 0 || d >= base)
            break;
        if (magnitude <= kLimit)
            magnitude = magnitude * base + d;
        if (magnitude > kLimit)
            magnitude = kLimit + 1;
    }
    if (negative) {
        // The magnitude 2^63 does not fit a positive int64_t, so it has to return here, before the
        // cast and the negation below.
        if (magnitude >= kLimit)
            return low;
        const int64_t v = -static_cast<int64_t>(magnitude);
        return v < low ? low : v;
    }
    // With the 32-bit limits, "3000000000" ends here as 2147483647.
    if (magnitude > uint64_t(high))
        return high;
    return static_cast<int64_t>(magnitude);
}

} // namespace

QString CommandText(int cmd) { return textOf(kCommands, cmd); }
int ParseCommand(QStringView text) { return codeOf(kCommands, text, Qt::CaseInsensitive); }
QString ConditionText(int condition) { return textOf(kConditions, condition); }
int ParseCondition(QStringView text) { return codeOf(kConditions, text, Qt::CaseInsensitive); }
QString DataTypeText(int type) { return textOf(kDataTypes, type); }
int ParseDataType(QStringView text) { return codeOf(kDataTypes, text, Qt::CaseSensitive); }
QString ModbusAreaText(int area) { return textOf(kAreas, area); }
int ParseModbusArea(QStringView text) { return codeOf(kAreas, text, Qt::CaseSensitive); }

int ModbusAreaOf(uint32_t address)
{
    for (int area = 0; area < 4; ++area)
        if (address >= kAreaBases[area] && address <= kAreaBases[area] + 0xFFFF)
            return area;
    return -1;
}

uint32_t ModbusAreaBase(int area) { return area >= 0 && area < 4 ? kAreaBases[area] : kModbusNoArea; }

uint32_t ModbusAddressFrom(uint32_t number, int area)
{
    // The number is added uncut, so it must not exceed 0xFFFF to stay in its area: 0x12 in area 3
    // gives 0x40012.
    return area >= 0 && area < 4 ? number + kAreaBases[area] : kModbusNoArea;
}

QString ModbusAddressText(uint32_t address)
{
    const int area = ModbusAreaOf(address);
    if (area < 0)
        return QString();
    // For 0x40010 the area is 3, its digit is 4 and the low 16 bits are 0x0010, which gives
    // "4x:0x0010".
    return QLatin1Char(kAreaDigits[area]) + QStringLiteral("x:") + HexText(address & 0xFFFF, 4);
}

int64_t ParseModbusAddress(QStringView text)
{
    if (text.size() < 3 || text[1] != u'x')
        return -1;
    // "4x:16" and "4x:0x10" both give 0x40010. A negative number wraps in the cast before it is
    // cut, so "4x:-1" gives 0x4FFFF.
    for (int area = 0; area < 4; ++area)
        if (text[0] == QLatin1Char(kAreaDigits[area]))
            return kAreaBases[area] + (static_cast<uint32_t>(ScriptNumber(text.mid(3))) & 0xFFFF);
    return -1;
}

int ScriptUnitsPerVp(int type)
{
    switch (type) {
    case kScriptN32: return 2;
    case kScriptN64: return 4;
    default: return 1;
    }
}

int ModbusLengthFor(int type, int area, int vpCount)
{
    const int units = ScriptUnitsPerVp(type);
    int perVp;
    if (area == kModbusCoil || area == kModbusInput)
        perVp = 16 * units;
    else if (area == kModbusInputReg || area == kModbusHoldingReg)
        perVp = units;
    else
        return -1;
    // Three N32 VPs fill 2 * 3 = 6 registers, or 32 * 3 = 96 bits in a bit area. A negative count
    // is treated like 0.
    return vpCount > 0 ? perVp * vpCount : perVp;
}

// In a record, mbType holds the area and type the data type.
int ModbusLengthFor(const _tScriptMapObj& record) { return ModbusLengthFor(record.type, record.mbType, record.vplen); }

int32_t ScriptNumber(QStringView text)
{
    return static_cast<int32_t>(parseNumber(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t ScriptNumber64(QStringView text)
{
    return parseNumber(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

QString HexText(uint32_t value, int width, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buffer[2 + 8];
    int n = 0;
    for (uint32_t v = value; v != 0; v >>= 4)
        ++n;
    // The cap of 8 keeps the digits inside the buffer, and a 32-bit value needs no more. At width
    // 6, 0x1234 becomes "0x001234"; the value 0 counts no digits, so its zeros come from the width
    // alone.
    n = std::max(n, std::min(width, 8));
    buffer[0] = '0';
    buffer[1] = 'x';
    for (int i = n - 1; i >= 0; --i) {
        buffer[2 + i] = digits[value & 0xF];
        value >>= 4;
    }
    return QString::fromLatin1(buffer, 2 + n);
}

QString VpAddressText(uint32_t vpaddr) { return HexText(vpaddr, 6); }
