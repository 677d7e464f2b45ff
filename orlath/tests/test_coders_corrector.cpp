// Block correction through the codec library, checked against blocks the same library
// encodes: clean, repairable, beyond repair, and errors "found" in the shortened part.
extern "C" { // the codec library's header has no C++ linkage block
#include <fec.h>
}
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "coders_corrector.h"

namespace {

using orlath::CorrectBlockWithCoders;

// A block of dataLength random data codewords followed by nroots check words.
std::vector<uint8_t> MakeBlock(int dataLength, int nroots, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> block(static_cast<size_t>(dataLength + nroots));
    for (int i = 0; i < dataLength; ++i)
        block[static_cast<size_t>(i)] = static_cast<uint8_t>(random() & 0xFF);
    void* codec = init_rs_char(8, 0x12D, 1, 1, nroots, 255 - dataLength - nroots);
    encode_rs_char(codec, block.data(), block.data() + dataLength);
    free_rs_char(codec);
    return block;
}

struct BlockCase {
    const char* name;
    int dataLength;
    int nroots;
};

// 10 x 10, 52 x 52 (two blocks of 102 + 42) and the long 144 x 144 blocks (156 + 62).
const BlockCase kBlocks[] = {{"s10x10", 3, 5}, {"s52x52", 102, 42}, {"s144x144", 156, 62}};

TEST(CodersCorrector, CleanBlockIsUntouched) {
    for (const BlockCase& c : kBlocks) {
        std::vector<uint8_t> block = MakeBlock(c.dataLength, c.nroots, 1);
        const std::vector<uint8_t> original = block;
        EXPECT_EQ(CorrectBlockWithCoders(block, c.nroots, {}), 0) << c.name;
        EXPECT_EQ(block, original) << c.name;
    }
}

TEST(CodersCorrector, RepairsUpToHalfTheCheckWords) {
    for (const BlockCase& c : kBlocks) {
        std::vector<uint8_t> block = MakeBlock(c.dataLength, c.nroots, 2);
        const std::vector<uint8_t> original = block;
        const int errors = c.nroots / 2;
        for (int i = 0; i < errors; ++i) // spread over data and check words
            block[static_cast<size_t>(i * 3 % block.size())] ^= static_cast<uint8_t>(0x5A + i);
        EXPECT_EQ(CorrectBlockWithCoders(block, c.nroots, {}), errors) << c.name;
        EXPECT_EQ(block, original) << c.name;
    }
}

TEST(CodersCorrector, ErasuresCountTwiceAsMuchAsErrors) {
    std::vector<uint8_t> block = MakeBlock(3, 5, 3);
    const std::vector<uint8_t> original = block;
    const std::vector<int> erased = {0, 2, 4, 6, 7}; // all five check words' worth
    for (int p : erased)
        block[static_cast<size_t>(p)] ^= 0xFF;
    EXPECT_EQ(CorrectBlockWithCoders(block, 5, erased), 5);
    EXPECT_EQ(block, original);
}

TEST(CodersCorrector, TooManyErrorsAreRefusedWithoutChangingTheBlock) {
    std::vector<uint8_t> block = MakeBlock(3, 5, 4);
    for (size_t i = 0; i < block.size(); ++i) // every codeword wrong: far beyond repair
        block[i] ^= static_cast<uint8_t>(0x11 * (i + 1));
    const std::vector<uint8_t> received = block;
    const int result = CorrectBlockWithCoders(block, 5, {});
    if (result < 0) {
        EXPECT_EQ(block, received);
    }
    // A miscorrection may only claim what the code can fix, never more.
    EXPECT_LE(result, 2);
}

// A codeword of the unshortened code whose only non-zero symbol among the shortened
// positions is the first: the received block then differs from a codeword in that one
// position, which the block cannot hold.
TEST(CodersCorrector, ErrorInShortenedPartIsUncorrectable) {
    const int nroots = 5, blockLength = 8, pad = 255 - blockLength;
    std::vector<uint8_t> word(255, 0);
    word[0] = 0x37; // inside the shortened part
    word[pad] = 'A';
    word[pad + 1] = 'B';
    word[pad + 2] = 'C';
    void* codec = init_rs_char(8, 0x12D, 1, 1, nroots, 0);
    encode_rs_char(codec, word.data(), word.data() + 255 - nroots);
    free_rs_char(codec);
    std::vector<uint8_t> block(word.begin() + pad, word.end());
    const std::vector<uint8_t> received = block;
    EXPECT_EQ(CorrectBlockWithCoders(block, nroots, {}), -1);
    EXPECT_EQ(block, received);
}

TEST(CodersCorrector, RefusesImpossibleParameters) {
    std::vector<uint8_t> block = MakeBlock(3, 5, 5);
    EXPECT_EQ(CorrectBlockWithCoders(block, 0, {}), -1);
    EXPECT_EQ(CorrectBlockWithCoders(block, 8, {}), -1);
    const std::vector<int> outside = {8};
    EXPECT_EQ(CorrectBlockWithCoders(block, 5, outside), -1);
    std::vector<uint8_t> tooLong(256, 0);
    EXPECT_EQ(CorrectBlockWithCoders(tooLong, 10, {}), -1);
}

} // namespace
