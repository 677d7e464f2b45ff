// SPDX-License-Identifier: Apache-2.0
// The library's rounding (half up for v >= 0, truncation below 0; 0 for NaN; saturating), inline
// for the per-pixel loops; the exported round() is the same function.
#pragma once

#include <climits>
#include <cmath>

namespace lisomat {

inline int RoundHalfUp(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    const int t = static_cast<int>(v);
    return t <= v - 0.5 ? t + 1 : t;
}

} // namespace lisomat
