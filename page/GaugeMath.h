#pragma once
// Small arithmetic shared by the gauge drawings: the scale angles, the
// value's place on the scale, and integer conversions that stay defined for
// any stored value.
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace gauge {

// Start and end in tenths from a start and a sweep in whole degrees: the
// start at most 3599, the sweep at most 3600 (neither below 0); clockwise
// end = start + sweep, otherwise start - sweep (plus 3600 when negative),
// with 3600 added to the start when the end is then not below it.
struct ScaleAngles {
    int start = 0;
    int end = 0;
};

inline ScaleAngles MakeScaleAngles(int startDegrees, int sweepDegrees, bool clockwise)
{
    const int64_t start = std::clamp<int64_t>(int64_t(startDegrees) * 10, 0, 3599);
    const int64_t sweep = std::clamp<int64_t>(int64_t(sweepDegrees) * 10, 0, 3600);
    ScaleAngles a;
    a.start = int(start);
    if (clockwise) {
        a.end = int(start + sweep);
        return a;
    }
    int64_t end = start - sweep;
    if (end < 0)
        end += 3600;
    if (end >= start)
        a.start += 3600;
    a.end = int(end);
    return a;
}

// The value's offset from the minimum and the range (low 32 bits of
// maximum - minimum, 1 when not above 0); the offset is held within 0 ..
// range so that products with angles cannot overflow.
struct ValuePlace {
    int64_t offset = 0;
    int64_t range = 1;
};

inline ValuePlace MakeValuePlace(int64_t value, int64_t minimum, int64_t maximum)
{
    ValuePlace p;
    const int32_t range = int32_t(uint32_t(uint64_t(maximum) - uint64_t(minimum)));
    p.range = range > 0 ? range : 1;
    const int64_t offset = int64_t(uint64_t(value) - uint64_t(minimum));
    p.offset = std::clamp<int64_t>(offset, 0, p.range);
    return p;
}

// The value clamped to minimum .. maximum (below the minimum first).
inline int64_t ClampValue(int64_t value, int64_t minimum, int64_t maximum)
{
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return value;
}

// Truncation towards zero into an int; values beyond int saturate and a
// NaN gives `fallback`.
inline int TruncToInt(double v, int fallback = 0)
{
    if (std::isnan(v))
        return fallback;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

inline int Clamp16(int64_t v) { return int(std::clamp<int64_t>(v, 0, 0xFFFF)); }

inline bool IsSet(const QString& name) { return !name.isEmpty() && name != QStringLiteral("None"); }

} // namespace gauge
