// SPDX-License-Identifier: Apache-2.0
// A stand-in module that reads every symbol of a picture: two made-up symbols for any picture
// wider than one pixel (the first text holds a NUL byte), "nothing here" for a picture one
// pixel wide, and a crash for a picture one pixel high.
#include <cstddef>
#include <cstring>

#include "module_contract.h"
#include "module_messages.h"

namespace {

constexpr int kNothingHere = 3;
constexpr contract::MessageRow kMessages[] = {
    {kNothingHere, "\xcd\xe8\xf7\xe5\xe3\xee", "Nothing here"}};

volatile int* volatile nowhere = nullptr;

void Fill(SYMBOL_RESULT& result, int index) {
    static const char* const texts[] = {"fir\0st", "second"};
    static const int lengths[] = {6, 6};
    result.Symbology = index == 0 ? contract::kSymbologyDataMatrix : contract::kSymbologyAztec;
    result.TextLength = lengths[index];
    std::memcpy(result.Text, texts[index], static_cast<std::size_t>(lengths[index]));
    result.Text[lengths[index]] = '\0';
    const int left = 10 + 100 * index;
    const int corners[contract::kCornerCount] = {left, 10, left + 40, 10, left + 40, 50, left, 50};
    std::memcpy(result.Points, corners, sizeof corners);
    if (result.Info.Size >= static_cast<int32_t>(sizeof(SYMBOL_INFO))) {
        result.Info.TextLength = lengths[index];
        std::memcpy(result.Info.Symbology, index == 0 ? "]d1" : "]z0", 4);
    }
}

} // namespace

MODULE_EXPORT int Version() {
    return 1;
}

MODULE_EXPORT void ErrorsInfo(int code, int language, char* message) {
    contract::WriteMessage(kMessages, code, language, message);
}

MODULE_EXPORT int RecognizeAll(const GRAY_PICTURE* picture, int, int, int, int,
                               const RECOGNIZE_OPTIONS*, SYMBOL_RESULT* results, int capacity) {
    if (picture->Height == 1)
        return *nowhere;
    if (picture->Width == 1)
        return -kNothingHere;
    // Records are results[0].Size bytes apart: the caller's record may be larger than ours.
    const std::size_t stride = static_cast<std::size_t>(results[0].Size);
    int count = 0;
    for (; count < 2 && count < capacity; ++count)
        Fill(*reinterpret_cast<SYMBOL_RESULT*>(reinterpret_cast<char*>(results) + count * stride),
             count);
    return count;
}
