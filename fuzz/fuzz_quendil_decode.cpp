// SPDX-License-Identifier: Apache-2.0
// Decode of the Data Matrix module (clean symbol pictures) on small arbitrary gray pictures.
#include "fuzz_support.h"
#include "module_contract.h"

MODULE_EXPORT int Decode(lisomat::IMG picture, char* text);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::PictureCall call;
    if (!fuzzing::MakePictureCall(data, size, call))
        return 0;
    std::vector<char> text(contract::kDecodeTextSize, 'x');
    const int result = Decode(call.Picture, text.data());
    if (result < -1 || result >= contract::kEncodeErrorBase)
        std::abort();
    if (result == contract::kSuccess)
        fuzzing::CheckText(text.data(), contract::kDecodeTextSize);
    return 0;
}
