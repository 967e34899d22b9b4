#include "fw/gfx/JpegEnd.h"

#include "fw/base/LayerText.h"

#include <QFile>

namespace fw::gfx {

namespace {

constexpr uchar kMarker = 0xFF;
constexpr uchar kStartOfScan = 0xDA, kEndOfImage = 0xD9;

// Markers that stand alone, without a length: the restart markers and TEM.
bool standsAlone(uchar marker) { return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01; }

} // namespace

bool JpegEndsEarly(const QByteArray& file)
{
    const auto* p = reinterpret_cast<const uchar*>(file.constData());
    const qsizetype size = file.size();
    if (size < 2 || p[0] != kMarker || p[1] != 0xD8)
        return false;
    qsizetype at = 2;
    while (at < size) {
        if (p[at] != kMarker)
            return false; // not a marker where one must be: the decoder judges
        while (at < size && p[at] == kMarker)
            ++at; // fill bytes
        if (at >= size)
            return true;
        const uchar marker = p[at++];
        if (marker == kEndOfImage)
            return false;
        if (standsAlone(marker))
            continue;
        if (at + 2 > size)
            return true;
        const qsizetype length = qsizetype(p[at]) << 8 | p[at + 1];
        if (length < 2)
            return false;
        if (at + length > size)
            return true;
        at += length;
        if (marker != kStartOfScan)
            continue;
        // The scan's data runs to the next marker other than a stuffed
        // zero or a restart marker.
        for (;;) {
            if (at >= size)
                return true;
            if (p[at] != kMarker) {
                ++at;
                continue;
            }
            if (at + 1 >= size)
                return true;
            const uchar next = p[at + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                at += 2;
                continue;
            }
            break;
        }
    }
    return true;
}

bool JpegEndsEarly(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only a file that begins as a JPEG is read whole.
    const QByteArray start = file.peek(2);
    if (start.size() < 2 || uchar(start[0]) != kMarker || uchar(start[1]) != 0xD8)
        return false;
    return JpegEndsEarly(file.readAll());
}

QString JpegCutRefusal(const QString& path)
{
    return TextOf(LayerText::PictureDoesNotLoad, {path, TextOf(LayerText::BmpCutInPixels)});
}

} // namespace fw::gfx
