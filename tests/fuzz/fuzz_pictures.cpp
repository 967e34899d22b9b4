// Feeds arbitrary bytes, as a picture file, to the picture readers the
// program calls: the accepted-bitmap reader, every file reader of the
// module picture converter (icons, frames, page pictures with and without
// the dithering, RGB565 and RGBA8888 of any picture, redrawing, the JPEG
// companion of an icon), the 32-bit buffer loader, and the frame readers
// of BMP, PNG, GIF and JPEG files (all frames one after another, or one
// frame). The first byte picks the file's extension (bits 0-1), the reader
// (bits 2-5) and a parameter of it (bits 6-7). Any crash, overflow or leak
// is a finding, and so is an output whose size does not match the picture
// read.
#include "FuzzSupport.h"
#include "fw/gfx/ImageIO.h"
#include "resources/AcceptedBitmap.h"
#include "resources/CImageConverter.h"
#include "resources/Image32Buffer.h"

#include <QFileInfo>

#include <cstdlib>

namespace {

constexpr const char* kExtensions[] = {".bmp", ".png", ".gif", ".jpg"};

// Animations are read frame by frame; a run stops after this many.
constexpr int kMaxFrames = 64;

void expectFileSize(const QString& path, qint64 size)
{
    if (QFileInfo(path).size() != size)
        abort();
}

// The module pixels of the accepted bitmap at `source`, as bytes.
qint64 pixelBytes(const QString& source)
{
    AcceptedBitmap bmp;
    if (ReadAcceptedBitmap(source, bmp, nullptr) != BitmapStatus::Ok)
        abort(); // it was converted
    return qint64(bmp.width) * bmp.height * 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    fuzz::Setup();
    const QString folder = fuzz::FreshFolder();
    const uint8_t pick = data[0];
    const QString source = folder + QStringLiteral("in") + QLatin1String(kExtensions[pick & 3]);
    const QString out = folder + QStringLiteral("out.bin");
    fuzz::WriteFile(source, fuzz::Bytes(data + 1, size - 1));

    CImageConverter converter;
    converter.m_strIconsDir = folder;
    switch (((pick >> 2) & 15) % 11) {
    case 0: {
        AcceptedBitmap bmp;
        QString error;
        const BitmapStatus status = ReadAcceptedBitmap(source, bmp, &error);
        if (status != BitmapStatus::Ok && error.isEmpty())
            abort(); // a refusal always says why
        if (status == BitmapStatus::Ok && bmp.pixels.size() != bmp.rowBytes * bmp.height)
            abort();
        break;
    }
    case 1:
        if (converter.WriteIconFile(source, out, pick >> 6))
            expectFileSize(out, 6 + pixelBytes(source));
        break;
    case 2:
        if (converter.WriteRawFrame(source, out))
            expectFileSize(out, pixelBytes(source));
        break;
    case 3:
        converter.m_bBackOptimization = pick & 0x40;
        converter.ConvertPicture(source, out);
        break;
    case 4: {
        const int bytes = converter.ConvertFileToRgb565(source, out);
        if (bytes)
            expectFileSize(out, bytes);
        break;
    }
    case 5: {
        const int bytes = converter.ConvertImageToRgba8888(source, out);
        if (bytes)
            expectFileSize(out, bytes);
        break;
    }
    case 6:
        converter.RedrawImageFile(source, folder + QStringLiteral("redrawn") + QLatin1String(kExtensions[pick >> 6]),
                                  QLatin1String(kExtensions[pick >> 6]));
        break;
    case 7: {
        // The icon "in.bmp" of another form, with the input as its JPEG
        // companion "in.jpg" in the icons folder.
        const QString icon = folder + QStringLiteral("in.bmp");
        fuzz::WriteFile(folder + QStringLiteral("in.jpg"), fuzz::Bytes(data + 1, size - 1));
        fuzz::WriteFile(icon, QByteArrayLiteral("GIF89a"));
        converter.WriteIconFile(icon, out, 1);
        break;
    }
    case 8: {
        Image32Buffer buffer;
        if (LoadBitmap32(source, buffer) && buffer.pixels.size() != size_t(buffer.width) * size_t(buffer.height))
            abort();
        break;
    }
    case 9: {
        fw::gfx::ImageFrameReader reader(source);
        if (!reader.IsOk() && reader.Error().isEmpty())
            abort();
        for (int n = 0; n < kMaxFrames; ++n) {
            const QImage frame = reader.Next();
            if (frame.isNull())
                break;
            if (!fw::gfx::IsDecodableSize(frame.size()))
                abort();
        }
        break;
    }
    case 10: {
        QString error;
        const QImage frame = fw::gfx::LoadImageFrame(source, pick >> 6, &error);
        if (frame.isNull() && error.isEmpty())
            abort();
        break;
    }
    }
    return 0;
}
