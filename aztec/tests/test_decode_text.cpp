// SPDX-License-Identifier: Apache-2.0
// Character decoding of corrected data codewords: modes, latches, shifts, binary shift,
// bit stuffing, flag characters, structured append; what the strict reading refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aztec.h"

namespace aztec {
namespace {

struct BitStream {
    std::vector<uint8_t> bits;
    BitStream& Put(unsigned value, int width) {
        for (int b = width - 1; b >= 0; --b)
            bits.push_back(static_cast<uint8_t>((value >> b) & 1u));
        return *this;
    }
};

BitStream Words(const std::vector<std::pair<unsigned, int>>& words) {
    BitStream s;
    for (auto [value, bits] : words)
        s.Put(value, bits);
    return s;
}

DecodedData Decode(const std::vector<unsigned>& codewords, int w, Reading reading,
                   Error expected = Error::None) {
    DecodedData out;
    EXPECT_EQ(DecodeCodewords(codewords, static_cast<int>(codewords.size()), w, reading, out),
              expected);
    return out;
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

TEST(DecodeCodewords, WordStreamsInBothReadings) {
    for (StreamCase c : kStreams) {
        BitStream s = Words(c.words);
        if (std::string(c.name).find("11-bit") != std::string::npos) {
            for (int i = 0; i < 31; ++i)
                s.Put('a' + i % 26, 8);
            s.Put(2, 5); // 'A' after the run: back in Upper
            c.expected.clear();
            for (int i = 0; i < 31; ++i)
                c.expected += static_cast<char>('a' + i % 26);
            c.expected += 'A';
        }
        for (int w : {6, 8, 10, 12})
            for (Reading reading : {Reading::Lenient, Reading::Strict})
                EXPECT_EQ(Decode(StuffCodewords(s.bits, w), w, reading).bytes, c.expected)
                    << c.name << ", " << w << "-bit codewords";
    }
}

// Streams cut off inside a multi-word sequence: the lenient reading keeps what came before,
// the strict one refuses. Fill of ones after the last character is no cut.
TEST(DecodeCodewords, StrictReadingRefusesCutStreams) {
    struct Case {
        const char* name;
        std::vector<std::pair<unsigned, int>> words;
        std::string lenient;
        Error strict;
    };
    const std::vector<Case> cases = {
        {"binary run short of its bytes",
         {{2, 5}, {31, 5}, {3, 5}, {'x', 8}},
         "Ax",
         Error::Truncated},
        {"long length cut", {{2, 5}, {31, 5}, {0, 5}, {5, 6}}, "A", Error::Truncated},
        // The fill completes FLG(3), then reads as an ECI digit out of range.
        {"flag without its argument", {{2, 5}, {0, 5}, {0, 5}, {0, 1}}, "A", Error::BadFlag},
        {"ECI digits cut", {{2, 5}, {0, 5}, {0, 5}, {3, 3}, {4, 4}}, "A", Error::Truncated},
        {"ECI digit out of range", {{0, 5}, {0, 5}, {1, 3}, {13, 4}, {2, 5}}, "A", Error::BadFlag},
        {"reserved FLG(7)", {{2, 5}, {0, 5}, {0, 5}, {7, 3}, {3, 5}}, "AB", Error::BadFlag},
        // Ten A's leave two bits in the fifth 12-bit codeword: ten bits of fill, B/S and 31.
        {"B/S and length 31 of fill", std::vector<std::pair<unsigned, int>>(10, {2, 5}),
         "AAAAAAAAAA", Error::None},
        {"digit fill reads as U/S", {{30, 5}, {3, 4}, {15, 4}}, "1", Error::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto words = StuffCodewords(Words(c.words).bits, 12);
        EXPECT_EQ(Decode(words, 12, Reading::Lenient).bytes, c.lenient) << c.name;
        const DecodedData strict = Decode(words, 12, Reading::Strict, c.strict);
        if (c.strict != Error::None) {
            EXPECT_TRUE(strict.bytes.empty()) << c.name; // never a partial text
        }
    }
}

// M/L, U/L at the start announce a structured-append header: its id and the two position
// letters leave the text for their fields (the stream of the corpus sample "4 of 7" with id
// "Z1.txt"), and openings that are no header stay text.
TEST(DecodeCodewords, StructuredAppendHeaderLeavesTheText) {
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
        {"U/L, M/L later is no header", {{3, 5}, {4, 5}, ml, ul, {5, 5}, {6, 5}}, "BCDE", "", 0, 0},
    };
    for (const Case& c : cases) {
        const DecodedData out = Decode(StuffCodewords(Words(c.words).bits, 8), 8, Reading::Strict);
        EXPECT_EQ(out.bytes, c.text) << c.name;
        EXPECT_EQ(out.facts.MessageId, c.id) << c.name;
        EXPECT_EQ(out.facts.SequencePosition, c.position) << c.name;
        EXPECT_EQ(out.facts.SequenceCount, c.count) << c.name;
        EXPECT_EQ(out.facts.Identifier, c.position > 0 ? "]z6" : "]z0") << c.name;
    }
}

TEST(DecodeCodewords, EciDesignatorsAndGs1) {
    // FLG(3) ECI 899, 'A', FLG(2) ECI 26, 'B'
    BitStream s;
    s.Put(0, 5).Put(0, 5).Put(3, 3).Put(2 + 8, 4).Put(2 + 9, 4).Put(2 + 9, 4).Put(2, 5);
    s.Put(0, 5).Put(0, 5).Put(2, 3).Put(2 + 2, 4).Put(2 + 6, 4).Put(3, 5);
    const DecodedData out = Decode(StuffCodewords(s.bits, 8), 8, Reading::Strict);
    EXPECT_EQ(out.bytes, "AB");
    EXPECT_EQ(out.facts.Ecis, (std::vector<symbol_facts::EciMark>{{899, 0}, {26, 1}}));
    EXPECT_EQ(out.facts.Fnc1, symbol_facts::Fnc1Position::None);
    EXPECT_EQ(out.facts.Identifier, "]z3");
    BitStream gs1;
    gs1.Put(0, 5).Put(0, 5).Put(0, 3).Put(2, 5);
    const DecodedData gs1Out = Decode(StuffCodewords(gs1.bits, 6), 6, Reading::Strict);
    EXPECT_EQ(gs1Out.facts.Fnc1, symbol_facts::Fnc1Position::First);
    EXPECT_EQ(gs1Out.facts.Identifier, "]z1");
}

// Raw codewords with stuffed bits: 000001 gives 00000, 111110 gives 11111, 000011 all six;
// only the first d codewords are data.
TEST(DecodeCodewords, StuffedBitsAndDataCount) {
    EXPECT_EQ(Decode({0b000001, 0b000011, 0b010100}, 6, Reading::Strict).bytes, "\rT");
    EXPECT_EQ(Decode({0b111110, 0b000010, 0b100001, 0b010010}, 6, Reading::Strict).bytes, "BQ");
    const auto words = StuffCodewords(BitStream().Put(2, 5).Put(3, 5).Put(4, 5).Put(5, 5).bits, 10);
    DecodedData out;
    EXPECT_EQ(DecodeCodewords(words, 1, 10, Reading::Strict, out), Error::None);
    EXPECT_EQ(out.bytes, "AB");
    EXPECT_EQ(DecodeCodewords(words, 2, 40, Reading::Strict, out), Error::Codewords);
}

} // namespace
} // namespace aztec
