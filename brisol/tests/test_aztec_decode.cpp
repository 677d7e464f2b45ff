// Character decoding of corrected data codewords: modes, latches, shifts, binary shift,
// bit stuffing, flag characters and the text bound.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "aztec_decode.h"
#include "aztec_test_writer.h"

namespace brisol {
namespace {

using testing::BitStream;
using testing::StuffIntoCodewords;

std::string Decode(const std::vector<unsigned>& codewords, int w, int d = -1) {
    DecodedText out;
    EXPECT_EQ(DecodeAztecCodewords(out, d < 0 ? static_cast<int>(codewords.size()) : d,
                                   static_cast<uint8_t>(w), codewords),
              0);
    EXPECT_EQ(out.text[out.textLength], '\0');
    return std::string(out.text.data(), out.textLength);
}

// Words are given as (value, bits) pairs.
struct StreamCase {
    const char* name;
    std::vector<std::pair<unsigned, int>> words;
    std::string expected;
};

const std::vector<StreamCase> kStreams = {
    {"Hello", {{9, 5}, {28, 5}, {6, 5}, {13, 5}, {13, 5}, {16, 5}}, "Hello"},
    {"digit latch and 4-bit words", {{30, 5}, {3, 4}, {4, 4}, {13, 4}, {1, 4}, {11, 4}}, "12. 9"},
    {"punct shift from digit returns to digits", {{30, 5}, {3, 4}, {0, 4}, {6, 5}, {5, 4}}, "1!3"},
    {"upper shift from digit", {{30, 5}, {15, 4}, {2, 5}, {2, 4}, {14, 4}, {3, 5}}, "A0B"},
    {"upper shift from lower", {{28, 5}, {2, 5}, {28, 5}, {3, 5}, {4, 5}}, "aBc"},
    {"binary shift of three bytes, back to lower",
     {{28, 5}, {31, 5}, {3, 5}, {1, 8}, {255, 8}, {28, 8}, {2, 5}},
     std::string("\x01\xff\x1c"
                 "a",
                 4)},
    {"binary shift through an upper shift from digit continues in upper",
     {{30, 5}, {5, 4}, {15, 4}, {31, 5}, {1, 5}, {'h', 8}, {10, 5}, {21, 5}},
     "3hIT"},
    {"binary shift with the 11-bit length", {{31, 5}, {0, 5}, {0, 11}}, ""}, // bytes added below
    {"punct pairs", {{0, 5}, {2, 5}, {0, 5}, {3, 5}, {0, 5}, {4, 5}, {0, 5}, {5, 5}}, "\r\n. , : "},
    {"punct single characters",
     {{0, 5}, {1, 5}, {0, 5}, {20, 5}, {0, 5}, {26, 5}, {0, 5}, {30, 5}},
     "\r/?}"},
    {"mixed and punct latches",
     {{29, 5}, {2, 5}, {15, 5}, {20, 5}, {27, 5}, {30, 5}, {27, 5}, {31, 5}, {3, 5}},
     "\x01\x1b@\x7f[B"},
    {"mixed to lower and upper", {{29, 5}, {28, 5}, {2, 5}, {29, 5}, {29, 5}, {2, 5}}, "aA"},
    {"FLG(0) in first position gives nothing", {{0, 5}, {0, 5}, {0, 3}, {2, 5}}, "A"},
    {"FLG(0) later gives a group separator",
     {{2, 5}, {0, 5}, {0, 5}, {0, 3}, {3, 5}},
     "A\x1d"
     "B"},
    {"ECI designator is consumed", {{2, 5}, {0, 5}, {0, 5}, {2, 3}, {4, 4}, {8, 4}, {3, 5}}, "AB"},
    {"FLG from a punct latch stays in punct",
     {{29, 5}, {30, 5}, {0, 5}, {0, 3}, {6, 5}, {31, 5}, {2, 5}},
     "!A"},
};

TEST(DecodeAztecCodewords, WordStreams) {
    for (StreamCase c : kStreams) {
        BitStream s;
        for (auto [value, bits] : c.words)
            s.Put(value, bits);
        if (std::string(c.name).find("11-bit") != std::string::npos) {
            for (int i = 0; i < 31; ++i)
                s.Put('a' + i % 26, 8);
            s.Put(2, 5); // 'A' after the run: back in Upper
            c.expected.clear();
            for (int i = 0; i < 31; ++i)
                c.expected += static_cast<char>('a' + i % 26);
            c.expected += 'A';
        }
        for (int w : {6, 8, 10})
            EXPECT_EQ(Decode(StuffIntoCodewords(s.bits, w), w), c.expected)
                << c.name << ", " << w << "-bit codewords";
    }
}

// M/L, U/L at the start announce a structured-append header: its id and the two position
// letters leave the text for their fields. The stream of the corpus sample "4 of 7" with id
// "Z1.txt", then the same header without an id, and openings that are no header.
TEST(DecodeAztecCodewords, StructuredAppendHeaderLeavesTheText) {
    struct Case {
        const char* name;
        std::vector<std::pair<unsigned, int>> words;
        std::string text, id;
        int position, count;
    };
    const std::pair<unsigned, int> ml{29, 5}, ul{29, 5}, space{1, 5};
    const std::vector<Case> cases = {
        {"id Z1.txt, 4 of 7",
         {ml,      ul,      space,   {27, 5}, {30, 5}, {3, 4},  {13, 4}, {14, 4},
          {28, 5}, {21, 5}, {25, 5}, {21, 5}, space,   {28, 5}, {5, 5},  {28, 5},
          {8, 5},  {30, 5}, {5, 4},  {6, 4},  {7, 4},  {8, 4}},
         "3456",
         "Z1.txt",
         4,
         7},
        {"no id, 2 of 3", {ml, ul, {3, 5}, {4, 5}, {25, 5}}, "X", "", 2, 3},
        {"letters in the wrong order stay", {ml, ul, {4, 5}, {3, 5}, {25, 5}}, "CBX", "", 0, 0},
        {"M/L alone is no header", {ml, {28, 5}, {3, 5}, {4, 5}}, "bc", "", 0, 0},
        {"U/L, M/L later is no header", {{3, 5}, {4, 5}, ml, ul, {5, 5}, {6, 5}}, "BCDE", "", 0, 0},
    };
    for (const Case& c : cases) {
        BitStream s;
        for (auto [value, bits] : c.words)
            s.Put(value, bits);
        const auto codewords = StuffIntoCodewords(s.bits, 8);
        DecodedText out;
        DecodeAztecCodewords(out, static_cast<int>(codewords.size()), 8, codewords);
        EXPECT_EQ(std::string(out.text.data(), out.textLength), c.text) << c.name;
        EXPECT_EQ(out.text[out.textLength], '\0') << c.name;
        EXPECT_EQ(out.messageId, c.id) << c.name;
        EXPECT_EQ(out.sequencePosition, c.position) << c.name;
        EXPECT_EQ(out.sequenceCount, c.count) << c.name;
    }
}

TEST(DecodeAztecCodewords, EciNumberIsRecorded) {
    BitStream s;
    s.Put(0, 5).Put(0, 5).Put(3, 3).Put(2 + 8, 4).Put(2 + 9, 4).Put(2 + 9, 4).Put(2, 5);
    const auto codewords = StuffIntoCodewords(s.bits, 8);
    DecodedText out;
    DecodeAztecCodewords(out, static_cast<int>(codewords.size()), 8, codewords);
    EXPECT_EQ(out.eci, 899);
    EXPECT_EQ(std::string(out.text.data(), out.textLength), "A");
}

// Raw codewords with stuffed bits: 000001 gives 00000, 111110 gives 11111, 000011 all six.
TEST(DecodeAztecCodewords, StuffedBitsAreSkipped) {
    EXPECT_EQ(Decode({0b000001, 0b000011, 0b010100}, 6), "\rT");          // P/S, CR, T
    EXPECT_EQ(Decode({0b111110, 0b000010, 0b100001, 0b010010}, 6), "BQ"); // B/S 1 'B', Q
    EXPECT_EQ(Decode({0b00000001, 0b11000010}, 8), "!A");                 // P/S, !, A
}

TEST(DecodeAztecCodewords, OnlyTheDataCodewordsAreRead) {
    BitStream s;
    s.Put(2, 5).Put(3, 5).Put(4, 5).Put(5, 5);
    const auto codewords = StuffIntoCodewords(s.bits, 10);
    ASSERT_EQ(codewords.size(), 2u);
    EXPECT_EQ(Decode(codewords, 10, 1), "AB");
    EXPECT_EQ(Decode(codewords, 10, 0), "");
}

TEST(DecodeAztecCodewords, LongBinaryRunsStopAtTheTextBound) {
    BitStream s;
    for (int run = 0; run < 3; ++run) {
        s.Put(31, 5).Put(0, 5).Put(2047, 11);
        for (int i = 0; i < 2047 + 31; ++i)
            s.Put('x', 8);
    }
    const auto codewords = StuffIntoCodewords(s.bits, 10);
    DecodedText out;
    DecodeAztecCodewords(out, static_cast<int>(codewords.size()), 10, codewords);
    EXPECT_EQ(out.textLength, kTextSize - 1);
    EXPECT_EQ(out.text[kTextSize - 1], '\0');
}

TEST(DecodeAztecCodewords, UnusableWordSizeGivesEmptyText) {
    EXPECT_EQ(Decode({1, 2, 3}, 0), "");
    EXPECT_EQ(Decode({1, 2, 3}, 40), "");
}

} // namespace
} // namespace brisol
