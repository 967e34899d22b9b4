#include "fw/gfx/BmpHeader.h"

#include "fw/gfx/ImageIO.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace fw::gfx {

namespace {

// The file header: "BM" at 0, the file size at 2, the offset of the rows
// at 10; the information header from 14, its own size first.
constexpr qint64 kFileHeader = 14;
constexpr int kOffsetAt = 10;
constexpr int kInfoAt = 14;

} // namespace

QSize BmpHeader::Size() const
{
    const QSize size(int(std::clamp<qint64>(width, -1, INT_MAX)), int(std::clamp<qint64>(height, -1, INT_MAX)));
    return IsDecodableSize(size) ? size : QSize();
}

bool BmpHeader::IsPlainForm() const
{
    return isBmp && fault == Fault::None && headerSize == kInfoHeader && (bitsPerPixel == 24 || bitsPerPixel == 32) &&
           compression == kRgb && !topDown;
}

bool BmpHeader::FourthByteIsAlpha() const
{
    if (!isBmp || bitsPerPixel != 32 || headerSize < kInfoHeader)
        return false;
    if (compression == kRgb)
        return true;
    return compression == kBitFields && alphaMask == 0 && ((redMask | greenMask | blueMask) & 0xFF000000u) == 0;
}

QString BmpHeader::Reason() const
{
    switch (fault) {
    case Fault::None:
        return {};
    case Fault::CutInHeaders:
        return QStringLiteral("it ends within its headers");
    case Fault::CutInPixels:
        return QStringLiteral("it ends before the last row of its pixels");
    case Fault::SizeOutOfRange:
        return QStringLiteral("its size %1x%2 is out of range").arg(width).arg(height);
    }
    return {};
}

QString BmpHeader::Refusal(const QString& path) const
{
    return QStringLiteral("\"%1\" does not load: %2").arg(path, Reason());
}

BmpHeader ReadBmpHeader(const QByteArray& head, qint64 fileSize)
{
    BmpHeader h;
    if (!head.startsWith("BM"))
        return h;
    h.isBmp = true;
    const auto* p = reinterpret_cast<const uchar*>(head.constData());
    const qint64 have = std::min<qint64>(head.size(), fileSize);
    const auto u16 = [&](int at) { return at + 2 <= have ? qFromLittleEndian<quint16>(p + at) : quint16(0); };
    const auto u32 = [&](int at) { return at + 4 <= have ? qFromLittleEndian<quint32>(p + at) : quint32(0); };
    if (have < kInfoAt + 4) {
        h.fault = BmpHeader::Fault::CutInHeaders;
        return h;
    }
    h.headerSize = u32(kInfoAt);
    const bool core = h.headerSize == BmpHeader::kCoreHeader;
    // Other sizes (the OS/2 forms) are left to the decoder.
    if (!core && h.headerSize < BmpHeader::kInfoHeader)
        return h;
    // The size first: a file whose stated size no picture can have is
    // refused for that, however short it is.
    const int sizeEnd = core ? 22 : 26;
    if (have < sizeEnd) {
        h.fault = BmpHeader::Fault::CutInHeaders;
        return h;
    }
    // The core header holds its size in 16-bit fields, which the decoder
    // reads as signed.
    const qint64 stated = core ? qint64(qint16(u16(20))) : qint64(qint32(u32(22)));
    h.width = core ? qint64(qint16(u16(18))) : qint64(qint32(u32(18)));
    h.sizeStated = true;
    h.topDown = stated < 0;
    h.height = stated < 0 ? -stated : stated;
    if (!IsDecodableSize(QSize(int(std::clamp<qint64>(h.width, -1, INT_MAX)),
                               int(std::clamp<qint64>(h.height, -1, INT_MAX))))) {
        h.fault = BmpHeader::Fault::SizeOutOfRange;
        return h;
    }
    h.planes = u16(core ? 22 : 26);
    h.bitsPerPixel = u16(core ? 24 : 28);
    h.compression = core ? BmpHeader::kRgb : u32(30);
    const bool bitFields = !core && (h.compression == BmpHeader::kBitFields ||
                                     h.compression == BmpHeader::kAlphaBitFields);
    h.masksInHeader = h.headerSize >= BmpHeader::kV4Header;
    h.headersEnd = kFileHeader + h.headerSize;
    int masksAt = 0;
    if (h.masksInHeader) {
        masksAt = kInfoAt + int(BmpHeader::kInfoHeader);
    } else if (bitFields) {
        // A shorter header is followed by the masks it has no room for.
        masksAt = int(h.headersEnd);
        h.headersEnd += h.compression == BmpHeader::kAlphaBitFields ? 16 : 12;
    }
    if (fileSize < h.headersEnd) {
        h.fault = BmpHeader::Fault::CutInHeaders;
        return h;
    }
    if (bitFields || h.masksInHeader) {
        h.redMask = u32(masksAt);
        h.greenMask = u32(masksAt + 4);
        h.blueMask = u32(masksAt + 8);
        if (h.masksInHeader || h.compression == BmpHeader::kAlphaBitFields)
            h.alphaMask = u32(masksAt + 12);
    }
    h.judged = core || h.compression == BmpHeader::kRgb || bitFields;
    // The decoder reads the rows from the stated offset, or from the end of
    // the information header when the offset points inside it.
    h.pixelsAt = std::max<qint64>(u32(kOffsetAt), kFileHeader + h.headerSize);
    h.rowBytes = (h.width * h.bitsPerPixel + 31) / 32 * 4;
    if (h.judged && h.bitsPerPixel > 0 && h.pixelsAt + h.rowBytes * h.height > fileSize)
        h.fault = BmpHeader::Fault::CutInPixels;
    return h;
}

BmpHeader ReadBmpHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ReadBmpHeader(file.read(BmpHeader::kHeadBytes), file.size());
}

} // namespace fw::gfx
