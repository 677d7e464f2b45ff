// SPDX-License-Identifier: Apache-2.0
// Aztec bullseye finding (ISO/IEC 24778, 6.2): the concentric square rings found by their
// run lengths along the rows of a binarisation and confirmed along the column and both
// diagonals through the centre.
#pragma once

#include <vector>

#include "binarise.h"
#include "geometry.h"

namespace tessel {

// A bullseye candidate in working-picture pixels: its centre, the module size seen along
// the row that found it, and how unevenly the runs across its rings fall (0: all equal).
struct AZ_CANDIDATE {
    POINT Centre;
    double Module = 0;
    double Spread = 0;
};

// Centres whose rows, columns and diagonals cross the bullseye's rings in equal runs.
std::vector<AZ_CANDIDATE> FindBullseyes(const BIT_MATRIX& bits);

} // namespace tessel
