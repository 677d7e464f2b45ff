// SPDX-License-Identifier: Apache-2.0
// The Aztec character decoder on arbitrary corrected codewords: any word width, any count.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "aztec_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    // Mostly the widths symbols use (6, 8, 10, 12), sometimes any byte.
    const uint8_t widths[] = {6, 8, 10, 12};
    const uint8_t w = (data[0] & 0x80) != 0 ? data[0] & 0x7f : widths[data[0] % 4];
    const int d = static_cast<int16_t>(data[1] | data[2] << 8);
    std::vector<unsigned> codewords;
    for (size_t i = 3; i + 1 < size; i += 2)
        codewords.push_back(data[i] | unsigned(data[i + 1]) << 8);
    static brisol::DecodedText out; // 4 KB: kept off the fuzzer's stack
    if (brisol::DecodeAztecCodewords(out, d, w, codewords) != 0)
        std::abort();
    if (out.textLength < 0 || out.textLength >= brisol::kTextSize ||
        out.text[static_cast<size_t>(out.textLength)] != '\0')
        std::abort();
    return 0;
}
