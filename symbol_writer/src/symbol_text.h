// SPDX-License-Identifier: Apache-2.0
// A text's bytes in a symbol and the ECI designator they go under.
#pragma once

#include <string>
#include <string_view>

namespace symbol_writer {

inline constexpr int kEciLatin1 = 3;
inline constexpr int kEciUtf8 = 26;

struct SymbolText {
    std::string Bytes;
    int Eci = -1;      // -1: none
    std::string Error; // the text cannot be written so: why
};

// UTF-8 text to symbol bytes. eci < 0: ISO/IEC 8859-1 bytes without a designator when every
// character fits (the symbologies' default character set), under ECI 3 when those bytes
// would also read as UTF-8, else the UTF-8 bytes under ECI 26.
// eci >= 0: the text converted to that designator's character set and written under it.
SymbolText TextForSymbol(std::string_view utf8, int eci);

} // namespace symbol_writer
