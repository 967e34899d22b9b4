// Feeds arbitrary bytes, as a bitmap file, to the one reader of a BMP
// file's headers, in both its forms: the whole file in memory and the file
// on disk (which reads only the first bytes the headers and masks need).
// Any crash, overflow or leak is a finding, and so is any field the two
// forms read differently, a refusal without its reason, a picture whose
// rows the headers place outside the file, or bytes given to the decoder
// in place of a file it would misread that it misreads still or that moves
// its rows.
#include "FuzzSupport.h"
#include "fw/gfx/BmpHeader.h"

#include <cstdlib>

namespace {

void expectSame(const fw::gfx::BmpHeader& a, const fw::gfx::BmpHeader& b)
{
    if (a.isBmp != b.isBmp || a.fault != b.fault || a.headerSize != b.headerSize || a.sizeStated != b.sizeStated ||
        a.width != b.width || a.height != b.height || a.topDown != b.topDown || a.planes != b.planes ||
        a.bitsPerPixel != b.bitsPerPixel || a.compression != b.compression || a.redMask != b.redMask ||
        a.greenMask != b.greenMask || a.blueMask != b.blueMask || a.alphaMask != b.alphaMask ||
        a.masksInHeader != b.masksInHeader || a.judged != b.judged || a.headersEnd != b.headersEnd ||
        a.pixelsStated != b.pixelsStated || a.pixelsAt != b.pixelsAt || a.rowBytes != b.rowBytes ||
        a.FourthByteIsAlpha() != b.FourthByteIsAlpha() || a.IsPlainForm() != b.IsPlainForm() ||
        a.Reason() != b.Reason())
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    fuzz::Setup();
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString path = fuzz::FreshFolder() + QStringLiteral("in.bmp");
    fuzz::WriteFile(path, bytes);
    const fw::gfx::BmpHeader whole = fw::gfx::ReadBmpHeader(bytes);
    expectSame(whole, fw::gfx::ReadBmpHeader(path));
    if (whole.fault != fw::gfx::BmpHeader::Fault::None && whole.Reason().isEmpty())
        abort(); // a refusal always says why
    if (whole.isBmp && whole.fault == fw::gfx::BmpHeader::Fault::None && whole.judged) {
        // The rows lie after the headers and within the file.
        if (whole.pixelsAt < whole.headersEnd || whole.pixelsAt + whole.rowBytes * whole.height > qint64(size))
            abort();
        if (!whole.Size().isValid())
            abort();
    }
    // What the decoder is given of a file it would misread states the same
    // rows (of bit fields with a wide mask, as many 32-bit ones), in a form
    // it reads as it stands.
    if (whole.DecoderMisreads()) {
        const QByteArray decoded = fw::gfx::AsTheDecoderReadsIt(bytes, whole);
        const fw::gfx::BmpHeader d = fw::gfx::ReadBmpHeader(decoded);
        if (d.fault != fw::gfx::BmpHeader::Fault::None || d.DecoderMisreads() || d.Size() != whole.Size() ||
            d.topDown != whole.topDown)
            abort();
        if (whole.HasWideChannel() ? d.bitsPerPixel != 32 || decoded.size() != d.pixelsAt + d.rowBytes * d.height
                                   : decoded.mid(d.pixelsAt) != bytes.mid(whole.pixelsAt))
            abort();
    }
    return 0;
}
