// SPDX-License-Identifier: Apache-2.0
// The ECC200 data decoder on arbitrary codeword streams.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ecc200.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > ecc200::kMaxTotalCodewords)
        return 0;
    const ecc200::DECODED_DATA decoded = ecc200::DecodeCodewords(std::span(data, size));
    // A text of exactly kTextFieldSize - 1 bytes passes, leaving one byte for the closing NUL.
    if (decoded.Ok() && decoded.Text.size() > ecc200::kTextFieldSize - 1)
        std::abort();
    // Checked after failed decodes and empty input too, so LastMode must be in range on every
    // return.
    if (decoded.LastMode < ecc200::kModeAscii || decoded.LastMode > ecc200::kModeBase256)
        std::abort();
    return 0;
}
