#pragma once
// Plain 32-bit pixel buffers loaded from the project's bitmaps, for the
// element drawing and the gauge-needle frames: cut a rectangle out of a
// screen-size picture, replace a key colour, draw into a painter.
//
// A pixel is the bytes blue, green, red and a fourth byte (0 for pixels
// made from 24-bit bitmaps; the rotator uses it as alpha), held here as the
// 32-bit value 0xAARRGGBB. Rows are stored as in a bitmap file: row 0 is
// the bottom row of the picture.
#include "fw/base/Geometry.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

struct Image32Buffer {
    std::vector<uint32_t> pixels; // width × height
    int stride = 0;               // bytes from one row to the next: width × 4
    int width = 0;
    int height = 0;

    bool HasPixels() const { return !pixels.empty() && width > 0 && height > 0; }
    void Clear();
    // Allocates width × height zero pixels.
    void Allocate(int w, int h);
    uint32_t* Row(int storedRow) { return pixels.data() + size_t(storedRow) * size_t(width); }
    const uint32_t* Row(int storedRow) const { return pixels.data() + size_t(storedRow) * size_t(width); }
};

// Loads an accepted bitmap (24 or 32 bits, uncompressed); 1 when loaded,
// else 0 with the output cleared.
int LoadBitmap32(const QString& path, Image32Buffer& out);
// The same bitmap decoded once for each state of its file (path,
// modification and change time, size, inode): the previews that draw a
// picture at every paint share one decoded copy. Null when it cannot be
// loaded. User-interface thread only.
std::shared_ptr<const Image32Buffer> CachedBitmap32(const QString& path);
// How many bitmaps CachedBitmap32 has decoded since the start.
long long Bitmap32CacheDecodes();
void ClearBitmap32Cache();

// Cuts `rect` (screen pixels, top-down) out of a screen-size picture into a
// new buffer of the rectangle's size; what lies outside the picture stays
// 0. 1 when the source has pixels and the rectangle has an area, else 0
// (output cleared).
int CropImage32(const Image32Buffer& source, Image32Buffer& out, const CRect& rect);

// Target pixels whose blue, green and red equal the key's (a 0x00BBGGRR
// colour) become `colour` (fourth byte 0) when `flag` is non-zero, or the
// pixel at the same index of `second` when it is 0. 0 when a buffer needed
// has no pixels.
int ReplaceKeyColor32(const Image32Buffer& second, Image32Buffer& target, uint32_t key, uint32_t colour, int flag);

// Copies the buffer's colours (not the fourth byte) into the painter's
// device with its top-left corner at (x, y). 0 without a painter or pixels.
int DrawImage32(QPainter* dc, const Image32Buffer& buffer, int x, int y);

// 24-bit bitmap rows (width × 3 bytes rounded up to 4 each, order kept)
// into width × height pixels; the low 16 bits of width and height are used.
// `rows` must hold that many rows and `out` that many pixels. 0 for a null
// argument.
int Expand24To32(const uint8_t* rows, uint32_t* out, int width, int height);

// A 0x00BBGGRR colour as a pixel with the fourth byte 0.
constexpr uint32_t PixelFromColorRef(uint32_t colour)
{
    return (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
}
