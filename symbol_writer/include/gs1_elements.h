// SPDX-License-Identifier: Apache-2.0
// GS1 element strings for writing: the printed form "(01)09501101530003(17)140704(10)AB-123"
// or raw element strings with GS separators, checked against the application
// identifiers of the GS1 standard and turned into the bytes a symbol carries.
#pragma once

#include <string>
#include <string_view>

namespace symbol_writer {

inline constexpr char kGroupSeparator = '\x1d';

struct Gs1Elements {
    // Application identifiers and their data, a GS behind every variable-length element but
    // the last: the text after the leading FNC1 that the symbol writes. Empty on failure.
    std::string Elements;
    std::string Error; // on failure: what is wrong, naming the element, e.g. "(01): ..."
    bool Ok() const { return Error.empty(); }
};

// Parses either form; a text that begins with '(' is taken as the printed form.
Gs1Elements ParseGs1(std::string_view input);

} // namespace symbol_writer
