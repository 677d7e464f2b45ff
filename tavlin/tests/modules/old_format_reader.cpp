// SPDX-License-Identifier: Apache-2.0
// A module of the old picture format: it declares OldFormat and reads the captured 24-bit
// picture, which it must not release.
#include <cstdio>

#include "module_contract.h"

extern "C" {
__attribute__((visibility("default"))) int OldFormat = 1;
}

MODULE_EXPORT int Version() {
    return 500;
}

MODULE_EXPORT int Recognize(lisomat::IMG picture, int left, int top, int right, int bottom, int*,
                            char* text) {
    std::snprintf(text, contract::kRecognizeTextSize, "%dx%d gray=%d roi=%d,%d,%d,%d",
                  picture.Width, picture.Height, picture.Gray, left, top, right, bottom);
    return 0;
}
