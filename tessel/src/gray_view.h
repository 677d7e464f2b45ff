// SPDX-License-Identifier: Apache-2.0
// Gray pictures as the reader sees them: a borrowed view (top row first, any stride) and an
// owned picture for the reader's own reductions. Coordinates are continuous: pixel (x, y)
// covers [x, x + 1) x [y, y + 1), so its centre lies at (x + 0.5, y + 0.5).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessel {

struct GRAY_VIEW {
    const uint8_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    int Stride = 0; // bytes from one row to the next

    bool Empty() const { return Pixels == nullptr || Width <= 0 || Height <= 0; }
    uint8_t At(int x, int y) const { return Pixels[static_cast<std::ptrdiff_t>(y) * Stride + x]; }
    // The sub-rectangle [left, right) x [top, bottom), clipped to the picture.
    GRAY_VIEW Window(int left, int top, int right, int bottom) const;
    // Bilinear interpolation at a continuous point; outside points take the nearest edge.
    // Inline: the finders call it for every module of every trial placement.
    double Sample(double x, double y) const {
        const double fx = std::clamp(x - 0.5, 0.0, Width - 1.0);
        const double fy = std::clamp(y - 0.5, 0.0, Height - 1.0);
        const int x0 = static_cast<int>(fx);
        const int y0 = static_cast<int>(fy);
        const int x1 = std::min(x0 + 1, Width - 1);
        const uint8_t* row0 = Pixels + static_cast<std::ptrdiff_t>(y0) * Stride;
        const uint8_t* row1 = y0 + 1 < Height ? row0 + Stride : row0;
        const double ax = fx - x0;
        const double ay = fy - y0;
        const double top = row0[x0] + ax * (row0[x1] - row0[x0]);
        const double bottom = row1[x0] + ax * (row1[x1] - row1[x0]);
        return top + ay * (bottom - top);
    }
};

struct GRAY_IMAGE {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;

    GRAY_VIEW View() const { return {Pixels.data(), Width, Height, Width}; }
};

// Every factor x factor block averaged into one pixel (the last partial blocks dropped).
GRAY_IMAGE Downscale(const GRAY_VIEW& source, int factor);

} // namespace tessel
