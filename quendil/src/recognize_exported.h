// SPDX-License-Identifier: Apache-2.0
// The body both picture-search exports share (Recognize and RecognizeEx).
#pragma once

#include "lisomat.h"
#include "module_contract.h"

namespace quendil {

// Takes the caller's picture over and releases it on every path. On success writes the
// corners, the text and, when info is not null, the symbol's facts; returns the result code.
int RecognizeExported(lisomat::IMG picture, int* points, char* text, SYMBOL_INFO* info);

} // namespace quendil
