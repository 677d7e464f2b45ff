// SPDX-License-Identifier: Apache-2.0
// RecognizeAll of the tessel module: an arbitrary gray picture (size and stride from the
// first bytes), an arbitrary search rectangle, options and result capacity.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "module_contract.h"

MODULE_EXPORT int RecognizeAll(const GRAY_PICTURE* picture, int left, int top, int right,
                               int bottom, const RECOGNIZE_OPTIONS* options, SYMBOL_RESULT* results,
                               int capacity);

namespace {

constexpr size_t kHeader = 12;

int Signed(const uint8_t* p) {
    return static_cast<int8_t>(*p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader)
        return 0;
    const int width = 1 + data[0] % 160;
    const int padding = data[1] % 4;
    const int stride = width + padding;
    const size_t pixels = size - kHeader;
    const int height = std::max<int>(1, static_cast<int>(pixels / static_cast<size_t>(stride)));
    // The picture repeats the bytes when they are too few, so that every size is reachable.
    std::vector<uint8_t> buffer(static_cast<size_t>(stride) * height);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = pixels == 0 ? 255 : data[kHeader + i % pixels];
    const GRAY_PICTURE picture{buffer.data(), width, height, stride};
    // Rectangles reach past the picture on every side.
    const int left = Signed(data + 2), top = Signed(data + 3);
    const int right = width + Signed(data + 4), bottom = height + Signed(data + 5);
    RECOGNIZE_OPTIONS options{sizeof options, data[6] % 4, data[7] % 3 - 1, Signed(data + 8)};
    const int capacity = data[9] % 5;
    std::vector<SYMBOL_RESULT> results(static_cast<size_t>(std::max(capacity, 1)));
    for (SYMBOL_RESULT& r : results) {
        r.Size = data[10] % 2 == 0 ? static_cast<int32_t>(sizeof r)
                                   : static_cast<int32_t>(offsetof(SYMBOL_RESULT, Info));
        r.Info.Size = data[11] % sizeof(SYMBOL_INFO);
    }
    const int count =
        RecognizeAll(&picture, left, top, right, bottom, data[10] % 3 == 2 ? nullptr : &options,
                     results.data(), capacity);
    for (int i = 0; i < count; ++i)
        if (results[static_cast<size_t>(i)].TextLength >= contract::kResultTextSize)
            __builtin_trap();
    return 0;
}
