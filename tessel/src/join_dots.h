// SPDX-License-Identifier: Apache-2.0
// Dot-printed and dot-peened symbols draw each dark module as a round dot with light gaps
// around it: no finder leg is one region and no side one edge. Closing the binarisation (dark
// grown, then shrunk back) joins neighbouring dots into the solid shapes the finders expect,
// while the outer edges stay where the dots' outer edges were.
#pragma once

#include "binarise.h"

namespace tessel {

// The bits closed by a square of (2 radius + 1) pixels a side: light gaps up to 2 radius
// pixels wide between dark pixels become dark. Outside the matrix counts as dark while
// shrinking, so that a symbol touching the picture's edge keeps its border there.
BIT_MATRIX JoinDots(const BIT_MATRIX& bits, int radius);

} // namespace tessel
