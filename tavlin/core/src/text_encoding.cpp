// SPDX-License-Identifier: Apache-2.0
#include "tavlin/text_encoding.h"

#include <array>
#include <cstdint>

namespace tavlin {
namespace {

// Unicode code points of Windows-1251 bytes 0x80 ... 0xBF; 0xC0 ... 0xFF map to U+0410 ...
// U+044F in order.
constexpr std::array<std::uint16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

// Valid means that the scan reaches the end without a bad sequence, so an empty text is valid.
bool IsValidUtf8(std::string_view text) {
    return InvalidUtf8Offset(text) == text.size();
}

} // namespace

void AppendUtf8(std::string& out, std::uint32_t code) {
    // Surrogates and values past U+10FFFF are no characters (RFC 3629, 3): U+FFFD instead.
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        code = 0xFFFD;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        // The lead byte takes the bits above the low six and the next byte takes those six: U+0410
        // gives 0xC0 | 0x10 = D0 and 0x80 | 0x10 = 90.
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        // Four bits go in the lead byte and six in each of the two that follow: U+20AC becomes E2
        // 82 AC.
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not a valid one
// (overlong forms, surrogates and code points above U+10FFFF are refused).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i, std::uint32_t& code) {
    // Goes through unsigned char because a plain char may be signed, and bytes from 0x80 up would
    // then fail the comparisons below. The index i must lie inside the text, as the lead byte is
    // read without a check.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // The mask keeps the payload bits of the lead byte; minimum is the smallest code point
        // that needs this length, used below to refuse overlong forms.
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        // A continuation byte (80 ... BF) or F8 ... FF cannot start a sequence.
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // C0 80 passes the bit tests but gives code 0, below the minimum 0x80, and is refused here. On
    // a return of 0 the caller must ignore code, which may hold a partial value.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    // Two bytes per input byte is only a starting size: Cyrillic letters take two, but a byte such
    // as 0x88 (U+20AC) takes three and the string may grow.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out.push_back(c);
        else if (b < 0xC0)
            AppendUtf8(out, kCp1251High[b - 0x80]);
        else
            AppendUtf8(out, 0x0410u + (b - 0xC0u));
    }
    return out;
}

// Each Latin-1 byte is its own code point, so 0xE9 becomes U+00E9, written as C3 A9. No input can
// fail.
std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes)
        AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

std::string SymbolBytesToUtf8(std::string_view bytes) {
    // UTF-8 has precedence when both readings are possible: C3 A9 stays one character and is not
    // taken for two Latin-1 ones.
    return IsValidUtf8(bytes) ? std::string(bytes) : Latin1ToUtf8(bytes);
}

// The result is all Latin-1 or the input unchanged, never a mixture. C3 A9 shrinks to the single
// byte E9, but one character above U+00FF makes the whole text stay UTF-8, and so does invalid
// input.
std::string Utf8ToSymbolBytes(std::string_view utf8) {
    if (!IsValidUtf8(utf8))
        return std::string(utf8);
    std::string latin1;
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        // The length cannot be 0 here because the text was checked above; without that check a bad
        // byte would keep the loop in place forever.
        i += Utf8SequenceLength(utf8, i, code);
        if (code > 0xFF)
            return std::string(utf8);
        latin1.push_back(static_cast<char>(code));
    }
    return latin1;
}

std::size_t InvalidUtf8Offset(std::string_view text) {
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i, code);
        if (length == 0)
            return i;
        i += length;
    }
    return text.size();
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = Utf8SequenceLength(text, i, code);
        if (length == 0) {
            // One U+FFFD stands for each byte that starts no valid sequence, and the scan resumes
            // at the next byte: E2 82 followed by "A" gives two replacements and then "A".
            AppendUtf8(out, 0xFFFD);
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

// Drops a CR only when an LF comes right after it, so a lone CR, also one at the very end, is
// kept.
std::string CrLfToLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out.push_back(text[i]);
    return out;
}

std::string LfToCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        // The CR is added whatever stands before the LF, so the input is expected to have bare LF
        // line ends.
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

} // namespace tavlin
