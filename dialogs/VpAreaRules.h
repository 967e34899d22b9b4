#pragma once
// The fixed VP areas as the VP allocation dialogs check a typed address:
// per VP kind (1 strings, 2 32-bit, 3 64-bit, 5 16-bit numbers) its base,
// last address and step, and the range and alignment rules of the two
// forms in which the user types an address.
#include <QString>
#include <QStringView>

#include <cstdint>

struct VpAreaRule {
    int kind;
    uint32_t base;      // first byte address (strings: from address 0)
    uint32_t last;      // last byte address an entry may take
    uint32_t step;      // bytes per entry
    char areaDigit;     // the digit of the area form
    const char* prefix; // what the VP form shows before the typed offset
    // VP form: the offset from the base, its largest value and divisor,
    // and the UI texts (dialog area) of the two refusals.
    uint32_t vpLargest, vpDivisor;
    int vpRangeText, vpAlignText;
    // Area form: the typed word count, likewise (divisor 1: no test).
    uint32_t areaLargest, areaDivisor;
    int areaRangeText, areaAlignText;
    int hintText;        // "(Input Range: ...)"
    int areaTakenText;   // "Address n:0x%04X already exists. ..."
};

// The rule of a kind; null for any other kind.
const VpAreaRule* VpAreaRuleOf(int kind);

// The leading hexadecimal digits of a text as a number (an empty text and
// a text without leading digits are 0); saturates instead of overflowing.
uint32_t LeadingHexValue(QStringView text);

// The refusal of a typed value (an offset in the VP form, a word count in
// the area form) in the language in force: empty when it passes. The value
// 0 always passes; the range test comes before the alignment test.
QString VpAddressRefusal(const VpAreaRule& rule, bool areaForm, uint32_t value);
