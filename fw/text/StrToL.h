#pragma once
// Numbers read from texts as the C library's strtol reads them with a
// 32-bit long: leading blanks, an optional sign, for base 16 an optional
// "0x", then the digits up to the first other character; 0 when there are
// none; clamped to the 32-bit range.
#include <QByteArrayView>
#include <QStringView>

#include <cstdint>

int32_t StrToL(QStringView text, int base);
int32_t StrToL(QByteArrayView text, int base);
