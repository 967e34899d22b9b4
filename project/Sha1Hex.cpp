/*
 * Hashes the text up to its terminating NUL with Qt and writes the digest as hex, touching the
 * buffer only once the checks have passed.
 */
#include "project/Sha1Hex.h"

#include <QCryptographicHash>

#include <cstring>

bool Sha1Hex(const char* text, char* out)
{
    if (!text || !out)
        return false;
    const QByteArray hex =
        QCryptographicHash::hash(QByteArrayView(text, qsizetype(std::strlen(text))), QCryptographicHash::Sha1).toHex();
    if (hex.size() != kSha1HexLength)
        return false;
    std::memcpy(out, hex.constData(), kSha1HexLength);
    out[kSha1HexLength] = '\0';
    return true;
}
