/*
 * Holds the address limits per VP kind and checks typed values against them. A caller gets a
 * kind's rule from VpAreaRuleOf, reads the text with LeadingHexValue and passes both to
 * VpAddressRefusal.
 */
#include "dialogs/VpAreaRules.h"

#include "app/core/CCorvaneApp.h"

#include <algorithm>

namespace {

// The area form counts two-byte words, so each area divisor is half the VP one.
constexpr VpAreaRule kRules[] = {
    {1, 0x000000, 0x01FF80, 128, '0', "0x00", 0x1FF80, 128, 188, 187, 0xEFC0, 64, 192, 198, 88, 200},
    {5, 0x080000, 0x08FFFE, 2, '4', "0x08", 0xFFFE, 2, 189, 184, 0x7FFF, 1, 193, 0, 89, 201},
    {2, 0x020000, 0x02FFBC, 4, '1', "0x02", 0xFFBC, 4, 190, 185, 0x7FDE, 2, 194, 196, 90, 202},
    {3, 0x030000, 0x03DFF8, 8, '6', "0x03", 0xDFF8, 8, 191, 186, 0x7FFC, 4, 195, 197, 91, 203},
};

} // namespace

// The pointer leads into the constant table and is never to be freed.
const VpAreaRule* VpAreaRuleOf(int kind)
{
    for (const VpAreaRule& r : kRules)
        if (r.kind == kind)
            return &r;
    return nullptr;
}

uint32_t LeadingHexValue(QStringView text)
{
    uint64_t value = 0;
    for (QChar c : text) {
        const int digit = c.isDigit() ? c.unicode() - '0'
                          : (c >= u'a' && c <= u'f') ? c.unicode() - 'a' + 10
                          : (c >= u'A' && c <= u'F') ? c.unicode() - 'A' + 10
                                                     : -1;
        if (digit < 0)
            break;
        // Capped at every digit, so the 64-bit product cannot overflow however long the text is;
        // "12G4" stops at G and gives 0x12.
        value = std::min<uint64_t>(value * 16 + static_cast<uint64_t>(digit), 0xFFFFFFFFu);
    }
    return static_cast<uint32_t>(value);
}

QString VpAddressRefusal(const VpAreaRule& rule, bool areaForm, uint32_t value)
{
    if (value == 0)
        return QString();
    const CMultilingual& t = theApp.m_Multilingual;
    const uint32_t largest = areaForm ? rule.areaLargest : rule.vpLargest;
    const uint32_t divisor = areaForm ? rule.areaDivisor : rule.vpDivisor;
    if (value > largest)
        return t.Dialog(areaForm ? rule.areaRangeText : rule.vpRangeText);
    // Divisor 1 skips the test, so kind 5's area text number 0 is never looked up.
    if (divisor > 1 && value % divisor != 0)
        return t.Dialog(areaForm ? rule.areaAlignText : rule.vpAlignText);
    return QString();
}
