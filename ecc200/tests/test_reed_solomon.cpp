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

std::vector<uint8_t> Encoded(const rs::RS_CODEC* codec, std::vector<uint8_t> data) {
    std::vector<uint8_t> check(static_cast<size_t>(codec->Nroots));
    rs::parity_rs_char(codec, data.data(), check.data());
    data.insert(data.end(), check.begin(), check.end());
    return data;
}

TEST(ReedSolomon, TablesGeneratorAndCheckWords) {
    CodecPtr codec = rs::MakeEcc200Codec(5, 8);
    ASSERT_TRUE(codec);
    const std::vector<int> firstPowers{1, 2, 4, 8, 16, 32, 64, 128, 45, 90, 180, 69, 138};
    for (size_t i = 0; i < firstPowers.size(); ++i)
        EXPECT_EQ(codec->Antilog[i], firstPowers[i]) << i;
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
    EXPECT_EQ(rs::init_rs_char(8, 0x12D, 1, 1, 5, 250), nullptr); // pad leaves no data
    EXPECT_EQ(rs::init_rs_char(8, 0x11B, 1, 1, 5, 0), nullptr);   // irreducible, not primitive
    rs::free_rs_char(rs::init_rs_char(8, 0x12D, 1, 1, 5, 249));   // one data symbol is fine
}

// Every block shape of the size table: up to nroots/2 errors, or up to nroots erasures, are
// repaired and counted; a clean block is left alone.
TEST(ReedSolomon, CorrectsUpToCapacityForEveryBlockShape) {
    std::mt19937 random(11);
    std::set<std::pair<int, int>> shapes;
    for (const SIZE_ROW& row : ECC200_SIZES)
        for (int b = 0; b < row.Blocks; ++b)
            shapes.insert({BlockCheckLength(row), BlockDataLength(row, b) + BlockCheckLength(row)});
    for (auto [nroots, length] : shapes) {
        SCOPED_TRACE(testing::Message() << "nroots " << nroots << " length " << length);
        CodecPtr codec = rs::MakeEcc200Codec(nroots, length);
        ASSERT_TRUE(codec);
        std::vector<uint8_t> data(static_cast<size_t>(length - nroots));
        for (uint8_t& d : data)
            d = static_cast<uint8_t>(random());
        const std::vector<uint8_t> clean = Encoded(codec.get(), data);
        std::vector<uint8_t> block = clean;
        EXPECT_EQ(rs::decode_rs_char(codec.get(), block.data(), nullptr, 0), 0);

        std::vector<int> positions(static_cast<size_t>(length));
        std::iota(positions.begin(), positions.end(), 0);
        std::shuffle(positions.begin(), positions.end(), random);
        for (int e = 0; e < nroots / 2; ++e)
            block[static_cast<size_t>(positions[static_cast<size_t>(e)])] ^=
                static_cast<uint8_t>(1 + random() % 255);
        EXPECT_EQ(rs::decode_rs_char(codec.get(), block.data(), nullptr, 0), nroots / 2);
        EXPECT_EQ(block, clean);

        std::vector<int> erasures;
        for (int e = 0; e < nroots; ++e) {
            const int p = positions[static_cast<size_t>(e)];
            block[static_cast<size_t>(p)] ^= static_cast<uint8_t>(1 + random() % 255);
            erasures.push_back(p);
        }
        EXPECT_EQ(CorrectBlockOwnCodec(block, nroots, erasures), nroots);
        EXPECT_EQ(block, clean);
    }
}

TEST(ReedSolomon, TooManyErrorsNeverPassUnnoticedWithAWrongBlock) {
    std::mt19937 random(5);
    CodecPtr codec = rs::MakeEcc200Codec(10, 18);
    int refused = 0;
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<uint8_t> data(8);
        for (uint8_t& d : data)
            d = static_cast<uint8_t>(random());
        std::vector<uint8_t> block = Encoded(codec.get(), data);
        for (int e = 0; e < 6; ++e)
            block[static_cast<size_t>(e * 3)] ^= static_cast<uint8_t>(1 + random() % 255);
        const std::vector<uint8_t> damaged = block;
        const int result = rs::decode_rs_char(codec.get(), block.data(), nullptr, 0);
        if (result < 0) {
            ++refused;
            EXPECT_EQ(block, damaged); // refused blocks stay as they were
        } else {
            // A miscorrection must at least yield a valid codeword.
            std::vector<uint8_t> again = block;
            EXPECT_EQ(rs::decode_rs_char(codec.get(), again.data(), nullptr, 0), 0);
        }
    }
    EXPECT_GT(refused, 150);
}

// An error pattern whose only solution lies in the shortened (always zero) part of the word
// cannot be a real error: the block is refused, not reported corrected.
TEST(ReedSolomon, LocationInShortenedPartIsUncorrectable) {
    const int nroots = 5, pad = 247;
    CodecPtr full = rs::MakeEcc200Codec(nroots, 255);
    std::vector<uint8_t> data(255 - nroots, 0);
    data[0] = 0x5A; // one symbol at unshortened position 0, inside the shortened part
    const std::vector<uint8_t> word = Encoded(full.get(), data);
    std::vector<uint8_t> block(word.begin() + pad, word.end());
    const std::vector<uint8_t> before = block;
    CodecPtr shortened = rs::MakeEcc200Codec(nroots, 255 - pad);
    EXPECT_EQ(rs::decode_rs_char(shortened.get(), block.data(), nullptr, 0), -1);
    EXPECT_EQ(block, before);
}

TEST(Interleaving, SplitJoinFor144x144) {
    const SIZE_ROW& row = ECC200_SIZES[23];
    std::vector<uint8_t> all(static_cast<size_t>(row.DataCodewords + row.CheckWords));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<uint8_t>(i * 7 + i / 256);
    const auto blocks = SplitIntoBlocks(all, row);
    ASSERT_EQ(blocks.size(), 10u);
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
    for (int index : {0, 14, 23}) {
        const SIZE_ROW& row = ECC200_SIZES[static_cast<size_t>(index)];
        CW_BUFFER buffer;
        for (int i = 0; i < row.DataCodewords; ++i)
            buffer.Append(static_cast<uint8_t>(i * 31));
        ASSERT_TRUE(AddCheckWords(buffer, row));
        ASSERT_EQ(buffer.Length, row.DataCodewords + row.CheckWords);
        for (int i = 0; i < row.DataCodewords; ++i)
            ASSERT_EQ(buffer.Codewords[static_cast<size_t>(i)], static_cast<uint8_t>(i * 31));
        for (auto& block : SplitIntoBlocks(buffer.Held(), row))
            EXPECT_EQ(CorrectBlockOwnCodec(block, BlockCheckLength(row), {}), 0);
    }
}

} // namespace
