// SPDX-License-Identifier: Apache-2.0
// Small geometric helpers over the image library's lines and points.
#pragma once

#include <cmath>
#include <optional>

#include "lisomat.h"

namespace brisol {

inline bool IsFinite(lisomat::C_POINTd p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Finite and small enough to round to whole pixels without overflow.
inline bool IsPixelRange(lisomat::C_POINTd p) {
    constexpr double kLimit = 1e7;
    return IsFinite(p) && std::abs(p.x) < kLimit && std::abs(p.y) < kLimit;
}

inline bool IsUsable(const lisomat::F_LINE& l) {
    return (l.Type == 1 || l.Type == 2) && std::isfinite(l.K) && std::isfinite(l.B);
}

// The crossing of two lines; nothing for (nearly) parallel or unusable lines.
inline std::optional<lisomat::C_POINTd> Cross(const lisomat::F_LINE& a, const lisomat::F_LINE& b) {
    if (!IsUsable(a) || !IsUsable(b))
        return std::nullopt;
    lisomat::C_POINTd p;
    if (lisomat::Intersection(a, b, &p.x, &p.y) != 0 || !IsFinite(p))
        return std::nullopt;
    return p;
}

inline double Distance(lisomat::C_POINTd a, lisomat::C_POINTd b) {
    return lisomat::LengthLine(a.x, a.y, b.x, b.y);
}

// a + (b - a) * f
inline lisomat::C_POINTd Along(lisomat::C_POINTd a, lisomat::C_POINTd b, double f) {
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

// True when the point lies at least `margin` pixels inside the picture.
inline bool InsidePicture(const lisomat::IMG& img, lisomat::C_POINTd p, double margin = 0) {
    return IsFinite(p) && p.x >= margin && p.y >= margin && p.x <= img.Width - 1 - margin &&
           p.y <= img.Height - 1 - margin;
}

} // namespace brisol
