#pragma once
// A bottom-up 24-bit BMP file of the size, its header written and its pixel
// rows (padded to 4 bytes, starting at byte 54) left black for the caller.
#include <QByteArray>
#include <QtEndian>

namespace benchbitmap {

inline int RowBytes(int width) { return (width * 3 + 3) / 4 * 4; }

inline QByteArray Blank24BitBmp(int width, int height)
{
    const int rowBytes = RowBytes(width);
    QByteArray b(54 + rowBytes * height, '\0');
    auto* p = reinterpret_cast<uchar*>(b.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(b.size()), p + 2);
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(24, p + 28);
    qToLittleEndian<quint32>(quint32(rowBytes * height), p + 34);
    return b;
}

} // namespace benchbitmap
