#pragma once
// Whether a JPEG file holds all it states: the markers from its start of
// image (FF D8) through its scans to its end of image (FF D9). The decoder
// reads a file cut within its scans without complaint and makes up the
// missing rows in grey.
#include <QByteArray>
#include <QString>

namespace fw::gfx {

// True for a file that begins as a JPEG (FF D8) and ends before its end of
// image marker: within a marker segment or within the data of a scan.
// False for every other file, and for a JPEG whose markers cannot be
// followed (left to the decoder).
bool JpegEndsEarly(const QByteArray& file);
bool JpegEndsEarly(const QString& path);

// Why such a file is refused: as a bitmap cut in its pixels is.
QString JpegCutRefusal(const QString& path);

} // namespace fw::gfx
