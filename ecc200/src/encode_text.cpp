// SPDX-License-Identifier: Apache-2.0
// EncodeText: a whole text to data codewords in one encodation scheme (ISO/IEC 16022, 5.2):
// ASCII, EDIFACT and Base256 here, the C40 family in encode_c40.cpp.
#include <algorithm>

#include "encode_schemes.h"

namespace ecc200 {
namespace {

constexpr uint8_t kUpperShift = 235;
constexpr uint8_t kLatchEdifact = 240;
constexpr uint8_t kLatchBase256 = 231;
constexpr int kEdifactUnlatch = 31;

bool IsDigit(uint8_t b) {
    return b >= '0' && b <= '9';
}

} // namespace

void AppendEdifactValues(CW_BUFFER& out, const std::vector<int>& values) {
    uint32_t accumulator = 0;
    int bits = 0;
    for (int v : values) {
        accumulator = (accumulator << 6) | static_cast<uint32_t>(v);
        bits += 6;
        while (bits >= 8) {
            out.Append(static_cast<uint8_t>(accumulator >> (bits - 8)));
            bits -= 8;
            accumulator &= (1u << bits) - 1;
        }
    }
    if (bits > 0)
        out.Append(static_cast<uint8_t>(accumulator << (8 - bits)));
}

void EncodeAsciiInto(CW_BUFFER& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (IsDigit(b) && i + 1 < text.size() && IsDigit(static_cast<uint8_t>(text[i + 1]))) {
            out.Append(static_cast<uint8_t>(130 + 10 * (b - '0') + (text[i + 1] - '0')));
            ++i;
        } else if (b <= 127) {
            out.Append(static_cast<uint8_t>(b + 1));
        } else {
            out.Append(kUpperShift);
            out.Append(static_cast<uint8_t>(b - 127));
        }
    }
}

// The last one to three characters after the whole groups end the data in one of two ways:
// as ASCII when only one or two codewords remain in the symbol (the reader's implied return
// to ASCII), otherwise as a short group closed by the unlatch value and zero bits. A text
// that ends on a whole group needs an explicit unlatch only when three or more codewords
// remain, since a reader returns to ASCII by itself with fewer.
std::optional<CW_BUFFER> EncodeEdifact(std::string_view text, int dataCapacity) {
    std::vector<int> values;
    values.reserve(text.size() + 1);
    for (char ch : text) {
        const auto b = static_cast<uint8_t>(ch);
        if (b >= 64 && b <= 94)
            values.push_back(b - 64);
        else if (b >= 32 && b <= 63)
            values.push_back(b);
        else
            return std::nullopt;
    }
    CW_BUFFER out;
    out.Codewords.reserve(text.size() + 4);
    out.Append(kLatchEdifact);
    const size_t whole = values.size() / 4 * 4;
    AppendEdifactValues(out, std::vector<int>(values.begin(), values.begin() + whole));
    const long left = static_cast<long>(dataCapacity) - out.Length;
    const std::string_view rest = text.substr(whole);
    if (rest.empty()) {
        if (left >= 3)
            AppendEdifactValues(out, {kEdifactUnlatch});
        return out;
    }
    CW_BUFFER asciiTail;
    EncodeAsciiInto(asciiTail, rest);
    if (left >= 1 && left <= 2 && asciiTail.Length <= left) {
        for (uint8_t c : asciiTail.Held())
            out.Append(c);
        return out;
    }
    std::vector<int> tail(values.begin() + whole, values.end());
    tail.push_back(kEdifactUnlatch);
    // With fewer than three codewords left this group (two or three codewords) never fits
    // where the ASCII ending did not, so the size choice moves on to a larger symbol.
    AppendEdifactValues(out, tail);
    return out;
}

// Latch, then the length field and the bytes, all randomised by absolute position.
std::optional<CW_BUFFER> EncodeBase256(std::string_view text, int startPosition) {
    CW_BUFFER out;
    // A length of 0 means "to the end of the data": an empty field would take the padding
    // in as bytes, so an empty text has no codewords at all.
    if (text.empty())
        return out;
    out.Codewords.reserve(text.size() + 3);
    out.Append(kLatchBase256);
    std::vector<int> field;
    const size_t n = text.size();
    if (n <= 249) {
        field.push_back(static_cast<int>(n));
    } else {
        // Lengths beyond 1749 cannot be written; such a text fits no symbol anyway.
        field.push_back(static_cast<int>(std::min<size_t>(n / 250 + 249, 255)));
        field.push_back(static_cast<int>(n % 250));
    }
    for (char ch : text)
        field.push_back(static_cast<uint8_t>(ch));
    for (int value : field) {
        const size_t position = static_cast<size_t>(startPosition + out.Length) + 1;
        out.Append(
            static_cast<uint8_t>((value + static_cast<int>((149 * position) % 255) + 1) % 256));
    }
    return out;
}

std::optional<CW_BUFFER> EncodeText(std::string_view text, int modeCode, int dataCapacity) {
    switch (modeCode) {
    case kEncodeAsciiDefault:
    case kEncodeAscii: {
        CW_BUFFER out;
        out.Codewords.reserve(text.size() * 2);
        EncodeAsciiInto(out, text);
        return out;
    }
    case kEncodeC40:
    case kEncodeText:
    case kEncodeX12:
        return EncodeC40Family(text, modeCode);
    case kEncodeEdifact:
        return EncodeEdifact(text, dataCapacity);
    case kEncodeBase256:
        return EncodeBase256(text);
    default:
        return std::nullopt;
    }
}

} // namespace ecc200
