// SPDX-License-Identifier: Apache-2.0
// RecognizeEx: Recognize that also reports the symbol's facts (GS1, ECI, structured append,
// macros, reader programming, symbology identifier) in the caller's SYMBOL_INFO. The search
// rectangle is ignored, as in Recognize.
#include "module_contract.h"
#include "recognize_exported.h"

MODULE_EXPORT int RecognizeEx(lisomat::IMG picture, int /*left*/, int /*top*/, int /*right*/,
                              int /*bottom*/, int* points, char* text, SYMBOL_INFO* info) {
    return quendil::RecognizeExported(picture, points, text, info);
}
