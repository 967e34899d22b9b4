#pragma once
// The SHA-1 digest of a byte string as lowercase hexadecimal text.
#include <QByteArray>

constexpr int kSha1HexLength = 40;

// Writes the 40 hexadecimal characters of the SHA-1 digest of the string's
// bytes (its terminating NUL not included) and a NUL after them into `out`,
// which holds at least 41 bytes. False (and nothing written) for a null
// string or buffer.
bool Sha1Hex(const char* text, char* out);
