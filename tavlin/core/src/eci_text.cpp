// SPDX-License-Identifier: Apache-2.0
#include "tavlin/eci_text.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "eci_charsets.h"
#include "tavlin/text_encoding.h"

namespace tavlin {
namespace {

std::string StretchToUtf8(std::string_view bytes, int eci) {
    const std::string_view charset = symbol_writer::EciCharset(eci);
    if (charset.empty() || charset == "ISO-8859-1")
        return Latin1ToUtf8(bytes);
    // iconv passes sequences that only look like UTF-8 (F4 90 80 80, past U+10FFFF) from UTF-8
    // to UTF-8: checked here, so that an invalid stretch is read as ISO/IEC 8859-1 like one
    // invalid in any other set, and the text is always valid UTF-8.
    if (charset == "UTF-8" && InvalidUtf8Offset(bytes) < bytes.size())
        return Latin1ToUtf8(bytes);
    std::optional<std::string> converted = symbol_writer::ConvertCharset(bytes, charset, "UTF-8");
    return converted ? std::move(*converted) : Latin1ToUtf8(bytes);
}

} // namespace

std::string EciBytesToUtf8(std::string_view bytes, std::span<const EciMark> marks) {
    std::string out;
    const auto size = static_cast<int>(bytes.size());
    int from = 0;
    int eci = 3; // ISO/IEC 8859-1 until the first designator
    for (const EciMark& mark : marks) {
        const int to = std::clamp(mark.Offset, from, size);
        out += StretchToUtf8(
            bytes.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)), eci);
        from = to;
        eci = mark.Eci;
    }
    out += StretchToUtf8(bytes.substr(static_cast<size_t>(from)), eci);
    return out;
}

} // namespace tavlin
