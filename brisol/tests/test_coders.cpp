// SPDX-License-Identifier: Apache-2.0
// Binding test of the Reed-Solomon codec library with the parameter rows the Aztec and
// Data Matrix readers use: clean words pass, up to nroots / 2 symbol errors are corrected,
// more errors are refused or visibly miscorrected.
#include "coders.h"
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

struct CodecRow {
    const char* use;
    bool intSymbols;
    int symsize, gfpoly, nroots, pad;
};

// Rows with the data-dependent sizes filled in with typical symbols.
const CodecRow kRows[] = {
    {"full-range mode message", false, 4, 0x13, 6, 5},
    {"compact mode message", false, 4, 0x13, 5, 8},
    {"1 layer, 21 codewords", false, 6, 0x43, 12, 63 - 21},
    {"3 layers, 84 codewords", false, 8, 0x12D, 40, 255 - 84},
    {"9 layers, 234 codewords", true, 10, 0x409, 100, 1023 - 234},
    {"ECC200 block 44 of 62", false, 8, 0x12D, 18, 255 - 62},
};

// One codec of either kind, created and released as a pair.
class Codec {
  public:
    explicit Codec(const CodecRow& r) : row_(r) {
        handle_ = r.intSymbols ? init_rs_int(r.symsize, r.gfpoly, 1, 1, r.nroots, r.pad)
                               : init_rs_char(r.symsize, r.gfpoly, 1, 1, r.nroots, r.pad);
    }
    ~Codec() {
        if (handle_ != nullptr && row_.intSymbols)
            free_rs_int(handle_);
        else if (handle_ != nullptr)
            free_rs_char(handle_);
    }
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;
    bool valid() const { return handle_ != nullptr; }

    void Encode(std::vector<unsigned>& word) const {
        const int k = static_cast<int>(word.size()) - row_.nroots;
        if (row_.intSymbols) {
            encode_rs_int(handle_, word.data(), word.data() + k);
            return;
        }
        std::vector<unsigned char> bytes(word.begin(), word.end());
        encode_rs_char(handle_, bytes.data(), bytes.data() + k);
        word.assign(bytes.begin(), bytes.end());
    }
    int Decode(std::vector<unsigned>& word) const {
        if (row_.intSymbols)
            return decode_rs_int(handle_, word.data(), nullptr, 0);
        std::vector<unsigned char> bytes(word.begin(), word.end());
        const int result = decode_rs_char(handle_, bytes.data(), nullptr, 0);
        word.assign(bytes.begin(), bytes.end());
        return result;
    }

  private:
    CodecRow row_;
    void* handle_ = nullptr;
};

std::vector<unsigned> RandomCodeword(const CodecRow& r, const Codec& codec, std::mt19937& rng) {
    const int n = (1 << r.symsize) - 1 - r.pad;
    std::vector<unsigned> word(n, 0);
    std::uniform_int_distribution<unsigned> symbol(0, (1u << r.symsize) - 1);
    for (int i = 0; i < n - r.nroots; ++i)
        word[i] = symbol(rng);
    codec.Encode(word);
    return word;
}

// Flips `count` distinct symbols to other values.
void Corrupt(std::vector<unsigned>& word, int count, int symsize, std::mt19937& rng) {
    std::uniform_int_distribution<int> place(0, static_cast<int>(word.size()) - 1);
    std::uniform_int_distribution<unsigned> change(1, (1u << symsize) - 1);
    std::set<int> used;
    while (static_cast<int>(used.size()) < count) {
        const int p = place(rng);
        if (used.insert(p).second)
            word[p] ^= change(rng);
    }
}

class CodersBinding : public ::testing::TestWithParam<CodecRow> {};

TEST_P(CodersBinding, CleanCorrectableAndUncorrectableWords) {
    const CodecRow& r = GetParam();
    Codec codec(r);
    ASSERT_TRUE(codec.valid()) << r.use;
    std::mt19937 rng(1234);
    for (int trial = 0; trial < 20; ++trial) {
        const std::vector<unsigned> original = RandomCodeword(r, codec, rng);

        std::vector<unsigned> clean = original;
        EXPECT_EQ(codec.Decode(clean), 0) << r.use;
        EXPECT_EQ(clean, original);

        const int correctable = 1 + trial % (r.nroots / 2);
        std::vector<unsigned> damaged = original;
        Corrupt(damaged, correctable, r.symsize, rng);
        EXPECT_EQ(codec.Decode(damaged), correctable) << r.use;
        EXPECT_EQ(damaged, original) << r.use;

        std::vector<unsigned> wrecked = original;
        Corrupt(wrecked, r.nroots / 2 + 1 + trial % 3, r.symsize, rng);
        // Beyond the code's reach: refused (this build of the library answers -1, -2 or -3)
        // or miscorrected into another word, never back to the original.
        const int result = codec.Decode(wrecked);
        EXPECT_TRUE(result < 0 || wrecked != original) << r.use;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CodersBinding, ::testing::ValuesIn(kRows));

TEST(CodersBinding, ParametersOutOfRangeGiveNoCodec) {
    EXPECT_EQ(init_rs_char(6, 0x43, 1, 1, -3, 10), nullptr);   // more data than codewords
    EXPECT_EQ(init_rs_char(6, 0x43, 1, 1, 10, 60), nullptr);   // pad leaves no room
    EXPECT_EQ(init_rs_char(6, 0x43, 1, 1, 10, -1), nullptr);   // longer than the field
    EXPECT_EQ(init_rs_int(10, 0x409, 1, 1, 1023, 0), nullptr); // nroots too large
}

} // namespace
