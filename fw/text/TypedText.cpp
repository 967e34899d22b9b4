/*
 * Brings typed or pasted text to ASCII before judging it as a decimal number or as hexadecimal
 * digits. WholeNumber builds on AsciiDigits, while AsciiNumberForms and HexDigitsOf build on
 * AsciiForms; both paths share asciiDigit for the digits of other scripts. Refusals are reported
 * separately, through two process-wide function pointers that callers install.
 */
#include "fw/text/TypedText.h"

#include <QStringView>

#include <algorithm>
#include <atomic>
#include <limits>

namespace fw {

namespace {
std::atomic<NumberRefusalTeller> g_teller{nullptr};
std::atomic<HexRefusalTeller> g_hexTeller{nullptr};

// A decimal digit of any script as its ASCII digit; the character itself
// for any other.
QChar asciiDigit(QChar c) { return c.isDigit() && c.digitValue() >= 0 ? QChar(u'0' + c.digitValue()) : c; }
} // namespace

QString AsciiDigits(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The full-width and the typographic signs.
        if (c == u'\uFF0D' || c == u'\u2212' || c == u'\uFE63')
            out += u'-';
        else if (c == u'\uFF0B' || c == u'\uFE62')
            out += u'+';
        else
            out += asciiDigit(c);
    }
    return out.trimmed();
}

bool WholeNumber(const QString& typed, qlonglong* value)
{
    const QString text = AsciiDigits(typed);
    // The sign is set aside for the digit check only; a lone "-" leaves nothing and is refused.
    const QStringView digits = text.startsWith(u'-') || text.startsWith(u'+') ? QStringView(text).mid(1) : text;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    // Only a sign and ASCII digits get this far, so a failed conversion means the number is out of
    // range.
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (ok)
        *value = v;
    else // more digits than 64 bits hold: as far beyond either end
        *value = text.startsWith(u'-') ? std::numeric_limits<qlonglong>::min() : std::numeric_limits<qlonglong>::max();
    return true;
}

QString AsciiForms(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The full-width forms follow ASCII order at a fixed distance: U+FF11 gives 0xFF11 -
        // 0xFF01 + 0x21 = 0x31, the digit "1".
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            out += QChar(char16_t(c.unicode() - 0xFF01 + 0x21));
        else if (c == u'\u3000')
            out += u' ';
        else
            out += asciiDigit(c);
    }
    return out;
}

QString AsciiNumberForms(const QString& text)
{
    // The full-width minus, plus and full stop are ASCII after this call, so the loop handles only
    // the other variants.
    QString out = AsciiForms(text);
    for (QChar& c : out) {
        if (c == u'\u2212' || c == u'\uFE63')
            c = u'-';
        else if (c == u'\uFE62')
            c = u'+';
        else if (c == u'\u3002' || c == u'\uFF61')
            c = u'.';
    }
    return out;
}

bool HexDigitsOf(const QString& text, bool prefix, QString* digits)
{
    QString plain = AsciiForms(text).trimmed();
    if (prefix && (plain.startsWith(u"0x") || plain.startsWith(u"0X")))
        plain.remove(0, 2);
    // True for an empty range as well, so blank text, or "0x" alone with the prefix allowed,
    // passes and yields empty digits.
    const bool hex = std::all_of(plain.begin(), plain.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    // On a refusal the caller's string keeps its old value.
    if (hex && digits)
        *digits = plain;
    return hex;
}

QString WithoutTrailingLineEnds(const QString& text)
{
    qsizetype end = text.size();
    // Takes off the whole run, so a text of nothing but line ends becomes empty.
    while (end > 0 && (text[end - 1] == u'\n' || text[end - 1] == u'\r'))
        --end;
    return text.left(end);
}

void SetNumberRefusalTeller(NumberRefusalTeller teller) { g_teller = teller; }

void TellNumberRefused(const QString& typed, int min, int max)
{
    // Loaded once into a local, so the pointer tested is the one called even if another thread
    // replaces the teller in between.
    if (NumberRefusalTeller teller = g_teller.load())
        teller(typed, min, max);
}

void SetHexRefusalTeller(HexRefusalTeller teller) { g_hexTeller = teller; }

void TellHexRefused(const QString& typed)
{
    if (HexRefusalTeller teller = g_hexTeller.load())
        teller(typed);
}

} // namespace fw
