// SPDX-License-Identifier: Apache-2.0
// The working record of DecodeCodewords, shared by the encodation-scheme decoders and the
// function codewords (FNC1, structured append, reader programming, macros, ECI).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "ecc200.h"

namespace ecc200 {

struct DecoderState {
    std::span<const uint8_t> codewords;
    size_t position = 0;
    int mode = kModeAscii;
    bool after254 = false;
    int shiftSet = 0;        // C40/TEXT: 0 basic, 1..3 the set the next value is read in
    bool upperShift = false; // C40/TEXT: the next character gets 128 added
    bool stopped = false;
    // Index of the first data codeword: 0, or 4 behind a structured append header. FNC1 in
    // the first or second position, reader programming and the macros are judged from here.
    size_t dataStart = 0;
    // Index of the latch that opened the current scheme and the text length at that moment.
    size_t latchIndex = std::numeric_limits<size_t>::max();
    size_t latchText = 0;
    DECODED_DATA out;

    size_t Remaining() const { return codewords.size() - position; }
    void Fail(DataFailure failure) {
        out.Failure = failure;
        stopped = true;
    }
    void Emit(int byte) {
        if (out.Text.size() >= static_cast<size_t>(kTextFieldSize - 1)) {
            Fail(DataFailure::TextTooLong);
            return;
        }
        out.Text.push_back(static_cast<char>(byte & 0xFF));
    }
    void EnterAscii() {
        mode = kModeAscii;
        shiftSet = 0;
        upperShift = false;
    }
    // Called with position just past the latch codeword.
    void Latch(int newMode) {
        mode = newMode;
        out.LastMode = newMode;
        shiftSet = 0;
        upperShift = false;
        latchIndex = position - 1;
        latchText = out.Text.size();
    }
};

// An ASCII codeword in 232..255 that is neither a latch nor the upper shift, with position
// just past it. Reserved values fail the data.
void DecodeFunctionCodeword(DecoderState& s, uint8_t codeword);
// FNC1 read as value 27 of C40/TEXT shift set 2.
void DecodeC40TextFnc1(DecoderState& s);
// Work left when the codewords are done: the trailer of a macro, the symbology identifier.
void FinishMessage(DecoderState& s);

} // namespace ecc200
