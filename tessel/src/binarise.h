// SPDX-License-Identifier: Apache-2.0
// Binarisation of a gray view into a bit matrix (1 dark, 0 light).
//
// The local binariser thresholds every block at the middle of the darkest and lightest levels
// of the blocks around it, so uneven light and low contrast keep their edges; a neighbourhood
// without contrast is light. The global binariser is the fallback for symbols whose modules
// are larger than that neighbourhood.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gray_view.h"

namespace tessel {

struct BIT_MATRIX {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Bits; // row-major, 1 dark

    BIT_MATRIX() = default;
    BIT_MATRIX(int width, int height)
        : Width(width), Height(height), Bits(static_cast<size_t>(width) * height, 0) {}
    bool Dark(int x, int y) const {
        return x >= 0 && y >= 0 && x < Width && y < Height &&
               Bits[static_cast<size_t>(y) * Width + x] != 0;
    }
    // The pixel holding a continuous point; outside the matrix is light.
    bool DarkAt(double x, double y) const {
        return x >= 0 && y >= 0 && Dark(static_cast<int>(x), static_cast<int>(y));
    }
};

// Scanning a row of bits for the next change, eight pixels a step where they all agree
// (picture rows are mostly long runs). The first x from `from` on whose bit is set (dark) or
// clear (light); width when there is none.
inline int NextDark(const uint8_t* row, int from, int width) {
    int x = from;
    for (; x + 8 <= width; x += 8) {
        uint64_t word;
        std::memcpy(&word, row + x, 8);
        if (word != 0)
            break;
    }
    while (x < width && row[x] == 0)
        ++x;
    return x;
}
inline int NextLight(const uint8_t* row, int from, int width) {
    constexpr uint64_t kLow = 0x0101010101010101u, kHigh = 0x8080808080808080u;
    int x = from;
    for (; x + 8 <= width; x += 8) {
        uint64_t word;
        std::memcpy(&word, row + x, 8);
        if (((word - kLow) & ~word & kHigh) != 0) // some byte is zero
            break;
    }
    while (x < width && row[x] != 0)
        ++x;
    return x;
}

struct LOCAL_THRESHOLD_OPTIONS {
    int BlockSize = 8;    // pixels per block side
    int Reach = 2;        // blocks on each side that join the neighbourhood (5 x 5 blocks)
    int MinContrast = 20; // a neighbourhood with less spread between its levels is light
};

// Light on dark: the lighter pixels become the dark bits (a flat neighbourhood stays 0).
enum class Polarity { DarkOnLight, LightOnDark };

BIT_MATRIX BinariseLocal(const GRAY_VIEW& picture, const LOCAL_THRESHOLD_OPTIONS& options,
                         Polarity polarity);
// One threshold for the whole picture, between its two histogram classes (Otsu's criterion).
BIT_MATRIX BinariseGlobal(const GRAY_VIEW& picture, Polarity polarity);
// The threshold BinariseGlobal uses.
int GlobalThreshold(const GRAY_VIEW& picture);
// BinariseGlobal with the threshold given: the caller finds it once for both polarities.
BIT_MATRIX BinariseAt(const GRAY_VIEW& picture, int threshold, Polarity polarity);

} // namespace tessel
