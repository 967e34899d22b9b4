#pragma once
// Bottom-up BMP files of the size (24 bits a pixel, or 16 of 5-6-5 bit
// fields), their headers written and their pixel rows (padded to 4 bytes)
// left black for the caller.
#include <QByteArray>
#include <QtEndian>

namespace benchbitmap {

inline int RowBytes(int width, int bits = 24) { return (width * bits / 8 + 3) / 4 * 4; }

// The headers of a bottom-up bitmap of `bits` a pixel whose rows start at
// `rowsAt`, the rows left black.
inline QByteArray BlankBmp(int width, int height, int bits, int rowsAt, quint32 compression)
{
    const int rowBytes = RowBytes(width, bits);
    QByteArray b(rowsAt + rowBytes * height, '\0');
    auto* p = reinterpret_cast<uchar*>(b.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(b.size()), p + 2);
    qToLittleEndian<quint32>(quint32(rowsAt), p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(quint16(bits), p + 28);
    qToLittleEndian<quint32>(compression, p + 30);
    qToLittleEndian<quint32>(quint32(rowBytes * height), p + 34);
    return b;
}

inline QByteArray Blank24BitBmp(int width, int height) { return BlankBmp(width, height, 24, 54, 0); }

// 16 bits a pixel, 5-6-5 bit fields after the 40-byte header; rows at 66.
inline QByteArray Blank16BitBmp565(int width, int height)
{
    QByteArray b = BlankBmp(width, height, 16, 66, 3);
    auto* p = reinterpret_cast<uchar*>(b.data());
    qToLittleEndian<quint32>(0xF800, p + 54);
    qToLittleEndian<quint32>(0x07E0, p + 58);
    qToLittleEndian<quint32>(0x001F, p + 62);
    return b;
}

} // namespace benchbitmap
