#include "fw/gfx/ImageIO.h"

#include "fw/base/LayerText.h"
#include "fw/files/AtomicFile.h"
#include "fw/gfx/PictureEnd.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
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

// Checks the header of an opened reader; the decoder's own size check is a
// second guard for formats whose header gives no size.
bool checkHeader(QImageReader& reader, const QString& path, QString* error)
{
    if (!QFileInfo::exists(path)) {
        setError(error, TextOf(LayerText::PictureMissing, {path}));
        return false;
    }
    // The decoder makes up what a cut bitmap, JPEG or GIF lacks, and reads
    // a bitmap whose headers it cannot take without saying why: each is
    // refused for what its headers state, on every path alike.
    if (const BmpHeader bmp = ReadBmpHeader(path); bmp.fault != BmpHeader::Fault::None) {
        setError(error, bmp.Refusal(path));
        return false;
    }
    if (PictureEndsEarly(path)) {
        setError(error, CutPictureRefusal(path));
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
        setError(error, TextOf(LayerText::PictureNotReadable, {path}));
        return false;
    }
    const QSize size = reader.size();
    if (size.isValid() && !IsDecodableSize(size)) {
        setError(error, TextOf(LayerText::PictureTooLarge, {path, sizeText(size)}));
        return false;
    }
    return true;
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

QImage LoadImageFrame(const QString& path, int frame, QString* error)
{
    QImageReader reader(path);
    prepareReader(reader);
    if (!checkHeader(reader, path, error))
        return QImage();
    if (frame < 0) {
        setError(error, TextOf(LayerText::PictureNoFrame, {path, QString::number(frame)}));
        return QImage();
    }
    QImage image;
    for (int k = 0; k <= frame; ++k) {
        image = reader.read();
        if (image.isNull()) {
            setError(error, k == 0 ? TextOf(LayerText::PictureNotDecoded, {path, DecoderReason(reader)})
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

QImage releasableImage(const QSize& size, QImage::Format format, qsizetype bytesPerLine)
{
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return QImage();
    auto* mapping = new Mapping{address, bytes};
    QImage image(static_cast<uchar*>(address), size.width(), size.height(), bytesPerLine, format, unmap, mapping);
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

ImageFrameReader::ImageFrameReader(const QString& path) : m_path(path), m_reader(path)
{
    QImageReader& r = m_reader;
    prepareReader(r);
    if (!checkHeader(r, path, &m_error)) {
        const QSize stated = statedSize(path);
        m_size = stated.isValid() ? stated : r.size();
        return;
    }
    m_ok = true;
    // The decoder gives a top-down bitmap a negative height.
    const BmpHeader bmp = ReadBmpHeader(path);
    m_size = bmp.isBmp && bmp.sizeStated ? bmp.Size() : r.size();
    const int count = r.imageCount();
    m_frameCount = count > 0 ? count : 1;
}

QImage ImageFrameReader::Next()
{
    if (!m_ok)
        return QImage();
    QImageReader& r = m_reader;
    if (m_read > 0 && !r.supportsAnimation() && m_frameCount <= 1)
        return QImage();
    QImage image = r.read();
    if (image.isNull()) {
        if (m_read == 0)
            m_error = TextOf(LayerText::PictureNotDecoded, {m_path, DecoderReason(r)});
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
