#pragma once
// QR symbols of the QR Code element: the text encoded by libqrencode
// (level L, 8-bit mode, case-sensitive) at one of five versions, and the
// module matrix laid out as a 1-bit bitmap with a one-module margin: rows
// from the top, most significant bit first, 1 light and 0 dark.
#include <cstddef>
#include <cstdint>

#include <qrencode.h>

// The bitmap record over a buffer that the caller owns.
struct QrBitmap {
    int width = 0;  // pixels
    int height = 0; // pixels, equal to the width
    int stride = 0; // bytes per row: the width rounded up to 32 bits
    uint8_t* bits = nullptr;
    // Bytes `bits` holds; a bitmap that would not fit is refused.
    size_t capacity = 0;
};

// The version used for one asked for (3, 5, 7, 14 or 23; 7 for any other)
// and the bytes of text a symbol of it holds.
int QrVersionUsed(int version);
int QrTextCapacity(int version);

// Cuts the text to the version's capacity (writing a zero byte into it)
// and renders its symbol at `scale` pixels a module; `length` counts the
// terminator. Nothing happens for a length of 0.
void MakeQrBitmap(char* text, int length, QrBitmap& record, int scale, int version);
void EncodeAndRenderQr(const char* text, int length, QrBitmap& record);
// The symbol at the version of the last MakeQrBitmap call, or null; the
// caller releases it with QRcode_free.
QRcode* EncodeQrText(const char* text, int length);
// 0 when the record was filled, 1 when not (no buffer, or the bitmap would
// not fit it).
int RenderQrMatrix(const QRcode* symbol, QrBitmap& record);
