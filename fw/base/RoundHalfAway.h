#pragma once
// Rounding of a float to the nearest integer, halves away from zero, in
// single precision as the stored geometry was made: (x * 10 + 5) / 10
// truncated for a positive x, (x * 10 - 5) / 10 for a negative one.
#include <climits>

// The rounded value before it becomes an int.
inline float RoundHalfAwayValue(float x)
{
    if (x > 0.0f)
        return (x * 10.0f + 5.0f) / 10.0f;
    if (x < 0.0f)
        return (x * 10.0f - 5.0f) / 10.0f;
    return 0.0f; // zero, and NaN
}

// True when x rounds to a value an int holds: finite and within range.
inline bool RoundHalfAwayFits(float x)
{
    const float r = RoundHalfAwayValue(x);
    return x == x && r < 2147483648.0f && r >= -2147483648.0f; // x == x: not NaN
}

// A value beyond an int's range gives its nearest end, NaN gives 0: never
// a conversion the language leaves undefined. Callers that must not take
// such a value test RoundHalfAwayFits first.
inline int RoundHalfAway(float x)
{
    const float r = RoundHalfAwayValue(x);
    if (r >= 2147483648.0f)
        return INT_MAX;
    if (r < -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(r);
}
