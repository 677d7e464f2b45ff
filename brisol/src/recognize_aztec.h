// SPDX-License-Identifier: Apache-2.0
// The recogniser: one reading of a full-range or compact symbol, and the module's entry
// logic over the shared contour search.
#pragma once

#include "aztec_context.h"

namespace brisol {

// One reading (from the transition points on) in the context's mode; on 0 the context holds
// the text and the corner points.
int RecognizeAztec(AZTEC_CONTEXT& context, const lisomat::tagRECT& rect);

// Marks borders and finds the bullseye contour once, then reads the symbol as full-range and,
// when readsCompact is set and that fails, as compact (the compact result then stands).
int RunRecognition(AZTEC_CONTEXT& context, const lisomat::tagRECT& rect, bool readsCompact);

} // namespace brisol
