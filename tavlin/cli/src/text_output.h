// Texts the command-line front end prints: UTF-8 for terminals and JSON.
#pragma once

#include <string>
#include <string_view>

namespace tavlin::cli {

// Every byte read as one ISO/IEC 8859-1 character (the default character set of Data Matrix,
// ISO/IEC 16022, and Aztec, ISO/IEC 24778), written as UTF-8. Lossless: the code points are
// the bytes.
std::string Latin1ToUtf8(std::string_view bytes);

// Text that should be UTF-8 but may not be (file names are bytes on Linux): valid sequences
// pass, every byte of an invalid one becomes U+FFFD.
std::string ValidUtf8(std::string_view text);

// A JSON string literal, quotes included, for UTF-8 text: '"', '\\' and control characters
// escaped, everything else as it stands.
std::string JsonString(std::string_view utf8);

} // namespace tavlin::cli
