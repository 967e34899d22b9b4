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
    // The information header: 12 (BITMAPCOREHEADER: 16-bit width and
    // height, planes, bits), 40 (BITMAPINFOHEADER), 52 (BITMAPV2INFOHEADER:
    // then the red, green and blue masks), 56 (BITMAPV3INFOHEADER: then the
    // alpha mask), 108 (BITMAPV4HEADER: the four masks, the colour space and
    // its end points, the gammas) or 124 (BITMAPV5HEADER: then the intent
    // and an empty profile).
    uint32_t headerSize = 40;
    int32_t width = 0;
    int32_t height = 0; // negative: rows stored top-down
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    // The colour masks of BI_BITFIELDS (3): after a 40-byte header they are
    // written between it and the pixels; a 52-, 56-, 108- or 124-byte
    // header holds the first three in its own fields.
    std::vector<uint32_t> masks;
    uint32_t alphaMask = 0; // the alpha mask field of a 56-, 108- or 124-byte header
    uint16_t planes = 1;
    // Entries of a colour table after the headers and masks (biClrUsed),
    // each the bytes 0x11 0x22 0x33 0x00; any depth may have one.
    uint32_t colours = 0;
    // The entries of the colour table written in their place (0x00RRGGBB
    // each, written blue, green, red, 0), however many biClrUsed counts.
    std::vector<uint32_t> table;
    // The data offset field (bfOffBits); -1: where the rows follow the
    // headers, masks and colour table.
    int64_t offBits = -1;
    // An information header of another size than 12, 40, 52, 56, 108 or
    // 124 (the 64-byte OS/2 form, say) has the 40-byte fields and zeros
    // after them.
};

// Pixels are given top-down as 0xAARRGGBB; the fourth byte goes to 32-bit
// rows only. Rows of 16 bits store each pixel's low 16 bits as they are;
// rows of 1, 4 or 8 bits its low bits as the colour index, packed from the
// high bits of each byte. `rowsPresent` cuts the pixel block short (rows
// counted in the order they are stored), -1 for all.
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
    const int rowBytes = (w * f.bitCount + 31) / 32 * 4;
    const int rows = rowsPresent < 0 ? h : rowsPresent;
    const bool maskFields = f.headerSize >= 108 || f.headerSize == 52 || f.headerSize == 56;
    const uint32_t entries = f.table.empty() ? f.colours : uint32_t(f.table.size());
    // Entries of 3 bytes (RGBTRIPLE) after the core header, of 4 (RGBQUAD) after the others.
    const uint32_t entryBytes = f.headerSize == 12 ? 3 : 4;
    const uint32_t afterHeader = (maskFields ? 0 : uint32_t(4 * f.masks.size())) + entryBytes * entries;
    const uint32_t offBits = f.offBits >= 0 ? uint32_t(f.offBits) : 14 + f.headerSize + afterHeader;
    const uint32_t rowsAt = 14 + f.headerSize + afterHeader;
    QByteArray b;
    le16(b, f.type);                              // bfType
    le32(b, uint32_t(std::max(offBits, rowsAt) + rowBytes * rows)); // bfSize
    le16(b, 0);                                   // bfReserved1
    le16(b, 0);                                   // bfReserved2
    le32(b, offBits);                             // bfOffBits
    if (f.headerSize == 12) {
        le32(b, 12);                        // bcSize
        le16(b, uint32_t(f.width) & 0xFFFF);  // bcWidth
        le16(b, uint32_t(f.height) & 0xFFFF); // bcHeight
        le16(b, f.planes);                  // bcPlanes
        le16(b, f.bitCount);                // bcBitCount
    } else {
        le32(b, f.headerSize);              // biSize
        le32(b, uint32_t(f.width));         // biWidth
        le32(b, uint32_t(f.height));        // biHeight
        le16(b, f.planes);                  // biPlanes
        le16(b, f.bitCount);                // biBitCount
        le32(b, f.compression);             // biCompression
        le32(b, uint32_t(rowBytes * rows)); // biSizeImage
        le32(b, 2835);                      // biXPelsPerMeter
        le32(b, 2835);                      // biYPelsPerMeter
        le32(b, f.colours);                 // biClrUsed
        le32(b, 0);                         // biClrImportant
        if (f.headerSize > 40 && f.headerSize < 108 && !maskFields)
            b += QByteArray(int(f.headerSize) - 40, '\0'); // the fields of a longer form, zero
    }
    if (maskFields && f.headerSize < 108) {
        for (size_t i = 0; i < 3; ++i)
            le32(b, i < f.masks.size() ? f.masks[i] : 0); // bV2RedMask, bV2GreenMask, bV2BlueMask
        if (f.headerSize == 56)
            le32(b, f.alphaMask); // bV3AlphaMask
    } else if (maskFields) {
        for (size_t i = 0; i < 3; ++i)
            le32(b, i < f.masks.size() ? f.masks[i] : 0); // bV4RedMask, bV4GreenMask, bV4BlueMask
        le32(b, f.alphaMask);                             // bV4AlphaMask
        le32(b, 0x73524742);                              // bV4CSType: LCS_sRGB ("sRGB")
        b += QByteArray(36, '\0');                        // bV4Endpoints
        for (int i = 0; i < 3; ++i)
            le32(b, 0); // bV4GammaRed, bV4GammaGreen, bV4GammaBlue
        if (f.headerSize >= 124) {
            le32(b, 4); // bV5Intent: LCS_GM_IMAGES
            le32(b, 0); // bV5ProfileData
            le32(b, 0); // bV5ProfileSize
            le32(b, 0); // bV5Reserved
        }
    } else {
        for (uint32_t mask : f.masks)
            le32(b, mask);
    }
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t entry = f.table.empty() ? 0x00332211 : f.table[i] & 0xFFFFFF;
        if (entryBytes == 3) {
            le16(b, entry & 0xFFFF); // rgbtBlue, rgbtGreen
            b.append(char(entry >> 16 & 0xFF)); // rgbtRed
        } else {
            le32(b, entry); // rgbBlue, rgbGreen, rgbRed, rgbReserved
        }
    }
    if (b.size() < qsizetype(offBits))
        b += QByteArray(qsizetype(offBits) - b.size(), '\x55'); // a gap before the rows
    for (int r = 0; r < rows; ++r) {
        const int y = f.height < 0 ? r : h - 1 - r; // bottom-up unless the height is negative
        QByteArray row;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = size_t(y * w + x) < topDown.size() ? topDown[size_t(y * w + x)] : 0;
            if (f.bitCount < 8) {
                const int perByte = 8 / f.bitCount;
                if (x % perByte == 0)
                    row.append('\0');
                const int shift = 8 - f.bitCount * (x % perByte + 1);
                row[row.size() - 1] = char(uint8_t(row.back()) | (p & ((1u << f.bitCount) - 1)) << shift);
                continue;
            }
            row.append(char(p & 0xFF));
            if (bpp == 1)
                continue;
            row.append(char(p >> 8 & 0xFF));
            if (bpp == 2)
                continue;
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
