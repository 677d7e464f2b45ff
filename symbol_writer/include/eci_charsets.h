// SPDX-License-Identifier: Apache-2.0
// The character sets of the Extended Channel Interpretation designators (AIM ECI
// assignments), for reading a symbol's data and for writing a text under a designator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace symbol_writer {

// Character set name (for iconv) of an ECI designator, or an empty view when the designator
// names no character set this program converts.
std::string_view EciCharset(int eci);

// bytes converted from the character set `from` to `to` through iconv, or nothing when a
// sequence is invalid in `from` or a character has no place in `to`.
std::optional<std::string> ConvertCharset(std::string_view bytes, std::string_view from,
                                          std::string_view to);

} // namespace symbol_writer
