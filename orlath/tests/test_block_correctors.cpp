// SPDX-License-Identifier: Apache-2.0
// The two block correctors of the Data Matrix readers, one table of properties over both:
// ecc200's own GF(256) codec (quendil) and the codec library coders (orlath). Each must
// repair what the code can repair, refuse what it cannot without touching the block, and
// never report a block as corrected into anything but a codeword.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "ecc200.h"
#include "ecc200_rs.h"

namespace {

struct Corrector {
    const char* name;
    ecc200::BlockCorrector correct;
};

const Corrector kCorrectors[] = {
    {"own_codec", ecc200::CorrectBlockOwnCodec},
    {"coders", ecc200::CorrectBlockWithCoders},
};

// dataLength random data codewords followed by their nroots check words (ISO/IEC 16022, 5.7).
std::vector<uint8_t> MakeBlock(int dataLength, int nroots, std::mt19937& random) {
    std::vector<uint8_t> block(static_cast<size_t>(dataLength + nroots));
    for (int i = 0; i < dataLength; ++i)
        block[static_cast<size_t>(i)] = static_cast<uint8_t>(random());
    const ecc200::rs::CodecPtr codec = ecc200::rs::MakeEcc200Codec(nroots, dataLength + nroots);
    ecc200::rs::parity_rs_char(codec.get(), block.data(), block.data() + dataLength);
    return block;
}

class BlockCorrectors : public testing::TestWithParam<Corrector> {
  protected:
    int Correct(std::vector<uint8_t>& block, int nroots, std::vector<int> erasures = {}) const {
        return GetParam().correct(block, nroots, erasures);
    }
};

// Every block shape of the size table: a clean block is left alone, up to nroots / 2 errors or
// up to nroots erasures are repaired and counted.
TEST_P(BlockCorrectors, RepairUpToCapacityForEveryBlockShape) {
    std::mt19937 random(11);
    std::set<std::pair<int, int>> shapes;
    for (const ecc200::SIZE_ROW& row : ecc200::ECC200_SIZES)
        for (int b = 0; b < row.Blocks; ++b)
            shapes.insert({ecc200::BlockCheckLength(row),
                           ecc200::BlockDataLength(row, b) + ecc200::BlockCheckLength(row)});
    for (const auto& [nroots, length] : shapes) {
        SCOPED_TRACE(testing::Message() << "nroots " << nroots << " length " << length);
        const std::vector<uint8_t> clean = MakeBlock(length - nroots, nroots, random);
        std::vector<uint8_t> block = clean;
        EXPECT_EQ(Correct(block, nroots), 0);
        EXPECT_EQ(block, clean);

        std::vector<int> positions(static_cast<size_t>(length));
        std::iota(positions.begin(), positions.end(), 0);
        std::shuffle(positions.begin(), positions.end(), random);
        for (int e = 0; e < nroots / 2; ++e)
            block[static_cast<size_t>(positions[static_cast<size_t>(e)])] ^=
                static_cast<uint8_t>(1 + random() % 255);
        EXPECT_EQ(Correct(block, nroots), nroots / 2);
        EXPECT_EQ(block, clean);

        std::vector<int> erasures;
        for (int e = 0; e < nroots; ++e) {
            const int p = positions[static_cast<size_t>(e)];
            block[static_cast<size_t>(p)] ^= static_cast<uint8_t>(1 + random() % 255);
            erasures.push_back(p);
        }
        EXPECT_EQ(Correct(block, nroots, erasures), nroots);
        EXPECT_EQ(block, clean);
    }
}

// Beyond the code's reach (6 errors where 5 can be corrected): most blocks are refused and left
// as they were; the rare miscorrection must still give a codeword, never the original and
// never a claim of more than 5 corrections.
TEST_P(BlockCorrectors, TooManyErrorsAreRefusedOrGiveAnotherCodeword) {
    std::mt19937 random(5);
    int refused = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const std::vector<uint8_t> original = MakeBlock(8, 10, random);
        std::vector<uint8_t> block = original;
        for (int e = 0; e < 6; ++e)
            block[static_cast<size_t>(e * 3)] ^= static_cast<uint8_t>(1 + random() % 255);
        const std::vector<uint8_t> damaged = block;
        const int result = Correct(block, 10);
        if (result < 0) {
            ++refused;
            EXPECT_EQ(result, -1);
            EXPECT_EQ(block, damaged) << "trial " << trial;
            continue;
        }
        EXPECT_LE(result, 5) << "trial " << trial;
        EXPECT_NE(block, original) << "trial " << trial;
        std::vector<uint8_t> again = block;
        EXPECT_EQ(Correct(again, 10), 0) << "trial " << trial;
    }
    EXPECT_GT(refused, 150);
}

// A codeword of the unshortened code whose only non-zero symbol among the shortened positions
// is the first: the received block differs from a codeword in that one position, which the
// block cannot hold, so it is refused rather than "corrected" outside itself.
TEST_P(BlockCorrectors, ErrorInTheShortenedPartIsRefused) {
    const int nroots = 5, pad = 247;
    const ecc200::rs::CodecPtr full = ecc200::rs::MakeEcc200Codec(nroots, 255);
    std::vector<uint8_t> word(255, 0);
    word[0] = 0x5A;
    word[pad] = 'A';
    word[pad + 1] = 'B';
    word[pad + 2] = 'C';
    ecc200::rs::parity_rs_char(full.get(), word.data(), word.data() + 255 - nroots);
    std::vector<uint8_t> block(word.begin() + pad, word.end());
    const std::vector<uint8_t> received = block;
    EXPECT_EQ(Correct(block, nroots), -1);
    EXPECT_EQ(block, received);
}

TEST_P(BlockCorrectors, RefusesImpossibleParameters) {
    std::mt19937 random(5);
    std::vector<uint8_t> block = MakeBlock(3, 5, random);
    const std::vector<uint8_t> before = block;
    EXPECT_EQ(Correct(block, 8), -1);      // no data codeword left
    EXPECT_EQ(Correct(block, 5, {8}), -1); // an erasure outside the block
    EXPECT_EQ(block, before);
    std::vector<uint8_t> tooLong(256, 0);
    EXPECT_EQ(Correct(tooLong, 10), -1);
}

INSTANTIATE_TEST_SUITE_P(BothCodecs, BlockCorrectors, testing::ValuesIn(kCorrectors),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
