// SPDX-License-Identifier: Apache-2.0
#include "symbol_text.h"

#include <optional>

#include "eci_charsets.h"

namespace symbol_writer {
namespace {

bool IsUtf8(std::string_view text) {
    return ConvertCharset(text, "UTF-8", "UTF-32LE").has_value();
}

} // namespace

SymbolText TextForSymbol(std::string_view utf8, int eci) {
    SymbolText text;
    if (!IsUtf8(utf8)) {
        text.Error = "the text is not UTF-8 (write bytes as they are with the raw option)";
        return text;
    }
    if (eci < 0) {
        if (auto latin1 = ConvertCharset(utf8, "UTF-8", "ISO-8859-1")) {
            // Readers show bytes without a designator as UTF-8 when they form it (many
            // writers put UTF-8 there): ISO/IEC 8859-1 bytes that happen to, "Ã©" for one,
            // would read back as another text. Those say what they are.
            if (*latin1 != utf8 && IsUtf8(*latin1))
                text.Eci = kEciLatin1;
            text.Bytes = std::move(*latin1);
        } else {
            text.Bytes = utf8;
            text.Eci = kEciUtf8;
        }
        return text;
    }
    text.Eci = eci;
    const std::string_view charset = EciCharset(eci);
    if (charset.empty()) {
        text.Error = "ECI " + std::to_string(eci) + " names no character set known here";
        return text;
    }
    if (auto converted = ConvertCharset(utf8, "UTF-8", charset))
        text.Bytes = std::move(*converted);
    else
        text.Error = "the text does not fit the character set of ECI " + std::to_string(eci) +
                     " (" + std::string(charset) + ")";
    return text;
}

} // namespace symbol_writer
