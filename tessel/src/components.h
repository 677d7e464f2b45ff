// SPDX-License-Identifier: Apache-2.0
// Dark regions of a bit matrix, 8-connected, found from the runs of each row. Each region
// keeps the outer ends of its rows, which is all the finders need for its convex outline.
#pragma once

#include <vector>

#include "binarise.h"

namespace tessel {

struct ROW_EXTENT {
    int Y;
    int Left;  // first dark pixel of the region in row Y
    int Right; // last dark pixel
};

struct COMPONENT {
    int MinX = 0, MinY = 0, MaxX = 0, MaxY = 0; // bounding box, inclusive
    int Area = 0;                               // dark pixels
    std::vector<ROW_EXTENT> Rows;               // ascending Y

    int BoxWidth() const { return MaxX - MinX + 1; }
    int BoxHeight() const { return MaxY - MinY + 1; }
};

// Regions whose bounding box is at least minSide pixels both ways, largest box first.
std::vector<COMPONENT> FindComponents(const BIT_MATRIX& bits, int minSide);

} // namespace tessel
