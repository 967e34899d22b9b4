#pragma once
// Sound files for the tests, laid out from the WAV format's tables.
#include <QByteArray>

#include <cstdint>

namespace testsupport {

// Little-endian fields.
inline void le(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// A PCM WAV file: "RIFF", "WAVE", a 16-byte "fmt " chunk (32000 samples a
// second, 16 bits), then "data" with `dataBytes` samples.
inline QByteArray wavFile(int channels, int dataBytes = 32)
{
    QByteArray b("RIFF");
    le(b, 36 + dataBytes, 4);
    b += "WAVEfmt ";
    le(b, 16, 4);
    le(b, 1, 2);
    le(b, channels, 2);
    le(b, 32000, 4);
    le(b, 64000 * channels, 4);
    le(b, 2 * channels, 2);
    le(b, 16, 2);
    b += "data";
    le(b, dataBytes, 4);
    for (int i = 0; i < dataBytes; ++i)
        b.append(char(i * 3 + 1));
    return b;
}

} // namespace testsupport
