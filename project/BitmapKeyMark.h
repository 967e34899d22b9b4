#pragma once
// The transparency mark of a bitmap file: a picture flattened onto a key
// colour carries that colour in the reserved bytes of its 14-byte file
// header, so the property sets can make its element transparent with it.
// Bytes 6 to 9 hold green, blue, 1 and red; byte 8, the low byte of the
// second reserved word, says the mark is there. Writer and reader use this
// one definition.
#include <QByteArray>

#include <cstdint>

namespace bmpmark {

constexpr int kHeaderSize = 14;

// Writes the mark of a 0x00BBGGRR colour into a header of at least 14
// bytes; false (nothing written) for a shorter one.
inline bool WriteKeyColour(QByteArray& header, uint32_t colour)
{
    if (header.size() < kHeaderSize)
        return false;
    header[6] = char((colour >> 8) & 0xFF);  // green
    header[7] = char((colour >> 16) & 0xFF); // blue
    header[8] = char(1);
    header[9] = char(colour & 0xFF);         // red
    return true;
}

// The key colour (0x00BBGGRR) of a marked header; false for an unmarked
// or short one.
inline bool ReadKeyColour(const QByteArray& header, uint32_t* colour)
{
    if (header.size() < kHeaderSize || header[8] == 0)
        return false;
    const auto byte = [&header](int i) { return uint32_t(uint8_t(header[i])); };
    if (colour)
        *colour = byte(9) | byte(6) << 8 | byte(7) << 16;
    return true;
}

} // namespace bmpmark
