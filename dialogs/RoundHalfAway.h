#pragma once
// Rounding of a float to the nearest integer, halves away from zero, in
// single precision as the stored geometry was made: (x * 10 + 5) / 10
// truncated for a positive x, (x * 10 - 5) / 10 for a negative one.
inline int RoundHalfAway(float x)
{
    if (x > 0.0f)
        return static_cast<int>((x * 10.0f + 5.0f) / 10.0f);
    if (x < 0.0f)
        return static_cast<int>((x * 10.0f - 5.0f) / 10.0f);
    return 0;
}
