#pragma once
// Windows colour values (0x00BBGGRR) and the module's 16-bit 5-6-5 colours:
// RGB565 has red in bits 15-11, BGR565 blue (the module's picture pixels);
// green is in bits 10-5 in both.
#include <cstdint>

uint32_t Rgb565ToColor(uint16_t rgb565);
uint16_t ColorToRgb565(uint32_t color);
uint16_t ColorToBgr565(uint32_t color);
