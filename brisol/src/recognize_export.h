// SPDX-License-Identifier: Apache-2.0
// The body of Recognize and RecognizeEx, which the two Aztec modules export with their own
// reading range (exports/brisol_1.cpp, exports/brisol_2.cpp).
#pragma once

#include "lisomat.h"
#include "module_contract.h"

namespace brisol {

// Takes the caller's picture over and releases it on every path. On success writes the
// corners, the text and, when info is not null, the symbol's facts; returns the result code.
// readsCompact: also read compact symbols when the full-range reading fails.
int RecognizeExported(lisomat::IMG img, int left, int top, int right, int bottom, int* points,
                      char* text, SYMBOL_INFO* info, bool readsCompact);

} // namespace brisol
