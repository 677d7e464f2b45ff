// SPDX-License-Identifier: Apache-2.0
// Conversions between the 8-bit texts that cross file and module boundaries and UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavlin {

// Windows-1251 bytes (language files, Russian module messages) to UTF-8. ASCII passes
// unchanged; the one unassigned byte (0x98) becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);

// Every byte read as one ISO/IEC 8859-1 character (the default character set of Data Matrix,
// ISO/IEC 16022, and Aztec, ISO/IEC 24778), written as UTF-8. Lossless: the code points are
// the bytes.
std::string Latin1ToUtf8(std::string_view bytes);

// Decoded symbol data to UTF-8: bytes that form valid UTF-8 are taken as such, anything else
// is read as ISO/IEC 8859-1, the default character set of Data Matrix (ISO/IEC 16022).
std::string SymbolBytesToUtf8(std::string_view bytes);

// Text to encode: ISO/IEC 8859-1 bytes when every character fits, otherwise the UTF-8 bytes
// themselves.
std::string Utf8ToSymbolBytes(std::string_view utf8);

// Appends one code point as UTF-8; a surrogate or a value past U+10FFFF as U+FFFD.
void AppendUtf8(std::string& out, std::uint32_t code);

// Length of the well-formed UTF-8 sequence starting at text[i] (its code point in code), or 0
// when there is none: overlong forms, surrogates and code points above U+10FFFF are refused.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i, std::uint32_t& code);

// Text that should be UTF-8 but may not be (file names are bytes on Linux): valid sequences
// pass, every byte of an invalid one becomes U+FFFD.
std::string ValidUtf8(std::string_view text);

// The byte offset of the first byte that starts no well-formed UTF-8 sequence, or text's size
// when it is all valid UTF-8.
std::size_t InvalidUtf8Offset(std::string_view text);

// Line ends for the text box: "\r\n" becomes "\n". And back: "\n" becomes "\r\n".
std::string CrLfToLf(std::string_view text);
std::string LfToCrLf(std::string_view text);

} // namespace tavlin
