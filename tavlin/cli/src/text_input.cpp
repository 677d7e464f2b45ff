// SPDX-License-Identifier: Apache-2.0
#include "text_input.h"

#include <algorithm>

#include "tavlin/matrix_encoding.h"
#include "tavlin/text_encoding.h"

namespace tavlin::cli {

std::optional<std::string> ReadBoundedText(std::FILE* in, std::string& cause) {
    std::string text;
    char chunk[4096];
    while (text.size() <= kMaxTextBytes) {
        // Never asks for more than one byte past the limit. With a limit of 10000 the reads would
        // be 4096, 4096 and 1809 bytes, and a text of exactly 10000 still ends in a short read and
        // is accepted.
        const std::size_t want = std::min(sizeof chunk, kMaxTextBytes + 1 - text.size());
        const std::size_t got = std::fread(chunk, 1, want, in);
        text.append(chunk, got);
        if (got < want) {
            if (std::ferror(in) == 0)
                return text;
            cause = "standard input cannot be read";
            return std::nullopt;
        }
    }
    // Reached only with one byte too many in hand, so the length check supplies the cause.
    cause = CheckTextLength(text.size());
    return std::nullopt;
}

std::string Utf8Problem(std::string_view text) {
    const std::size_t invalid = InvalidUtf8Offset(text);
    if (invalid == text.size())
        return {};
    // The cast stops a negative char from being widened to FFFFFFxx.
    char byte[8];
    std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(text[invalid]));
    return "the text is not valid UTF-8: byte " + std::string(byte) + " at offset " +
           std::to_string(invalid);
}

} // namespace tavlin::cli
