// Feeds arbitrary bytes to the bitmap reader of the module picture
// converter and, for what it accepts, runs the conversions that follow it:
// the plain 5-6-5 cut, the gamma tables with the dithering, and the 32-bit
// expansion. Any crash, overflow or leak is a finding, and so is an output
// of a size other than the header's.
#include "resources/AcceptedBitmap.h"
#include "resources/CImageConverter.h"
#include "resources/Image32Buffer.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Keep the pictures small enough for quick runs: the reader checks every
    // size against the bytes the file holds, so large headers still run
    // through all of its checks.
    if (size > 1 << 20)
        return 0;
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    AcceptedBitmap bmp;
    QString error;
    if (ParseAcceptedBitmap(file, bmp, &error) != BitmapStatus::Ok)
        return 0;
    const qsizetype pixels = qsizetype(bmp.width) * bmp.height;
    if (bmp.pixels.size() != bmp.rowBytes * bmp.height)
        abort();

    if (CImageConverter::PlainPixels(bmp).size() != pixels * 2)
        abort();
    CImageConverter converter;
    // Gains from the bytes themselves, within and outside their range.
    converter.m_fGainRed = 0.5f + float(data[size - 1] % 11) / 10.0f;
    converter.m_fGainGreen = data[size - 1] & 0x80 ? 0.0f : 1.0f;
    if (converter.DitheredPixels(bmp).size() != pixels * 2)
        abort();

    if (bmp.bitCount == 24) {
        std::vector<uint32_t> out(static_cast<size_t>(pixels));
        Expand24To32(reinterpret_cast<const uint8_t*>(bmp.pixels.constData()), out.data(), bmp.width, bmp.height);
    }
    return 0;
}
