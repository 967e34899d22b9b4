#include "fw/gfx/PictureEnd.h"

#include "fw/base/LayerText.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace fw::gfx {

namespace {

constexpr uchar kMarker = 0xFF;
constexpr uchar kStartOfScan = 0xDA, kEndOfImage = 0xD9;

// Markers that stand alone, without a length: the restart markers and TEM.
bool standsAlone(uchar marker) { return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01; }

// The PNG signature, then chunks: a 4-byte big-endian length, a 4-byte
// type, the data, a 4-byte CRC.
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kPngSignatureBytes = 8;
constexpr qsizetype kPngChunkFrame = 12;
constexpr quint32 kPngMaxLength = 0x7FFFFFFFu;

bool isPng(const uchar* p, qsizetype size)
{
    return size >= kPngSignatureBytes && std::memcmp(p, kPngSignature, kPngSignatureBytes) == 0;
}

bool chunkIs(const uchar* chunk, const char* type) { return std::memcmp(chunk + 4, type, 4) == 0; }

} // namespace

bool PngEndsEarly(const uchar* p, qsizetype size)
{
    if (!isPng(p, size))
        return false;
    for (qsizetype at = kPngSignatureBytes;;) {
        if (at + 8 > size)
            return true;
        // IEND holds nothing: one whose CRC is cut has lost no rows, and
        // the decoder reads such a file.
        if (chunkIs(p + at, "IEND"))
            return false;
        const quint32 length = qFromBigEndian<quint32>(p + at);
        if (length > kPngMaxLength)
            return false;
        const qsizetype end = at + kPngChunkFrame + qsizetype(length);
        if (end > size)
            return true;
        at = end;
    }
}

bool PngEndsEarly(const QByteArray& file)
{
    return PngEndsEarly(reinterpret_cast<const uchar*>(file.constData()), file.size());
}

std::optional<PngSixteenBitKey> FindPngSixteenBitKey(const QByteArray& file)
{
    const auto* p = reinterpret_cast<const uchar*>(file.constData());
    const qsizetype size = file.size();
    if (!isPng(p, size))
        return std::nullopt;
    // IHDR first: width, height, bit depth (byte 8), colour type (byte 9:
    // 2 is RGB); a tRNS chunk of an RGB picture, before the image data,
    // holds the red, green and blue samples of its transparent colour.
    qsizetype at = kPngSignatureBytes;
    if (at + kPngChunkFrame + 13 > size || qFromBigEndian<quint32>(p + at) != 13 || !chunkIs(p + at, "IHDR") ||
        p[at + 8 + 8] != 16 || p[at + 8 + 9] != 2)
        return std::nullopt;
    at += kPngChunkFrame + 13;
    while (at + kPngChunkFrame <= size) {
        const quint32 length = qFromBigEndian<quint32>(p + at);
        if (length > kPngMaxLength || at + kPngChunkFrame + qsizetype(length) > size || chunkIs(p + at, "IDAT"))
            return std::nullopt;
        if (chunkIs(p + at, "tRNS")) {
            if (length != 6)
                return std::nullopt;
            PngSixteenBitKey key;
            key.chunkAt = at;
            key.chunkBytes = kPngChunkFrame + 6;
            for (int c = 0; c < 3; ++c)
                key.rgb[size_t(c)] = qFromBigEndian<quint16>(p + at + 8 + 2 * c);
            return key;
        }
        at += kPngChunkFrame + qsizetype(length);
    }
    return std::nullopt;
}

bool JpegEndsEarly(const QByteArray& file)
{
    const auto* p = reinterpret_cast<const uchar*>(file.constData());
    const qsizetype size = file.size();
    if (size < 2 || p[0] != kMarker || p[1] != 0xD8)
        return false;
    qsizetype at = 2;
    while (at < size) {
        if (p[at] != kMarker)
            return false; // not a marker where one must be: the decoder judges
        while (at < size && p[at] == kMarker)
            ++at; // fill bytes
        if (at >= size)
            return true;
        const uchar marker = p[at++];
        if (marker == kEndOfImage)
            return false;
        if (standsAlone(marker))
            continue;
        if (at + 2 > size)
            return true;
        const qsizetype length = qsizetype(p[at]) << 8 | p[at + 1];
        if (length < 2)
            return false;
        if (at + length > size)
            return true;
        at += length;
        if (marker != kStartOfScan)
            continue;
        // The scan's data runs to the next marker other than a stuffed
        // zero or a restart marker.
        for (;;) {
            if (at >= size)
                return true;
            if (p[at] != kMarker) {
                ++at;
                continue;
            }
            if (at + 1 >= size)
                return true;
            const uchar next = p[at + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                at += 2;
                continue;
            }
            break;
        }
    }
    return true;
}

int JpegSamplePrecision(const QByteArray& file)
{
    const auto* p = reinterpret_cast<const uchar*>(file.constData());
    const qsizetype size = file.size();
    if (size < 2 || p[0] != kMarker || p[1] != 0xD8)
        return 0;
    // The frame header (a start-of-frame marker: C0 to CF but for the
    // tables C4, C8 and CC) comes before the first scan.
    const auto isFrameHeader = [](uchar m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; };
    qsizetype at = 2;
    while (at < size && p[at] == kMarker) {
        while (at < size && p[at] == kMarker)
            ++at;
        if (at >= size)
            return 0;
        const uchar marker = p[at++];
        if (standsAlone(marker))
            continue;
        if (marker == kStartOfScan || marker == kEndOfImage || at + 2 > size)
            return 0;
        const qsizetype length = qsizetype(p[at]) << 8 | p[at + 1];
        if (length < 2)
            return 0;
        if (isFrameHeader(marker))
            return length >= 3 && at + 2 < size ? p[at + 2] : 0;
        at += length;
    }
    return 0;
}

bool SkipGifSubBlocks(const uchar* file, qsizetype size, qsizetype& at)
{
    for (;;) {
        if (at >= size)
            return false;
        const uchar length = file[at++];
        if (length == 0)
            return true;
        at += length;
    }
}

bool GifEndsEarly(const QByteArray& file)
{
    const auto* p = reinterpret_cast<const uchar*>(file.constData());
    const qsizetype size = file.size();
    if (!file.startsWith("GIF8"))
        return false;
    // The header (6 bytes) and the logical screen descriptor (7), then the
    // global colour table its flags announce: 3 × 2^(n + 1) bytes.
    if (size < 13)
        return true;
    qsizetype at = 13;
    if (p[10] & 0x80)
        at += qsizetype(3) << ((p[10] & 7) + 1);
    const auto subBlocksWhole = [&] { return SkipGifSubBlocks(p, size, at); };
    for (;;) {
        if (at >= size)
            return at > size; // ended between blocks: nothing lost
        const uchar block = p[at++];
        if (block == 0x3B) // the trailer
            return false;
        if (block == 0x21) { // an extension: its label, then sub-blocks
            if (++at > size || !subBlocksWhole())
                return true;
            continue;
        }
        if (block != 0x2C) // no block the decoder takes: it judges
            return false;
        // An image descriptor (9 bytes), its local colour table, the LZW
        // code size, then the image's data sub-blocks.
        if (at + 9 > size)
            return true;
        const uchar flags = p[at + 8];
        at += 9;
        if (flags & 0x80)
            at += qsizetype(3) << ((flags & 7) + 1);
        if (++at > size || !subBlocksWhole())
            return true;
    }
}

bool PictureEndsEarly(const QByteArray& file)
{
    return JpegEndsEarly(file) || GifEndsEarly(file) || PngEndsEarly(file);
}

bool PictureEndsEarly(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // Only a file that begins as a JPEG or a GIF is read whole; of a PNG,
    // each chunk's length and type.
    const QByteArray start = file.read(kPngSignatureBytes);
    const bool jpeg = start.size() >= 2 && uchar(start[0]) == kMarker && uchar(start[1]) == 0xD8;
    if (start == kPngSignature) {
        const qint64 size = file.size();
        for (qint64 at = kPngSignatureBytes;;) {
            uchar head[8];
            if (at + 8 > size || !file.seek(at) || file.read(reinterpret_cast<char*>(head), 8) != 8)
                return true;
            if (chunkIs(head, "IEND"))
                return false;
            const quint32 length = qFromBigEndian<quint32>(head);
            if (length > kPngMaxLength)
                return false;
            at += kPngChunkFrame + qint64(length);
            if (at > size)
                return true;
        }
    }
    file.seek(0);
    if (!jpeg && !start.startsWith("GIF8"))
        return false;
    return PictureEndsEarly(file.readAll());
}

QString CutPictureRefusal(const QString& path)
{
    return TextOf(LayerText::PictureDoesNotLoad, {path, TextOf(LayerText::BmpCutInPixels)});
}

} // namespace fw::gfx
