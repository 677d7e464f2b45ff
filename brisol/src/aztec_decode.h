// SPDX-License-Identifier: Apache-2.0
// Character decoding of corrected Aztec data codewords (ISO/IEC 24778, 7.3).
#pragma once

#include <cstdint>
#include <span>

#include "decoded_text.h"

namespace brisol {

// Decodes the first d codewords of w bits each (6, 8 or 10) into text, which is cleared
// first and always ends in a zero byte. Stuffed bits are removed, incomplete trailing words
// are dropped. FLG(0) gives byte 29 (none in first position); FLG(1..6) reads and records
// an ECI designator without changing the bytes. A structured-append header is taken out of
// the text into its fields. Always returns 0.
int DecodeAztecCodewords(DecodedText& out, int d, uint8_t w, std::span<const unsigned> codewords);

} // namespace brisol
