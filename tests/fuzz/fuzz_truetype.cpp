// Feeds arbitrary bytes, as a TrueType file, to the face loading of the
// font maker and the font simulator (FreeType through GlyphFace): the
// family name, the face at a size, its metrics, and the glyph bitmaps as
// the font maker queries them (size first, then the bitmap into a buffer
// of that size) under a stretch matrix, synthetic bold and oblique. The
// input: the height in pixels (first byte, signed: below zero the em size,
// above it the cell height), the style (second byte: bit 0 bold, bit 1
// italic, bits 2-3 the matrix), a character (third and fourth bytes), then
// the file. Any crash, overflow or leak is a finding, and so is a bitmap
// whose size is not the one the metrics give or that is written into a
// buffer too small for it.
#include "FuzzSupport.h"
#include "fw/gfx/GlyphFace.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr fw::gfx::FixedMatrix kMatrices[] = {
    {0x10000, 0, 0, 0x10000}, {0x18000, 0, 0, 0x10000}, {0x10000, 0, 0, 0xC000}, {0x10000, 0x4000, 0, 0x10000}};

void renderGlyph(fw::gfx::GlyphFace& face, uint32_t ch, const fw::gfx::FixedMatrix& matrix)
{
    fw::gfx::GlyphMetrics gm;
    const long n = face.GetGlyphBitmap(ch, matrix, &gm, nullptr, 0);
    if (n == fw::gfx::GlyphFace::kGdiError || n == 0)
        return;
    if (n < 0 || size_t(n) != size_t((gm.blackBoxX + 31) / 32 * 4) * size_t(gm.blackBoxY))
        abort();
    // The font maker's buffer holds 64 KiB; larger glyphs are skipped here.
    if (n > (1 << 20))
        return;
    std::vector<uint8_t> buffer(size_t(n) + 1, 0xCD);
    if (face.GetGlyphBitmap(ch, matrix, &gm, buffer.data(), size_t(n) - 1) != fw::gfx::GlyphFace::kGdiError)
        abort(); // too small a buffer is refused
    if (face.GetGlyphBitmap(ch, matrix, &gm, buffer.data(), size_t(n)) != n || buffer[size_t(n)] != 0xCD)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1 << 21))
        return 0;
    fuzz::Setup();
    static const QString path = fuzz::FreshFolder() + QStringLiteral("face.ttf");
    fuzz::WriteFile(path, fuzz::Bytes(data + 4, size - 4));

    QString family;
    fw::gfx::ReadFontFamilyName(path, &family);
    fw::gfx::LogicalFont font;
    font.face = family;
    font.height = int8_t(data[0]);
    font.weight = data[1] & 1 ? 700 : 400;
    font.italic = data[1] & 2;
    fw::gfx::GlyphFace face;
    if (!face.CreateFromFile(path, 0, font))
        return 0;
    const fw::gfx::TextMetrics& m = face.Metrics();
    if (m.height != m.ascent + m.descent)
        abort();
    const fw::gfx::FixedMatrix& matrix = kMatrices[(data[1] >> 2) & 3];
    for (uint32_t ch : {uint32_t('x'), uint32_t('A'), uint32_t(0x4E2D), uint32_t(data[2] | data[3] << 8), 0x1F600u})
        renderGlyph(face, ch, matrix);
    return 0;
}
