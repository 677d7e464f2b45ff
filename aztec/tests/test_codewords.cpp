// SPDX-License-Identifier: Apache-2.0
// Mode message and data codewords: fields and corrections of the mode message, runes, bit
// stuffing, assembly from the bit buffer, Reed-Solomon correction within the code's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "aztec.h"

namespace aztec {
namespace {

std::vector<uint8_t> BitsOf(const std::string& s) {
    std::vector<uint8_t> bits;
    for (char c : s)
        bits.push_back(c == '1' ? 1 : 0);
    return bits;
}

bool IsCodeword(const std::vector<unsigned>& words, int d, int w) {
    return AddCheckWords(std::span(words).first(static_cast<size_t>(d)), w,
                         static_cast<int>(words.size())) == words;
}

// Symbols (nibbles) in which two mode messages differ.
int NibblesApart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int apart = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        apart += !std::equal(a.begin() + i, a.begin() + i + 4, b.begin() + i) ? 1 : 0;
    return apart;
}

TEST(ModeMessage, FieldsOfFullRangeAndCompactMessages) {
    for (ModeMessage c :
         {ModeMessage{{false, 1}, 1}, ModeMessage{{false, 11}, 300}, ModeMessage{{false, 32}, 2048},
          ModeMessage{{true, 1}, 1}, ModeMessage{{true, 4}, 64}, ModeMessage{{true, 3}, 40}}) {
        const auto bits = EncodeModeMessage(c);
        ASSERT_EQ(bits.size(), c.shape.compact ? 28u : 40u);
        const auto m = DecodeModeMessage(bits, c.shape.compact, true);
        ASSERT_TRUE(m.has_value()) << c.shape.layers << " layers";
        EXPECT_EQ(m->shape, c.shape);
        EXPECT_EQ(m->dataCodewords, c.dataCodewords);
        EXPECT_EQ(m->corrected, 0);
    }
}

// The compact message corrects two nibbles, the full-range one three; beyond that a message
// is refused or decodes to one within the limit of what was read.
TEST(ModeMessage, CorrectionUpToTheCodeLimitAndNoFurther) {
    auto bits = EncodeModeMessage({{false, 7}, 123});
    bits[2] ^= 1;
    bits[39] ^= 1;
    bits[20] ^= 1;
    auto m = DecodeModeMessage(bits, false);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->shape.layers, 7);
    EXPECT_EQ(m->dataCodewords, 123);
    EXPECT_EQ(m->corrected, 3);

    std::mt19937 rng(11);
    for (const bool compact : {false, true}) {
        int decoded = 0;
        for (int trial = 0; trial < 3000; ++trial) {
            std::vector<uint8_t> random(compact ? 28 : 40);
            for (uint8_t& b : random)
                b = rng() % 2;
            const auto r = DecodeModeMessage(random, compact);
            if (!r)
                continue;
            ++decoded;
            EXPECT_LE(NibblesApart(random, EncodeModeMessage(*r)), compact ? 2 : 3);
        }
        EXPECT_LT(decoded, 300) << "compact " << compact; // a few percent lie that close
    }
    EXPECT_FALSE(DecodeModeMessage(std::vector<uint8_t>(39, 0), false).has_value());
    EXPECT_FALSE(DecodeModeMessage(std::vector<uint8_t>(27, 0), true).has_value());
}

// The ring of the corpus picture rune-1 (value 1), read by hand: only the rune reading
// checks, and only when runes are allowed.
TEST(ModeMessage, RunesInvertEveryOtherBit) {
    const auto ring = BitsOf("1010101100011110110010001011");
    const auto rune = DecodeModeMessage(ring, true, true);
    ASSERT_TRUE(rune.has_value());
    EXPECT_TRUE(IsRune(rune->shape));
    EXPECT_EQ(rune->dataCodewords, 1);
    EXPECT_EQ(rune->corrected, 0);
    EXPECT_FALSE(DecodeModeMessage(ring, true, false).has_value());
    EXPECT_EQ(EncodeModeMessage({{true, 0}, 1}), ring);
}

TEST(Codewords, StuffingFlipsTheLastBitOfUniformWords) {
    struct Case {
        const char* bits;
        int w;
        std::vector<unsigned> words;
    };
    const Case cases[] = {
        {"00000", 6, {0b000001}},             // all zeros: a one stuffed
        {"11111", 6, {0b111110}},             // all ones: a zero stuffed
        {"000011", 6, {0b000011}},            // no stuffing
        {"0000000", 6, {0b000001, 0b001111}}, // the stuffed bit carries no data
        {"101", 6, {0b101111}},               // fill with ones
        {"1", 6, {0b111110}},                 // fill that becomes uniform
        {"000000000000", 12, {0b000000000001, 0b011111111111}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StuffCodewords(BitsOf(c.bits), c.w), c.words) << c.bits;
    EXPECT_TRUE(StuffCodewords({}, 6).empty());
}

// One full-range layer: 128 bits give 21 six-bit codewords and 2 unused bits at the end of
// the innermost-first buffer; codeword 0 is read from the end backwards.
TEST(Codewords, AssemblyRunsFromTheOuterEndOfTheBuffer) {
    std::vector<uint8_t> bits(128, 0);
    bits[127] = bits[126] = 1;
    bits[125] = 1;
    bits[120] = 1;
    bits[5] = bits[4] = bits[0] = 1;
    const auto words = AssembleCodewords(bits, 6);
    ASSERT_EQ(words.size(), 21u);
    EXPECT_EQ(words[0], 0b100001u);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[20], 0b110001u);
    EXPECT_TRUE(AssembleCodewords(bits, 0).empty());
}

TEST(Codewords, CorrectionForEachWordSizeWithinHalfTheCheckWords) {
    std::mt19937 rng(7);
    struct Case {
        int w, n, d;
    };
    for (Case c : {Case{4, 10, 4}, Case{6, 21, 9}, Case{8, 84, 50}, Case{10, 234, 150},
                   Case{12, 920, 700}}) {
        std::vector<unsigned> data(static_cast<size_t>(c.d));
        for (unsigned& v : data)
            v = rng() % (1u << c.w);
        const auto clean = AddCheckWords(data, c.w, c.n);
        ASSERT_EQ(clean.size(), static_cast<size_t>(c.n));
        auto damaged = clean;
        const int t = (c.n - c.d) / 2;
        for (int i = 0; i < t; ++i)
            damaged[static_cast<size_t>((i * 11) % c.n)] ^= 1u;
        EXPECT_EQ(CorrectCodewords(damaged, c.d, c.w), t) << c.w;
        EXPECT_EQ(damaged, clean) << c.w;

        auto wrecked = clean;
        for (int i = 0; i < c.n - c.d; ++i)
            wrecked[static_cast<size_t>(i)] ^= 3u;
        if (CorrectCodewords(wrecked, c.d, c.w) >= 0) {
            EXPECT_TRUE(IsCodeword(wrecked, c.d, c.w)) << c.w;
        }
    }
}

// Arbitrary words, as layers sampled where there are none: a reported correction must leave
// a codeword within half the check words.
TEST(Codewords, ArbitraryWordsAreRefusedOrBecomeCodewords) {
    std::mt19937 rng(5);
    struct Case {
        int w, n, d;
    };
    for (Case c : {Case{6, 21, 10}, Case{6, 40, 30}, Case{8, 60, 50}, Case{10, 316, 300},
                   Case{12, 100, 90}}) {
        for (int trial = 0; trial < 200; ++trial) {
            std::vector<unsigned> words(static_cast<size_t>(c.n));
            for (unsigned& v : words)
                v = rng() % (1u << c.w);
            const int corrected = CorrectCodewords(words, c.d, c.w);
            if (corrected >= 0) {
                EXPECT_TRUE(IsCodeword(words, c.d, c.w)) << c.w << " bits, trial " << trial;
                EXPECT_LE(2 * corrected, c.n - c.d);
            }
        }
    }
}

TEST(Codewords, ImpossibleSizesFail) {
    std::vector<unsigned> words(21, 5);
    EXPECT_EQ(CorrectCodewords(words, 22, 6), -1); // more data than codewords
    EXPECT_EQ(CorrectCodewords(words, -1, 6), -1);
    std::vector<unsigned> tooMany(64, 0);
    EXPECT_EQ(CorrectCodewords(tooMany, 10, 6), -1); // longer than GF(64) allows
    EXPECT_EQ(CorrectCodewords(words, 10, 7), -1);   // no such word size
    EXPECT_TRUE(AddCheckWords(words, 7, 30).empty());
    EXPECT_EQ(FieldPolynomial(12), 0x1069);
}

} // namespace
} // namespace aztec
