/*
 * Converts between 24-bit colours with red in the low byte and 16-bit 5-6-5 colours, dropping low
 * bits one way and leaving them zero the other, so 0xFFFF unpacks to 0xF8FCF8.
 */
#include "page/Color565.h"

#include "resources/CImageConverter.h"

namespace {

uint32_t redOf(uint32_t c) { return c & 0xFF; }
uint32_t greenOf(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t blueOf(uint32_t c) { return (c >> 16) & 0xFF; }

} // namespace

uint32_t Rgb565ToColor(uint16_t v)
{
    const uint32_t red = ((v >> 11) & 0x1F) * 8;
    const uint32_t green = ((v >> 5) & 0x3F) * 4;
    const uint32_t blue = (v & 0x1F) * 8;
    return red | (green << 8) | (blue << 16);
}

uint16_t ColorToRgb565(uint32_t c)
{
    return static_cast<uint16_t>((redOf(c) / 8) << 11 | (greenOf(c) / 4) << 5 | blueOf(c) / 8);
}

uint16_t ColorToBgr565(uint32_t c)
{
    // Red and blue trade places as arguments, which puts blue on top.
    return PackRgb565(static_cast<uint8_t>(blueOf(c)), static_cast<uint8_t>(greenOf(c)), static_cast<uint8_t>(redOf(c)));
}
