// SPDX-License-Identifier: Apache-2.0
// Settling a line onto the middle of a timing edge's row of alternating modules.
#pragma once

#include "lisomat.h"
#include "lisomat_shapes.h"

namespace orlath {

// The angle sweep turns its line about a fixed pivot in steps of about 0.01 radian and scores
// early rotations best; over a long edge of small modules that leaves the far end a module or
// more off the timing row, and on large symbols it can settle several steps off. Among the
// lines whose ends lie near the ends of the swept line or of the parallel guess (near `from`,
// and near the foot of `towards`), this returns the one along the middle of the row: the most
// modules between the first and the last dark one, all of regular length.
// Returns `swept` itself when no nearby line has regular runs.
lisomat::F_LINE FitTimingEdge(const lisomat::IMG& picture, lisomat::F_LINE swept,
                              lisomat::F_LINE parallel, lisomat::C_POINTd from,
                              lisomat::C_POINTd towards);

} // namespace orlath
