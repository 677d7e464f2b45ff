// SPDX-License-Identifier: Apache-2.0
// The clean-picture reader: an upright symbol whose modules are squares of a whole number of
// pixels, as the encoder draws it. No finder search: the bounding box of the black pixels,
// exact run lengths along the timing edges and one pixel per module.
#pragma once

#include "lisomat.h"

namespace quendil {

inline constexpr int kCleanGridSide = 144;

struct CLEAN_GRID {
    int Cells[kCleanGridSide * kCleanGridSide] = {}; // row 0 at the top of the symbol
    int Columns = 0;
    int Rows = 0;
};

inline constexpr int kCleanGridDump = 0x10; // diagnostic: write the grid as text

// Reads the 24-bit working image (byte 0 of each pixel: 0 black, 255 white). False when the
// picture is rejected: no black pixel, a gap in the finder, or unequal timing runs. With
// kCleanGridDump in options the grid read is written to gridDumpName, one line per row.
bool ReadCleanSymbol(const lisomat::IMG& work, CLEAN_GRID& grid, int options = 0,
                     const char* gridDumpName = nullptr);

} // namespace quendil
