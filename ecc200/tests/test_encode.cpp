// SPDX-License-Identifier: Apache-2.0
// The encoder: codewords of each scheme, padding, size choice, and round trips through the
// decoder for every size and scheme.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ecc200.h"

using namespace ecc200;

namespace {

// Checks the encoder in two stages. EncodeText and PadCodewords are compared with exact codewords,
// worked out by hand for each scheme and for the endings that depend on the remaining room.
// EncodeSymbol is then checked for its size choice and error codes, and by round trips: random
// texts from each scheme's alphabet are encoded, decoded by DecodeSymbolMatrix and compared. A
// refused text shows up as the single value -1, which no codeword can equal, and that is why
// codewords are held as int here.
std::vector<int> Codewords(std::string_view text, int mode, int capacity = kUnboundedCapacity) {
    const auto buffer = EncodeText(text, mode, capacity);
    if (!buffer)
        return {-1};
    return {buffer->Held().begin(), buffer->Held().end()};
}

struct EncodeCase {
    const char* text;
    int mode;
    // Codewords the symbol can hold. EDIFACT endings depend on it: "A" with capacity 3 has two
    // codewords left after the latch and is written as plain ASCII, while with unbounded room it
    // needs an explicit unlatch.
    int capacity;
    std::vector<int> codewords;
};

TEST(EncodeText, CodewordsOfEachScheme) {
    // Some by hand: in "12A3" the last digit has no partner and becomes 51 + 1 = 52. Byte 0x80 is
    // 235 and then 128 - 127 = 1. EDIFACT "A" is 000001, then unlatch 011111, then zero bits,
    // which gives 5, 240.
    const EncodeCase cases[] = {
        {"123456", kEncodeAscii, kUnboundedCapacity, {142, 164, 186}},
        {"12A3", kEncodeAscii, kUnboundedCapacity, {142, 66, 52}},
        {"\x80\xff", kEncodeAscii, kUnboundedCapacity, {235, 1, 235, 128}},
        {"AB", kEncodeC40, kUnboundedCapacity, {230, 89, 217, 254}},
        {"ABC", kEncodeC40, kUnboundedCapacity, {230, 89, 233, 254}},
        {"A", kEncodeC40, kUnboundedCapacity, {230, 254, 66}},
        // 'a' is two values; its first would be packed with "AA": end C40 before it.
        {"AAa", kEncodeC40, kUnboundedCapacity, {230, 89, 177, 254, 98}},
        // An upper-shifted letter is three values: both characters go to ASCII.
        {"A\xc1", kEncodeC40, kUnboundedCapacity, {230, 254, 66, 235, 66}},
        {"a", kEncodeText, kUnboundedCapacity, {239, 254, 98}},
        {"ab", kEncodeText, kUnboundedCapacity, {239, 89, 217, 254}},
        {"ABCD", kEncodeX12, kUnboundedCapacity, {238, 89, 233, 254, 69}},
        {"ABC", kEncodeX12, kUnboundedCapacity, {238, 89, 233, 254}},
        {"A", kEncodeEdifact, kUnboundedCapacity, {240, 5, 240}},
        {"A", kEncodeEdifact, 3, {240, 66}},            // two codewords left: implied unlatch
        {"ABCD", kEncodeEdifact, 5, {240, 4, 32, 196}}, // one left: no unlatch needed
        {"ABCD", kEncodeEdifact, 8, {240, 4, 32, 196, 124}},
        {"AB", kEncodeBase256, kUnboundedCapacity, {231, 46, 2, 153}},
        {"abc", kEncodeX12, kUnboundedCapacity, {-1}},
        {"abc", kEncodeEdifact, kUnboundedCapacity, {-1}},
        {"A", 2, kUnboundedCapacity, {-1}},
        {"A", 3, kUnboundedCapacity, {-1}},
    };
    for (const EncodeCase& c : cases)
        EXPECT_EQ(Codewords(c.text, c.mode, c.capacity), c.codewords)
            << c.text << " mode " << c.mode << " capacity " << c.capacity;
}

TEST(EncodeText, Base256LongLengthField) {
    const std::string text(300, 'x');
    const std::vector<int> cw = Codewords(text, kEncodeBase256);
    // One latch, two length codewords and 300 bytes.
    ASSERT_EQ(cw.size(), 303u);
    // The length codeword is 250; position 2 adds 44, and 294 wraps to 38.
    EXPECT_EQ(cw[1], 1 + 37);           // 300 div 250 + 249 at position 2
    EXPECT_EQ(cw[2], (50 + 193) % 256); // 300 mod 250 at position 3
}

TEST(PadCodewords, RandomisedPads) {
    CW_BUFFER buffer;
    buffer.Append(66);
    // The first pad is a plain 129. At position 3 the shift is 149 * 3 mod 253 + 1 = 195, and 129
    // + 195 = 324 is reduced by 254 to 70.
    PadCodewords(buffer, 3);
    EXPECT_EQ(std::vector<int>(buffer.Held().begin(), buffer.Held().end()),
              (std::vector<int>{66, 129, 70}));
    CW_BUFFER longer;
    for (int i = 0; i < 26; ++i)
        longer.Append(66);
    // Position 28 shifts by 125, and 129 + 125 = 254 is the largest sum that must stay unreduced.
    PadCodewords(longer, 28);
    EXPECT_EQ(longer.Codewords[27], 254);
    PadCodewords(longer, 10); // already full: untouched
    EXPECT_EQ(longer.Length, 28);
}

TEST(EncodeSymbol, SizeChoiceAndErrors) {
    // Starts non-zero, so the check for 0 proves that success is written too.
    int error = -1;
    auto result = EncodeSymbol({0, 0, kEncodeAscii}, "123456", error);
    ASSERT_TRUE(result);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(result->Symbol.Rows, 10);
    EXPECT_EQ(EncodeSymbol({0, 0, kEncodeAscii}, "", error)->Symbol.Rows, 10);
    // Three pairs and a single digit make 4 codewords, one more than 10 x 10 holds.
    EXPECT_EQ(EncodeSymbol({0, 0, kEncodeAscii}, "1234567", error)->Symbol.Rows, 12);

    // Columns come first in the request: this is the 8 x 18 symbol, whose 5 codewords cannot take
    // six letters. The swapped pair further down names no size.
    EXPECT_FALSE(EncodeSymbol({18, 8, kEncodeAscii}, "ABCDEF", error));
    EXPECT_EQ(error, kEncodeTooLongForSize);
    EXPECT_FALSE(EncodeSymbol({8, 18, kEncodeAscii}, "A", error));
    EXPECT_EQ(error, kEncodeBadSize);
    // The largest symbol holds 1558 codewords, or 3116 digits; one more needs a 1559th.
    EXPECT_FALSE(EncodeSymbol({0, 0, kEncodeAscii}, std::string(3117, '7'), error));
    EXPECT_EQ(error, kEncodeTooLongForAll);
    EXPECT_TRUE(EncodeSymbol({0, 0, kEncodeAscii}, std::string(3116, '7'), error));
    EXPECT_FALSE(EncodeSymbol({0, 0, kEncodeX12}, "abc", error));
    EXPECT_EQ(error, kEncodeBadText);
    EXPECT_FALSE(EncodeSymbol({0, 0, 3}, "A", error));
    EXPECT_EQ(error, kEncodeBadText);
}

// Mode code, characters its texts are drawn from.
struct Scheme {
    int mode;
    std::string alphabet;
};

// ASCII, C40, TEXT and Base256 can express every byte, so they draw from all 256, zero included.
// X12 and EDIFACT get only the characters they have values for, since others are refused with
// kEncodeBadText.
std::vector<Scheme> Schemes() {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::string edifact;
    for (int b = 32; b <= 94; ++b)
        edifact += static_cast<char>(b);
    return {{kEncodeAscii, all},       {kEncodeC40, all},
            {kEncodeText, all},        {kEncodeX12, "\r*> 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
            {kEncodeEdifact, edifact}, {kEncodeBase256, all}};
}

// The alphabet must not be empty, as its size is the divisor.
std::string RandomText(std::mt19937& random, const std::string& alphabet, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += alphabet[random() % alphabet.size()];
    return text;
}

void ExpectDecodesTo(const ENCODE_RESULT& result, const std::string& text) {
    const DECODE_RESULT decoded =
        DecodeSymbolMatrix(result.Symbol.Columns, result.Symbol.Rows, result.Symbol.Modules,
                           nullptr, SizeSet::WithDmre);
    ASSERT_EQ(decoded.Status, kDecoded);
    // The length is passed explicitly because random texts can contain zero bytes.
    EXPECT_EQ(std::string(decoded.Text, static_cast<size_t>(decoded.Length)), text);
}

// Every size (DMRE too) with every scheme, the text as long as the size takes (shortened
// until it fits).
TEST(EncodeSymbol, RoundTripEverySizeAndScheme) {
    std::mt19937 random(23);
    for (const Scheme& scheme : Schemes()) {
        for (const SIZE_ROW& row : ALL_SIZES) {
            SCOPED_TRACE(testing::Message() << "mode " << scheme.mode << " size " << row.SymbolRows
                                            << "x" << row.SymbolColumns);
            // Three characters in two codewords is C40's best rate, so the first try is usually
            // too long and the loop below cuts it to nearly full.
            size_t length = static_cast<size_t>(row.DataCodewords) * 3 / 2;
            std::string text = RandomText(random, scheme.alphabet, length);
            int error = 0;
            std::optional<ENCODE_RESULT> result;
            const ENCODE_REQUEST request{row.SymbolColumns, row.SymbolRows, scheme.mode,
                                         SizeSet::WithDmre};
            while (!(result = EncodeSymbol(request, text, error))) {
                // Only a lack of room may be cured by shortening; any other error fails at once.
                ASSERT_EQ(error, kEncodeTooLongForSize);
                ASSERT_FALSE(text.empty());
                // Drops one character plus a sixteenth: 100 becomes 93. The extra 1 keeps short
                // texts shrinking, and the check for empty text above keeps the subtraction from
                // wrapping.
                text.resize(text.size() - 1 - text.size() / 16);
            }
            EXPECT_EQ(result->Symbol.Rows, row.SymbolRows);
            EXPECT_EQ(result->Symbol.Columns, row.SymbolColumns);
            ExpectDecodesTo(*result, text);
        }
    }
}

// Short texts through every ending a scheme has (left-over values, EDIFACT's remaining room)
// in automatically chosen sizes.
TEST(EncodeSymbol, RoundTripEveryEnding) {
    std::mt19937 random(29);
    for (const Scheme& scheme : Schemes()) {
        // Consecutive lengths pass through every remainder of C40's groups of three and EDIFACT's
        // groups of four, and length 0 covers the empty text.
        for (size_t length = 0; length <= 60; ++length) {
            const std::string text = RandomText(random, scheme.alphabet, length);
            int error = 0;
            const auto result = EncodeSymbol({0, 0, scheme.mode}, text, error);
            ASSERT_TRUE(result) << "mode " << scheme.mode << " length " << length;
            SCOPED_TRACE(testing::Message() << "mode " << scheme.mode << " length " << length);
            ExpectDecodesTo(*result, text);
        }
    }
}

} // namespace
