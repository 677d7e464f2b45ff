// SPDX-License-Identifier: Apache-2.0
// Character decoding through the Aztec library's lenient reading: a stream cut inside a
// binary run or a flag keeps the text before it; the text is bounded by the module's buffer.
#include "aztec_decode.h"

#include <utility>

#include "aztec.h"

namespace brisol {

int DecodeAztecCodewords(DecodedText& out, int d, uint8_t w, std::span<const unsigned> codewords) {
    out.Clear();
    aztec::DecodedData data;
    aztec::DecodeCodewords(codewords, d, w, aztec::Reading::Lenient, data);
    for (char c : data.bytes)
        if (!out.Append(static_cast<uint8_t>(c)))
            break;
    out.facts = std::move(data.facts);
    return 0;
}

} // namespace brisol
