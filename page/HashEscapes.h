#pragma once
// Element texts in the module's bytes. A user writes a raw byte into a text
// as "#" and two hexadecimal digits, and the character "#" as "##"; texts
// are converted to the project's code page and their escapes decoded when
// they are compiled or previewed.
#include <QByteArray>
#include <QString>

#include <cstdint>

// The most bytes a decoded text gives.
constexpr int kMaxDecodedTextBytes = 127;

// The code page that the first CJK character among the first 127 characters
// asks for: 936 Chinese, 932 kana, 949 Hangul; 0 when there is none.
int CodePageOfText(const QString& text);
// The text in the project's code page: the one CodePageOfText names, else
// the one of the font library's encoding. Unknown code pages give an empty
// result; a null text a null one.
QByteArray ToProjectCodePage(const QString& text);
// strtol of the text in base 16.
int HexTextToInt(const QByteArray& text);
int IsHexDigit(QChar c);

// Every "#" that starts no two-digit escape becomes "##", a one-digit escape
// gets a zero before its digit, escapes of the byte 0 are removed.
QString NormalizeHashEscapes(const QString& text);
// The lighter tidying of typed texts: only the escapes of the byte 0 are
// removed.
QString DecodeHashEscapesW(const QString& text);

// The compiled bytes of a text, at most kMaxDecodedTextBytes.
QByteArray DecodeHashEscapedBytes(const QString& text);
// Writes the first min(maxBytes, length) compiled bytes of the text into
// the buffer, which must hold maxBytes; adds no terminating zero and touches
// nothing else of the buffer. Nothing for a null buffer or an empty text.
void DecodeHashEscapes(uint16_t maxBytes, char* buffer, const QString& text);

// The number of bytes the text compiles to, escapes decoded, uncut.
int CompiledTextLength(const QString& text);
// The longest head of the text that compiles to at most maxBytes, never cut
// inside an escape or a character: the text itself when it fits.
QString CompiledTextHead(const QString& text, int maxBytes);

// The text in the module's bytes: 128 bytes, zero-filled, the encoded text
// (at most 127 bytes) at the start; a null array for a null text.
QByteArray ToNarrowString(const QString& text);
