#include "tavlin/eci_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "eci_charsets.h"
#include "tavlin/text_encoding.h"

namespace tavlin {
namespace {

// The whole stretch through iconv, or nothing when any byte of it does not convert.
std::optional<std::string> ConvertWithIconv(std::string_view bytes, std::string_view charset) {
    const std::string from(charset);
    // Closed however the conversion ends, an allocation that throws included.
    struct Converter {
        iconv_t handle;
        ~Converter() {
            if (handle != reinterpret_cast<iconv_t>(-1))
                iconv_close(handle);
        }
    } const holder{iconv_open("UTF-8", from.c_str())};
    const iconv_t converter = holder.handle;
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string in(bytes);
    std::string out(bytes.size() * 4 + 16, '\0');
    char* inPointer = in.data();
    size_t inLeft = in.size();
    char* outPointer = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    const bool complete =
        done != static_cast<size_t>(-1) && inLeft == 0 &&
        iconv(converter, nullptr, nullptr, &outPointer, &outLeft) != static_cast<size_t>(-1);
    if (!complete)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::string StretchToUtf8(std::string_view bytes, int eci) {
    const std::string_view charset = symbol_writer::EciCharset(eci);
    if (charset.empty() || charset == "ISO-8859-1")
        return Latin1ToUtf8(bytes);
    // iconv passes sequences that only look like UTF-8 (F4 90 80 80, past U+10FFFF) from UTF-8
    // to UTF-8: checked here, so that an invalid stretch is read as ISO/IEC 8859-1 like one
    // invalid in any other set, and the text is always valid UTF-8.
    if (charset == "UTF-8" && InvalidUtf8Offset(bytes) < bytes.size())
        return Latin1ToUtf8(bytes);
    std::optional<std::string> converted = ConvertWithIconv(bytes, charset);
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
