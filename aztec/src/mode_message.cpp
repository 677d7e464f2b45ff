// SPDX-License-Identifier: Apache-2.0
// The mode message (ISO/IEC 24778, 7.2): layers - 1 and data codewords - 1 (compact 2 + 6
// bits, full-range 5 + 11 bits) in nibbles with Reed-Solomon check nibbles over GF(16)
// (compact 5, full-range 6). A rune (9) carries its value in the compact message's 8 bits,
// with every other bit of the 28 inverted so that no reader takes it for a compact symbol.
#include "aztec.h"

namespace aztec {
namespace {

constexpr int kCompactNibbles = 7, kCompactDataNibbles = 2;
constexpr int kFullNibbles = 10, kFullDataNibbles = 4;

void InvertAlternateBits(std::vector<uint8_t>& bits) {
    for (size_t i = 0; i < bits.size(); i += 2)
        bits[i] ^= 1;
}

// Corrects the nibbles of a message; the value of its data nibbles and the corrections.
std::optional<std::pair<unsigned, int>> CheckNibbles(std::span<const uint8_t> bits, bool compact) {
    const int count = compact ? kCompactNibbles : kFullNibbles;
    const int dataCount = compact ? kCompactDataNibbles : kFullDataNibbles;
    if (static_cast<int>(bits.size()) < count * 4)
        return std::nullopt;
    std::vector<unsigned> nibbles(static_cast<size_t>(count), 0);
    for (int i = 0; i < count * 4; ++i)
        nibbles[i / 4] = (nibbles[i / 4] << 1) | (bits[i] ? 1u : 0u);
    const int corrected = CorrectCodewords(nibbles, dataCount, 4);
    if (corrected < 0)
        return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < dataCount; ++i)
        value = (value << 4) | nibbles[i];
    return std::make_pair(value, corrected);
}

} // namespace

std::vector<uint8_t> EncodeModeMessage(const ModeMessage& message) {
    const bool compact = message.shape.compact;
    unsigned value;
    if (IsRune(message.shape))
        value = static_cast<unsigned>(message.dataCodewords) & 0xFF;
    else if (compact)
        value = unsigned(message.shape.layers - 1) << 6 | unsigned(message.dataCodewords - 1);
    else
        value = unsigned(message.shape.layers - 1) << 11 | unsigned(message.dataCodewords - 1);
    const int dataCount = compact ? kCompactDataNibbles : kFullDataNibbles;
    std::vector<unsigned> nibbles;
    for (int i = dataCount - 1; i >= 0; --i)
        nibbles.push_back(value >> (4 * i) & 15u);
    nibbles = AddCheckWords(nibbles, 4, compact ? kCompactNibbles : kFullNibbles);
    std::vector<uint8_t> bits;
    for (unsigned n : nibbles)
        for (int b = 3; b >= 0; --b)
            bits.push_back(static_cast<uint8_t>(n >> b & 1u));
    if (IsRune(message.shape))
        InvertAlternateBits(bits);
    return bits;
}

std::optional<ModeMessage> DecodeModeMessage(std::span<const uint8_t> bits, bool compact,
                                             bool allowRune) {
    std::optional<ModeMessage> best;
    if (const auto plain = CheckNibbles(bits, compact)) {
        ModeMessage m;
        m.shape.compact = compact;
        m.corrected = plain->second;
        if (compact) {
            m.shape.layers = static_cast<int>(plain->first >> 6) + 1;
            m.dataCodewords = static_cast<int>(plain->first & 63) + 1;
        } else {
            m.shape.layers = static_cast<int>(plain->first >> 11) + 1;
            m.dataCodewords = static_cast<int>(plain->first & 2047) + 1;
        }
        best = m;
    }
    if (compact && allowRune && static_cast<int>(bits.size()) >= kCompactNibbles * 4) {
        std::vector<uint8_t> flipped(bits.begin(), bits.begin() + kCompactNibbles * 4);
        InvertAlternateBits(flipped);
        if (const auto rune = CheckNibbles(flipped, true);
            rune && (!best || rune->second < best->corrected)) {
            ModeMessage m;
            m.shape = {true, 0};
            m.dataCodewords = static_cast<int>(rune->first);
            m.corrected = rune->second;
            best = m;
        }
    }
    return best;
}

} // namespace aztec
