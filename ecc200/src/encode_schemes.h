// SPDX-License-Identifier: Apache-2.0
// The encodation schemes behind EncodeText.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ecc200.h"

namespace ecc200 {

// ASCII codewords of the text appended to out: digit pairs, upper shift above 127.
void EncodeAsciiInto(CW_BUFFER& out, std::string_view text);
// C40 (mode code 4), TEXT (5) or X12 (6), latch first and unlatch last.
std::optional<CW_BUFFER> EncodeC40Family(std::string_view text, int modeCode);
std::optional<CW_BUFFER> EncodeEdifact(std::string_view text, int dataCapacity);
// startPosition: codewords ahead of the latch (the 255-state randomising counts from the
// symbol's first codeword).
std::optional<CW_BUFFER> EncodeBase256(std::string_view text, int startPosition = 0);

// The pieces the smallest-encodation writer shares with the single schemes.
// C40 (text = false) or TEXT values of a byte appended to out.
void AppendC40TextValues(std::vector<int>& out, uint8_t b, bool text);
// The X12 value of a byte, or -1 for a byte outside the X12 set.
int X12Value(uint8_t b);
// Packs the first count values three at a time; a last pair gets a third value of 0 (shift
// 1, ignored by the unlatch that must follow).
void AppendTriples(CW_BUFFER& out, const std::vector<int>& values, size_t count);
// Bits of the EDIFACT values, most significant first, closed with zero bits to a whole
// codeword.
void AppendEdifactValues(CW_BUFFER& out, const std::vector<int>& values);

} // namespace ecc200
