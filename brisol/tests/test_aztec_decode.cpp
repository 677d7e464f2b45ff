// SPDX-License-Identifier: Apache-2.0
// The module's character decoding: the library's lenient reading into the module's text
// buffer (the stream table itself is tested with the library).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aztec_decode.h"
#include "symbol_pictures.h"

namespace brisol {
namespace {

using testing::BitStream;
using testing::StuffIntoCodewords;

DecodedText Decode(const BitStream& s, int w) {
    const auto codewords = StuffIntoCodewords(s.bits, w);
    DecodedText out;
    EXPECT_EQ(DecodeAztecCodewords(out, static_cast<int>(codewords.size()), static_cast<uint8_t>(w),
                                   codewords),
              0);
    EXPECT_EQ(out.text[out.textLength], '\0');
    return out;
}

std::string Text(const DecodedText& out) {
    return std::string(out.text.data(), out.textLength);
}

TEST(DecodeAztecCodewords, HelloAndTheFieldsOfTheText) {
    BitStream hello;
    hello.Put(9, 5).Put(28, 5).Put(6, 5).Put(13, 5).Put(13, 5).Put(16, 5);
    EXPECT_EQ(Text(Decode(hello, 6)), "Hello");
    // FNC1 first, ECI 899, 'A', ECI 26, 'B'
    BitStream s;
    s.Put(0, 5).Put(0, 5).Put(0, 3);
    s.Put(0, 5).Put(0, 5).Put(3, 3).Put(2 + 8, 4).Put(2 + 9, 4).Put(2 + 9, 4).Put(2, 5);
    s.Put(0, 5).Put(0, 5).Put(2, 3).Put(2 + 2, 4).Put(2 + 6, 4).Put(3, 5);
    const DecodedText out = Decode(s, 8);
    EXPECT_EQ(Text(out), "AB");
    EXPECT_EQ(out.facts.Fnc1, symbol_facts::Fnc1Position::First);
    EXPECT_EQ(out.facts.Ecis, (std::vector<symbol_facts::EciMark>{{899, 0}, {26, 1}}));
    // M/L U/L "BC": symbol 2 of 3
    BitStream appended;
    appended.Put(29, 5).Put(29, 5).Put(3, 5).Put(4, 5).PutBinary("part");
    const DecodedText part = Decode(appended, 8);
    EXPECT_EQ(Text(part), "part");
    EXPECT_EQ(part.facts.SequencePosition, 2);
    EXPECT_EQ(part.facts.SequenceCount, 3);
}

// The words run across codeword boundaries; an incomplete sequence at the end is
// dropped and what came before stays.
TEST(DecodeAztecCodewords, CutStreamsKeepTheTextBefore) {
    BitStream run;
    run.Put(2, 5).Put(31, 5).Put(3, 5).Put('x', 8);
    EXPECT_EQ(Text(Decode(run, 8)), "Ax");
    BitStream eci;
    eci.Put(2, 5).Put(0, 5).Put(0, 5).Put(3, 3).Put(4, 4);
    EXPECT_EQ(Text(Decode(eci, 10)), "A");
}

TEST(DecodeAztecCodewords, LongBinaryRunsStopAtTheTextBound) {
    BitStream s;
    for (int run = 0; run < 3; ++run) {
        s.Put(31, 5).Put(0, 5).Put(2047, 11);
        for (int i = 0; i < 2047 + 31; ++i)
            s.Put('x', 8);
    }
    const DecodedText out = Decode(s, 10);
    EXPECT_EQ(out.textLength, kTextSize - 1);
    EXPECT_EQ(out.text[kTextSize - 1], '\0');
}

TEST(DecodeAztecCodewords, UnusableWordSizeGivesEmptyText) {
    for (uint8_t w : {0, 40}) {
        DecodedText out;
        const std::vector<unsigned> words{1, 2, 3};
        EXPECT_EQ(DecodeAztecCodewords(out, 3, w, words), 0);
        EXPECT_EQ(out.textLength, 0);
    }
}

} // namespace
} // namespace brisol
