// SPDX-License-Identifier: Apache-2.0
#include "join_dots.h"

#include <cstddef>
#include <vector>

namespace tessel {
namespace {

// One line of count values (a row or a column, step apart in bits) set to whether any
// (grow) or every (shrink) value within radius of it is dark; outside counts as light when
// growing and as dark when shrinking. A running count over the window keeps it linear.
void FilterLine(uint8_t* line, int count, std::ptrdiff_t step, int radius, bool grow,
                std::vector<uint8_t>& scratch) {
    scratch.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        scratch[static_cast<size_t>(i)] = line[i * step];
    const auto darkAt = [&](int i) {
        if (i < 0 || i >= count)
            return grow ? 0 : 1;
        return scratch[static_cast<size_t>(i)] != 0 ? 1 : 0;
    };
    int dark = 0;
    for (int i = -radius; i <= radius; ++i)
        dark += darkAt(i);
    const int window = 2 * radius + 1;
    for (int i = 0; i < count; ++i) {
        line[i * step] = grow ? (dark > 0 ? 1 : 0) : (dark == window ? 1 : 0);
        dark += darkAt(i + radius + 1) - darkAt(i - radius);
    }
}

// Grows (or shrinks) the dark bits by a square: rows first, then columns.
void FilterSquare(BIT_MATRIX& bits, int radius, bool grow) {
    std::vector<uint8_t> scratch;
    for (int y = 0; y < bits.Height; ++y)
        FilterLine(bits.Bits.data() + static_cast<size_t>(y) * bits.Width, bits.Width, 1, radius,
                   grow, scratch);
    for (int x = 0; x < bits.Width; ++x)
        FilterLine(bits.Bits.data() + x, bits.Height, bits.Width, radius, grow, scratch);
}

} // namespace

BIT_MATRIX JoinDots(const BIT_MATRIX& bits, int radius) {
    BIT_MATRIX joined = bits;
    if (radius <= 0 || bits.Width <= 0 || bits.Height <= 0)
        return joined;
    FilterSquare(joined, radius, true);
    FilterSquare(joined, radius, false);
    return joined;
}

} // namespace tessel
