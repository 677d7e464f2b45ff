// SPDX-License-Identifier: Apache-2.0
#include "tavlin/control_characters.h"

#include <cstdint>
#include <cstdio>

#include "tavlin/text_encoding.h"

namespace tavlin {
namespace {

// Makes control characters in UTF-8 text visible in two ways: EscapeControls writes backslash
// escapes, ShowControls puts in one-character Unicode control pictures, and ControlsFromPictures
// turns those pictures back. Each passes a lambda to EachCharacter, which walks the text, and
// builds its own output string. Bytes that form no valid sequence pass through unchanged in all
// three.
constexpr std::uint32_t kDelete = 0x7F;
constexpr std::uint32_t kPictures = 0x2400;      // U+2400 SYMBOL FOR NULL ... U+241F
constexpr std::uint32_t kDeletePicture = 0x2421; // SYMBOL FOR DELETE

std::string Hex(const char* format, std::uint32_t code) {
    // The longest text made here is a backslash, u and four digits, 6 characters and the NUL, so
    // 16 bytes suffice.
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(code));
    return text;
}

// Calls visit(true, code, sequence) for every well-formed UTF-8 sequence and
// visit(false, 0, byte) for a byte that starts none.
template <class Visit> void EachCharacter(std::string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = Utf8SequenceLength(text, i, code);
        if (length == 0) {
            visit(false, 0u, text.substr(i, 1));
            // Moving on by a single byte lets the walk find the next valid sequence right after a
            // bad byte.
            ++i;
        } else {
            visit(true, code, text.substr(i, length));
            i += length;
        }
    }
}

} // namespace

std::string EscapeControls(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    EachCharacter(utf8, [&](bool valid, std::uint32_t code, std::string_view sequence) {
        if (!valid) {
            out += sequence; // kept as it stands: it has no code point to escape
            return;
        }
        // The backslash is doubled so that a literal backslash followed by n in the text stays
        // distinct from an escaped newline.
        if (code == '\\')
            out += "\\\\";
        else if (code == '\n')
            out += "\\n";
        else if (code == '\r')
            out += "\\r";
        else if (code == '\t')
            out += "\\t";
        else if (code < 0x20 || code == kDelete)
            out += Hex("\\x%02x", code);
        else if ((code >= 0x80 && code < 0xA0) || code == 0x2028 || code == 0x2029)
            out += Hex("\\u%04x", code);
        else
            out += sequence;
    });
    return out;
}

std::string ShowControls(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    EachCharacter(utf8, [&](bool valid, std::uint32_t code, std::string_view sequence) {
        // Newline and tab keep their layout effect. Code 0x07 becomes 0x2400 + 0x07 = U+2407.
        if (valid && code < 0x20 && code != '\n' && code != '\t')
            AppendUtf8(out, kPictures + code);
        else if (valid && code == kDelete)
            AppendUtf8(out, kDeletePicture);
        else
            out += sequence;
    });
    return out;
}

std::string ControlsFromPictures(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    EachCharacter(utf8, [&](bool valid, std::uint32_t code, std::string_view sequence) {
        // The range covers all 32 pictures, so U+240A becomes a newline although ShowControls
        // leaves newlines alone.
        if (valid && code >= kPictures && code < kPictures + 0x20)
            out.push_back(static_cast<char>(code - kPictures));
        else if (valid && code == kDeletePicture)
            out.push_back(static_cast<char>(kDelete));
        else
            out += sequence;
    });
    return out;
}

} // namespace tavlin
