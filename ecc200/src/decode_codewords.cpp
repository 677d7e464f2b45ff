// SPDX-License-Identifier: Apache-2.0
// DecodeCodewords: data codewords to bytes in the ECC200 encodation schemes (ISO/IEC 16022,
// 5.2 and 5.6): ASCII with digit pairs and upper shift, C40, TEXT, X12, EDIFACT, Base256.
// One function per scheme, all working on one small state record; the function codewords
// are in function_codewords.cpp.
#include <array>

#include "decoder_state.h"

namespace ecc200 {
namespace {

constexpr uint8_t kPad = 129;
constexpr uint8_t kLatchC40 = 230;
constexpr uint8_t kLatchBase256 = 231;
constexpr uint8_t kUpperShift = 235;
constexpr uint8_t kLatchX12 = 238;
constexpr uint8_t kLatchText = 239;
constexpr uint8_t kLatchEdifact = 240;
constexpr uint8_t kUnlatch = 254;
constexpr int kEdifactUnlatch = 31;

bool ApplyLatch(DecoderState& s, uint8_t c) {
    switch (c) {
    case kLatchC40:
        s.Latch(kModeC40);
        return true;
    case kLatchText:
        s.Latch(kModeText);
        return true;
    case kLatchX12:
        s.Latch(kModeX12);
        return true;
    case kLatchEdifact:
        s.Latch(kModeEdifact);
        return true;
    case kLatchBase256:
        s.Latch(kModeBase256);
        return true;
    case kUpperShift:
        // ISO/IEC 16022, 5.2.4.2: the next codeword is an ASCII value (1..128) and stands for
        // that value + 127. Anything else after 235 names no character: the symbol is refused
        // rather than a byte invented for it.
        if (s.Remaining() > 0) {
            const uint8_t shifted = s.codewords[s.position++];
            if (shifted < 1 || shifted > 128) {
                s.Fail(DataFailure::InvalidCodeword);
                return true;
            }
            s.Emit(shifted + 127);
        }
        return true;
    default:
        return false;
    }
}

void DecodeAsciiStep(DecoderState& s) {
    const uint8_t c = s.codewords[s.position++];
    if (s.after254) {
        // Tolerated for symbols that unlatch in ASCII: only a latch continues the data.
        s.after254 = false;
        if (!ApplyLatch(s, c))
            s.stopped = true;
        return;
    }
    if (c == 0)
        // ISO/IEC 16022, Table 2: codeword 0 is not used. A blank data region reads as all
        // zeros, which Reed-Solomon accepts as a codeword; it must not become a text.
        s.Fail(DataFailure::InvalidCodeword);
    else if (c <= 128)
        s.Emit(c - 1);
    else if (c == kPad)
        s.stopped = true;
    else if (c <= 229) {
        s.Emit('0' + (c - 130) / 10);
        s.Emit('0' + (c - 130) % 10);
    } else if (c == kUnlatch)
        s.after254 = true;
    else if (!ApplyLatch(s, c))
        DecodeFunctionCodeword(s, c);
}

// Reads a C40/TEXT/X12 pair into three values; false (back to ASCII) at an unlatch or when
// fewer than two codewords remain (the implied unlatch at the end of the data).
bool ReadTriple(DecoderState& s, std::array<int, 3>& values) {
    if (s.Remaining() < 2 || s.codewords[s.position] == kUnlatch) {
        if (s.Remaining() > 0 && s.codewords[s.position] == kUnlatch)
            ++s.position;
        s.EnterAscii();
        return false;
    }
    const int v = s.codewords[s.position] * 256 + s.codewords[s.position + 1] - 1;
    s.position += 2;
    if (v < 0) {
        s.Fail(DataFailure::InvalidCodeword);
        return false;
    }
    values = {v / 1600, (v / 40) % 40, v % 40};
    return true;
}

void EmitShifted(DecoderState& s, int byte) {
    if (s.upperShift) {
        byte += 128;
        s.upperShift = false;
    }
    s.Emit(byte);
}

void DecodeShiftTwo(DecoderState& s, int value) {
    if (value <= 14)
        EmitShifted(s, value + 33);
    else if (value <= 21)
        EmitShifted(s, value + 43);
    else if (value <= 26)
        EmitShifted(s, value + 69);
    else if (value == 27)
        DecodeC40TextFnc1(s);
    else if (value == 30)
        s.upperShift = true;
    // 28, 29 and 31..39 carry nothing.
}

void DecodeC40TextValue(DecoderState& s, int value, bool text) {
    const int set = s.shiftSet;
    s.shiftSet = 0;
    if (set == 1)
        EmitShifted(s, value);
    else if (set == 2)
        DecodeShiftTwo(s, value);
    else if (set == 3) {
        if (text && value == 0)
            EmitShifted(s, 96);
        else if (text && value <= 26)
            EmitShifted(s, value + 64);
        else
            EmitShifted(s, value + 96);
    } else if (value <= 2)
        s.shiftSet = value + 1;
    else if (value == 3)
        EmitShifted(s, ' ');
    else if (value <= 13)
        EmitShifted(s, value + 44);
    else if (value <= 39)
        EmitShifted(s, text ? value + 83 : value + 51);
    // 40 can only be a first value from an out-of-range pair and carries nothing.
}

void DecodeC40TextPair(DecoderState& s) {
    std::array<int, 3> values{};
    if (!ReadTriple(s, values))
        return;
    for (int v : values)
        DecodeC40TextValue(s, v, s.mode == kModeText);
}

void DecodeX12Pair(DecoderState& s) {
    std::array<int, 3> values{};
    if (!ReadTriple(s, values))
        return;
    for (int v : values) {
        if (v == 0)
            s.Emit('\r');
        else if (v == 1)
            s.Emit('*');
        else if (v == 2)
            s.Emit('>');
        else if (v == 3)
            s.Emit(' ');
        else if (v <= 13)
            s.Emit(v + 44);
        else if (v <= 90)
            s.Emit(v + 51);
    }
}

// Codewords an EDIFACT unlatch as value `index` (0..3) of a group consumes. The standard
// ends the unlatch's codeword with zero bits; a group filled up with further unlatch values
// is taken whole.
size_t EdifactUnlatchLength(uint32_t bits, int index) {
    const int endBit = 6 * (index + 1);
    const int boundary = (endBit + 7) / 8;
    const int skipped = boundary * 8 - endBit;
    const uint32_t skippedBits = (bits >> (24 - boundary * 8)) & ((1u << skipped) - 1);
    bool filledWithUnlatch = index < 3;
    for (int j = index + 1; j < 4; ++j)
        filledWithUnlatch = filledWithUnlatch && ((bits >> (18 - 6 * j)) & 63u) == kEdifactUnlatch;
    if (skippedBits != 0 && filledWithUnlatch)
        return 3;
    return static_cast<size_t>(boundary);
}

void DecodeEdifactGroup(DecoderState& s) {
    if (s.Remaining() < 3) {
        s.EnterAscii(); // fewer than three codewords left: the rest is ASCII
        return;
    }
    const uint32_t bits = (uint32_t{s.codewords[s.position]} << 16) |
                          (uint32_t{s.codewords[s.position + 1]} << 8) |
                          s.codewords[s.position + 2];
    for (int i = 0; i < 4; ++i) {
        const int e = static_cast<int>((bits >> (18 - 6 * i)) & 63u);
        if (e == kEdifactUnlatch) {
            s.position += EdifactUnlatchLength(bits, i);
            s.EnterAscii();
            return;
        }
        s.Emit(e < 32 ? e + 64 : e);
    }
    s.position += 3;
}

// The 255-state unrandomising of the codeword at 1-based position n.
int Unrandomise255(uint8_t c, size_t n) {
    const int t = c - static_cast<int>((149 * n) % 255) - 1;
    return t < 0 ? t + 256 : t;
}

void DecodeBase256Field(DecoderState& s) {
    if (s.Remaining() == 0) {
        s.EnterAscii();
        return;
    }
    const int d1 = Unrandomise255(s.codewords[s.position], s.position + 1);
    ++s.position;
    size_t length = 0;
    if (d1 == 0)
        length = s.Remaining();
    else if (d1 <= 249)
        length = static_cast<size_t>(d1);
    else if (s.Remaining() == 0)
        return s.Fail(DataFailure::FieldBeyondData);
    else {
        const int d2 = Unrandomise255(s.codewords[s.position], s.position + 1);
        ++s.position;
        length = static_cast<size_t>(250 * (d1 - 249) + d2);
    }
    if (length > s.Remaining())
        return s.Fail(DataFailure::FieldBeyondData);
    for (size_t i = 0; i < length && !s.stopped; ++i, ++s.position)
        s.Emit(Unrandomise255(s.codewords[s.position], s.position + 1));
    s.EnterAscii();
}

} // namespace

DECODED_DATA DecodeCodewords(std::span<const uint8_t> codewords) {
    DecoderState s;
    s.codewords = codewords;
    while (!s.stopped && s.position < codewords.size()) {
        switch (s.mode) {
        case kModeC40:
        case kModeText:
            DecodeC40TextPair(s);
            break;
        case kModeX12:
            DecodeX12Pair(s);
            break;
        case kModeEdifact:
            DecodeEdifactGroup(s);
            break;
        case kModeBase256:
            DecodeBase256Field(s);
            break;
        default:
            DecodeAsciiStep(s);
            break;
        }
    }
    FinishMessage(s);
    return std::move(s.out);
}

} // namespace ecc200
