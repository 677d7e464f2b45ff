// The encodation schemes behind EncodeText.
#pragma once

#include <optional>
#include <string_view>

#include "ecc200.h"

namespace ecc200 {

// ASCII codewords of the text appended to out: digit pairs, upper shift above 127.
void EncodeAsciiInto(CW_BUFFER& out, std::string_view text);
// C40 (mode code 4), TEXT (5) or X12 (6), latch first and unlatch last.
std::optional<CW_BUFFER> EncodeC40Family(std::string_view text, int modeCode);
std::optional<CW_BUFFER> EncodeEdifact(std::string_view text, int dataCapacity);
std::optional<CW_BUFFER> EncodeBase256(std::string_view text);

} // namespace ecc200
