// SPDX-License-Identifier: Apache-2.0
// Round trips through the encoder, the placement and the matrix reader: every compact and
// full-range size with a table of texts, and every rune.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aztec.h"

namespace aztec {
namespace {

// Encodes text with Encode, hands the resulting module matrix straight to ReadMatrix and compares
// the bytes that come back, so no picture or sampling error is involved. One test forces each
// shape, one lets the encoder choose while setting ECI or GS1, and one walks the runes and some
// refused rune texts. Byte strings reach the encoder as spans that own nothing, so the string
// behind a span must live until Encode returns.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The counter is an int because a byte counter would wrap from 255 to 0 and the loop would not
// end.
std::string AllBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i)
        s += static_cast<char>(i);
    return s;
}

// Appends whole copies until the length is reached, then cuts the overshoot: 33 characters asked
// for 1500 give 46 copies, 1518 characters, cut to 1500. An empty s with a nonzero length would
// loop forever.
std::string Repeat(const std::string& s, size_t length) {
    std::string out;
    while (out.size() < length)
        out += s;
    out.resize(length);
    return out;
}

// The text is a std::string so that it can hold zero bytes; cases containing them pass an explicit
// length, since a plain literal would end at the first zero.
struct TextCase {
    const char* name;
    std::string text;
};

// Each mode alone, mixed texts that need latches, shifts and pairs, binary data.
const std::vector<TextCase> kTexts = {
    {"upper", "HELLO WORLD"},
    {"lower", "hello world"},
    {"digits", "0123456789, 3.14"},
    {"mixed controls", std::string("\x01\x02\x1b@\\^_`|~\x7f", 12)},
    {"punct", "!\"#$%&'()*+,-./:;<=>?[]{}"},
    {"punct pairs", "a. b, c: d\r\ne"},
    {"shifts between modes", "aBcDeF 12a3 !x?Y"},
    {"binary", std::string("\x00\x80\xff\xfe\x00", 5)},
    {"binary inside text", std::string("abc\xe9\xe8xyzABC\xc3\xa9", 13)},
    {"empty", ""},
};

TEST(RoundTrip, EverySizeWithTextsThatFit) {
    std::vector<Shape> shapes;
    for (int l = 1; l <= kMaxCompactLayers; ++l)
        shapes.push_back({true, l});
    for (int l = 1; l <= kMaxFullRangeLayers; ++l)
        shapes.push_back({false, l});
    for (Shape shape : shapes) {
        for (const TextCase& c : kTexts) {
            EncodeOptions o;
            o.format = shape.compact ? Format::Compact : Format::FullRange;
            o.layers = shape.layers;
            const EncodedSymbol s = Encode(Bytes(c.text), o);
            if (s.error == Error::TooLong)
                continue; // only 1-layer symbols are too small for some
            ASSERT_EQ(s.error, Error::None) << c.name;
            ASSERT_EQ(s.shape, shape);
            ASSERT_EQ(s.matrix.size, SymbolSize(shape));
            const SymbolReading r = ReadMatrix(s.matrix);
            ASSERT_EQ(r.error, Error::None)
                << c.name << " in " << (shape.compact ? "c" : "f") << shape.layers;
            EXPECT_EQ(r.data.bytes, c.text) << c.name;
            EXPECT_EQ(r.mode.shape, shape);
            // The matrix is undamaged, so any correction would mean that writer and reader
            // disagree about a module even though the text came out right.
            EXPECT_EQ(r.corrected, 0);
        }
#if TAVLIN_HEAVY_TESTS
        // The largest text of one kind the symbol takes, with the default share.
        EncodeOptions o;
        o.format = shape.compact ? Format::Compact : Format::FullRange;
        o.layers = shape.layers;
        const std::string filler = Repeat(AllBytes(), 3000);
        size_t lo = 0, hi = filler.size();
        // Binary search for the longest prefix that fits. Rounding mid up guarantees progress:
        // with lo 4 and hi 5, rounding down would give 4 again and never end.
        while (lo < hi) {
            const size_t mid = (lo + hi + 1) / 2;
            if (Encode(Bytes(filler.substr(0, mid)), o).error == Error::None)
                lo = mid;
            else
                hi = mid - 1;
        }
        // Encoded again because the last probe of the search may have been a length that failed.
        const EncodedSymbol s = Encode(Bytes(filler.substr(0, lo)), o);
        ASSERT_EQ(s.error, Error::None);
        EXPECT_EQ(ReadMatrix(s.matrix).data.bytes, filler.substr(0, lo))
            << "full symbol " << shape.layers;
#endif
    }
}

TEST(RoundTrip, LongTextsEciAndGs1) {
    struct Case {
        const char* name;
        std::string text;
        int eci;
        bool gs1;
    };
    // The GS1 literal is split after each separator because a hex escape takes every hex digit
    // that follows: \x1d joined to 10ABC would be read as one oversized escape.
    const std::vector<Case> cases = {
        {"1000+ letters and digits", Repeat("The 24 quick foxes, 7 lazy dogs. ", 1500), -1, false},
        {"1000+ bytes", Repeat(AllBytes(), 1200), -1, false},
        {"ECI 26", "\xc3\xa9t\xc3\xa9", 26, false},
        {"ECI of six digits", "x", 123456, false},
        {"GS1 with separators",
         "0100614141999996\x1d"
         "10ABC\x1d"
         "2112",
         -1, true},
    };
    for (const Case& c : cases) {
        EncodeOptions o;
        o.eci = c.eci;
        o.gs1 = c.gs1;
        const EncodedSymbol s = Encode(Bytes(c.text), o);
        ASSERT_EQ(s.error, Error::None) << c.name;
        const SymbolReading r = ReadMatrix(s.matrix);
        ASSERT_EQ(r.error, Error::None) << c.name;
        // Compares two truth values, so a text without GS1 must also not report FNC1 in first
        // position.
        EXPECT_EQ(r.data.facts.Fnc1 == symbol_facts::Fnc1Position::First, c.gs1) << c.name;
        EXPECT_EQ(r.data.bytes, c.text) << c.name;
        if (c.eci >= 0) {
            // Stops the test here if the list is empty, before element 0 is read.
            ASSERT_EQ(r.data.facts.Ecis.size(), 1u) << c.name;
            // The extra parentheses keep the macro from splitting its arguments at the comma
            // inside the braces.
            EXPECT_EQ(r.data.facts.Ecis[0], (symbol_facts::EciMark{c.eci, 0})) << c.name;
        }
    }
}

TEST(RoundTrip, EveryRune) {
    for (int v = 0; v <= 255; ++v) {
        EncodeOptions o;
        o.rune = true;
        const std::string text = std::to_string(v);
        const EncodedSymbol s = Encode(Bytes(text), o);
        ASSERT_EQ(s.error, Error::None) << v;
        ASSERT_EQ(s.matrix.size, 11);
        const SymbolReading r = ReadMatrix(s.matrix);
        ASSERT_EQ(r.error, Error::None) << v;
        EXPECT_TRUE(IsRune(r.mode.shape));
        // The reader gives three digits whatever was encoded, so 7 goes in as "7" and returns as
        // "007"; four chars hold the digits and the closing zero.
        char expected[4];
        std::snprintf(expected, sizeof expected, "%03d", v);
        EXPECT_EQ(r.data.bytes, expected);
    }
    // One above the range, no digits, a non-digit, and four characters although the value is only
    // 1.
    for (const char* bad : {"256", "", "1a", "0001"}) {
        EncodeOptions o;
        o.rune = true;
        EXPECT_EQ(Encode(Bytes(bad), o).error, Error::BadOption) << bad;
    }
}

} // namespace
} // namespace aztec
