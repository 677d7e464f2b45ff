// SPDX-License-Identifier: Apache-2.0
// The GF(256) Reed-Solomon codec and the block interleaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "ecc200.h"
#include "ecc200_rs.h"

using namespace ecc200;
using ecc200::rs::CodecPtr;

namespace {

// Tests the codec on known values and then the way codewords are spread over blocks. This helper
// appends a block's check words to its data, with the number of check words taken from the codec.
// The interleaving tests split a full codeword sequence into blocks, join it again, and confirm
// that the check words written by AddCheckWords fit each block.
std::vector<uint8_t> Encoded(const rs::RS_CODEC* codec, std::vector<uint8_t> data) {
    std::vector<uint8_t> check(static_cast<size_t>(codec->Nroots));
    rs::parity_rs_char(codec, data.data(), check.data());
    data.insert(data.end(), check.begin(), check.end());
    return data;
}

TEST(ReedSolomon, TablesGeneratorAndCheckWords) {
    // Five check words in a block of 8, which leaves the three data codewords used below.
    CodecPtr codec = rs::MakeEcc200Codec(5, 8);
    ASSERT_TRUE(codec);
    // Powers of 2 in the field: 128 doubled is 256, and 256 ^ 0x12D = 45.
    const std::vector<int> firstPowers{1, 2, 4, 8, 16, 32, 64, 128, 45, 90, 180, 69, 138};
    for (size_t i = 0; i < firstPowers.size(); ++i)
        EXPECT_EQ(codec->Antilog[i], firstPowers[i]) << i;
    // The generator is stored as logarithms, with A0 standing for the logarithm of zero, so it is
    // turned back into coefficients. They run from the constant term up to the leading 1.
    std::vector<int> generator;
    for (uint8_t logCoefficient : codec->Generator)
        generator.push_back(logCoefficient == rs::A0 ? 0 : codec->Antilog[logCoefficient]);
    EXPECT_EQ(generator, (std::vector<int>{228, 48, 15, 111, 62, 1}));
    // The 10 x 10 symbol of "123456".
    EXPECT_EQ(Encoded(codec.get(), {142, 164, 186}),
              (std::vector<uint8_t>{142, 164, 186, 114, 25, 5, 88, 102}));
}

TEST(ReedSolomon, InitRefusesBadParameters) {
    EXPECT_EQ(rs::init_rs_char(9, 0x12D, 1, 1, 5, 0), nullptr);
    EXPECT_EQ(rs::init_rs_char(8, 0x12D, 256, 1, 5, 0), nullptr);
    EXPECT_EQ(rs::init_rs_char(8, 0x12D, 1, 0, 5, 0), nullptr);
    EXPECT_EQ(rs::init_rs_char(8, 0x12D, 1, 1, 256, 0), nullptr);
    // With 5 check words a block of 255 has 250 data symbols, so a pad of 250 leaves none and 249
    // leaves one.
    EXPECT_EQ(rs::init_rs_char(8, 0x12D, 1, 1, 5, 250), nullptr); // pad leaves no data
    EXPECT_EQ(rs::init_rs_char(8, 0x11B, 1, 1, 5, 0), nullptr);   // irreducible, not primitive
    rs::free_rs_char(rs::init_rs_char(8, 0x12D, 1, 1, 5, 249));   // one data symbol is fine
}

// Correcting blocks (capacity, refusal, the shortened part, parameters) is one suite over both
// correctors: orlath/tests/test_block_correctors.cpp.

TEST(Interleaving, SplitJoinFor144x144) {
    const SIZE_ROW& row = ECC200_SIZES[23];
    std::vector<uint8_t> all(static_cast<size_t>(row.DataCodewords + row.CheckWords));
    // i * 7 alone would repeat every 256 codewords; adding i / 256 makes a mix-up at that distance
    // visible.
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<uint8_t>(i * 7 + i / 256);
    const auto blocks = SplitIntoBlocks(all, row);
    ASSERT_EQ(blocks.size(), 10u);
    // 156 data codewords and 62 check words; the last two blocks have one data codeword less.
    EXPECT_EQ(blocks[0].size(), 218u);
    EXPECT_EQ(blocks[9].size(), 217u);
    // Data codewords 1550-1557 are the 156th data codewords of blocks 0-7.
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(blocks[static_cast<size_t>(b)][155], all[static_cast<size_t>(1550 + b)]);
    // Block 9's first check word is codeword 1558 + 9.
    EXPECT_EQ(blocks[9][155], all[1567]);
    EXPECT_EQ(JoinBlocks(blocks, row, JoinPart::WholeBlocks), all);
    const auto data = JoinBlocks(blocks, row, JoinPart::DataOnly);
    EXPECT_EQ(data, std::vector<uint8_t>(all.begin(), all.begin() + 1558));
}

TEST(Interleaving, CheckWordsOfEveryBlockAreValid) {
    // From the smallest symbol, 10 x 10, to the ten blocks of 144 x 144.
    for (int index : {0, 14, 23}) {
        const SIZE_ROW& row = ECC200_SIZES[static_cast<size_t>(index)];
        CW_BUFFER buffer;
        for (int i = 0; i < row.DataCodewords; ++i)
            buffer.Append(static_cast<uint8_t>(i * 31));
        ASSERT_TRUE(AddCheckWords(buffer, row));
        ASSERT_EQ(buffer.Length, row.DataCodewords + row.CheckWords);
        // The data must stay in place and unchanged, with the check words appended behind it.
        for (int i = 0; i < row.DataCodewords; ++i)
            ASSERT_EQ(buffer.Codewords[static_cast<size_t>(i)], static_cast<uint8_t>(i * 31));
        // Each block is checked on its own, and 0 is expected because nothing has been damaged.
        for (auto& block : SplitIntoBlocks(buffer.Held(), row))
            EXPECT_EQ(CorrectBlockOwnCodec(block, BlockCheckLength(row), {}), 0);
    }
}

} // namespace
