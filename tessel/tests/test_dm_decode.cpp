// Block correction through the codec library: within the code's reach, and never a word made
// up from erasures alone.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dm_decode.h"
#include "ecc200.h"

namespace {

// A 12 x 12 symbol's block: 5 data codewords and 7 check words.
std::vector<uint8_t> ValidBlock() {
    const ecc200::SIZE_ROW& row = ecc200::ECC200_SIZES[1];
    ecc200::CW_BUFFER buffer;
    for (uint8_t c : {66, 67, 68, 129, 70})
        buffer.Append(c);
    EXPECT_TRUE(ecc200::AddCheckWords(buffer, row));
    return {buffer.Codewords.begin(), buffer.Codewords.begin() + buffer.Length};
}

TEST(DmDecode, CorrectionStaysWithinTheCodesReach) {
    struct Case {
        const char* name;
        std::vector<int> errors, erasures;
        bool accepted;
    } cases[] = {
        {"three errors of seven check words", {0, 5, 9}, {}, true},
        {"four errors are beyond seven check words", {0, 3, 5, 9}, {}, false},
        {"two erasures keep three check words to verify", {}, {1, 2}, true},
        {"erasures using up the check words are refused", {}, {0, 1, 2, 3, 4, 5}, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = ValidBlock();
        const std::vector<uint8_t> good = block;
        for (int e : c.errors)
            block[static_cast<size_t>(e)] ^= 0x5A;
        for (int e : c.erasures)
            block[static_cast<size_t>(e)] ^= 0x33;
        const int corrected = ecc200::CorrectBlockWithCodersCautiously(block, 7, c.erasures);
        EXPECT_EQ(corrected >= 0, c.accepted) << c.name;
        EXPECT_EQ(block == good, c.accepted) << c.name;
    }
}

// Random words with every check word spent on erasures would all "decode"; none may.
TEST(DmDecode, RandomWordsWithErasuresAreRefused) {
    std::mt19937 random(5);
    for (int i = 0; i < 500; ++i) {
        std::vector<uint8_t> block(12);
        for (uint8_t& b : block)
            b = static_cast<uint8_t>(random());
        const std::vector<int> erasures{0, 2, 4, 6, 8, 10, 11};
        EXPECT_LT(ecc200::CorrectBlockWithCodersCautiously(block, 7, erasures), 0) << i;
    }
}

} // namespace
