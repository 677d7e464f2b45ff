// SPDX-License-Identifier: Apache-2.0
// Rounding, lines and intersections used by every stage of the picture search.
#include <cmath>

#include "code_search.h"

namespace quendil {

int RoundHalfDown(double value) {
    const double truncated = std::trunc(value);
    const int t = static_cast<int>(truncated);
    return value > truncated + 0.5 ? t + 1 : t;
}

F_LINE LineThrough(double x1, double y1, double x2, double y2) {
    F_LINE line{};
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    if (std::fabs(dx) >= std::fabs(dy)) {
        line.Type = 1;
        line.K = dx == 0 ? 0 : dy / dx;
        line.B = y1 - line.K * x1;
    } else {
        line.Type = 2;
        line.K = dx / dy;
        line.B = x1 - line.K * y1;
    }
    return line;
}

int CrossLines(const F_LINE& a, const F_LINE& b, double* x, double* y) {
    constexpr double kParallel = 0.0001;
    const double k1 = a.K, k2 = b.K, m1 = a.B, m2 = b.B;
    if (a.Type == b.Type) {
        if (std::fabs(k1 - k2) < kParallel)
            return 1;
        const double t = (m2 - m1) / (k1 - k2);
        const double v = m1 + k1 * t;
        if (a.Type == 1) {
            *x = t;
            *y = v;
        } else {
            *y = t;
            *x = v;
        }
        return 0;
    }
    if (std::fabs(1 - k1 * k2) < kParallel)
        return 1;
    if (a.Type == 1) { // a: y = k1 x + m1, b: x = k2 y + m2
        *y = (m1 + k1 * m2) / (1 - k1 * k2);
        *x = m2 + k2 * *y;
    } else { // a: x = k1 y + m1, b: y = k2 x + m2
        *x = (m1 + k1 * m2) / (1 - k1 * k2);
        *y = m2 + k2 * *x;
    }
    return 0;
}

} // namespace quendil
