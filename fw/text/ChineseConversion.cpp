#include "fw/text/ChineseConversion.h"

#include <opencc.h>

#include <QByteArray>

#include <mutex>

namespace fw {

namespace {

// One converter for the program run: loading the tables costs far more than
// converting; calls into it are serialised.
class Converter {
public:
    Converter() : m_handle(opencc_open(OPENCC_DEFAULT_CONFIG_SIMP_TO_TRAD)) {}
    ~Converter()
    {
        if (ok())
            opencc_close(m_handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return m_handle != reinterpret_cast<opencc_t>(-1); }

    char16_t convert(char16_t c)
    {
        if (!ok() || QChar::isSurrogate(c))
            return c;
        const QByteArray in = QString(QChar(c)).toUtf8();
        std::lock_guard<std::mutex> lock(m_lock);
        char* out = opencc_convert_utf8(m_handle, in.constData(), static_cast<size_t>(in.size()));
        if (!out)
            return c;
        const QString converted = QString::fromUtf8(out);
        opencc_convert_utf8_free(out);
        // A character outside the 16-bit range has no two-byte code either.
        return converted.size() == 1 ? converted.at(0).unicode() : c;
    }

private:
    opencc_t m_handle;
    std::mutex m_lock;
};

Converter& converter()
{
    static Converter instance;
    return instance;
}

} // namespace

char16_t ToTraditionalChinese(char16_t simplified) { return converter().convert(simplified); }

bool HaveChineseConversion() { return converter().ok(); }

} // namespace fw
