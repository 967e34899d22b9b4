#pragma once
// Bitmap files for the tests, laid out field by field from the BMP format's
// tables (file header, information header, bottom-up rows padded to 4
// bytes), and outside decoders of the module's pixels.
#include "TestSupport.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace fixtures {

struct BmpFields {
    uint16_t type = 0x4D42; // "BM"
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    // Written between the information header and the pixels (the colour
    // masks of BI_BITFIELDS, 3), which start after them.
    std::vector<uint32_t> masks;
};

// Pixels are given top-down as 0xAARRGGBB; the fourth byte goes to 32-bit
// rows only. `rowsPresent` cuts the pixel block short (rows counted from
// the bottom), -1 for all.
inline QByteArray bmpFile(const BmpFields& f, const std::vector<uint32_t>& topDown, int rowsPresent = -1)
{
    auto le16 = [](QByteArray& b, uint32_t v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8 & 0xFF));
    };
    auto le32 = [&](QByteArray& b, uint32_t v) {
        le16(b, v & 0xFFFF);
        le16(b, v >> 16);
    };
    const int bpp = f.bitCount / 8;
    const int w = f.width > 0 ? f.width : 0;
    const int h = f.height > 0 ? f.height : -f.height;
    const int rowBytes = (w * bpp + 3) / 4 * 4;
    const int rows = rowsPresent < 0 ? h : rowsPresent;
    const uint32_t offBits = uint32_t(54 + 4 * f.masks.size());
    QByteArray b;
    le16(b, f.type);                               // bfType
    le32(b, uint32_t(offBits + rowBytes * rows)); // bfSize
    le16(b, 0);                                    // bfReserved1
    le16(b, 0);                                    // bfReserved2
    le32(b, offBits);                              // bfOffBits
    le32(b, 40);                              // biSize
    le32(b, uint32_t(f.width));               // biWidth
    le32(b, uint32_t(f.height));              // biHeight
    le16(b, 1);                               // biPlanes
    le16(b, f.bitCount);                      // biBitCount
    le32(b, f.compression);                   // biCompression
    le32(b, uint32_t(rowBytes * rows));       // biSizeImage
    le32(b, 2835);                            // biXPelsPerMeter
    le32(b, 2835);                            // biYPelsPerMeter
    le32(b, 0);                               // biClrUsed
    le32(b, 0);                               // biClrImportant
    for (uint32_t mask : f.masks)
        le32(b, mask);
    for (int r = 0; r < rows; ++r) {
        const int y = h - 1 - r; // stored bottom-up
        QByteArray row;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = size_t(y * w + x) < topDown.size() ? topDown[size_t(y * w + x)] : 0;
            row.append(char(p & 0xFF));
            row.append(char(p >> 8 & 0xFF));
            row.append(char(p >> 16 & 0xFF));
            if (bpp == 4)
                row.append(char(p >> 24));
        }
        row.append(QByteArray(rowBytes - row.size(), '\0'));
        b += row;
    }
    return b;
}

inline QByteArray bmpFile(int w, int h, int bits, const std::vector<uint32_t>& topDown)
{
    BmpFields f;
    f.width = w;
    f.height = h;
    f.bitCount = uint16_t(bits);
    return bmpFile(f, topDown);
}

// A picture of all sorts of colours: gradients in each channel.
inline std::vector<uint32_t> gradient(int w, int h)
{
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t r = uint32_t((x * 255) / std::max(1, w - 1));
            const uint32_t g = uint32_t((y * 255) / std::max(1, h - 1));
            const uint32_t b = uint32_t((x * 37 + y * 91) % 256);
            px[size_t(y) * w + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return px;
}

} // namespace fixtures
