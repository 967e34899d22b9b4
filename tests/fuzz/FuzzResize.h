#pragma once
// Old size to new size of the resolution converter's own screen sizes,
// picked by three bits of a fuzz input.

namespace fuzz {

struct ScaleFactors {
    float x, y;
};

inline constexpr ScaleFactors kResizeFactors[8] = {
    {320.0f / 800, 240.0f / 480},   {1.0f, 1.0f},                  {800.0f / 320, 600.0f / 240},
    {160.0f / 1366, 320.0f / 480},  {1366.0f / 320, 480.0f / 160}, {480.0f / 480, 800.0f / 480},
    {272.0f / 1024, 480.0f / 600},  {1024.0f / 376, 768.0f / 960}};

} // namespace fuzz
