/*
 * Decides what a page function's operation may work on. The action code gives the permitted VP
 * areas as a bit mask and tells whether a value is typed. A separate table ties a VP's address
 * prefix to a value range. The range given to a function comes from that table, and the number
 * test uses the mask, or the table where the mask alone cannot tell.
 */
#include "script/PageFunctionRules.h"

#include "canvas/CPageEvent.h"

namespace {

constexpr unsigned kNumberVps = kPageFunctionN32Vps | kPageFunctionN64Vps | kPageFunctionN16Vps;
constexpr unsigned kAllVps = kPageFunctionStringVps | kNumberVps;

bool inRange(int code, int low, int high) { return code >= low && code <= high; }

// The value ranges of the number areas, by the area's address prefix.
struct Range {
    const char* prefix;
    const char* max;
    const char* min;
};
constexpr Range kRanges[] = {
    {"0x08", "32767", "-32768"},
    {"0x02", "2147483647", "-2147483648"},
    {"0x03", "9223372036854775806", "-9223372036854775807"},
};

// Matches the first four characters of the address: "0x020010" gets the 32-bit range, while "None"
// has no listed prefix and gives null.
const Range* rangeOfVp(const QString& address)
{
    for (const Range& r : kRanges)
        if (address.startsWith(QLatin1String(r.prefix)))
            return &r;
    return nullptr;
}

} // namespace

PageFunctionFields PageFunctionFieldsOfCode(int code)
{
    if (code == 128) // VP := Value
        return {kAllVps, true};
    // The arithmetic, byte, bit and XOR operations.
    if (inRange(code, 129, 132) || inRange(code, 141, 153) || code == 159)
        return {kNumberVps, true};
    if (code == 133) // VP := Concatenate(VP,Value)
        return {kPageFunctionStringVps, true};
    if (code == 134) // VP := DelLastChar(VP)
        return {kPageFunctionStringVps, false};
    if (code == 135 || code == 136) // BUFF := VP, VP := BUFF
        return {kAllVps, false};
    // Other codes, such as 137 or 154, get no areas and no value row.
    return {};
}

QStringList PageFunctionCallKeys(bool bitNModel)
{
    QStringList keys = {"None",
                        "VP := Value",
                        "VP := VP + Value",
                        "VP := VP - Value",
                        "VP := VP * Value",
                        "VP := VP / Value",
                        "*VP := *VP XOR Value",
                        "Byte0(VP) := Byte0(Value)",
                        "Byte1(VP) := Byte0(Value)",
                        "Byte2(VP) := Byte0(Value)",
                        "Byte3(VP) := Byte0(Value)"};
    for (int bit = 0; bit < 8; ++bit)
        keys << QStringLiteral("bit%1(VP) := LSB(Value)").arg(bit);
    if (bitNModel)
        keys << QStringLiteral("bitn(VP) := LSB(Value)");
    // The list order is not the code order: Concatenate comes last here, though its code is 133.
    keys << "VP := BUFF" << "BUFF := VP" << "VP := DelLastChar(VP)" << "VP := Concatenate(VP,Value)";
    return keys;
}

void SetPageFunctionVp(CPageEvent& function, const QString& address)
{
    function.m_strVpAddress = address;
    if (const Range* r = rangeOfVp(address)) {
        function.m_strMaxValue = QString::fromLatin1(r->max);
        function.m_strMinValue = QString::fromLatin1(r->min);
    }
}

bool PageFunctionValueIsNumber(int code, const QString& vpAddress)
{
    // Code 128 takes string and number VPs alike, so its mask cannot settle the question and the
    // address has to.
    if (code == 128) // VP := Value
        return rangeOfVp(vpAddress) != nullptr;
    // The mask must equal the number areas exactly: codes 135 and 136 include them too, but give
    // false because they also take strings.
    return PageFunctionFieldsOfCode(code).vpAreas == kNumberVps;
}
