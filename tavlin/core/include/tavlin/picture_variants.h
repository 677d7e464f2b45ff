// SPDX-License-Identifier: Apache-2.0
// Pictures derived from a loaded one for the try-harder sweep, and the way back from their
// coordinates to the file's.
#pragma once

#include <array>

#include "tavlin/picture.h"

namespace tavlin {

enum class PictureVariant {
    AsLoaded,
    Inverted, // light-on-dark: every level l becomes 255 - l
    Mirrored, // left and right exchanged: a symbol read through the back of its label
    Framed,   // a small picture enlarged by a whole factor inside a white margin, for
              // symbols printed without their quiet zone or with modules of a pixel or two
};

// value / divisor rounded down (towards minus infinity), for pixel coordinates that may lie
// left of or above a picture; divisor > 0.
inline int FloorDiv(int value, int divisor) {
    const int quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// Whether Framed applies: pictures whose longer side is under this many pixels.
inline constexpr int kFramedBelow = 160;

// A variant's picture with the mapping of its file coordinates (origin top left) back to the
// loaded picture's.
struct VariantPicture {
    Picture24 Picture;
    bool Mirror = false;
    int Factor = 1;
    int Margin = 0;
    int SourceWidth = 0;

    // Corners (x, y pairs) in this picture's file coordinates, to the loaded picture's.
    std::array<int, 8> ToSource(std::array<int, 8> corners) const;
};

VariantPicture MakeVariant(const Picture24& loaded, PictureVariant variant);

} // namespace tavlin
