// SPDX-License-Identifier: Apache-2.0
// Mode message and data codewords as this module reads them, through the Aztec library: the
// mode message's fields, the codeword sizes up to 22 layers, and corrections by `coders`
// within half the check words (ISO/IEC 24778, 7.2 and 7.3).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "aztec.h"

namespace brisol {

struct ModeMessage {
    int layers = 0;        // 1..32 full-range, 1..4 compact
    int dataCodewords = 0; // 1..2048 full-range, 1..64 compact
};

// Decodes the mode-message bits (40 full-range, 28 compact, ring order) after correcting
// them over GF(16); nothing when they cannot be corrected or are too few.
inline std::optional<ModeMessage> DecodeModeMessage(std::span<const uint8_t> bits, bool compact) {
    const auto m = aztec::DecodeModeMessage(bits, compact);
    if (!m)
        return std::nullopt;
    return ModeMessage{m->shape.layers, m->dataCodewords};
}

// Bits per codeword for a symbol of this many layers: 6 for 1-2, 8 for 3-8, 10 for 9-22;
// 0 beyond, where this module reads no codewords.
inline int CodewordSize(int layers) {
    return layers >= 1 && layers <= 22 ? aztec::CodewordSize({false, layers}) : 0;
}

using aztec::AssembleCodewords;

// Corrects the codewords in place (d data codewords first, the rest check words). False
// when the word cannot be corrected or the word size is not one this module reads.
inline bool CorrectCodewords(std::vector<unsigned>& codewords, int d, int w) {
    return (w == 6 || w == 8 || w == 10) && aztec::CorrectCodewords(codewords, d, w) >= 0;
}

} // namespace brisol
