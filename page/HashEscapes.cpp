/*
 * Turns texts with "#" escapes into the bytes of a code page, where "##" stands for one "#" and
 * "#41" for the byte 0x41. A text is first normalised, so that each escape has its full form, then
 * encoded, and only then are the escapes decoded, since an escape names a byte and not a
 * character. Length counting and cutting use the same normalising and encoding, so they count the
 * bytes that decoding gives before its limit.
 */
#include "page/HashEscapes.h"

#include "fw/text/CodePage.h"
#include "page/CPageServices.h"
#include "fw/text/StrToL.h"

#include <QList>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kCodePageScanLength = 127;

// The code page of a font library encoding id.
int codePageOfEncoding(int encoding)
{
    switch (encoding) {
    case 256: // GB2312
    case 257: // GBK
    case 259: // GB2312 shown as traditional
        return 936;
    case 260: // BIG5
        return 950;
    case 261: // Shift-JIS
        return 932;
    case 262: // Korean
        return 949;
    default: // the one-byte pages are held as their code page numbers
        return encoding;
    }
}

// The two tidyings share one walk; `full` chooses the normalising rules.
QString tidyEscapes(const QString& text, bool full)
{
    QString out;
    // Normalising can lengthen the text, as "#A" becomes "#0A"; the spare room avoids growing for
    // a few of these.
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c != '#') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            out += full ? QStringLiteral("##") : QStringLiteral("#");
            ++i;
            continue;
        }
        const QChar next = text[i + 1];
        if (next == '#') {
            out += QStringLiteral("##");
            i += 2;
        } else if (next == '0') {
            // Escapes of the byte 0 go.
            if (i + 2 >= n) {
                // A text ending in "#0" loses both characters.
                i += 2;
            } else {
                const QChar third = text[i + 2];
                if (third == '0') {
                    i += 3;
                } else if (third == '#') {
                    // Only "#0" goes; the second "#" is read again as the start of its own escape,
                    // so "#0#41" becomes "#41".
                    i += 2;
                } else if (IsHexDigit(third)) {
                    out += text.mid(i, 3);
                    i += 3;
                } else {
                    // The "#0" goes and the character after it stays: "#0x" becomes "x".
                    out += third;
                    i += 3;
                }
            }
        } else if (IsHexDigit(next)) {
            if (i + 2 < n && IsHexDigit(text[i + 2])) {
                out += text.mid(i, 3);
                i += 3;
            } else {
                // A single digit is padded so that decoding can rely on two: "#Ax" becomes "#0Ax".
                out += full ? QStringLiteral("#0") + next : QStringLiteral("#") + next;
                i += 2;
            }
        } else {
            // A "#" that starts no escape is doubled, so that it decodes to itself: "#x" becomes
            // "##x".
            out += full ? QStringLiteral("##") + next : QStringLiteral("#") + next;
            i += 2;
        }
    }
    return out;
}

} // namespace

// The first character inside one of the ranges decides, and later ones are not looked at: an
// ideograph before any kana gives 936, even if kana follow. The scan covers the first 127 UTF-16
// units; 0 means that none of them decided.
int CodePageOfText(const QString& text)
{
    const qsizetype n = std::min<qsizetype>(text.size(), kCodePageScanLength);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if ((c >= 0x4E00 && c <= 0x9FEF) || (c >= 0x3000 && c <= 0x303F))
            return 936;
        if ((c >= 0x3040 && c <= 0x30FE) || (c >= 0x31F0 && c <= 0x31FF))
            return 932;
        if (c >= 0xAC00 && c <= 0xD7FF)
            return 949;
    }
    return 0;
}

// The text's own characters choose the code page, and the project's font setting is asked only
// when they do not. A null text gives a null array, while an empty one gives an array that is
// empty but not null.
QByteArray ToProjectCodePage(const QString& text)
{
    if (text.isNull())
        return {};
    int codePage = CodePageOfText(text);
    if (codePage == 0)
        codePage = codePageOfEncoding(PageServices().GetFontCodePage());
    QByteArray bytes = fw::EncodeCodePage(text, codePage);
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

int HexTextToInt(const QByteArray& text) { return StrToL(QByteArrayView(text), 16); }

int IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') ? 1 : 0;
}

QString NormalizeHashEscapes(const QString& text) { return tidyEscapes(text, true); }

QString DecodeHashEscapesW(const QString& text) { return tidyEscapes(text, false); }

QByteArray DecodeHashEscapedBytes(const QString& text)
{
    const QString normal = NormalizeHashEscapes(text);
    if (normal.isEmpty())
        return {};
    const QByteArray bytes = ToProjectCodePage(normal);
    QByteArray out;
    const qsizetype n = bytes.size();
    qsizetype j = 0;
    // Each round adds one byte, so the result stops exactly at the limit.
    while (j < n && out.size() < kMaxDecodedTextBytes) {
        const char b = bytes[j];
        // Searching the encoded bytes works because the second bytes of the double-byte pages 932,
        // 936, 949 and 950 start at 0x40 and so are never "#" (0x23).
        if (b != '#') {
            out += b;
            ++j;
        } else if (j + 1 < n && bytes[j + 1] == '#') {
            out += '#';
            j += 2;
        } else {
            // A normalised text has two hexadecimal digits here; a text
            // that ends early gives only what is there.
            out += static_cast<char>(StrToL(QByteArrayView(bytes.mid(j + 1, 2)), 16));
            j += 3;
        }
    }
    return out;
}

// Writes at most maxBytes bytes and no terminator; the rest of the buffer stays as it was. The
// buffer must have room for maxBytes.
void DecodeHashEscapes(uint16_t maxBytes, char* buffer, const QString& text)
{
    if (!buffer)
        return;
    const QByteArray bytes = DecodeHashEscapedBytes(text);
    const qsizetype count = std::min<qsizetype>(maxBytes, bytes.size());
    if (count > 0)
        std::memcpy(buffer, bytes.constData(), static_cast<size_t>(count));
}

QByteArray ToNarrowString(const QString& text)
{
    if (text.isNull())
        return QByteArray();
    // The bytes the module reads: the project code page with the "#"
    // escapes decoded, at most 127 bytes, zero-padded to 128.
    QByteArray buffer(128, '\0');
    DecodeHashEscapes(kMaxDecodedTextBytes, buffer.data(), text);
    // The size is 128 even for a short or empty text, so size() does not tell the text's length.
    return buffer;
}

// Each round steps over one plain byte, "##" or "#" with two digits and counts it as one: "A#41##"
// gives 3. No upper limit is applied.
int CompiledTextLength(const QString& text)
{
    const QByteArray bytes = ToProjectCodePage(NormalizeHashEscapes(text));
    int n = 0;
    for (qsizetype i = 0; i < bytes.size(); ++n)
        i += bytes[i] != '#' ? 1 : bytes.size() > i + 1 && bytes[i + 1] == '#' ? 2 : 3;
    return n;
}

namespace {

// The places where the text may be cut: never inside an escape or a
// surrogate pair.
QList<qsizetype> cutPoints(const QString& text)
{
    // Holds the end offset of each unit, the last being the text's length: "a#41b" gives 1, 4 and
    // 5.
    QList<qsizetype> points;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype step = 1;
        if (text[i] == '#' && i + 1 < n) {
            if (text[i + 1] == '#')
                step = 2;
            else if (IsHexDigit(text[i + 1]))
                step = i + 2 < n && IsHexDigit(text[i + 2]) ? 3 : 2;
        } else if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            step = 2;
        }
        i += step;
        points << i;
    }
    return points;
}

} // namespace

// Gives the longest head found by halving over the cut points. For "a#41b" and 2 bytes the whole
// text needs 3; "a" fits, then "a#41" fits, and that is returned. When not even the first unit
// fits, the result is a null string.
QString CompiledTextHead(const QString& text, int maxBytes)
{
    if (CompiledTextLength(text) <= maxBytes)
        return text;
    const QList<qsizetype> points = cutPoints(text);
    // The last cut point is the whole text, which the test above has shown not to fit, so hi
    // starts out right.
    qsizetype lo = 0, hi = points.size(); // points[lo - 1] fits (0: none), points[hi - 1] does not
    while (hi - lo > 1) {
        const qsizetype mid = (lo + hi) / 2;
        if (CompiledTextLength(text.left(points[mid - 1])) <= maxBytes)
            lo = mid;
        else
            hi = mid;
    }
    return lo == 0 ? QString() : text.left(points[lo - 1]);
}
