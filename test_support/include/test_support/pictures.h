// SPDX-License-Identifier: Apache-2.0
// Pictures for the readers' tests: symbols drawn from module matrices or read from files,
// turned and mirrored, then prepared the way the program prepares a picture (gray, fixed
// threshold, bottom row first, in a buffer of the image library's heap).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lisomat.h"

namespace test_support {

// Track-bar position 12, the program's default: threshold level 10 x 12 + 3.
inline constexpr unsigned char kProgramThreshold = 123;

// A gray picture as people look at it: row 0 at the top.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    Raster() = default;
    Raster(int w, int h, unsigned char fill)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    unsigned char& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    unsigned char at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A module matrix (rows x columns bytes, row 0 at the top, non-zero dark) drawn with
// moduleSize pixels a module and quietModules light modules around it.
Raster DrawModules(std::span<const uint8_t> dark, int columns, int rows, int moduleSize,
                   int quietModules);

// Turned clockwise by quarterTurns x 90 degrees.
Raster TurnQuarters(const Raster& in, int quarterTurns);
Raster MirrorLeftRight(const Raster& in);
// Turned by any angle about the centre onto a larger white canvas, each pixel the mean of
// 4 x 4 samples (gray edges, as a camera or scanner gives).
Raster TurnDegrees(const Raster& in, double degrees);

// A picture file as a gray raster (through the image library's loader), or an empty one.
Raster LoadRaster(const std::string& path);

// The prepared picture handed to Recognize: a library-owned gray buffer, bottom row first,
// thresholded at level over the whole picture; optionally enlarged by 2 first, as the
// program's zoom setting does.
lisomat::IMG Prepare(const Raster& r, unsigned char level = kProgramThreshold, bool zoom = false);

// A library-owned gray copy of a raster, not thresholded (Valid 1, Gray 1, bottom row first).
lisomat::IMG LibraryCopy(const Raster& r);

} // namespace test_support
