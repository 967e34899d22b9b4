#include "resources/AcceptedBitmap.h"

#include "app/core/TextTable.h"
#include "fw/files/FileFailure.h"
#include "fw/gfx/BmpHeader.h"
#include "fw/gfx/ImageIO.h"
#include "project/ProjectTexts.h"

#include <QFile>
#include <QImage>
#include <QtEndian>

#include <algorithm>

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A bitmap whose headers allow a picture in another layout than the plain
// form: the core header, a longer information header, bit fields, rows
// top-down, a colour table of 1, 4 or 8 bits a pixel (also run-length
// coded), 16 bits a pixel.
bool isOtherReadableForm(const fw::gfx::BmpHeader& h)
{
    return h.isBmp && h.fault == fw::gfx::BmpHeader::Fault::None && !h.IsPlainForm();
}

// Such a bitmap as the editor shows it (the picture decoder), laid out as
// the plain form is: rows bottom-up, blue, green, red and, in 32-bit rows
// (of a 32-bit file, or of one whose picture has an alpha channel), the
// alpha the picture shows.
BitmapStatus decodeOtherForm(const QString& path, const fw::gfx::BmpHeader& h, AcceptedBitmap& out,
                             QString* error)
{
    QString why;
    QImage image = fw::gfx::LoadImageFrame(path, 0, &why);
    if (image.isNull()) {
        setError(error, why);
        return BitmapStatus::NotAccepted;
    }
    fw::gfx::ApplyStoredBitmapAlpha(path, image);
    const bool alpha = image.hasAlphaChannel();
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || image.width() > kBitmapMaxSide || image.height() > kBitmapMaxSide) {
        setError(error, OutputTextOf(OutputText::NotReadAsBitmap, {path}));
        return BitmapStatus::Malformed;
    }
    out.width = image.width();
    out.height = image.height();
    out.bitCount = h.bitsPerPixel == 32 || alpha ? 32 : 24;
    out.rowBytes = BitmapRowBytes(out.width, out.bitCount);
    out.pixels = QByteArray(out.rowBytes * out.height, '\0');
    const int step = out.BytesPerPixel();
    for (int y = 0; y < out.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* row = reinterpret_cast<uchar*>(out.pixels.data()) + out.rowBytes * (out.height - 1 - y);
        for (int x = 0; x < out.width; ++x, row += step) {
            row[0] = uchar(qBlue(line[x]));
            row[1] = uchar(qGreen(line[x]));
            row[2] = uchar(qRed(line[x]));
            if (step == 4)
                row[3] = uchar(qAlpha(line[x]));
        }
    }
    return BitmapStatus::Ok;
}

} // namespace

qsizetype BitmapRowBytes(int width, int bitCount)
{
    if (bitCount == 32)
        return qsizetype(width) * 4;
    const qsizetype bytes = qsizetype(width) * 3;
    return bytes % 4 == 0 ? bytes : bytes / 4 * 4 + 4;
}

BitmapStatus CheckAcceptedHeader(const uchar* h, qint64 fileLength, AcceptedBitmap& out, QString* error)
{
    out = AcceptedBitmap();
    if (fileLength < kBitmapHeadersSize) {
        setError(error, OutputTextOf(OutputText::ShorterThanBitmapHeaders, {QString::number(fileLength)}));
        return BitmapStatus::NotAccepted;
    }
    const quint16 type = qFromLittleEndian<quint16>(h);
    const qint32 width = qFromLittleEndian<qint32>(h + 18);
    const qint32 height = qFromLittleEndian<qint32>(h + 22);
    const quint16 bitCount = qFromLittleEndian<quint16>(h + 28);
    const quint32 compression = qFromLittleEndian<quint32>(h + 30);
    if (type != 0x4D42) {
        setError(error, UiTexts().Output(OutputText::NotABitmapFile));
        return BitmapStatus::NotAccepted;
    }
    if (bitCount != 24 && bitCount != 32) {
        setError(error, OutputTextOf(OutputText::BitmapBitsNotRead, {QString::number(bitCount)}));
        return BitmapStatus::NotAccepted;
    }
    if (compression != 0) {
        setError(error, OutputTextOf(OutputText::BitmapCompressed, {QString::number(compression)}));
        return BitmapStatus::NotAccepted;
    }
    if (width <= 0 || height <= 0 || width > kBitmapMaxSide || height > kBitmapMaxSide) {
        setError(error, OutputTextOf(OutputText::BitmapSizeNotRead, {QString::number(width), QString::number(height),
                                                                     QString::number(kBitmapMaxSide)}));
        return BitmapStatus::Malformed;
    }
    const qsizetype rowBytes = BitmapRowBytes(width, bitCount);
    const qint64 needed = qint64(rowBytes) * height;
    if (needed > fileLength - kBitmapHeadersSize) {
        setError(error, OutputTextOf(OutputText::BitmapPixelsMissing,
                                     {QString::number(width), QString::number(height), QString::number(needed),
                                      QString::number(fileLength - kBitmapHeadersSize)}));
        return BitmapStatus::Malformed;
    }
    out.width = width;
    out.height = height;
    out.bitCount = bitCount;
    out.rowBytes = rowBytes;
    return BitmapStatus::Ok;
}

BitmapStatus ParseAcceptedBitmap(const QByteArray& file, AcceptedBitmap& out, QString* error)
{
    if (const fw::gfx::BmpHeader h = fw::gfx::ReadBmpHeader(file); h.isBmp && h.fault != fw::gfx::BmpHeader::Fault::None) {
        out = AcceptedBitmap();
        setError(error, h.Reason());
        return BitmapStatus::Malformed;
    }
    if (file.size() < kBitmapHeadersSize) {
        out = AcceptedBitmap();
        setError(error, OutputTextOf(OutputText::ShorterThanBitmapHeaders, {QString::number(file.size())}));
        return BitmapStatus::NotAccepted;
    }
    const BitmapStatus status =
        CheckAcceptedHeader(reinterpret_cast<const uchar*>(file.constData()), file.size(), out, error);
    if (status != BitmapStatus::Ok)
        return status;
    // The rows from the offset the file header states (after a colour
    // table, say), which the headers' check found within the file.
    out.pixels = file.mid(fw::gfx::ReadBmpHeader(file).pixelsAt, out.rowBytes * out.height);
    return BitmapStatus::Ok;
}

BitmapStatus ReadAcceptedBitmap(const QString& path, AcceptedBitmap& out, QString* error)
{
    out = AcceptedBitmap();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, OutputTextOf(OutputText::FileNotRead, {path, FailureReasonText(fw::ReadFailureReason(path))}));
        return BitmapStatus::Unreadable;
    }
    const qint64 length = file.size();
    if (length > kBitmapMaxFileSize) {
        setError(error, OutputTextOf(OutputText::FileTooLargeBytes, {path, QString::number(length)}));
        return BitmapStatus::Unreadable;
    }
    const QByteArray head = file.read(std::max(kBitmapHeadersSize, fw::gfx::BmpHeader::kHeadBytes));
    // A bitmap's headers are judged as on every other picture path: one cut
    // short, or of a size no picture has, is refused for that; the other
    // forms of 24 and 32 bits are read as the editor shows them.
    const fw::gfx::BmpHeader h = fw::gfx::ReadBmpHeader(head, length);
    if (h.isBmp && h.fault != fw::gfx::BmpHeader::Fault::None) {
        setError(error, h.Refusal(path));
        return BitmapStatus::Malformed;
    }
    if (isOtherReadableForm(h))
        return decodeOtherForm(path, h, out, error);
    uchar headers[kBitmapHeadersSize] = {};
    const qint64 got = std::min<qint64>(head.size(), kBitmapHeadersSize);
    std::copy_n(head.constData(), got, reinterpret_cast<char*>(headers));
    // The rows from the offset the file header states (after a colour
    // table, say), as the decoder reads them for every other path.
    if (!file.seek(h.isBmp ? std::max<qint64>(h.pixelsAt, got) : got)) {
        setError(error, OutputTextOf(OutputText::FileNotRead, {path, FailureReasonText(fw::ReadFailureReason(path))}));
        return BitmapStatus::Unreadable;
    }
    QString reason;
    const BitmapStatus status = CheckAcceptedHeader(headers, got < kBitmapHeadersSize ? got : length, out, &reason);
    if (status != BitmapStatus::Ok) {
        setError(error, path + QStringLiteral(": ") + reason);
        return status;
    }
    const qint64 needed = qint64(out.rowBytes) * out.height;
    out.pixels = file.read(needed);
    if (out.pixels.size() != needed) {
        setError(error, OutputTextOf(OutputText::BitmapEndsBeforePixels, {path}));
        out = AcceptedBitmap();
        return BitmapStatus::Malformed;
    }
    return BitmapStatus::Ok;
}
