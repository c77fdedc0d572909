// Computed values (prices, scaled keys, positions from data) brought into
// int ranges without the undefined conversion of an out-of-range float.
#pragma once

#include <climits>

// v truncated toward zero into the int range; NaN gives 0.
inline int SaturateToInt(double v)
{
    if (v != v) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

// How far from the origin a screen coordinate made from data may lie. A
// figure whose point is farther away is drawn towards this point instead:
// far outside any window, yet small enough that sums and differences of a few
// coordinates, the boxes made from them and the painter's fixed-point
// arithmetic stay exact in an int.
constexpr int SCREEN_COORD_LIMIT = 1 << 22;

// A screen coordinate from a computed position: truncated toward zero and
// held within SCREEN_COORD_LIMIT of the origin; NaN gives 0.
inline int ToScreenCoord(double v)
{
    if (v != v) return 0;
    if (v >= SCREEN_COORD_LIMIT) return SCREEN_COORD_LIMIT;
    if (v <= -SCREEN_COORD_LIMIT) return -SCREEN_COORD_LIMIT;
    return static_cast<int>(v);
}
