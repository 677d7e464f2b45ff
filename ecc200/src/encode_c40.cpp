// SPDX-License-Identifier: Apache-2.0
// The C40 family of encodation schemes (ISO/IEC 16022, 5.2.5 to 5.2.7): C40, TEXT and X12
// pack three values of 0..39 into two codewords.
#include <vector>

#include "encode_schemes.h"

namespace ecc200 {
namespace {

constexpr uint8_t kLatchC40 = 230;
constexpr uint8_t kLatchX12 = 238;
constexpr uint8_t kLatchText = 239;
constexpr uint8_t kUnlatch = 254;

using Values = std::vector<int>;

// Values of a byte below 128 in C40 (text = false) or TEXT (text = true); the two differ
// only in which case of letters is basic.
Values BasicValues(int b, bool text) {
    if (b == ' ')
        return {3};
    if (b >= '0' && b <= '9')
        return {b - 44};
    if (b >= 'A' && b <= 'Z')
        return text ? Values{2, b - 64} : Values{b - 51};
    if (b >= 'a' && b <= 'z')
        return text ? Values{b - 83} : Values{2, b - 96};
    if (b <= 31)
        return {0, b}; // shift 1: control characters
    if (b <= 47)
        return {1, b - 33}; // shift 2: punctuation
    if (b <= 64)
        return {1, b - 43};
    if (b <= 95)
        return {1, b - 69};
    return {2, b - 96}; // shift 3: '`', '{' .. DEL
}

} // namespace

// Bytes above 127 take the upper shift (shift 2, value 30) before the values of byte - 128.
void AppendC40TextValues(Values& out, uint8_t b, bool text) {
    if (b >= 128) {
        out.push_back(1);
        out.push_back(30);
        b = static_cast<uint8_t>(b - 128);
    }
    const Values values = BasicValues(b, text);
    out.insert(out.end(), values.begin(), values.end());
}

int X12Value(uint8_t b) {
    if (b == '\r')
        return 0;
    if (b == '*')
        return 1;
    if (b == '>')
        return 2;
    if (b == ' ')
        return 3;
    if (b >= '0' && b <= '9')
        return b - 44;
    if (b >= 'A' && b <= 'Z')
        return b - 51;
    return -1;
}

void AppendTriples(CW_BUFFER& out, const Values& values, size_t count) {
    for (size_t i = 0; i < count; i += 3) {
        const int a = values[i];
        const int b = i + 1 < count ? values[i + 1] : 0;
        const int c = i + 2 < count ? values[i + 2] : 0;
        const int v = 1600 * a + 40 * b + c + 1;
        out.Append(static_cast<uint8_t>(v / 256));
        out.Append(static_cast<uint8_t>(v % 256));
    }
}

namespace {

// C40 and TEXT end on a whole triple or a pair, then unlatch. Characters whose values would
// leave one value over go after the unlatch in ASCII; a shifted character is never split.
std::optional<CW_BUFFER> EncodeC40OrText(std::string_view text, bool isText) {
    Values values;
    values.reserve(text.size() * 2);
    std::vector<size_t> charEnd; // values up to and including each character
    charEnd.reserve(text.size());
    for (char ch : text) {
        AppendC40TextValues(values, static_cast<uint8_t>(ch), isText);
        charEnd.push_back(values.size());
    }
    size_t packedChars = text.size();
    size_t packedValues = values.size();
    while (packedValues % 3 == 1) {
        --packedChars;
        packedValues = packedChars == 0 ? 0 : charEnd[packedChars - 1];
    }
    CW_BUFFER out;
    out.Codewords.reserve(values.size() + 4);
    out.Append(isText ? kLatchText : kLatchC40);
    AppendTriples(out, values, packedValues);
    out.Append(kUnlatch);
    EncodeAsciiInto(out, text.substr(packedChars));
    return out;
}

// X12 packs whole triples; one or two characters left over follow the unlatch in ASCII.
std::optional<CW_BUFFER> EncodeX12(std::string_view text) {
    Values values;
    values.reserve(text.size());
    for (char ch : text) {
        const int v = X12Value(static_cast<uint8_t>(ch));
        if (v < 0)
            return std::nullopt;
        values.push_back(v);
    }
    CW_BUFFER out;
    out.Codewords.reserve(values.size() + 4);
    out.Append(kLatchX12);
    const size_t whole = values.size() / 3 * 3;
    AppendTriples(out, values, whole);
    out.Append(kUnlatch);
    for (size_t i = whole; i < text.size(); ++i)
        out.Append(static_cast<uint8_t>(static_cast<uint8_t>(text[i]) + 1));
    return out;
}

} // namespace

std::optional<CW_BUFFER> EncodeC40Family(std::string_view text, int modeCode) {
    if (modeCode == kEncodeX12)
        return EncodeX12(text);
    return EncodeC40OrText(text, modeCode == kEncodeText);
}

} // namespace ecc200
