/*
 * Makes text fit to print, in two independent passes. ValidUtf8 repairs malformed UTF-8, and
 * JsonString quotes and escapes text for JSON. JsonString copies bytes from 0x80 up unchecked, so
 * its input has to be valid UTF-8 beforehand.
 */
#include "text_output.h"

#include <cstdint>
#include <cstdio>

#include "tavlin/text_encoding.h"

namespace tavlin::cli {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

} // namespace

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = Utf8SequenceLength(text, i, code);
        if (length == 0) {
            out += kReplacement;
            // Skips a single byte, so that a good character right after a bad one is kept: C3 41
            // gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
    return out;
}

} // namespace tavlin::cli
