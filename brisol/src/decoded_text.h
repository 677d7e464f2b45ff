// SPDX-License-Identifier: Apache-2.0
// The text produced by the character decoding: bytes followed by one zero byte.
#pragma once

#include <array>
#include <cstdint>

#include "symbol_facts.h"

namespace brisol {

// Holds what 11 sampled layers can carry and the terminating zero byte.
inline constexpr int kTextSize = 4004;

struct DecodedText {
    std::array<char, kTextSize> text{};
    int textLength = 0; // bytes written, not counting the zero byte
    // As the Aztec decoder states them, with reader programming from the mode message.
    symbol_facts::SymbolFacts facts;

    // Appends one byte; a full buffer drops it (returns false).
    bool Append(uint8_t byte) {
        if (textLength >= kTextSize - 1)
            return false;
        text[textLength++] = static_cast<char>(byte);
        text[textLength] = '\0';
        return true;
    }
    void Clear() {
        textLength = 0;
        text[0] = '\0';
        facts = {};
    }
};

} // namespace brisol
