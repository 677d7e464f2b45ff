// SPDX-License-Identifier: Apache-2.0
// First stage of recognition: the bullseye, its reference square, the four orientation
// blocks and the symbol's own corner order.
#pragma once

#include <array>

#include "aztec_context.h"

namespace brisol {

// Corner records in the symbol's own order: [0] top-left (4 dark cells), [1] top-right (3),
// [2] bottom-right (2), [3] bottom-left (1). Side j runs from record j to record j + 1.
using OrientedCorners = std::array<CornerRecord, 4>;

// Marks borders inside the rectangle and traces the contours of the marked pixels; keeps
// the deepest contour in the context. kNoCentre when it is shallower than minLevel, shared
// by several contours, or nothing was traced.
int FindBullseyeContours(AZTEC_CONTEXT& context, const lisomat::tagRECT& rect, int minLevel);

// From the deepest contour to the oriented corner records (codes 2 to 6).
int FindOrientation(AZTEC_CONTEXT& context, const lisomat::tagRECT& rect,
                    OrientedCorners& oriented);

} // namespace brisol
