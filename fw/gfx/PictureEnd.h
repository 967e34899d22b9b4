#pragma once
// Whether a JPEG or GIF file holds all it states. Their decoders read a
// file cut within its pixel data without complaint and make up the
// missing rows (grey for a JPEG, the background for a GIF).
#include <QByteArray>
#include <QString>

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

// The sample precision a JPEG file's frame header states (8 in most
// files, 12 in some that the decoder cannot take); 0 for a file that does
// not begin as a JPEG, or whose markers end or cannot be followed before
// a frame header.
int JpegSamplePrecision(const QByteArray& file);

// Past the data sub-blocks of a GIF block that begin at `at` (a length byte
// and that many bytes, up to a length 0): `at` moves past the terminating
// 0. False when the file ends first.
bool SkipGifSubBlocks(const uchar* file, qsizetype size, qsizetype& at);

// Either of the above, of a file's bytes or of a file (read whole only
// when it begins as a JPEG or a GIF).
bool PictureEndsEarly(const QByteArray& file);
bool PictureEndsEarly(const QString& path);

// Why such a file is refused: as a bitmap cut in its pixels is.
QString CutPictureRefusal(const QString& path);

} // namespace fw::gfx
