#pragma once
// What a BMP file's headers say, read in one place for every path that
// takes a picture: the size and orientation, the bits a pixel, the layout,
// the colour and alpha masks, whether the fourth byte of a 32-bit pixel is
// its alpha, where its rows start, and why no picture is made of it: it
// ends before its headers or its last row of pixels, or states what the
// decoder cannot take or would read otherwise (a size no picture has, a
// header form it misreads, depths or a compression it refuses, rows within
// the headers or the colour table, or past the end). Nothing is decoded
// here; AsTheDecoderReadsIt gives the decoder the bytes of a file it would
// misread though the file is whole (the planes, rows stated at 0, the 52-
// and 56-byte headers, a core header's short colour table, masks wider than
// 8 bits).
#include <QByteArray>
#include <QSize>
#include <QString>

namespace fw::gfx {

struct BmpHeader {
    // Sizes of the information header the file may have.
    static constexpr quint32 kCoreHeader = 12;
    static constexpr quint32 kInfoHeader = 40;
    // The 40-byte fields and the colour masks: red, green, blue (52 bytes),
    // then alpha (56 bytes), as the first fields of the 108-byte form.
    static constexpr quint32 kV2Header = 52;
    static constexpr quint32 kV3Header = 56;
    // The OS/2 2.x header: 64 bytes, its first 40 as the 40-byte one's (the
    // fields after them skipped), or its first 16 alone (size, 32-bit
    // width and height, planes, bits); a colour table of 4-byte entries
    // after either.
    static constexpr quint32 kOs2ShortHeader = 16;
    static constexpr quint32 kOs2Header = 64;
    static constexpr quint32 kV4Header = 108; // the first to hold the four masks in its own fields
    static constexpr quint32 kV5Header = 124;
    static constexpr quint32 kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
    // The bytes ReadBmpHeader needs of a file's start: the file header, the
    // longest information header that is followed by its masks (one below
    // 108 bytes) and four masks after it. The fields of a longer header it
    // reads lie within the first 70 bytes.
    static constexpr int kHeadBytes = 14 + 107 + 16;

    enum class Fault {
        None,
        CutInHeaders,   // the file ends within its file or information header, or its masks
        CutInPixels,    // it ends before the last row of pixels its header states
        SizeOutOfRange, // no picture of the stated size can be made
        HeaderForm,     // an information header of a size the decoder misreads
        BitCount,       // bits a pixel other than 1, 4, 8, 16, 24 or 32
        Compression,    // a compression beyond bit fields (JPEG, PNG, alpha bit fields)
        PixelsInHeaders, // the pixels' stated offset lies within the headers
        PixelsInColourTable, // within the colour table of a palette bitmap
        PixelsPastEnd,  // or past the end of the file
    };

    bool isBmp = false; // begins "BM"
    Fault fault = Fault::None;
    quint32 headerSize = 0; // the information header's own size field
    bool sizeStated = false; // the width and height fields were there to read
    qint64 width = 0;
    qint64 height = 0;   // without the sign that marks a top-down file
    bool topDown = false; // rows stored from the top of the picture down
    quint16 planes = 0; // as stated; read as 1, whatever it says
    quint16 bitsPerPixel = 0;
    quint32 compression = 0; // 0 where the core header has none
    // The colour and alpha masks of bit fields (0 where none is stated).
    quint32 redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    // The information header holds them (52, 56, 108 bytes or more); a 40-
    // or 64-byte one with bit fields is followed by them, as the decoder
    // reads them.
    bool masksInHeader = false;
    // True when the size of the pixel block follows from the header (the
    // core header, uncompressed or bit fields); RLE bitmaps are not judged
    // (JPEG and PNG ones are refused as a compression the decoder cannot
    // take).
    bool judged = false;
    qint64 headersEnd = 0; // where the headers (and the masks that follow a 40- or 64-byte one) end
    // Where the colour table after them ends: the entries the header
    // counts, or of a palette bitmap that counts none 2^bits; headersEnd
    // where there is none. The core header counts none: its table ends at
    // the stated offset of the rows where that comes before 2^bits entries.
    qint64 colourTableEnd = 0;
    // Bytes of each colour table entry: 3 after the core header, and after
    // a 64-byte one whose rows start where entries of 4 bytes would not fit
    // (entries of 3, as some writers give it); 4 after the others.
    int tableEntryBytes = 4;
    qint64 pixelsStated = 0; // the offset of the rows the file header states
    // Where the rows are read: the stated offset, or where the colour table
    // ends when the file states 0 (no offset).
    qint64 pixelsAt = 0;
    qint64 fileSize = 0;
    qint64 rowBytes = 0;   // a stored row, padded to four bytes

    QSize Size() const;
    bool IsCut() const { return fault == Fault::CutInHeaders || fault == Fault::CutInPixels; }
    // The plain form the module picture converter reads from byte 54: a
    // 40-byte information header, 24 or 32 bits, uncompressed, bottom-up.
    bool IsPlainForm() const;
    // A 32-bit picture whose fourth bytes are its alpha though the decoder
    // drops them: uncompressed, or bit fields without an alpha mask whose
    // colour masks leave those bytes free.
    bool FourthByteIsAlpha() const;
    // Where the decoder reads the colour table to end: after 2^bits
    // entries of a core header's palette bitmap, colourTableEnd otherwise.
    qint64 FullColourTableEnd() const;
    // Bit fields of 16 or 32 bits with a mask wider than 8 bits, whose
    // channel the decoder reads as 0.
    bool HasWideChannel() const;
    // True for a whole file whose header fields were read and that the
    // decoder would misread or refuse as it stands: planes other than 1,
    // rows stated at 0, a 52- or 56-byte header, a core header's table of
    // fewer entries than its depth has indices, a mask wider than 8 bits.
    // Such a file is decoded from AsTheDecoderReadsIt.
    bool DecoderMisreads() const;
    // Why no picture is made of the file, empty when its headers allow one.
    QString Reason() const;
    // The same, naming the file: "\"<path>\" does not load: <reason>".
    QString Refusal(const QString& path) const;
};

// `head`: the first BmpHeader::kHeadBytes bytes (or more) of a file of
// `fileSize` bytes, all of a shorter one.
BmpHeader ReadBmpHeader(const QByteArray& head, qint64 fileSize);
// The whole file in memory.
inline BmpHeader ReadBmpHeader(const QByteArray& file) { return ReadBmpHeader(file, file.size()); }
// From a file; not a BMP (isBmp false) when it cannot be read.
BmpHeader ReadBmpHeader(const QString& path);

// The bytes of a bitmap file `h` was read from, as the decoder reads what
// its headers state: 1 plane, the rows' offset where they are, a 52- or
// 56-byte header widened to the 108-byte form (its masks kept, the fields
// after them zero), a core header's short colour table given its missing
// entries; bit fields with a mask wider than 8 bits as 32-bit pixels with
// each such channel scaled to 8 bits. The file itself where
// DecoderMisreads is false.
QByteArray AsTheDecoderReadsIt(const QByteArray& file, const BmpHeader& h);

} // namespace fw::gfx
