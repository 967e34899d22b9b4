#include "fw/gfx/ImageIO.h"

#include "fw/base/LayerText.h"
#include "fw/files/AtomicFile.h"
#include "fw/gfx/GifFrames.h"
#include "fw/gfx/PictureEnd.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <limits>
#include <vector>

#include <sys/mman.h>

namespace fw::gfx {

namespace {

constexpr int kAllocationLimitMb = 256;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

void prepareReader(QImageReader& reader)
{
    reader.setAllocationLimit(kAllocationLimitMb);
    // GIF frames come as the whole picture at that moment, not as patches.
    reader.setAutoTransform(false);
}

QString sizeText(const QSize& s) { return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()); }

// The size a BMP, PNG or GIF header states, read from its fixed fields;
// invalid for other files. Decoders refuse a picture they find too large
// without saying its size; this lets the refusal say why.
QSize statedSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSize();
    const QByteArray h = file.read(std::max(26, BmpHeader::kHeadBytes));
    const auto* p = reinterpret_cast<const uchar*>(h.constData());
    if (h.startsWith("BM")) {
        const BmpHeader bmp = ReadBmpHeader(h, file.size());
        if (!bmp.sizeStated)
            return QSize();
        return QSize(int(std::clamp<qint64>(bmp.width, INT_MIN, INT_MAX)),
                     int(std::clamp<qint64>(bmp.height, INT_MIN, INT_MAX)));
    }
    if (h.size() >= 24 && h.startsWith("\x89PNG\r\n\x1a\n") && h.mid(12, 4) == "IHDR") {
        const quint32 w = qFromBigEndian<quint32>(p + 16);
        const quint32 ht = qFromBigEndian<quint32>(p + 20);
        return QSize(int(std::min<quint32>(w, INT_MAX)), int(std::min<quint32>(ht, INT_MAX)));
    }
    // The GIF decoder takes any file that begins "GIF8", whatever the two
    // version bytes after it; the screen size follows them.
    if (h.size() >= 10 && h.startsWith("GIF8"))
        return QSize(qFromLittleEndian<quint16>(p + 6), qFromLittleEndian<quint16>(p + 8));
    return QSize();
}

// Why a file of these headers is refused for what they state; empty when
// they allow a picture.
QString statedRefusal(const QString& path, const BmpHeader& bmp, bool endsEarly, int jpegPrecision)
{
    // The decoder makes up what a cut bitmap, JPEG or GIF lacks, and reads
    // a bitmap whose headers it cannot take without saying why: each is
    // refused for what its headers state, on every path alike.
    if (bmp.fault != BmpHeader::Fault::None)
        return bmp.Refusal(path);
    if (endsEarly)
        return CutPictureRefusal(path);
    // The JPEG decoder takes 8-bit samples only, and says no more of others
    // than that it cannot read the data.
    if (jpegPrecision != 0 && jpegPrecision != 8)
        return TextOf(LayerText::PictureDoesNotLoad,
                      {path, TextOf(LayerText::JpegSampleBits, {QString::number(jpegPrecision)})});
    return {};
}

// The whole file when it begins as a JPEG, else nothing.
QByteArray jpegFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray start = file.peek(2);
    return start.size() == 2 && uchar(start[0]) == 0xFF && uchar(start[1]) == 0xD8 ? file.readAll() : QByteArray();
}

// Checks the header of an opened reader; the decoder's own size check is a
// second guard for formats whose header gives no size.
bool checkHeader(QImageReader& reader, const QString& path, QString* error)
{
    if (!QFileInfo::exists(path)) {
        setError(error, TextOf(LayerText::PictureMissing, {path}));
        return false;
    }
    if (const QString refusal = StatedRefusal(path); !refusal.isEmpty()) {
        setError(error, refusal);
        return false;
    }
    // A stated size beyond the limits is refused whatever the decoder
    // would make of it.
    const QSize stated = statedSize(path);
    if (stated.isValid() && !IsDecodableSize(stated)) {
        setError(error, TextOf(LayerText::PictureTooLarge, {path, sizeText(stated)}));
        return false;
    }
    if (!reader.canRead()) {
        setError(error, TextOf(LayerText::PictureDoesNotLoad, {path, DecoderReason(reader)}));
        return false;
    }
    const QSize size = reader.size();
    if (size.isValid() && !IsDecodableSize(size)) {
        setError(error, TextOf(LayerText::PictureTooLarge, {path, sizeText(size)}));
        return false;
    }
    return true;
}

// Each value a channel of `bits` bits (1 to 7) takes once the decoder has
// shifted it into 8 bits, widened by repeating its high bits.
std::array<uchar, 256> widening(int bits)
{
    std::array<uchar, 256> table{};
    for (int decoded = 0; decoded < 256; ++decoded) {
        const int v = decoded >> (8 - bits);
        int wide = 0;
        for (int at = 8 - bits; at > -bits; at -= bits)
            wide |= at >= 0 ? v << at : v >> -at;
        table[size_t(decoded)] = uchar(wide);
    }
    return table;
}

// The width of a contiguous mask, 0 for none or a broken one.
int maskBits(quint32 mask)
{
    if (mask == 0)
        return 0;
    while ((mask & 1u) == 0)
        mask >>= 1;
    int bits = 0;
    while (mask & 1u) {
        mask >>= 1;
        ++bits;
    }
    return mask == 0 ? bits : 0;
}

void put16(QByteArray& b, int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }
void put32(QByteArray& b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

} // namespace

bool IsDecodableSize(const QSize& size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxImageSide && size.height() <= kMaxImageSide &&
           qint64(size.width()) * size.height() <= kMaxImagePixels;
}

bool IsCutShortBitmap(const QString& path) { return ReadBmpHeader(path).IsCut(); }

bool IsCutShortPicture(const QString& path) { return IsCutShortBitmap(path) || PictureEndsEarly(path); }

QString DecoderReason(const QImageReader& reader)
{
    switch (reader.error()) {
    case QImageReader::FileNotFoundError: return TextOf(LayerText::DecoderFileNotFound);
    case QImageReader::DeviceError: return TextOf(LayerText::DecoderInvalidDevice);
    case QImageReader::UnsupportedFormatError: return TextOf(LayerText::DecoderUnsupportedFormat);
    case QImageReader::InvalidDataError: return TextOf(LayerText::DecoderInvalidData);
    case QImageReader::UnknownError: break;
    }
    return TextOf(LayerText::DecoderUnknownError);
}

QString StatedRefusal(const QString& path)
{
    return statedRefusal(path, ReadBmpHeader(path), PictureEndsEarly(path), JpegSamplePrecision(jpegFile(path)));
}

QString StatedRefusal(const QString& path, const QByteArray& bytes)
{
    return statedRefusal(path, ReadBmpHeader(bytes), PictureEndsEarly(bytes), JpegSamplePrecision(bytes));
}

void WidenBitmapChannels(const BmpHeader& h, QImage& image)
{
    if (!h.isBmp || h.fault != BmpHeader::Fault::None || image.isNull())
        return;
    std::array<quint32, 4> masks{};
    if (h.bitsPerPixel == 16 && h.compression == BmpHeader::kRgb)
        masks = {0x7C00u, 0x03E0u, 0x001Fu, 0u}; // 5-5-5, the top bit unused
    else if ((h.bitsPerPixel == 16 || h.bitsPerPixel == 32) && h.compression == BmpHeader::kBitFields)
        masks = {h.redMask, h.greenMask, h.blueMask, image.hasAlphaChannel() ? h.alphaMask : 0u};
    else
        return;
    std::array<std::array<uchar, 256>, 4> tables{};
    bool narrow = false;
    for (size_t c = 0; c < masks.size(); ++c) {
        const int bits = maskBits(masks[c]);
        if (bits > 0 && bits < 8) {
            tables[c] = widening(bits);
            narrow = true;
        } else {
            for (int v = 0; v < 256; ++v)
                tables[c][size_t(v)] = uchar(v);
        }
    }
    if (!narrow)
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(tables[0][size_t(qRed(p))], tables[1][size_t(qGreen(p))], tables[2][size_t(qBlue(p))],
                            tables[3][size_t(qAlpha(p))]);
        }
    }
}

namespace {

// The channel masks (red, green, blue) of a 16-bit bitmap whose pixels are
// read here: uncompressed (5-5-5), or bit fields without alpha whose masks
// are contiguous, apart, within the pixel and at most 8 bits each. Empty
// for any other file, which goes to the decoder.
std::optional<std::array<quint32, 3>> sixteenBitMasks(const BmpHeader& h)
{
    if (!h.isBmp || h.fault != BmpHeader::Fault::None || h.bitsPerPixel != 16 || h.DecoderMisreads() ||
        h.headerSize < BmpHeader::kInfoHeader)
        return std::nullopt;
    if (h.compression == BmpHeader::kRgb)
        return std::array<quint32, 3>{0x7C00u, 0x03E0u, 0x001Fu};
    if (h.compression != BmpHeader::kBitFields || h.alphaMask != 0)
        return std::nullopt;
    const std::array<quint32, 3> masks{h.redMask, h.greenMask, h.blueMask};
    quint32 seen = 0;
    for (const quint32 m : masks) {
        const int bits = maskBits(m);
        if (bits < 1 || bits > 8 || m > 0xFFFFu || (seen & m) != 0)
            return std::nullopt;
        seen |= m;
    }
    return masks;
}

// How each channel of a 16-bit pixel of those masks becomes its 8 bits:
// as the decoder reads it (shifted up to 8 bits), then widened as
// WidenBitmapChannels widens it, by a table of the channel's own values
// (small enough to stay at hand, where one of every pixel would not).
struct SixteenBitChannels {
    std::array<quint32, 3> masks{};
    std::array<int, 3> shift{};
    std::array<std::array<uchar, 256>, 3> value{};

    explicit SixteenBitChannels(const std::array<quint32, 3>& m) : masks(m)
    {
        for (size_t c = 0; c < 3; ++c) {
            const int bits = maskBits(masks[c]);
            shift[c] = std::countr_zero(masks[c]);
            const std::array<uchar, 256> wide = bits < 8 ? widening(bits) : std::array<uchar, 256>{};
            for (int v = 0; v < (1 << bits); ++v)
                value[c][size_t(v)] = bits < 8 ? wide[size_t(v << (8 - bits))] : uchar(v);
        }
    }
    QRgb operator()(quint32 pixel) const
    {
        return 0xFF000000u | quint32(value[0][(pixel & masks[0]) >> shift[0]]) << 16 |
               quint32(value[1][(pixel & masks[1]) >> shift[1]]) << 8 | value[2][(pixel & masks[2]) >> shift[2]];
    }
};

// The same for the usual masks (5-5-5, 5-6-5), known when compiled: each
// channel's bits repeated down to 8 bits, as the table has it, in a loop
// the compiler runs over several pixels at once.
template <int Shift, int Bits>
constexpr quint32 widenedChannel(quint32 pixel)
{
    static_assert(Bits >= 4 && Bits <= 8);
    const quint32 v = (pixel >> Shift) & ((1u << Bits) - 1);
    return Bits == 8 ? v : (v << (8 - Bits) | v >> (2 * Bits - 8));
}

template <int GreenBits>
void sixteenBitRow(const uchar* in, QRgb* out, int width)
{
    constexpr int kRedShift = 5 + GreenBits;
    for (int x = 0; x < width; ++x) {
        const quint32 p = quint32(in[2 * x]) | quint32(in[2 * x + 1]) << 8;
        out[x] = 0xFF000000u | widenedChannel<kRedShift, 5>(p) << 16 | widenedChannel<5, GreenBits>(p) << 8 |
                 widenedChannel<0, 5>(p);
    }
}

// A 16-bit bitmap's pixels read into `image` (RGB32) in one pass through
// the table of its masks; false for a file that goes to the decoder.
bool readSixteenBits(const QByteArray& file, const BmpHeader& h, QImage* image)
{
    const auto masks = sixteenBitMasks(h);
    if (!masks)
        return false;
    const QSize size = h.Size();
    if (!IsDecodableSize(size) || h.rowBytes < qint64(size.width()) * 2 || h.pixelsAt < h.headersEnd ||
        h.pixelsAt + h.rowBytes * size.height() > qint64(file.size()))
        return false;
    const SixteenBitChannels channels(*masks);
    constexpr std::array<quint32, 3> kMasks555{0x7C00u, 0x03E0u, 0x001Fu};
    constexpr std::array<quint32, 3> kMasks565{0xF800u, 0x07E0u, 0x001Fu};
    const bool is555 = *masks == kMasks555;
    const bool is565 = *masks == kMasks565;
    if (image->size() != size || image->format() != QImage::Format_RGB32)
        *image = QImage(size, QImage::Format_RGB32);
    if (image->isNull())
        return false;
    const auto* pixels = reinterpret_cast<const uchar*>(file.constData()) + h.pixelsAt;
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    for (int y = 0; y < size.height(); ++y) {
        const uchar* in = pixels + h.rowBytes * (h.topDown ? y : size.height() - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(bits + stride * y);
        if (is555)
            sixteenBitRow<5>(in, out, size.width());
        else if (is565)
            sixteenBitRow<6>(in, out, size.width());
        else
            for (int x = 0; x < size.width(); ++x)
                out[x] = channels(quint32(in[2 * x]) | quint32(in[2 * x + 1]) << 8);
    }
    // The resolution the decoder takes from the header.
    const int xPerMeter = qFromLittleEndian<qint32>(file.constData() + 14 + 24);
    const int yPerMeter = qFromLittleEndian<qint32>(file.constData() + 14 + 28);
    image->setDotsPerMeterX(xPerMeter);
    image->setDotsPerMeterY(yPerMeter);
    return true;
}

// Whether the file is a PNG of 16-bit samples (its IHDR's bit depth), read
// from its first chunk alone.
bool isSixteenBitPng(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(8 + 8 + 13);
    return head.size() == 29 && head.startsWith("\x89PNG\r\n\x1a\n") && head.mid(12, 4) == "IHDR" &&
           uchar(head[24]) == 16;
}

// The pixels of the transparent colour `key` (16-bit samples) made clear,
// compared at the 16 bits the decoder gives them.
void clearSixteenBitKey(const std::array<quint16, 3>& key, QImage& image)
{
    image = image.convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x].red() == key[0] && line[x].green() == key[1] && line[x].blue() == key[2])
                line[x] = QRgba64::fromRgba64(0, 0, 0, 0);
    }
}

} // namespace

PictureDecoder::PictureDecoder(const QString& path)
{
    prepareReader(m_reader);
    m_bmp = ReadBmpHeader(path);
    if (!m_bmp.DecoderMisreads() && !isSixteenBitPng(path)) {
        m_reader.setFileName(path);
        return;
    }
    // Such a bitmap is whole: its headers were found within the file.
    QFile file(path);
    open(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

PictureDecoder::PictureDecoder(const QByteArray& bytes)
{
    prepareReader(m_reader);
    open(bytes);
}

void PictureDecoder::open(const QByteArray& bytes)
{
    m_bmp = ReadBmpHeader(bytes);
    QByteArray given = AsTheDecoderReadsIt(bytes, m_bmp);
    if (const auto key = FindPngSixteenBitKey(bytes)) {
        given.remove(key->chunkAt, key->chunkBytes);
        m_pngKey = key->rgb;
    }
    m_buffer.setData(given);
    m_buffer.open(QIODevice::ReadOnly);
    m_reader.setDevice(&m_buffer);
    if (m_bmp.isBmp)
        m_reader.setFormat("bmp");
}

bool PictureDecoder::Read(QImage* image)
{
    // A 16-bit bitmap (one frame) is read and widened in one pass.
    if (m_sixteenBitsRead)
        return false;
    if (sixteenBitMasks(m_bmp)) {
        QByteArray file;
        if (m_buffer.isOpen()) {
            file = m_buffer.data();
        } else {
            QFile in(m_reader.fileName());
            if (in.open(QIODevice::ReadOnly))
                file = in.readAll();
        }
        if (qint64(file.size()) == m_bmp.fileSize && readSixteenBits(file, m_bmp, image)) {
            m_sixteenBitsRead = true;
            return true;
        }
    }
    if (!m_reader.read(image) || image->isNull())
        return false;
    WidenBitmapChannels(m_bmp, *image);
    if (m_pngKey)
        clearSixteenBitKey(*m_pngKey, *image);
    return true;
}

QImage LoadImageFrame(const QString& path, int frame, QString* error)
{
    PictureDecoder decoder(path);
    QImageReader& reader = decoder.Reader();
    if (!checkHeader(reader, path, error))
        return QImage();
    if (frame < 0) {
        setError(error, TextOf(LayerText::PictureNoFrame, {path, QString::number(frame)}));
        return QImage();
    }
    QImage image;
    for (int k = 0; k <= frame; ++k) {
        if (!decoder.Read(&image)) {
            image = QImage();
            setError(error, k == 0 ? TextOf(LayerText::PictureDoesNotLoad, {path, DecoderReason(reader)})
                                   : TextOf(LayerText::PictureNoFrame, {path, QString::number(frame)}));
            return QImage();
        }
    }
    if (!IsDecodableSize(image.size())) {
        setError(error, TextOf(LayerText::PictureTooLarge, {path, sizeText(image.size())}));
        return QImage();
    }
    return image;
}

namespace {

constexpr qsizetype kReleasableFrom = qsizetype(1) << 20;

struct Mapping {
    void* address;
    size_t bytes;
};

void unmap(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->address, mapping->bytes);
    delete mapping;
}

// Where the pixels start in their mapping. A copy of rows to a picture
// whose rows start a little after them within a 4 KB page (the heap's
// large pictures start 16 bytes in) runs at a tenth of its speed on some
// processors; half a page away from both page starts, neither a heap
// picture nor a page-aligned one (a window's shared memory) is that near.
constexpr size_t kPixelsOffset = 2048;

QImage releasableImage(const QSize& size, QImage::Format format, qsizetype bytesPerLine)
{
    const size_t bytes = kPixelsOffset + size_t(bytesPerLine) * size_t(size.height());
    void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return QImage();
    auto* mapping = new Mapping{address, bytes};
    QImage image(static_cast<uchar*>(address) + kPixelsOffset, size.width(), size.height(), bytesPerLine, format,
                 unmap, mapping);
    if (image.isNull())
        unmap(mapping);
    return image;
}

} // namespace

QImage NewReleasableImage(const QSize& size, QImage::Format format)
{
    if (!IsDecodableSize(size) || format == QImage::Format_Invalid)
        return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows of whole 32-bit words, as the image itself lays them out.
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) / 32) * 4;
    if (bytesPerLine * size.height() < kReleasableFrom) {
        QImage image(size, format);
        if (!image.isNull())
            std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
        return image;
    }
    return releasableImage(size, format, bytesPerLine);
}

QImage ReleasableCopy(const QImage& image)
{
    if (image.isNull() || image.sizeInBytes() < kReleasableFrom)
        return image;
    QImage copy = releasableImage(image.size(), image.format(), image.bytesPerLine());
    if (copy.isNull())
        return image;
    std::memcpy(copy.bits(), image.constBits(), size_t(image.sizeInBytes()));
    copy.setColorTable(image.colorTable());
    copy.setDotsPerMeterX(image.dotsPerMeterX());
    copy.setDotsPerMeterY(image.dotsPerMeterY());
    return copy;
}

ImageFrameReader::ImageFrameReader(const QString& path) : m_path(path), m_decoder(path)
{
    QImageReader& r = m_decoder.Reader();
    if (!checkHeader(r, path, &m_error)) {
        const QSize stated = statedSize(path);
        m_size = stated.isValid() ? stated : r.size();
        return;
    }
    m_ok = true;
    // The decoder gives a top-down bitmap a negative height.
    const BmpHeader& bmp = m_decoder.Bitmap();
    m_size = bmp.isBmp && bmp.sizeStated ? bmp.Size() : r.size();
    const int count = r.imageCount();
    m_frameCount = count > 0 ? count : 1;
    // An image disposed to background is clear in the next frames, as
    // other decoders show it: such a GIF's frames are composed here.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.peek(4) == "GIF8") {
        m_gif = std::make_unique<GifFrameComposer>();
        if (!m_gif->Open(file.readAll()) || m_gif->ImageCount() != count)
            m_gif.reset();
    }
}

ImageFrameReader::~ImageFrameReader() = default;

QImage ImageFrameReader::Next()
{
    if (!m_ok)
        return QImage();
    QImageReader& r = m_decoder.Reader();
    if (m_read > 0 && !r.supportsAnimation() && m_frameCount <= 1)
        return QImage();
    QImage image;
    if (!m_decoder.Read(&image)) {
        if (m_read == 0)
            m_error = TextOf(LayerText::PictureDoesNotLoad, {m_path, DecoderReason(r)});
        return QImage();
    }
    if (!IsDecodableSize(image.size())) {
        m_error = TextOf(LayerText::PictureTooLarge, {m_path, sizeText(image.size())});
        m_ok = false;
        return QImage();
    }
    // A bitmap has one frame: its stored alpha, as every path shows it.
    if (m_read == 0)
        ApplyStoredBitmapAlpha(m_path, image);
    if (m_gif)
        image = m_gif->Compose(m_read, image);
    ++m_read;
    return image;
}

bool ApplyStoredBitmapAlpha(const QString& path, QImage& image)
{
    if (image.isNull() || image.hasAlphaChannel())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const BmpHeader h = ReadBmpHeader(file.read(BmpHeader::kHeadBytes), file.size());
    if (!h.FourthByteIsAlpha() || h.fault != BmpHeader::Fault::None || h.Size() != image.size())
        return false;
    const qint64 w = image.width();
    const qint64 rows = image.height();
    if (!file.seek(h.pixelsAt))
        return false;
    const QByteArray pixels = file.read(w * rows * 4);
    if (pixels.size() < w * rows * 4)
        return false;
    std::vector<uchar> alpha(size_t(w * rows));
    bool used = false;
    for (qint64 y = 0; y < rows; ++y) {
        const qint64 row = h.topDown ? y : rows - 1 - y;
        for (qint64 x = 0; x < w; ++x) {
            const uchar a = uchar(pixels[(row * w + x) * 4 + 3]);
            alpha[size_t(y * w + x)] = a;
            used = used || a != 0;
        }
    }
    if (!used)
        return false;
    QImage withAlpha = image.convertToFormat(QImage::Format_ARGB32);
    for (qint64 y = 0; y < rows; ++y) {
        auto* line = reinterpret_cast<QRgb*>(withAlpha.scanLine(int(y)));
        for (qint64 x = 0; x < w; ++x)
            line[x] = (line[x] & 0x00FFFFFFu) | uint32_t(alpha[size_t(y * w + x)]) << 24;
    }
    image = withAlpha;
    return true;
}

QImage DrawStretched(const QImage& source, const QSize& size, QImage::Format format)
{
    if (source.isNull() || size.isEmpty())
        return QImage();
    if (source.size() == size)
        return source.convertToFormat(format);
    QImage target(size, format);
    if (target.isNull())
        return target;
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(QPoint(0, 0), size), source);
    painter.end();
    return target;
}

SaveFormat SaveFormatForExtension(const QString& extension)
{
    if (extension == QLatin1String(".bmp"))
        return SaveFormat::Bmp;
    if (extension == QLatin1String(".jpg"))
        return SaveFormat::Jpeg;
    return SaveFormat::Png;
}

QByteArray EncodeBmp(const QImage& image)
{
    if (image.isNull())
        return {};
    const bool alpha = image.hasAlphaChannel();
    const QImage src = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = src.width();
    const int h = src.height();
    const int bytesPerPixel = alpha ? 4 : 3;
    const qint64 rowBytes = (qint64(w) * bytesPerPixel + 3) / 4 * 4;
    const qint64 dataBytes = rowBytes * h;
    if (54 + dataBytes > std::numeric_limits<int>::max())
        return {};
    QByteArray out(int(54 + dataBytes), '\0');
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, quint32(out.size()));
    put32(out, 10, 54);
    put32(out, 14, 40);
    put32(out, 18, quint32(w));
    put32(out, 22, quint32(h));
    put16(out, 26, 1);
    put16(out, 28, quint16(bytesPerPixel * 8));
    put32(out, 30, 0);
    put32(out, 34, quint32(dataBytes));
    put32(out, 38, 2835); // 72 dots an inch, as most writers put it
    put32(out, 42, 2835);
    auto* base = reinterpret_cast<uchar*>(out.data()) + 54;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(h - 1 - y));
        uchar* p = base + rowBytes * y;
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            *p++ = uchar(qBlue(c));
            *p++ = uchar(qGreen(c));
            *p++ = uchar(qRed(c));
            if (alpha)
                *p++ = uchar(qAlpha(c));
        }
    }
    return out;
}

QByteArray EncodeImage(const QImage& image, SaveFormat format)
{
    if (image.isNull())
        return {};
    if (format == SaveFormat::Bmp)
        return EncodeBmp(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == SaveFormat::Jpeg ? "jpeg" : "png");
    if (format == SaveFormat::Jpeg)
        writer.setQuality(90);
    if (!writer.write(format == SaveFormat::Jpeg ? image.convertToFormat(QImage::Format_RGB32) : image))
        bytes.clear();
    return bytes;
}

bool SaveImage(const QImage& image, const QString& path, SaveFormat format, QString* error)
{
    if (image.isNull() || path.isEmpty()) {
        setError(error, TextOf(LayerText::NothingToSave, {path}));
        return false;
    }
    const QByteArray bytes = EncodeImage(image, format);
    if (bytes.isEmpty()) {
        setError(error, TextOf(LayerText::PictureNotWritten, {path}));
        return false;
    }
    return WriteFileAtomic(path, bytes, error);
}

} // namespace fw::gfx
