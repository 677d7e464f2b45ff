// SPDX-License-Identifier: Apache-2.0
// The text produced by the character decoding: bytes followed by one zero byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace brisol {

// Holds what 11 sampled layers can carry and the terminating zero byte.
inline constexpr int kTextSize = 4004;

struct DecodedText {
    std::array<char, kTextSize> text{};
    int textLength = 0; // bytes written, not counting the zero byte
    int eci = -1;       // the last ECI designator met, -1 for none
    // Every ECI designator in data order, with the text offset from which it applies.
    std::vector<std::pair<int, int>> ecis;
    bool fnc1First = false;            // FLG(0) before any data: GS1 data
    bool readerInitialisation = false; // a symbol that programs the reader
    // Structured append (ISO/IEC 24778, 8): this symbol's place in its sequence, 0 when the
    // message is not part of one; the message id, empty when the header has none.
    int sequencePosition = 0;
    int sequenceCount = 0;
    std::string messageId;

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
        eci = -1;
        ecis.clear();
        fnc1First = false;
        readerInitialisation = false;
        sequencePosition = 0;
        sequenceCount = 0;
        messageId.clear();
    }
};

} // namespace brisol
