#include "fw/gfx/BmpHeader.h"

#include "fw/base/LayerText.h"
#include "fw/gfx/ImageIO.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <set>

namespace fw::gfx {

namespace {

// The file header: "BM" at 0, the file size at 2, the offset of the rows
// at 10; the information header from 14, its own size first.
constexpr qint64 kFileHeader = 14;
constexpr int kOffsetAt = 10;
constexpr int kInfoAt = 14;

// The largest value a channel's mask holds once shifted down (0 for none).
quint32 maskSpan(quint32 mask)
{
    if (mask == 0)
        return 0;
    while ((mask & 1u) == 0)
        mask >>= 1;
    return mask;
}

int maskShift(quint32 mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The bit-field pixels of `file` rewritten as 32-bit ones, each channel in
// its own byte: one of more than 8 bits scaled to 8, as other readers scale
// it, a narrower one kept as it is (so that the decoder and the widening
// after it read it as they read the file's own). A 108-byte header states
// the masks of the new pixels; size, orientation and rows are the file's.
QByteArray withChannelsInBytes(const QByteArray& file, const BmpHeader& h)
{
    const std::array<quint32, 4> masks{h.redMask, h.greenMask, h.blueMask, h.alphaMask};
    const std::array<int, 4> places{16, 8, 0, 24};
    std::array<quint32, 4> outMasks{};
    for (size_t c = 0; c < masks.size(); ++c)
        outMasks[c] = std::min<quint32>(maskSpan(masks[c]), 0xFF) << places[c];
    constexpr qint64 headers = kFileHeader + BmpHeader::kV4Header;
    const qint64 pixels = h.width * h.height;
    QByteArray out(headers + pixels * 4, '\0');
    auto* o = reinterpret_cast<uchar*>(out.data());
    o[0] = 'B';
    o[1] = 'M';
    qToLittleEndian<quint32>(quint32(std::min<qint64>(out.size(), UINT32_MAX)), o + 2);
    qToLittleEndian<quint32>(quint32(headers), o + kOffsetAt);
    qToLittleEndian<quint32>(BmpHeader::kV4Header, o + kInfoAt);
    qToLittleEndian<qint32>(qint32(h.width), o + 18);
    qToLittleEndian<qint32>(qint32(h.topDown ? -h.height : h.height), o + 22);
    qToLittleEndian<quint16>(1, o + 26);
    qToLittleEndian<quint16>(32, o + 28);
    qToLittleEndian<quint32>(BmpHeader::kBitFields, o + 30);
    qToLittleEndian<quint32>(quint32(std::min<qint64>(pixels * 4, UINT32_MAX)), o + 34);
    for (size_t c = 0; c < outMasks.size(); ++c)
        qToLittleEndian<quint32>(outMasks[c], o + kInfoAt + BmpHeader::kInfoHeader + 4 * c);
    const auto* in = reinterpret_cast<const uchar*>(file.constData());
    const int bytesPerPixel = h.bitsPerPixel / 8;
    uchar* to = o + headers;
    for (qint64 y = 0; y < h.height; ++y) {
        const uchar* row = in + h.pixelsAt + y * h.rowBytes;
        for (qint64 x = 0; x < h.width; ++x, to += 4) {
            const quint32 p = bytesPerPixel == 2 ? qFromLittleEndian<quint16>(row + x * 2)
                                                 : qFromLittleEndian<quint32>(row + x * 4);
            quint32 value = 0;
            for (size_t c = 0; c < masks.size(); ++c) {
                const quint32 span = maskSpan(masks[c]);
                if (span == 0)
                    continue;
                quint64 v = (p & masks[c]) >> maskShift(masks[c]);
                if (span > 0xFF)
                    v = (v * 255 + span / 2) / span;
                value |= quint32(v) << places[c];
            }
            qToLittleEndian<quint32>(value, to);
        }
    }
    return out;
}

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

qint64 BmpHeader::FullColourTableEnd() const
{
    if (bitsPerPixel > 8 || headerSize != kCoreHeader)
        return colourTableEnd;
    return headersEnd + (qint64(3) << bitsPerPixel);
}

bool BmpHeader::HasWideChannel() const
{
    if (!(bitsPerPixel == 16 || bitsPerPixel == 32) || compression != kBitFields)
        return false;
    for (const quint32 mask : {redMask, greenMask, blueMask, alphaMask})
        if (maskSpan(mask) > 0xFF)
            return true;
    return false;
}

bool BmpHeader::DecoderMisreads() const
{
    // Only a header whose fields were read is corrected; a form left to
    // the decoder goes to it as it stands.
    // The decoder reads the short OS/2 header as the core one, and a colour
    // table after a 64-byte one as entries of 4 bytes.
    return isBmp && fault == Fault::None && headersEnd != 0 &&
           (planes != 1 || pixelsStated == 0 || headerSize == kV2Header || headerSize == kV3Header ||
            headerSize == kOs2ShortHeader || (headerSize == kOs2Header && tableEntryBytes == 3) ||
            colourTableEnd < FullColourTableEnd() || HasWideChannel());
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
    case Fault::BitCount:
        return TextOf(LayerText::BmpBitCount, {QString::number(bitsPerPixel)});
    case Fault::Compression:
        return TextOf(LayerText::BmpCompression, {QString::number(compression)});
    case Fault::PixelsInHeaders:
        return TextOf(LayerText::BmpPixelsInHeaders, {QString::number(pixelsStated), QString::number(headersEnd)});
    case Fault::PixelsInColourTable:
        return TextOf(LayerText::BmpPixelsInColourTable,
                      {QString::number(pixelsStated), QString::number(headersEnd), QString::number(colourTableEnd - 1)});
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
    const bool os2Short = h.headerSize == BmpHeader::kOs2ShortHeader;
    // Other sizes below 40 bytes are left to the decoder, which reads the
    // core header's 16-bit size and depth from them: a file too short for
    // the rows those state is cut all the same, or the decoder would make
    // up the rows it lacks.
    if (!core && !os2Short && h.headerSize < BmpHeader::kInfoHeader) {
        if (have >= 26) {
            const qint64 width = qint16(u16(18));
            const qint64 rows = std::abs(qint64(qint16(u16(20))));
            const qint64 bits = u16(24);
            const qint64 at = u32(kOffsetAt) != 0 ? qint64(u32(kOffsetAt)) : kFileHeader + qint64(h.headerSize);
            if (width > 0 && bits > 0 && bits <= 32 && at + (width * bits + 31) / 32 * 4 * rows > fileSize)
                h.fault = BmpHeader::Fault::CutInPixels;
        }
        return h;
    }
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
    // it, and the 52- and 56-byte ones as the start of the 108-byte form
    // (AsTheDecoderReadsIt); any other size below 108 bytes it would read
    // as the core header's 16-bit fields: no such file is shown as its
    // header states.
    const bool maskForm = h.headerSize == BmpHeader::kV2Header || h.headerSize == BmpHeader::kV3Header;
    if (!core && !os2Short && h.headerSize != BmpHeader::kInfoHeader && h.headerSize != BmpHeader::kOs2Header &&
        !maskForm && h.headerSize < BmpHeader::kV4Header) {
        h.fault = BmpHeader::Fault::HeaderForm;
        return h;
    }
    h.headersEnd = kFileHeader + h.headerSize;
    if (fileSize < h.headersEnd) {
        h.fault = BmpHeader::Fault::CutInHeaders;
        return h;
    }
    // Planes are read, not judged: every decoder takes the file as one.
    h.planes = u16(core ? 22 : 26);
    h.bitsPerPixel = u16(core ? 24 : 28);
    h.compression = core || os2Short ? BmpHeader::kRgb : u32(30);
    // The decoder takes these depths, and no compression beyond bit fields.
    if (!std::set<quint16>{1, 4, 8, 16, 24, 32}.count(h.bitsPerPixel)) {
        h.fault = BmpHeader::Fault::BitCount;
        return h;
    }
    if (h.compression > BmpHeader::kBitFields) {
        h.fault = BmpHeader::Fault::Compression;
        return h;
    }
    const bool bitFields = !core && h.compression == BmpHeader::kBitFields;
    h.masksInHeader = maskForm || h.headerSize >= BmpHeader::kV4Header;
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
        if (h.masksInHeader && h.headerSize >= BmpHeader::kV3Header)
            h.alphaMask = u32(masksAt + 12);
    }
    // The colour table: entries of 3 bytes after the core header, of 4
    // after the others; as many as the header counts, or for a palette
    // bitmap that counts none, one for each index. The core header counts
    // none: its table ends where its rows are stated to start, or holds one
    // entry for each index.
    const qint64 counted = core || os2Short ? 0 : qint64(u32(46));
    const qint64 entries = counted > 0 ? counted : h.bitsPerPixel <= 8 ? qint64(1) << h.bitsPerPixel : 0;
    h.tableEntryBytes = core ? 3 : 4;
    if (const qint64 room = qint64(u32(kOffsetAt)) - h.headersEnd;
        h.headerSize == BmpHeader::kOs2Header && entries > 0 && room < 4 * entries && room >= 3 * entries)
        h.tableEntryBytes = 3;
    h.colourTableEnd = h.headersEnd + entries * h.tableEntryBytes;
    // The rows start at the stated offset; a file that states 0 has them
    // after its headers and colour table. One that states them within its
    // headers, within the colour table of a palette bitmap (which the
    // decoder would read from after the table), or past its end, is
    // refused for that.
    h.pixelsStated = u32(kOffsetAt);
    if (h.pixelsStated != 0 && h.pixelsStated < h.headersEnd) {
        h.fault = BmpHeader::Fault::PixelsInHeaders;
        return h;
    }
    if (core && h.pixelsStated != 0)
        h.colourTableEnd = std::min(h.colourTableEnd, h.pixelsStated);
    if (h.pixelsStated != 0 && h.bitsPerPixel <= 8 && h.pixelsStated < h.colourTableEnd) {
        h.fault = BmpHeader::Fault::PixelsInColourTable;
        return h;
    }
    h.pixelsAt = h.pixelsStated != 0 ? h.pixelsStated : h.colourTableEnd;
    if (h.pixelsAt > fileSize) {
        h.fault = h.pixelsStated != 0 ? BmpHeader::Fault::PixelsPastEnd : BmpHeader::Fault::CutInPixels;
        return h;
    }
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

QByteArray AsTheDecoderReadsIt(const QByteArray& file, const BmpHeader& h)
{
    if (!h.DecoderMisreads() || file.size() < h.headersEnd || file.size() < h.pixelsAt)
        return file;
    if (h.HasWideChannel())
        return file.size() >= h.pixelsAt + h.rowBytes * h.height ? withChannelsInBytes(file, h) : file;
    QByteArray bytes = file;
    qint64 pixelsAt = h.pixelsAt;
    // The decoder reads a core header's table of one entry for each index
    // and its rows after it: a shorter table is given the entries it lacks
    // (black), its rows where they were after them.
    if (const qint64 lacking = h.FullColourTableEnd() - h.colourTableEnd; lacking > 0) {
        bytes.insert(h.colourTableEnd, QByteArray(lacking, '\0'));
        qToLittleEndian<quint32>(quint32(std::min<qint64>(bytes.size(), UINT32_MAX)), bytes.data() + 2);
        pixelsAt += lacking;
    }
    // An OS/2 header is given as the 40-byte one: the 64-byte one's first 40
    // bytes, the 16-byte one's with zeros after them (no compression, no
    // count of colours); its masks as they are, its colour table in entries
    // of 4 bytes; what follows as it is.
    if (h.headerSize == BmpHeader::kOs2Header || h.headerSize == BmpHeader::kOs2ShortHeader) {
        const qint64 headerEnd = kFileHeader + h.headerSize;
        QByteArray info = file.mid(kInfoAt, std::min<qint64>(h.headerSize, BmpHeader::kInfoHeader));
        info.append(QByteArray(BmpHeader::kInfoHeader - info.size(), '\0'));
        qToLittleEndian<quint32>(BmpHeader::kInfoHeader, info.data());
        QByteArray table = file.mid(h.headersEnd, h.colourTableEnd - h.headersEnd);
        if (h.tableEntryBytes == 3) {
            QByteArray wide;
            for (qsizetype at = 0; at + 3 <= table.size(); at += 3)
                wide += table.mid(at, 3) + '\0';
            table = wide;
        }
        const QByteArray given = file.left(kFileHeader) + info + file.mid(headerEnd, h.headersEnd - headerEnd) + table +
                                 file.mid(h.colourTableEnd);
        pixelsAt += given.size() - file.size();
        bytes = given;
        qToLittleEndian<quint32>(quint32(std::min<qint64>(bytes.size(), UINT32_MAX)), bytes.data() + 2);
    }
    if (h.headerSize == BmpHeader::kV2Header || h.headerSize == BmpHeader::kV3Header) {
        const qint64 grown = qint64(BmpHeader::kV4Header) - h.headerSize;
        bytes.insert(kFileHeader + h.headerSize, QByteArray(grown, '\0'));
        qToLittleEndian<quint32>(BmpHeader::kV4Header, bytes.data() + kInfoAt);
        qToLittleEndian<quint32>(quint32(std::min<qint64>(bytes.size(), UINT32_MAX)), bytes.data() + 2);
        pixelsAt += grown;
    }
    const bool core = h.headerSize == BmpHeader::kCoreHeader;
    qToLittleEndian<quint16>(1, bytes.data() + (core ? 22 : 26));
    qToLittleEndian<quint32>(quint32(pixelsAt), bytes.data() + kOffsetAt);
    return bytes;
}

} // namespace fw::gfx
