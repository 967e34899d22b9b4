/*
 * Turns bitmap files into bottom-up pixel buffers and cuts, recolours and draws them.
 * CachedBitmap32 puts a cache keyed by path in front of LoadBitmap32 and hands out shared
 * read-only buffers, so a caller's copy outlives its cache entry. The cache and its counter are
 * plain globals without a lock. Cropping and drawing work in top-down screen rows and convert to
 * stored rows at each access.
 */
#include "resources/Image32Buffer.h"

#include "resources/AcceptedBitmap.h"

#include "fw/gfx/PictureCache.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// A crop larger than this many pixels is refused.
constexpr qint64 kMaxCropPixels = 64LL * 1024 * 1024;

// Bytes 10, 20, 30 with a fourth byte of 0 give 0x001E140A.
uint32_t pixelOf(const uint8_t* p, uint8_t fourth) { return uint32_t(fourth) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

} // namespace

void Image32Buffer::Clear()
{
    pixels.clear();
    // Clearing a vector keeps its capacity; this asks for the memory to be given back.
    pixels.shrink_to_fit();
    stride = width = height = 0;
}

void Image32Buffer::Allocate(int w, int h)
{
    // The factors are widened before the multiplication, so the product is not limited to int.
    // Assigning also zeroes the pixels of a buffer that is used again.
    pixels.assign(size_t(w) * size_t(h), 0u);
    width = w;
    height = h;
    stride = w * 4;
}

int Expand24To32(const uint8_t* rows, uint32_t* out, int width, int height)
{
    if (!rows || !out)
        return 0;
    const int w = width & 0xFFFF;
    const int h = height & 0xFFFF;
    const qsizetype rowBytes = BitmapRowBytes(w, 24);
    for (int y = 0; y < h; ++y) {
        // Each row starts from its own offset, which skips the padding: 5 pixels take 15 bytes,
        // but the next row begins at 16.
        const uint8_t* src = rows + rowBytes * y;
        uint32_t* dst = out + qsizetype(w) * y;
        for (int x = 0; x < w; ++x, src += 3)
            dst[x] = pixelOf(src, 0);
    }
    return 1;
}

int LoadBitmap32(const QString& path, Image32Buffer& out)
{
    // Cleared before the first check, so each failing return leaves an empty buffer.
    out.Clear();
    if (!QFileInfo::exists(path))
        return 0;
    AcceptedBitmap bmp;
    if (ReadAcceptedBitmap(path, bmp, nullptr) != BitmapStatus::Ok)
        return 0;
    out.Allocate(bmp.width, bmp.height);
    if (bmp.bitCount == 32) {
        const auto* src = reinterpret_cast<const uint8_t*>(bmp.pixels.constData());
        for (uint32_t& p : out.pixels) {
            p = pixelOf(src, src[3]);
            src += 4;
        }
        return 1;
    }
    Expand24To32(reinterpret_cast<const uint8_t*>(bmp.pixels.constData()), out.pixels.data(), bmp.width, bmp.height);
    return 1;
}

namespace {
struct CachedBitmap {
    fw::gfx::FileStamp stamp;
    std::shared_ptr<const Image32Buffer> buffer;
};
// A few pages' gauge pictures; all go once there are more.
constexpr int kMaxCachedBitmaps = 32;
QHash<QString, CachedBitmap> g_bitmaps;
long long g_bitmapDecodes = 0;
} // namespace

std::shared_ptr<const Image32Buffer> CachedBitmap32(const QString& path)
{
    // The stamp is read before the decoding. If the file changes in between, the entry carries the
    // older stamp and the next call decodes again.
    const fw::gfx::FileStamp stamp = fw::gfx::ReadFileStamp(path);
    if (!stamp.isFile) {
        g_bitmaps.remove(path);
        return nullptr;
    }
    auto it = g_bitmaps.find(path);
    if (it != g_bitmaps.end() && it->stamp == stamp)
        return it->buffer;
    if (g_bitmaps.size() >= kMaxCachedBitmaps)
        g_bitmaps.clear();
    // Counts attempts, so a bitmap that fails to load is counted too.
    ++g_bitmapDecodes;
    auto buffer = std::make_shared<Image32Buffer>();
    std::shared_ptr<const Image32Buffer> loaded;
    if (LoadBitmap32(path, *buffer) && buffer->HasPixels())
        loaded = std::move(buffer);
    // A failed load is stored as a null buffer, so a broken file is not decoded again at every
    // paint while its stamp stays the same.
    g_bitmaps.insert(path, CachedBitmap{stamp, loaded});
    return loaded;
}

long long Bitmap32CacheDecodes() { return g_bitmapDecodes; }

void ClearBitmap32Cache() { g_bitmaps.clear(); }

// `source` and `out` must be different buffers, because `out` is cleared or zeroed before the
// source rows are copied.
int CropImage32(const Image32Buffer& source, Image32Buffer& out, const CRect& rect)
{
    const int w = rect.Width();
    const int h = rect.Height();
    if (!source.HasPixels() || w <= 0 || h <= 0 || qint64(w) * h > kMaxCropPixels) {
        out.Clear();
        return 0;
    }
    out.Allocate(w, h);
    // Clipped against the picture itself, which is the screen's size for
    // every caller; nothing outside it is read.
    const int x0 = std::max(rect.left, 0);
    // The sum is made in 64 bits so that a far-off rectangle cannot overflow, and the outer max
    // turns a rectangle beside the picture into an empty range. With left -10, width 30 and a
    // picture 100 wide, x0 is 0 and x1 is 20; the copy then lands from column 10 of the output.
    const int x1 = int(std::max<qint64>(x0, std::min<qint64>(qint64(rect.left) + w, source.width)));
    const int y0 = std::max(rect.top, 0);
    const int y1 = int(std::max<qint64>(y0, std::min<qint64>(qint64(rect.top) + h, source.height)));
    for (int screenRow = y0; screenRow < y1; ++screenRow) {
        // Both row numbers are flipped: in a picture 480 high, screen row 20 is stored row 459,
        // and for a crop of height 100 with top 20 it becomes output row 99.
        const uint32_t* from = source.Row(source.height - 1 - screenRow) + x0;
        uint32_t* to = out.Row(h - 1 - (screenRow - rect.top)) + (x0 - rect.left);
        std::copy(from, from + (x1 - x0), to);
    }
    return 1;
}

int ReplaceKeyColor32(const Image32Buffer& second, Image32Buffer& target, uint32_t key, uint32_t colour, int flag)
{
    if (!target.HasPixels() || (!flag && !second.HasPixels()))
        return 0;
    // Neither side of the comparison has a fourth byte: the conversion drops the key's, the mask
    // drops the pixel's. Key 0x000000FF (red) matches 0x00FF0000.
    const uint32_t match = PixelFromColorRef(key);
    const uint32_t replacement = PixelFromColorRef(colour);
    const size_t count = target.pixels.size();
    for (size_t i = 0; i < count; ++i) {
        uint32_t& p = target.pixels[i];
        if ((p & 0x00FFFFFFu) != match)
            continue;
        // Pixels past the end of `second` keep the key colour. Equal indexes mean equal positions
        // only if both buffers have the same width.
        if (flag)
            p = replacement;
        else if (i < second.pixels.size())
            p = second.pixels[i];
    }
    return 1;
}

int DrawImage32(QPainter* dc, const Image32Buffer& buffer, int x, int y)
{
    if (!dc || !buffer.HasPixels())
        return 0;
    QImage bitmap(buffer.width, buffer.height, QImage::Format_RGB32);
    if (bitmap.isNull())
        return 0;
    for (int row = 0; row < buffer.height; ++row) {
        const uint32_t* src = buffer.Row(buffer.height - 1 - row);
        auto* dst = reinterpret_cast<QRgb*>(bitmap.scanLine(row));
        // Format_RGB32 expects 0xFF in the top byte, so the buffer's fourth byte is replaced.
        for (int col = 0; col < buffer.width; ++col)
            dst[col] = 0xFF000000u | (src[col] & 0x00FFFFFFu);
    }
    // Source mode overwrites what is there instead of blending; the caller's mode is put back
    // afterwards.
    const QPainter::CompositionMode mode = dc->compositionMode();
    dc->setCompositionMode(QPainter::CompositionMode_Source);
    dc->drawImage(QPoint(x, y), bitmap);
    dc->setCompositionMode(mode);
    return 1;
}
