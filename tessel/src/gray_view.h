// Gray pictures as the reader sees them: a borrowed view (top row first, any stride) and an
// owned picture for the reader's own reductions. Coordinates are continuous: pixel (x, y)
// covers [x, x + 1) x [y, y + 1), so its centre lies at (x + 0.5, y + 0.5).
#pragma once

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
    double Sample(double x, double y) const;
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
