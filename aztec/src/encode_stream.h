// SPDX-License-Identifier: Apache-2.0
// The encoder's stream with the mode it ends in, for the symbol choice.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace aztec {

struct EncodedStream {
    std::vector<uint8_t> bits;
    int finalMode = 0; // 0 Upper, 1 Lower, 2 Mixed, 3 Punct, 4 Digit
};

EncodedStream EncodeStream(std::span<const uint8_t> data, int eci, bool gs1);

// The fill of the last codeword is ones (7.3.1.2). Ten or more of them in Upper, Lower or
// Mixed mode read as B/S with a 5-bit length of 31, and some readers then produce 31 bytes
// past the end of the data; a latch ahead of such fill makes it read as a shift or a latch.
void AvoidLongFill(std::vector<uint8_t>& bits, int finalMode, int w);

} // namespace aztec
