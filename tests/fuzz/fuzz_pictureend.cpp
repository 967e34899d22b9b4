// Feeds arbitrary bytes to the judges of whether a JPEG, GIF or PNG file
// holds all it states (JpegEndsEarly, GifEndsEarly, PngEndsEarly), of the
// bytes and of the file, and to the finder of a 16-bit PNG's transparent
// colour. Any crash, overflow or leak is a finding, and so is a file judged
// cut that does not begin as its format, the file's judgement differing
// from its bytes', a JPEG judged cut whose first half is not, or a
// transparent colour's chunk placed outside the file.
#include "FuzzSupport.h"
#include "fw/gfx/PictureEnd.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    fuzz::Setup();
    const QByteArray bytes = fuzz::Bytes(data, size);
    const bool jpeg = fw::gfx::JpegEndsEarly(bytes);
    const bool gif = fw::gfx::GifEndsEarly(bytes);
    const bool png = fw::gfx::PngEndsEarly(bytes);
    const bool pngSignature = bytes.startsWith("\x89PNG\r\n\x1a\n");
    if (jpeg && !(size >= 2 && data[0] == 0xFF && data[1] == 0xD8))
        abort();
    if (gif && !bytes.startsWith("GIF8"))
        abort();
    if (png && !pngSignature)
        abort();
    if (fw::gfx::PictureEndsEarly(bytes) != (jpeg || gif || png))
        abort();
    const QString path = fuzz::FreshFolder() + QStringLiteral("in.pic");
    fuzz::WriteFile(path, bytes);
    if (fw::gfx::PictureEndsEarly(path) != (jpeg || gif || png))
        abort();
    if (const auto key = fw::gfx::FindPngSixteenBitKey(bytes))
        if (!pngSignature || key->chunkAt < 8 || key->chunkBytes != 18 || key->chunkAt + key->chunkBytes > bytes.size())
            abort();
    // A JPEG that ends within its markers or scans ends earlier still when
    // cut further.
    if (jpeg && size >= 4 && !fw::gfx::JpegEndsEarly(bytes.left(qsizetype(size / 2) < 2 ? 2 : qsizetype(size / 2))))
        abort();
    return 0;
}
