// Mode message and data codewords: packing sampled modules into words and correcting them
// with the Reed-Solomon codec of `coders` (ISO/IEC 24778, 7.2 and 7.4).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brisol {

struct ModeMessage {
    int layers = 0;        // 1..32 full-range, 1..4 compact
    int dataCodewords = 0; // 1..2048 full-range, 1..64 compact
};

// Decodes the mode-message bits (40 full-range, 28 compact, ring order) after correcting
// them over GF(16); nothing when they cannot be corrected or are too few.
std::optional<ModeMessage> DecodeModeMessage(std::span<const uint8_t> bits, bool compact);

// Bits per codeword for a symbol of this many layers: 6 for 1-2, 8 for 3-8, 10 for 9-22;
// 0 when no codeword size applies.
int CodewordSize(int layers);

// Forms bitCount / w codewords from the module bit buffer: codeword c takes the bits at
// n*w - 1 - c*w down to n*w - w - c*w, most significant first (the buffer runs from the
// innermost layer outward; the codewords from the outermost inward).
std::vector<unsigned> AssembleCodewords(std::span<const uint8_t> bits, int w);

// Corrects the codewords in place (d data codewords first, the rest check words). False
// when the word cannot be corrected or no codec exists for these sizes.
bool CorrectCodewords(std::vector<unsigned>& codewords, int d, int w);

} // namespace brisol
