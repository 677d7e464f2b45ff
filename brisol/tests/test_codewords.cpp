// SPDX-License-Identifier: Apache-2.0
// The module's view of the Aztec library's codewords: its codeword sizes stop at 22 layers,
// the mode message's fields, corrections refused for word sizes it does not read.
#include <gtest/gtest.h>

#include <vector>

#include "codewords.h"

namespace brisol {
namespace {

TEST(Codewords, WordSizeFollowsTheLayerCountUpTo22) {
    const int expected[] = {0, 6, 6, 8, 8, 8, 8, 8, 8, 10, 10};
    for (int layers = 0; layers <= 10; ++layers)
        EXPECT_EQ(CodewordSize(layers), expected[layers]) << layers;
    EXPECT_EQ(CodewordSize(22), 10);
    EXPECT_EQ(CodewordSize(23), 0); // 12-bit words: more than the module samples
}

TEST(Codewords, ModeMessageFields) {
    for (bool compact : {false, true}) {
        const aztec::ModeMessage written{{compact, 3}, 40};
        const auto m = DecodeModeMessage(aztec::EncodeModeMessage(written), compact);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->layers, 3);
        EXPECT_EQ(m->dataCodewords, 40);
    }
    EXPECT_FALSE(DecodeModeMessage(std::vector<uint8_t>(27, 0), true).has_value());
}

TEST(Codewords, CorrectionOnlyForTheWordSizesRead) {
    const std::vector<unsigned> data{5, 9, 17, 33};
    for (int w : {6, 8, 10, 12}) {
        auto words = aztec::AddCheckWords(data, w, 12);
        words[1] ^= 1;
        EXPECT_EQ(CorrectCodewords(words, 4, w), w != 12) << w;
    }
}

} // namespace
} // namespace brisol
