// SPDX-License-Identifier: Apache-2.0
// Recognize of the brisol module on small arbitrary gray pictures, binarised or not.
#include "fuzz_support.h"
#include "module_contract.h"

MODULE_EXPORT int Recognize(lisomat::IMG picture, int left, int top, int right, int bottom,
                            int* points, char* text);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::RecognizeInput(data, size, Recognize);
    return 0;
}
