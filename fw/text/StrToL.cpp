/*
 * Reads a 32-bit integer from the front of UTF-16 or 8-bit text. One template serves both, seeing
 * them as 16-bit units through unitAt, and makes a single pass over blanks, sign, prefix and
 * digits before it clamps.
 */
#include "fw/text/StrToL.h"

namespace {

int digitValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Not below any base up to 36, so the digit loop stops here.
    return 99;
}

bool isBlank(char16_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char16_t unitAt(QStringView text, qsizetype k) { return text[k].unicode(); }
// Goes through unsigned char so that a byte from 0x80 up is not sign-extended.
char16_t unitAt(QByteArrayView text, qsizetype k) { return static_cast<unsigned char>(text[k]); }

template <class Text>
int32_t parse(const Text& text, int base)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto at = [&](qsizetype k) { return unitAt(text, k); };
    while (i < n && isBlank(at(i)))
        ++i;
    bool negative = false;
    if (i < n && (at(i) == '+' || at(i) == '-')) {
        negative = at(i) == '-';
        ++i;
    }
    // "0x" counts only when a hexadecimal digit follows it.
    if (base == 16 && i + 2 < n && at(i) == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X') &&
        digitValue(at(i + 2)) < 16)
        i += 2;
    int64_t value = 0;
    for (; i < n; ++i) {
        const int d = digitValue(at(i));
        if (d >= base)
            break;
        // Past 2^32 the value stops growing, so long input cannot overflow 64 bits: "99999999999"
        // in base 10 stays at 9999999999 after ten digits, and the clamp gives INT32_MAX.
        if (value <= INT64_C(0x100000000))
            value = value * base + d;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

int32_t StrToL(QStringView text, int base) { return parse(text, base); }

int32_t StrToL(QByteArrayView text, int base) { return parse(text, base); }
