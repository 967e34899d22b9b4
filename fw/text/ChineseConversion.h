#pragma once
// Simplified to traditional Chinese, character by character, through
// OpenCC's simplified-to-traditional tables (the platform's
// LCMAP_TRADITIONAL_CHINESE). Safe from any thread.
#include <QString>

namespace fw {

// The traditional form of one character; the character itself when it has
// none or the tables cannot be loaded.
char16_t ToTraditionalChinese(char16_t simplified);

// False when OpenCC's tables could not be loaded.
bool HaveChineseConversion();

} // namespace fw
