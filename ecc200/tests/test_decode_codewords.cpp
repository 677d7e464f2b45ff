// SPDX-License-Identifier: Apache-2.0
// Data codewords to text in every encodation scheme, and hostile codeword streams.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "ecc200.h"

using namespace ecc200;
using namespace std::string_literals;

namespace {

// Runs DecodeCodewords directly on hand-written codeword vectors, with no symbol around them. Each
// table row becomes one parameterized test, which needs Ok() first and then the exact text. The
// remaining tests cover streams that must be refused, the mode reported at the end, a bound on the
// text that random input can produce, and the longest text the output field has to hold.
struct DecodeCase {
    const char* name;
    std::vector<uint8_t> codewords;
    std::string text;
};

// In ASCII, 142 is 130 + 12 and gives "12", while 66 is 'A' + 1. A C40 pair holds 1600a + 40b + c
// + 1: 89, 217 is 23001, so the values are 14, 15 and 0, read as A, B and a filler. Base256
// codewords are shifted by position: 46 at position 2 less 44 is length 2, and 44 itself gives 0,
// which means up to the end.
const DecodeCase kCases[] = {
    {"digit pairs", {142, 164, 186}, "123456"},
    {"pad ends the data", {66, 129, 50, 60}, "A"},
    {"empty data", {129, 70}, ""},
    {"upper shift", {235, 66, 235, 128}, "\xc1\xff"},
    {"254 then latch in ASCII", {254, 230, 89, 217, 254, 129}, "AB"},
    {"254 then data ends the text", {67, 254, 66, 70}, "B"},
    {"C40 pairs continue until 254", {230, 89, 233, 109, 36, 254, 66}, "ABCDEFA"},
    {"C40 unlatch at once", {230, 254, 66}, "A"},
    {"C40 one codeword left is ASCII", {230, 89, 217, 66}, "ABA"},
    {"C40 shift 2 upper shift", {230, 10, 255}, "\xc1"},
    {"C40 upper shift of space", {230, 10, 244, 254}, "\xa0"},
    {"C40 shift 1 control", {230, 0, 135, 254}, "\x03"s + "A"},
    {"TEXT lower case", {239, 89, 217, 254}, "ab"},
    {"X12 with ASCII tail", {238, 89, 233, 254, 69, 254, 129}, "ABCD"},
    {"X12 symbols", {238, 0, 43, 254}, "\r*>"},
    {"EDIFACT group filled with unlatch values", {240, 5, 247, 223}, "A"},
    {"EDIFACT unlatch then zero bits", {240, 5, 240, 129, 70}, "A"},
    {"EDIFACT whole group then implied ASCII", {240, 4, 32, 196, 66}, "ABCDA"},
    {"EDIFACT unlatch as first value", {240, 4, 32, 196, 124, 66, 67}, "ABCDAB"},
    {"EDIFACT one or two codewords left are ASCII", {240, 66, 67}, "AB"},
    {"Base256 explicit length", {231, 46, 2, 153}, "AB"},
    {"Base256 to the end", {231, 44, 2, 153}, "AB"},
    {"Base256 then ASCII", {231, 45, 2, 67}, "AB"},
};

class DecodeCodewordsCase : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCodewordsCase, GivesText) {
    const DECODED_DATA decoded = DecodeCodewords(GetParam().codewords);
    ASSERT_TRUE(decoded.Ok());
    EXPECT_EQ(decoded.Text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Schemes, DecodeCodewordsCase, testing::ValuesIn(kCases),
                         [](const auto& param) {
                             // GoogleTest wants letters, digits and underscores here, so two case
                             // names must still differ after the replacement.
                             std::string name;
                             for (char c : std::string(param.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(DecodeCodewords, RefusedCodewords) {
    // Base256 length 49 less 44 is 5. In the next row 38 less 44 wraps to 250, which calls for a
    // second length codeword. After 235, a 129 would mean character 256.
    const std::vector<std::vector<uint8_t>> refused{
        {242},        {253},      {255},
        {231, 49, 2},                             // Base256 field of 5 bytes with one left
        {231, 38},                                // two-codeword length with nothing after it
        {230, 0, 0},                              // a C40 pair below the smallest value
        {235, 129},   {235, 200}, {66, 235, 255}, // upper shift of a value outside 1..128
        {0, 0, 0},    {66, 0},                    // ASCII 0 is not used: a blank data region
    };
    for (const auto& codewords : refused)
        EXPECT_FALSE(DecodeCodewords(codewords).Ok()) << int(codewords.back());
}

TEST(DecodeCodewords, LastModeIsReported) {
    EXPECT_EQ(DecodeCodewords(std::vector<uint8_t>{66}).LastMode, kModeAscii);
    // The single codeword after the latch is read as ASCII, yet the reported mode stays EDIFACT.
    EXPECT_EQ(DecodeCodewords(std::vector<uint8_t>{240, 66}).LastMode, kModeEdifact);
}

TEST(DecodeCodewords, RandomStreamsStayInBounds) {
    std::mt19937 random(17);
    const uint8_t latches[] = {230, 231, 238, 239, 240, 254, 235};
    for (int trial = 0; trial < 20000; ++trial) {
        std::vector<uint8_t> codewords(1 + random() % 40);
        for (uint8_t& c : codewords)
            c = random() % 4 == 0 ? latches[random() % 7] : static_cast<uint8_t>(random());
        // Ok() is not required, since a random stream may be refused; the size bound is checked
        // either way.
        const DECODED_DATA decoded = DecodeCodewords(codewords);
        // A macro codeword stands for a 7-byte header and a 2-byte trailer.
        ASSERT_LE(decoded.Text.size(), 4 * codewords.size() + 9);
    }
}

TEST(DecodeCodewords, LongestTextFitsTheField) {
    const std::vector<uint8_t> pairs(kMaxDataCodewords, 229); // "99" each
    const DECODED_DATA decoded = DecodeCodewords(pairs);
    ASSERT_TRUE(decoded.Ok());
    EXPECT_EQ(decoded.Text.size(), 2u * kMaxDataCodewords);
    // Strictly less, so that a terminating zero still fits.
    EXPECT_LT(decoded.Text.size(), static_cast<size_t>(kTextFieldSize));
}

} // namespace
