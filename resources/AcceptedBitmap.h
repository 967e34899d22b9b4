#pragma once
// The one bitmap form the module picture converter and the 32-bit buffers
// read: the 14-byte file header ("BM") and the 40-byte information header,
// 24 or 32 bits a pixel, uncompressed, rows bottom-up, the pixel block read
// from the offset the file header states (byte 54, or after a colour
// table). Any other bitmap the editor shows (another layout, a colour
// table of 1, 4 or 8 bits, 16 bits a pixel) is brought into that form from
// its decoded picture.
//
// Headers and sizes are checked before any buffer is sized from them: the
// width and height must be positive and fit the module's 16-bit sizes, and
// the file must hold every row the header promises.
#include <QByteArray>
#include <QString>

#include <cstdint>

constexpr int kBitmapHeadersSize = 54;
// The module's picture files store sizes in 16 bits.
constexpr int kBitmapMaxSide = 65535;
// A bitmap file larger than this is refused before it is read.
constexpr qint64 kBitmapMaxFileSize = 256LL * 1024 * 1024 + kBitmapHeadersSize;

enum class BitmapStatus {
    Ok,
    NotAccepted, // not "BM", or not 24/32 bits, or compressed: another form
    Malformed,   // the accepted form, but its sizes cannot be true
    Unreadable,  // missing, unreadable or too large a file
};

struct AcceptedBitmap {
    int width = 0;
    int height = 0;
    int bitCount = 0;      // 24 or 32
    qsizetype rowBytes = 0; // 24 bits: width × 3 rounded up to 4; 32 bits: width × 4
    QByteArray pixels;     // rowBytes × height bytes from the stated offset, row 0 the bottom row

    const uchar* StoredRow(int row) const
    {
        return reinterpret_cast<const uchar*>(pixels.constData()) + rowBytes * row;
    }
    // Row y of the picture counted from the top.
    const uchar* TopDownRow(int y) const { return StoredRow(height - 1 - y); }
    int BytesPerPixel() const { return bitCount / 8; }
};

// Bytes a stored row takes.
qsizetype BitmapRowBytes(int width, int bitCount);

// Checks the 54 header bytes of a file of `fileLength` bytes and fills the
// geometry of `out` (not its pixels).
BitmapStatus CheckAcceptedHeader(const uchar* headers, qint64 fileLength, AcceptedBitmap& out, QString* error);

// The whole check and the pixel block, from the bytes of a file.
BitmapStatus ParseAcceptedBitmap(const QByteArray& file, AcceptedBitmap& out, QString* error);

// The same from a file: the headers are read and checked first, then only
// the rows they describe. A bitmap cut short is refused with the reason
// every picture path gives (fw::gfx::BmpHeader::Refusal); one in another
// layout (the core header, a longer information header, bit fields, rows
// top-down, a colour table, 16 bits) is read as the editor shows it, into
// the same layout: 32 bits when the file or its picture has them, else 24.
BitmapStatus ReadAcceptedBitmap(const QString& path, AcceptedBitmap& out, QString* error);
