#include "fw/text/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <vector>

namespace fw {

namespace {

struct CodePageName {
    int number;
    const char* iconvName;
    const char* windowsName; // as the Windows code-page information names it
};

constexpr CodePageName kCodePages[] = {
    {437, "CP437", "437   (OEM - United States)"},
    {737, "CP737", "737   (OEM - Greek 437G)"},
    {852, "CP852", "852   (OEM - Latin II)"},
    {858, "CP858", "858   (OEM - Multilingual Latin I + Euro)"},
    {860, "CP860", "860   (OEM - Portuguese)"},
    {863, "CP863", "863   (OEM - Canadian French)"},
    {865, "CP865", "865   (OEM - Nordic)"},
    {866, "CP866", "866   (OEM - Russian)"},
    {874, "CP874", "874   (ANSI/OEM - Thai)"},
    {932, "CP932", "932   (ANSI/OEM - Japanese Shift-JIS)"},
    {936, "CP936", "936   (ANSI/OEM - Simplified Chinese GBK)"},
    {949, "CP949", "949   (ANSI/OEM - Korean)"},
    {950, "CP950", "950   (ANSI/OEM - Traditional Chinese Big5)"},
    {1250, "CP1250", "1250  (ANSI - Central Europe)"},
    {1251, "CP1251", "1251  (ANSI - Cyrillic)"},
    {1252, "CP1252", "1252  (ANSI - Latin I)"},
    {1253, "CP1253", "1253  (ANSI - Greek)"},
    {1254, "CP1254", "1254  (ANSI - Turkish)"},
    {1255, "CP1255", "1255  (ANSI - Hebrew)"},
    {1256, "CP1256", "1256  (ANSI - Arabic)"},
    {1257, "CP1257", "1257  (ANSI - Baltic)"},
    {1258, "CP1258", "1258  (ANSI/OEM - Viet Nam)"},
    {65001, "UTF-8", "65001 (UTF-8)"},
};

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1));

// The iconv conversions a thread has used, kept open: opening one costs far
// more than converting a short text, and texts are often converted one
// character at a time. iconv descriptors must not be shared between threads.
class ConversionCache {
public:
    ConversionCache() = default;
    ConversionCache(const ConversionCache&) = delete;
    ConversionCache& operator=(const ConversionCache&) = delete;
    ~ConversionCache()
    {
        for (const Entry& e : m_entries)
            iconv_close(e.cd);
    }

    // The conversion in its initial state, or kNoConversion.
    iconv_t get(int codePage, bool encoding, const char* to, const char* from)
    {
        for (const Entry& e : m_entries) {
            if (e.codePage == codePage && e.encoding == encoding) {
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
                return e.cd;
            }
        }
        const iconv_t cd = iconv_open(to, from);
        if (cd != kNoConversion)
            m_entries.push_back({codePage, encoding, cd});
        return cd;
    }

private:
    struct Entry {
        int codePage;
        bool encoding;
        iconv_t cd;
    };
    std::vector<Entry> m_entries;
};

thread_local ConversionCache t_conversions;

// Appends what the conversion still holds back (a stateful code page keeps
// a base character until it knows whether a combining mark follows) and
// returns the conversion to its initial state.
void flush(iconv_t cd, QByteArray& buffer, QByteArray& out)
{
    char* dst = buffer.data();
    size_t outLeft = static_cast<size_t>(buffer.size());
    iconv(cd, nullptr, nullptr, &dst, &outLeft);
    out.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(outLeft));
}

// Runs a conversion over the whole input. At an input sequence the target
// cannot take or that is invalid (EILSEQ), the replacement is appended and
// one character (`unit` input bytes, a surrogate pair for UTF-16 input) is
// stepped over; an incomplete sequence at the end (EINVAL) is replaced as a
// whole. Returns false when anything was replaced.
bool convertAll(iconv_t cd, const char* in, size_t inLeft, QByteArray& out, const QByteArray& replacement,
                size_t unit)
{
    bool clean = true;
    out.clear();
    QByteArray buffer(static_cast<qsizetype>(inLeft * 4 + 16), '\0');
    char* src = const_cast<char*>(in);
    while (inLeft > 0) {
        char* dst = buffer.data();
        size_t outLeft = static_cast<size_t>(buffer.size());
        const size_t r = iconv(cd, &src, &inLeft, &dst, &outLeft);
        out.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(outLeft));
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        clean = false;
        flush(cd, buffer, out);
        out.append(replacement);
        size_t step = unit;
        if (errno == EINVAL) {
            step = inLeft;
        } else if (unit == 2 && inLeft >= 4) {
            const auto hi = static_cast<unsigned char>(src[1]);
            const auto lo = static_cast<unsigned char>(src[3]);
            if ((hi & 0xFC) == 0xD8 && (lo & 0xFC) == 0xDC)
                step = 4;
        }
        step = std::min(step, inLeft);
        src += step;
        inLeft -= step;
    }
    flush(cd, buffer, out);
    return clean;
}

} // namespace

const char* IconvNameOfCodePage(int codePage)
{
    for (const auto& cp : kCodePages)
        if (cp.number == codePage)
            return cp.iconvName;
    return nullptr;
}

bool IsKnownCodePage(int codePage) { return IconvNameOfCodePage(codePage) != nullptr; }

std::vector<InstalledCodePage> InstalledCodePages()
{
    std::vector<InstalledCodePage> pages;
    for (const auto& cp : kCodePages) {
        // UTF-8 needs no conversion tables; every other page is there when
        // the C library can open a conversion for it.
        if (cp.number != kUtf8CodePage &&
            t_conversions.get(cp.number, false, "UTF-16LE", cp.iconvName) == kNoConversion)
            continue;
        pages.push_back({cp.number, QString::fromLatin1(cp.windowsName)});
    }
    return pages;
}

QString DecodeCodePage(const QByteArray& bytes, int codePage, bool* ok)
{
    const char* name = IconvNameOfCodePage(codePage);
    if (ok)
        *ok = name != nullptr;
    if (!name)
        return {};
    if (bytes.isEmpty())
        return {};
    if (codePage == kUtf8CodePage) {
        // Qt's decoder: U+FFFD for each byte of an invalid sequence.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (ok)
            *ok = !utf8.hasError();
        return text;
    }
    const iconv_t cd = t_conversions.get(codePage, false, "UTF-16LE", name);
    if (cd == kNoConversion) {
        if (ok)
            *ok = false;
        return {};
    }
    QByteArray utf16;
    const QByteArray replacement("\xFD\xFF", 2); // U+FFFD, little-endian
    const bool clean = convertAll(cd, bytes.constData(), static_cast<size_t>(bytes.size()), utf16, replacement, 1);
    if (ok)
        *ok = clean;
    return FromUtf16Le(utf16);
}

QByteArray EncodeCodePage(const QString& text, int codePage, bool* lossless)
{
    const char* name = IconvNameOfCodePage(codePage);
    if (lossless)
        *lossless = name != nullptr;
    if (!name)
        return {};
    if (text.isEmpty())
        return {};
    if (codePage == kUtf8CodePage) {
        // Qt's encoder: U+FFFD for a surrogate without its partner, as the
        // Windows conversion to UTF-8 writes.
        QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QByteArray bytes = utf8.encode(text);
        if (lossless)
            *lossless = !utf8.hasError();
        return bytes;
    }
    const iconv_t cd = t_conversions.get(codePage, true, name, "UTF-16LE");
    if (cd == kNoConversion) {
        if (lossless)
            *lossless = false;
        return {};
    }
    QByteArray out;
    const QByteArray in = ToUtf16Le(text);
    const bool clean = convertAll(cd, in.constData(), static_cast<size_t>(in.size()), out, QByteArray("?"), 2);
    if (lossless)
        *lossless = clean;
    return out;
}

QString FromUtf16Le(const QByteArray& bytes)
{
    const qsizetype n = bytes.size() / 2;
    QString text(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        text[i] = QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                              (static_cast<unsigned char>(bytes[2 * i + 1]) << 8)));
    return text;
}

QByteArray ToUtf16Le(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace fw
