#include "fw/text/CodePage.h"

#include <cerrno>
#include <iconv.h>

namespace fw {

namespace {

struct CodePageName {
    int number;
    const char* iconvName;
};

constexpr CodePageName kCodePages[] = {
    {437, "CP437"},   {737, "CP737"},   {852, "CP852"},   {858, "CP858"},   {860, "CP860"},
    {863, "CP863"},   {865, "CP865"},   {866, "CP866"},   {874, "CP874"},   {932, "CP932"},
    {936, "CP936"},   {949, "CP949"},   {950, "CP950"},   {1250, "CP1250"}, {1251, "CP1251"},
    {1252, "CP1252"}, {1253, "CP1253"}, {1254, "CP1254"}, {1255, "CP1255"}, {1256, "CP1256"},
    {1257, "CP1257"}, {1258, "CP1258"}, {65001, "UTF-8"},
};

// One iconv conversion, closed on scope exit.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

// Runs a conversion over the whole input. At an input sequence the target
// cannot take (EILSEQ) or an incomplete one at the end (EINVAL), the
// replacement is appended and `skip` input bytes are stepped over.
bool convertAll(Converter& cv, const char* in, size_t inLeft, QByteArray& out, const QByteArray& replacement,
                size_t skip)
{
    bool clean = true;
    out.clear();
    QByteArray buffer(static_cast<qsizetype>(inLeft * 4 + 16), '\0');
    char* src = const_cast<char*>(in);
    while (inLeft > 0) {
        char* dst = buffer.data();
        size_t outLeft = static_cast<size_t>(buffer.size());
        const size_t r = iconv(cv.get(), &src, &inLeft, &dst, &outLeft);
        out.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(outLeft));
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: replace one unit and go on.
        clean = false;
        out.append(replacement);
        size_t step = skip;
        // A surrogate pair is one character: one replacement for both units.
        if (skip == 2 && inLeft >= 4) {
            const auto hi = static_cast<unsigned char>(src[1]);
            const auto lo = static_cast<unsigned char>(src[3]);
            if ((hi & 0xFC) == 0xD8 && (lo & 0xFC) == 0xDC)
                step = 4;
        }
        if (step > inLeft)
            step = inLeft;
        src += step;
        inLeft -= step;
        cv.reset();
    }
    // Flush any shift state.
    char* dst = buffer.data();
    size_t outLeft = static_cast<size_t>(buffer.size());
    iconv(cv.get(), nullptr, nullptr, &dst, &outLeft);
    out.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(outLeft));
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

QString DecodeCodePage(const QByteArray& bytes, int codePage, bool* ok)
{
    const char* name = IconvNameOfCodePage(codePage);
    if (ok)
        *ok = name != nullptr;
    if (!name)
        return {};
    if (bytes.isEmpty())
        return {};
    Converter cv("UTF-16LE", name);
    if (!cv.valid()) {
        if (ok)
            *ok = false;
        return {};
    }
    QByteArray utf16;
    const QByteArray replacement("\xFD\xFF", 2); // U+FFFD, little-endian
    const bool clean = convertAll(cv, bytes.constData(), static_cast<size_t>(bytes.size()), utf16, replacement, 1);
    if (ok)
        *ok = clean;
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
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
    Converter cv(name, "UTF-16LE");
    if (!cv.valid()) {
        if (lossless)
            *lossless = false;
        return {};
    }
    QByteArray out;
    const auto* in = reinterpret_cast<const char*>(text.utf16());
    const bool clean = convertAll(cv, in, static_cast<size_t>(text.size()) * 2, out, QByteArray("?"), 2);
    if (lossless)
        *lossless = clean;
    return out;
}

} // namespace fw
