#pragma once
// GIF image data for the tests, laid out from the format's tables: LZW
// codes packed into bytes from the lowest bit up, as the image data
// sub-blocks carry them.
#include <QByteArray>

#include <cstdint>
#include <vector>

namespace fixtures {

// The codes, each `width` bits, packed from the lowest bit of each byte.
inline QByteArray packGifCodes(const std::vector<int>& codes, int width)
{
    QByteArray data;
    uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
        bits |= uint32_t(code) << count;
        count += width;
        for (; count >= 8; count -= 8, bits >>= 8)
            data.append(char(bits & 0xFF));
    }
    if (count > 0)
        data.append(char(bits & 0xFF));
    return data;
}

} // namespace fixtures
