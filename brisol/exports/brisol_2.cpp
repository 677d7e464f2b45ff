// SPDX-License-Identifier: Apache-2.0
// brisol_2: Aztec reading of full-range and compact symbols. The only part of the module
// that differs from its sibling; the rest is brisol's shared object library.
#include "module_contract.h"
#include "module_messages.h"
#include "recognize_export.h"

namespace {
constexpr bool kReadsCompact = true;
} // namespace

MODULE_EXPORT void Info(char* description) {
    contract::WriteText(
        description, contract::kMessageSize,
        "Library for reading Aztec codes. Standart Code 1-11 Layers. Support Small Aztec. "
        "No Decode mode. No Encode mode. No support FNC1.");
}

MODULE_EXPORT int Recognize(lisomat::IMG img, int left, int top, int right, int bottom, int* points,
                            char* text) {
    return brisol::RecognizeExported(img, left, top, right, bottom, points, text, nullptr,
                                     kReadsCompact);
}

// Recognize that also reports the symbol's facts (text length, GS1, ECIs, structured append,
// symbology identifier) in the caller's SYMBOL_INFO.
MODULE_EXPORT int RecognizeEx(lisomat::IMG img, int left, int top, int right, int bottom,
                              int* points, char* text, SYMBOL_INFO* info) {
    return brisol::RecognizeExported(img, left, top, right, bottom, points, text, info,
                                     kReadsCompact);
}
