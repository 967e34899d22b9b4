/*
 * Turns a text into a QR symbol and writes it as a 1-bit bitmap into the caller's buffer.
 * MakeQrBitmap stores scale and version in file-wide variables, which encoding and rendering then
 * read, so calling those two directly uses the settings of the last call. When encoding or
 * rendering fails, the record keeps its old contents.
 */
#include "page/QrCode.h"

#include <qrencode.h>

#include <cstring>
#include <vector>

namespace {

// One module of light margin on every side.
constexpr int kMargin = 1;

// The encoder settings of the current call; only the user-interface
// thread renders symbols.
int g_scale = 1;
int g_version = 7;

} // namespace

int QrVersionUsed(int version)
{
    switch (version) {
    case 3:
    case 5:
    case 7:
    case 14:
    case 23: return version;
    default: return 7;
    }
}

int QrTextCapacity(int version)
{
    switch (QrVersionUsed(version)) {
    case 3: return 53;
    case 5: return 106;
    case 14: return 458;
    case 23: return 1091;
    default: return 154;
    }
}

void MakeQrBitmap(char* text, int length, QrBitmap& record, int scale, int version)
{
    g_scale = scale;
    g_version = QrVersionUsed(version);
    const int capacity = QrTextCapacity(g_version);
    if (!text)
        return;
    // For version 3 a length of 60 becomes 53 and byte 53 is set to zero, so the buffer must be
    // writable.
    if (length > capacity) {
        text[capacity] = '\0';
        length = capacity;
    }
    if (length != 0)
        EncodeAndRenderQr(text, length, record);
}

QRcode* EncodeQrText(const char* text, int /*length*/)
{
    if (!text)
        return nullptr;
    // The library reads up to the zero byte, so the cut made by MakeQrBitmap works through the
    // terminator, not through the length.
    return QRcode_encodeString(text, g_version, QR_ECLEVEL_L, QR_MODE_8, 1);
}

void EncodeAndRenderQr(const char* text, int length, QrBitmap& record)
{
    QRcode* symbol = EncodeQrText(text, length);
    if (!symbol)
        return;
    RenderQrMatrix(symbol, record);
    QRcode_free(symbol);
}

int RenderQrMatrix(const QRcode* symbol, QrBitmap& record)
{
    if (!symbol || !record.bits || g_scale <= 0 || symbol->width <= 0)
        return 1;
    const int s = g_scale;
    const int64_t side = int64_t(symbol->width + 2 * kMargin) * s;
    // Rows are padded to 4 bytes: a symbol 29 modules wide at scale 4 has a side of 124 pixels and
    // a stride of 16 bytes.
    const int64_t stride = (side + 31) / 32 * 4;
    // A bitmap larger than the caller's buffer is refused before anything
    // is written.
    if (side > 0x7FFFFFFF / 8 || uint64_t(stride) * uint64_t(side) > record.capacity)
        return 1;
    std::vector<uint8_t> row(size_t(stride), 0xFF);
    record.stride = int(stride);
    record.height = int(side);
    record.width = int(side);
    uint8_t* out = record.bits;
    auto writeRow = [&](const uint8_t* bytes) {
        std::memcpy(out, bytes, size_t(stride));
        out += stride;
    };
    const std::vector<uint8_t> light(size_t(stride), 0xFF);
    for (int i = 0; i < kMargin * s; ++i)
        writeRow(light.data());
    const int w = symbol->width;
    for (int my = 0; my < w; ++my) {
        // Every row must start all light, because dark modules are drawn by flipping bits.
        std::fill(row.begin(), row.end(), 0xFF);
        int64_t bit = int64_t(kMargin) * s;
        const unsigned char* modules = symbol->data + size_t(my) * size_t(w);
        for (int mx = 0; mx < w; ++mx) {
            const uint8_t dark = modules[mx] & 1;
            // A dark module flips its bit from 1 to 0, a light one changes nothing. Bit 9 is in
            // byte 1 under the mask 0x40.
            for (int k = 0; k < s; ++k, ++bit)
                row[size_t(bit / 8)] ^= uint8_t(dark << (7 - bit % 8));
        }
        for (int k = 0; k < s; ++k)
            writeRow(row.data());
    }
    for (int i = 0; i < kMargin * s; ++i)
        writeRow(light.data());
    return 0;
}
