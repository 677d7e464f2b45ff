// SPDX-License-Identifier: Apache-2.0
// Interoperability with Debian's zxing-cpp tools: ZXingReader reads our symbols of every
// size; the library reads ZXingWriter's symbols of every size it draws; our symbol is never
// larger than ZXingWriter's for the same text at the share of check words its symbol carries.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "aztec.h"
#include "zxing_oracle.h"

namespace aztec::testing {
namespace {

std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Letters, digits and punctuation in a pseudo-random mix of the kind labels carry.
std::string SampleText(size_t length, unsigned seed) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:-/";
    std::string s;
    for (size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        s += alphabet[(seed >> 16) % alphabet.size()];
    }
    return s;
}

class Interop : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!ToolAvailable("ZXingReader") || !ToolAvailable("ZXingWriter"))
            GTEST_SKIP() << "zxing-cpp-tools not installed";
    }
};

// Every compact and full-range size, filled nearly to capacity with a text of mixed modes
// and a few bytes outside them.
TEST_F(Interop, ZxingReaderReadsOurSymbolsOfEverySize) {
    std::vector<Shape> shapes;
    for (int l = 1; l <= kMaxCompactLayers; ++l)
        shapes.push_back({true, l});
    for (int l = 1; l <= kMaxFullRangeLayers; ++l)
        shapes.push_back({false, l});
#if !TAVLIN_HEAVY_TESTS
    shapes = {{true, 1}, {true, 4}, {false, 1}, {false, 12}, {false, 23}};
#endif
    for (Shape shape : shapes) {
        EncodeOptions o;
        o.format = shape.compact ? Format::Compact : Format::FullRange;
        o.layers = shape.layers;
        // The longest sample text that fits at the default share.
        size_t length = 1;
        while (Encode(Bytes(SampleText(length * 2, shape.layers) + "\xe9"), o).error == Error::None)
            length *= 2;
        std::string text = SampleText(length, shape.layers) + "\xe9";
        const EncodedSymbol s = Encode(Bytes(text), o);
        ASSERT_EQ(s.error, Error::None);
        std::string name(shape.compact ? "c" : "f");
        name += std::to_string(shape.layers);
        EXPECT_EQ(ZXingReaderBytes(WritePgm(s.matrix, name, 2, 4)), text) << name;
    }
    EncodeOptions rune;
    rune.rune = true;
    // ZXingReader 1.4 reads no runes: they are checked against the corpus pictures instead.
    EXPECT_EQ(ZXingReaderBytes(WritePgm(Encode(Bytes("68"), rune).matrix, "rune")), std::nullopt);
}

TEST_F(Interop, FlagsAndEciReachZxingReader) {
    EncodeOptions gs1;
    gs1.gs1 = true;
    const std::string gs1Text = "0100614141999996\x1d"
                                "10AB";
    const auto out = ZxingReport(WritePgm(Encode(Bytes(gs1Text), gs1).matrix, "gs1"));
    EXPECT_NE(out.find("]z1"), std::string::npos) << out; // GS1 symbology identifier
    EncodeOptions eci;
    eci.eci = 26;
    const auto eciOut =
        ZxingReport(WritePgm(Encode(Bytes("\xc3\xa9t\xc3\xa9"), eci).matrix, "eci"));
    EXPECT_NE(eciOut.find("\"\xc3\xa9t\xc3\xa9\""), std::string::npos) << eciOut;
    EXPECT_NE(eciOut.find("HasECI:     true"), std::string::npos) << eciOut;
}

// ZXingWriter's symbol for each text length it draws, from the smallest compact to the
// largest full-range size; the check-word share it carries; our symbol at that share.
TEST_F(Interop, ZxingWriterSymbolsReadAndOursNoLarger) {
    std::map<int, int> sizesSeen; // ZXingWriter's size -> our size at its share
    std::vector<size_t> lengths;
#if TAVLIN_HEAVY_TESTS
    for (size_t length = 1; length < 2500; length = length * 9 / 8 + 1)
        lengths.push_back(length);
#else
    lengths = {1, 40, 300, 1500};
#endif
    for (size_t length : lengths) {
        const std::string text = SampleText(length, static_cast<unsigned>(length));
        ModuleMatrix theirs;
        try {
            theirs = ZxingAztec(text);
        } catch (const std::runtime_error&) {
            break; // longer than its largest symbol holds
        }
        const SymbolReading r = ReadMatrix(theirs);
        ASSERT_EQ(r.error, Error::None) << length << " characters, size " << theirs.size;
        EXPECT_EQ(r.data.bytes, text);
        const int total = CodewordCount(r.mode.shape);
        const int check = total - r.mode.dataCodewords;
        EncodeOptions o;
        o.ecPercent = 100.0 * check / total;
        o.ecExtraWords = 0;
        const EncodedSymbol ours = Encode(Bytes(text), o);
        ASSERT_EQ(ours.error, Error::None);
        EXPECT_LE(ours.matrix.size, theirs.size) << length << " characters";
        EXPECT_EQ(ReadMatrix(ours.matrix).data.bytes, text);
        sizesSeen[theirs.size] = ours.matrix.size;
        std::printf("%5zu characters: ZXingWriter %3d x %-3d (%d of %d words check, %.0f %%), "
                    "ours %3d x %-3d (%d data words, theirs %d)\n",
                    length, theirs.size, theirs.size, check, total, o.ecPercent, ours.matrix.size,
                    ours.matrix.size, ours.dataCodewords, r.mode.dataCodewords);
    }
#if TAVLIN_HEAVY_TESTS
    EXPECT_GE(sizesSeen.size(), 25u); // every size of both formats it draws
#endif
}

} // namespace
} // namespace aztec::testing
