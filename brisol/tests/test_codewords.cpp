// Mode message check and fields, codeword assembly from the bit buffer, data correction.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "aztec_test_writer.h"
#include "codewords.h"

namespace brisol {
namespace {

// Mode-message bits in ring order: data nibbles with their GF(16) check nibbles.
std::vector<uint8_t> ModeBits(bool compact, int layers, int dataWords) {
    std::vector<unsigned> nibbles;
    if (compact) {
        const unsigned v = ((layers - 1) << 6) | (dataWords - 1);
        nibbles = testing::AppendCheckWords({v >> 4 & 15, v & 15}, 4, 5);
    } else {
        const unsigned v = ((layers - 1) << 11) | (dataWords - 1);
        nibbles = testing::AppendCheckWords({v >> 12 & 15, v >> 8 & 15, v >> 4 & 15, v & 15}, 4, 6);
    }
    testing::BitStream s;
    for (unsigned n : nibbles)
        s.Put(n, 4);
    return s.bits;
}

// Whether words are a codeword: their check words are those of their first d words.
bool IsCodeword(const std::vector<unsigned>& words, int d, int w) {
    const std::vector<unsigned> data(words.begin(), words.begin() + d);
    return testing::AppendCheckWords(data, w, static_cast<int>(words.size()) - d) == words;
}

// Symbols (nibbles) in which two mode messages differ.
int NibblesApart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int apart = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        apart += !std::equal(a.begin() + i, a.begin() + i + 4, b.begin() + i) ? 1 : 0;
    return apart;
}

TEST(ModeMessage, FieldsOfFullRangeAndCompactMessages) {
    struct Case {
        bool compact;
        int layers, words;
    };
    for (Case c : {Case{false, 1, 1}, Case{false, 11, 300}, Case{false, 32, 2048},
                   Case{false, 22, 1000}, Case{true, 1, 1}, Case{true, 4, 64}, Case{true, 3, 40}}) {
        const auto m = DecodeModeMessage(ModeBits(c.compact, c.layers, c.words), c.compact);
        ASSERT_TRUE(m.has_value()) << c.layers << " layers";
        EXPECT_EQ(m->layers, c.layers);
        EXPECT_EQ(m->dataCodewords, c.words);
    }
}

TEST(ModeMessage, ErrorsAreCorrectedUpToTheCodeLimit) {
    auto bits = ModeBits(false, 7, 123);
    bits[2] ^= 1;  // one bit in the first nibble
    bits[39] ^= 1; // and one in the last check nibble
    auto m = DecodeModeMessage(bits, false);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->layers, 7);
    EXPECT_EQ(m->dataCodewords, 123);

    auto compact = ModeBits(true, 2, 17);
    compact[5] ^= 1;
    compact[10] ^= 1; // two nibbles: the compact message corrects two
    m = DecodeModeMessage(compact, true);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->layers, 2);
    EXPECT_EQ(m->dataCodewords, 17);
}

TEST(ModeMessage, WreckedOrShortMessagesAreRefusedOrMiscorrected) {
    const auto good = ModeBits(false, 5, 60);
    auto wrecked = good;
    for (int nibble : {0, 2, 4, 6, 8}) // five nibbles: beyond the three the code corrects
        wrecked[nibble * 4] ^= 1;
    const auto m = DecodeModeMessage(wrecked, false);
    EXPECT_TRUE(!m.has_value() || m->layers != 5 || m->dataCodewords != 60);
    EXPECT_FALSE(DecodeModeMessage(std::vector<uint8_t>(39, 0), false).has_value());
    EXPECT_FALSE(DecodeModeMessage(std::vector<uint8_t>(27, 0), true).has_value());
}

// Arbitrary rings (a blank area, the data around a bullseye read as the wrong kind of symbol)
// either fail or lie within the correction limit of the message they decode to: the codec's
// failure codes other than -1 are failures too.
TEST(ModeMessage, ArbitraryBitsDecodeOnlyWithinTheCorrectionLimit) {
    std::mt19937 rng(11);
    for (const bool compact : {false, true}) {
        const int limit = compact ? 2 : 3;
        int decoded = 0;
        for (int trial = 0; trial < 3000; ++trial) {
            std::vector<uint8_t> bits(compact ? 28 : 40);
            for (uint8_t& b : bits)
                b = rng() % 2;
            const auto m = DecodeModeMessage(bits, compact);
            if (!m)
                continue;
            ++decoded;
            EXPECT_LE(NibblesApart(bits, ModeBits(compact, m->layers, m->dataCodewords)), limit);
        }
        EXPECT_LT(decoded, 300) << "compact " << compact; // a few percent lie that close
    }
}

TEST(Codewords, WordSizeFollowsTheLayerCount) {
    const int expected[] = {0, 6, 6, 8, 8, 8, 8, 8, 8, 10, 10};
    for (int layers = 0; layers <= 10; ++layers)
        EXPECT_EQ(CodewordSize(layers), expected[layers]) << layers;
    EXPECT_EQ(CodewordSize(22), 10);
    EXPECT_EQ(CodewordSize(23), 0);
}

// One full-range layer: 128 bits give 21 six-bit codewords and 2 unused bits at the end of
// the buffer; codeword 0 is read from the end backwards.
TEST(Codewords, AssemblyRunsFromTheOuterEndOfTheBuffer) {
    std::vector<uint8_t> bits(128, 0);
    bits[127] = bits[126] = 1;       // unused
    bits[125] = 1;                   // most significant bit of codeword 0
    bits[120] = 1;                   // least significant bit of codeword 0
    bits[5] = bits[4] = bits[0] = 1; // codeword 20: bits 5 down to 0
    const auto words = AssembleCodewords(bits, 6);
    ASSERT_EQ(words.size(), 21u);
    EXPECT_EQ(words[0], 0b100001u);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[20], 0b110001u);
    EXPECT_EQ(AssembleCodewords(std::vector<uint8_t>(288, 0), 6).size(), 48u);
    EXPECT_TRUE(AssembleCodewords(bits, 0).empty());
}

TEST(Codewords, CorrectionForEachWordSize) {
    std::mt19937 rng(7);
    struct Case {
        int w, n, d;
    };
    for (Case c : {Case{6, 21, 9}, Case{8, 84, 50}, Case{10, 234, 150}}) {
        std::vector<unsigned> data(c.d);
        for (unsigned& v : data)
            v = rng() % (1u << c.w);
        const auto clean = testing::AppendCheckWords(data, c.w, c.n - c.d);
        auto damaged = clean;
        for (int i = 0; i < (c.n - c.d) / 2; ++i)
            damaged[(i * 7) % c.n] ^= 1u;
        EXPECT_TRUE(CorrectCodewords(damaged, c.d, c.w)) << c.w;
        EXPECT_EQ(damaged, clean) << c.w;

        auto wrecked = clean;
        for (int i = 0; i < c.n - c.d; ++i)
            wrecked[i] ^= 3u;
        const bool corrected = CorrectCodewords(wrecked, c.d, c.w);
        EXPECT_TRUE(!corrected || IsCodeword(wrecked, c.d, c.w)) << c.w;
    }
}

// Arbitrary words, as layers sampled where there are none: a reported correction must leave
// a codeword (the codec's negative answers other than -1 are failures, not corrections).
TEST(Codewords, ArbitraryWordsAreRefusedOrBecomeCodewords) {
    std::mt19937 rng(5);
    struct Case {
        int w, n, d;
    };
    for (Case c : {Case{6, 21, 10}, Case{6, 40, 30}, Case{8, 60, 50}, Case{10, 316, 300}}) {
        for (int trial = 0; trial < 200; ++trial) {
            std::vector<unsigned> words(c.n);
            for (unsigned& v : words)
                v = rng() % (1u << c.w);
            if (CorrectCodewords(words, c.d, c.w)) {
                EXPECT_TRUE(IsCodeword(words, c.d, c.w)) << c.w << " bits, trial " << trial;
            }
        }
    }
}

TEST(Codewords, ImpossibleSizesFail) {
    std::vector<unsigned> words(21, 5);
    EXPECT_FALSE(CorrectCodewords(words, 22, 6)); // more data than codewords
    std::vector<unsigned> tooMany(64, 0);
    EXPECT_FALSE(CorrectCodewords(tooMany, 10, 6)); // longer than GF(64) allows
    EXPECT_FALSE(CorrectCodewords(words, 10, 7));   // no such word size
}

} // namespace
} // namespace brisol
