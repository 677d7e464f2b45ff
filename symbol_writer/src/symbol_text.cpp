#include "symbol_text.h"

#include <iconv.h>

#include <optional>

#include "eci_charsets.h"

namespace symbol_writer {
namespace {

// The UTF-8 text in the named character set through iconv, or nothing when the text is not
// UTF-8 or a character has no place in the set.
std::optional<std::string> ConvertFromUtf8(std::string_view utf8, std::string_view charset) {
    const std::string to(charset);
    // Closed however the conversion ends, an allocation that throws included.
    struct Converter {
        iconv_t handle;
        ~Converter() {
            if (handle != reinterpret_cast<iconv_t>(-1))
                iconv_close(handle);
        }
    } const holder{iconv_open(to.c_str(), "UTF-8")};
    if (holder.handle == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string in(utf8);
    std::string out(utf8.size() * 4 + 16, '\0');
    char* inPointer = in.data();
    size_t inLeft = in.size();
    char* outPointer = out.data();
    size_t outLeft = out.size();
    const bool done =
        iconv(holder.handle, &inPointer, &inLeft, &outPointer, &outLeft) !=
            static_cast<size_t>(-1) &&
        inLeft == 0 &&
        iconv(holder.handle, nullptr, nullptr, &outPointer, &outLeft) != static_cast<size_t>(-1);
    if (!done)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

bool IsUtf8(std::string_view text) {
    return ConvertFromUtf8(text, "UTF-32LE").has_value();
}

} // namespace

SymbolText TextForSymbol(std::string_view utf8, int eci) {
    SymbolText text;
    if (!IsUtf8(utf8)) {
        text.Error = "the text is not UTF-8 (write bytes as they are with the raw option)";
        return text;
    }
    if (eci < 0) {
        if (auto latin1 = ConvertFromUtf8(utf8, "ISO-8859-1")) {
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
    if (auto converted = ConvertFromUtf8(utf8, charset))
        text.Bytes = std::move(*converted);
    else
        text.Error = "the text does not fit the character set of ECI " + std::to_string(eci) +
                     " (" + std::string(charset) + ")";
    return text;
}

} // namespace symbol_writer
