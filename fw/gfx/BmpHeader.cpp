#include "fw/gfx/BmpHeader.h"

#include "fw/base/LayerText.h"
#include "fw/gfx/ImageIO.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <set>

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
        return TextOf(LayerText::BmpCutInHeaders);
    case Fault::CutInPixels:
        return TextOf(LayerText::BmpCutInPixels);
    case Fault::SizeOutOfRange:
        return TextOf(LayerText::BmpSizeOutOfRange, {QString::number(width), QString::number(height)});
    case Fault::HeaderForm:
        return TextOf(LayerText::BmpHeaderForm, {QString::number(headerSize)});
    case Fault::Planes:
        return TextOf(LayerText::BmpPlanes, {QString::number(planes)});
    case Fault::BitCount:
        return TextOf(LayerText::BmpBitCount, {QString::number(bitsPerPixel)});
    case Fault::Compression:
        return TextOf(LayerText::BmpCompression, {QString::number(compression)});
    case Fault::PixelsInHeaders:
        return TextOf(LayerText::BmpPixelsInHeaders, {QString::number(pixelsStated), QString::number(headersEnd)});
    case Fault::PixelsPastEnd:
        return TextOf(LayerText::BmpPixelsPastEnd, {QString::number(pixelsStated), QString::number(fileSize)});
    }
    return {};
}

QString BmpHeader::Refusal(const QString& path) const
{
    return TextOf(LayerText::PictureDoesNotLoad, {path, Reason()});
}

BmpHeader ReadBmpHeader(const QByteArray& head, qint64 fileSize)
{
    BmpHeader h;
    if (!head.startsWith("BM"))
        return h;
    h.isBmp = true;
    h.fileSize = fileSize;
    const auto* p = reinterpret_cast<const uchar*>(head.constData());
    const qint64 have = std::min<qint64>(head.size(), fileSize);
    const auto u16 = [&](qint64 at) { return at + 2 <= have ? qFromLittleEndian<quint16>(p + at) : quint16(0); };
    const auto u32 = [&](qint64 at) { return at + 4 <= have ? qFromLittleEndian<quint32>(p + at) : quint32(0); };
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
    // The decoder reads a 64-byte header as a 40-byte one with fields after
    // it, and any other size below 108 bytes as the core header's 16-bit
    // fields: no such file is shown as its header states.
    if (!core && h.headerSize != BmpHeader::kInfoHeader && h.headerSize != BmpHeader::kOs2Header &&
        h.headerSize < BmpHeader::kV4Header) {
        h.fault = BmpHeader::Fault::HeaderForm;
        return h;
    }
    h.headersEnd = kFileHeader + h.headerSize;
    if (fileSize < h.headersEnd) {
        h.fault = BmpHeader::Fault::CutInHeaders;
        return h;
    }
    h.planes = u16(core ? 22 : 26);
    h.bitsPerPixel = u16(core ? 24 : 28);
    h.compression = core ? BmpHeader::kRgb : u32(30);
    // The decoder takes one plane, these depths, and no compression beyond
    // bit fields.
    if (h.planes != 1) {
        h.fault = BmpHeader::Fault::Planes;
        return h;
    }
    if (!std::set<quint16>{1, 4, 8, 16, 24, 32}.count(h.bitsPerPixel)) {
        h.fault = BmpHeader::Fault::BitCount;
        return h;
    }
    if (h.compression > BmpHeader::kBitFields) {
        h.fault = BmpHeader::Fault::Compression;
        return h;
    }
    const bool bitFields = !core && h.compression == BmpHeader::kBitFields;
    h.masksInHeader = h.headerSize >= BmpHeader::kV4Header;
    qint64 masksAt = 0;
    if (h.masksInHeader) {
        masksAt = kInfoAt + qint64(BmpHeader::kInfoHeader);
    } else if (bitFields) {
        // A shorter header is followed by the masks it has no room for.
        masksAt = h.headersEnd;
        h.headersEnd += 12;
    }
    if (fileSize < h.headersEnd) {
        h.fault = BmpHeader::Fault::CutInHeaders;
        return h;
    }
    if (bitFields || h.masksInHeader) {
        h.redMask = u32(masksAt);
        h.greenMask = u32(masksAt + 4);
        h.blueMask = u32(masksAt + 8);
        if (h.masksInHeader)
            h.alphaMask = u32(masksAt + 12);
    }
    // The decoder reads the rows from the stated offset, and from the end
    // of the headers when the offset points inside them: a file that states
    // its pixels within its headers, or past its end, is refused for that.
    h.pixelsStated = u32(kOffsetAt);
    if (h.pixelsStated < h.headersEnd) {
        h.fault = BmpHeader::Fault::PixelsInHeaders;
        return h;
    }
    if (h.pixelsStated > fileSize) {
        h.fault = BmpHeader::Fault::PixelsPastEnd;
        return h;
    }
    h.pixelsAt = h.pixelsStated;
    h.judged = core || h.compression == BmpHeader::kRgb || bitFields;
    h.rowBytes = (h.width * h.bitsPerPixel + 31) / 32 * 4;
    if (h.judged && h.pixelsAt + h.rowBytes * h.height > fileSize)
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
