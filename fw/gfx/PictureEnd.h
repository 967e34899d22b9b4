#pragma once
// Whether a JPEG, GIF or PNG file holds all it states. The JPEG and GIF
// decoders read a file cut within its pixel data without complaint and
// make up the missing rows (grey for a JPEG, the background for a GIF);
// the PNG decoder refuses one without saying why.
#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace fw::gfx {

// True for a file that begins as a JPEG (FF D8) and ends before its end of
// image marker (FF D9): within a marker segment or within a scan's data.
// False for every other file, and for a JPEG whose markers cannot be
// followed (left to the decoder).
bool JpegEndsEarly(const QByteArray& file);
// True for a file that begins as a GIF ("GIF8") and ends within its
// headers, its colour tables, an extension or an image (its descriptor,
// its colour table or its data blocks). A file that ends after a whole
// image without the trailer has lost no rows: false, as for every other
// file and for blocks the decoder is left to judge.
bool GifEndsEarly(const QByteArray& file);

// True for a file that begins as a PNG (its 8-byte signature) and ends
// before its IEND chunk: within a chunk, between chunks before it, or
// within its length and type. False for every other file, and for a chunk whose length no PNG may
// state (left to the decoder).
bool PngEndsEarly(const QByteArray& file);
bool PngEndsEarly(const uchar* file, qsizetype size);

// The transparent colour of a PNG of 16-bit RGB samples that names one:
// where its tRNS chunk lies (its length field first, the bytes of the
// whole chunk) and the three 16-bit samples it holds. Empty for every
// other file.
struct PngSixteenBitKey {
    qsizetype chunkAt = 0;
    qsizetype chunkBytes = 0;
    std::array<quint16, 3> rgb{};
};
std::optional<PngSixteenBitKey> FindPngSixteenBitKey(const QByteArray& file);

// The sample precision a JPEG file's frame header states (8 in most
// files, 12 in some that the decoder cannot take); 0 for a file that does
// not begin as a JPEG, or whose markers end or cannot be followed before
// a frame header.
int JpegSamplePrecision(const QByteArray& file);

// Past the data sub-blocks of a GIF block that begin at `at` (a length byte
// and that many bytes, up to a length 0): `at` moves past the terminating
// 0. False when the file ends first.
bool SkipGifSubBlocks(const uchar* file, qsizetype size, qsizetype& at);

// Any of the above, of a file's bytes or of a file (read whole only when
// it begins as a JPEG or a GIF; a PNG's chunks are followed in place).
bool PictureEndsEarly(const QByteArray& file);
bool PictureEndsEarly(const QString& path);

// Why such a file is refused: as a bitmap cut in its pixels is.
QString CutPictureRefusal(const QString& path);

} // namespace fw::gfx
