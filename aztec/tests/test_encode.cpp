// SPDX-License-Identifier: Apache-2.0
// The encoder: shortest streams over the five modes, decodable streams for arbitrary data,
// the smallest symbol for the error-correction share, and refused options.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "aztec.h"

namespace aztec {
namespace {

std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Streams whose shortest length is known by hand.
TEST(EncodeBits, ShortestStreams) {
    struct Case {
        const char* name;
        std::string text;
        size_t bits;
    };
    const Case cases[] = {
        {"upper only", "HELLO", 25},
        {"latch to lower", "Hello", 30},       // H, L/L, e l l o
        {"digits", "12345678", 37},            // D/L and 4-bit digits
        {"digit punctuation", "1,2.3", 25},    // ',' and '.' in Digit
        {"punct pair by a shift", "a. b", 25}, // L/L a P/S ". " b
        {"CR LF pair", "AB\r\nCD", 30},        // A B P/S CRLF C D
        {"one byte", "\x80", 18},              // B/S, length, byte
        {"upper shift in lower", "aBc", 25},   // L/L a U/S B c
        {"empty", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeBits(Bytes(c.text)).size(), c.bits) << c.name;
}

// Random texts of every kind decode back exactly through the strict reading, and are never
// longer than the same bytes in one binary run.
TEST(EncodeBits, ArbitraryDataDecodeBack) {
    std::mt19937 rng(3);
    const std::string pieces[] = {"A", "z", "7",    ". ",   ", ",   ": ", "\r\n", " ", "\x1b",
                                  "@", "!", "\x00", "\xff", "\x80", "|",  "{",    "0", "9"};
#if TAVLIN_HEAVY_TESTS
    const int trials = 2000;
#else
    const int trials = 200;
#endif
    for (int trial = 0; trial < trials; ++trial) {
        std::string text;
        const int length = static_cast<int>(rng() % 80);
        for (int i = 0; i < length; ++i)
            text += rng() % 3 == 0 ? std::string(1, static_cast<char>(rng() % 256))
                                   : pieces[rng() % std::size(pieces)];
        const auto bits = EncodeBits(Bytes(text));
        EXPECT_LE(bits.size(), 10 + 8 * text.size() + (text.size() > 31 ? 11 : 0));
        for (int w : {6, 8, 10, 12}) {
            const auto words = StuffCodewords(bits, w);
            DecodedData out;
            ASSERT_EQ(
                DecodeCodewords(words, static_cast<int>(words.size()), w, Reading::Strict, out),
                Error::None);
            ASSERT_EQ(out.bytes, text) << "trial " << trial;
        }
    }
}

// The default symbol carries at least 23 % of its codewords plus 3 as check words, and one
// layer fewer of the same format would not.
TEST(Encode, SmallestSymbolForTheShare) {
    for (size_t length : {1u, 10u, 30u, 100u, 400u, 1500u}) {
        const std::string text(length, 'x');
        const EncodedSymbol s = Encode(Bytes(text));
        ASSERT_EQ(s.error, Error::None);
        const int total = CodewordCount(s.shape);
        EXPECT_EQ(s.dataCodewords + s.checkCodewords, total);
        EXPECT_GE(s.checkCodewords, static_cast<int>(std::ceil(total * 0.23)) + 3) << length;
        if (s.shape.layers > 1) {
            EncodeOptions smaller;
            smaller.format = s.shape.compact ? Format::Compact : Format::FullRange;
            smaller.layers = s.shape.layers - 1;
            EXPECT_EQ(Encode(Bytes(text), smaller).error, Error::TooLong) << length;
        }
    }
    EncodeOptions half;
    half.ecPercent = 50;
    EXPECT_GT(Encode(Bytes(std::string(200, 'x')), half).matrix.size,
              Encode(Bytes(std::string(200, 'x'))).matrix.size);
}

TEST(Encode, RefusedOptionsAndData) {
    struct Case {
        const char* name;
        EncodeOptions options;
        std::string text;
        Error error;
    };
    auto with = [](auto change) {
        EncodeOptions o;
        change(o);
        return o;
    };
    const Case cases[] = {
        {"share below 0", with([](EncodeOptions& o) { o.ecPercent = -1; }), "A", Error::BadOption},
        {"share of 100", with([](EncodeOptions& o) { o.ecPercent = 100; }), "A", Error::BadOption},
        {"5 compact layers",
         with([](EncodeOptions& o) { o.format = Format::Compact, o.layers = 5; }), "A",
         Error::BadOption},
        {"33 layers", with([](EncodeOptions& o) { o.layers = 33; }), "A", Error::BadOption},
        {"ECI of 7 digits", with([](EncodeOptions& o) { o.eci = 1000000; }), "A", Error::BadOption},
        {"too long for compact", with([](EncodeOptions& o) { o.format = Format::Compact; }),
         std::string(200, 'a'), Error::TooLong},
        {"too long for any", {}, std::string(4000, '\x80'), Error::TooLong},
        {"far too long", {}, std::string(100000, 'A'), Error::TooLong},
    };
    for (const Case& c : cases) {
        const EncodedSymbol s = Encode(Bytes(c.text), c.options);
        EXPECT_EQ(s.error, c.error) << c.name;
        EXPECT_FALSE(s.message.empty()) << c.name;
        EXPECT_TRUE(s.matrix.modules.empty()) << c.name;
    }
}

} // namespace
} // namespace aztec
