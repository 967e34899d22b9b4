#pragma once
// The version stamps of project files and what a file of each stamp holds.
// A stamp is a release number of the early programs (below 1000) or
// year x 1000 + n (2017xxx, 2018xxx); this program writes 2018941.
#include <cstdint>

namespace stamp {

constexpr uint32_t kCurrent = 2018941;

constexpr uint32_t Year(uint32_t v) { return v / 1000; }
constexpr uint32_t Release(uint32_t v) { return v % 1000; }

// Rotation and product name are stored (else the rotation follows from the
// screen's shape).
constexpr bool HasStoredRotation(uint32_t v)
{
    return (Year(v) == 2018 && Release(v) >= 930) || (Year(v) == 2017 && Release(v) >= 179);
}
constexpr bool HasIconLibraries(uint32_t v) { return v >= 2018936 || (v >= 2017169 && v <= 2018000); }
constexpr bool HasGlobalPages(uint32_t v) { return v >= 2018904; }

// Newer than this program: a stamp beyond its own, or one of 2017 beyond
// the last release of that year.
constexpr bool IsNewerThanProgram(uint32_t v) { return v > kCurrent || (Year(v) == 2017 && Release(v) > 184); }
// A release number of the early scheme that no program of this line reads.
constexpr bool IsUnsupportedRelease(uint32_t v)
{
    return Year(v) < 2017 && (Release(v) > 465 || (Release(v) / 100 == 3 && Release(v) % 100 >= 40));
}
constexpr bool IsReadable(uint32_t v) { return !IsNewerThanProgram(v) && !IsUnsupportedRelease(v); }

} // namespace stamp
