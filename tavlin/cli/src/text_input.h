// SPDX-License-Identifier: Apache-2.0
// The text encode writes, as it comes from standard input: bounded, and checked as UTF-8.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tavlin::cli {

// The whole of in, read no further than one byte past the longest text a symbol may hold: an
// endless or huge input is refused at once, not after encoding all of it. Nothing, with the
// cause, when in cannot be read or holds more.
std::optional<std::string> ReadBoundedText(std::FILE* in, std::string& cause);

// Empty when text is valid UTF-8, else the cause, naming the first bad byte and its offset.
std::string Utf8Problem(std::string_view text);

} // namespace tavlin::cli
