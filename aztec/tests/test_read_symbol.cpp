// SPDX-License-Identifier: Apache-2.0
// Reading sampled symbols: every orientation, damage within and beyond correction, samplers
// that end short of the symbol, lying mode messages, reader initialisation, stuffed words.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "aztec.h"

namespace aztec {
namespace {

std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

ModuleMatrix Transformed(const ModuleMatrix& m, Orientation o) {
    ModuleMatrix out{m.size, std::vector<uint8_t>(m.modules.size(), 0)};
    const int c = m.size / 2;
    for (int y = -c; y <= c; ++y)
        for (int x = -c; x <= c; ++x) {
            const Point p = o.Apply({x, y});
            out.Set(c + p.x, c + p.y, m.At(c + x, c + y));
        }
    return out;
}

TEST(ReadSymbol, EveryOrientationOfEveryKind) {
    EncodeOptions rune;
    rune.rune = true;
    EncodeOptions full;
    full.format = Format::FullRange;
    full.layers = 14;
    const EncodedSymbol symbols[] = {Encode(Bytes("Compact")), Encode(Bytes("Full"), full),
                                     Encode(Bytes("200"), rune)};
    for (const EncodedSymbol& s : symbols)
        for (bool mirrored : {false, true})
            for (int turns = 0; turns < 4; ++turns) {
                const Orientation o{turns, mirrored};
                const SymbolReading r = ReadMatrix(Transformed(s.matrix, o));
                ASSERT_EQ(r.error, Error::None) << s.shape.layers << " " << turns << mirrored;
                EXPECT_EQ(r.orientation.quarterTurns, turns);
                EXPECT_EQ(r.orientation.mirrored, mirrored);
                EXPECT_EQ(r.mode.shape, s.shape);
                EXPECT_EQ(r.data.facts.Identifier, IsRune(s.shape) ? "]zC" : "]z0");
            }
}

// Damage to data modules: within the code's limit read right; random heavier damage gives
// the right text or a failure, never another text.
TEST(ReadSymbol, DamageGivesTheTextOrAFailure) {
    const std::string text = "Damage never turns into another text 0123456789";
    EncodeOptions o;
    o.format = Format::FullRange;
    o.layers = 4;
    const EncodedSymbol s = Encode(Bytes(text), o);
    ASSERT_EQ(s.error, Error::None);
    const auto& positions = DataModulePositions(s.shape);
    const int c = s.matrix.size / 2;
    std::mt19937 rng(9);
    int read = 0;
    for (int trial = 0; trial < 300; ++trial) {
        ModuleMatrix m = s.matrix;
        const int flips = 1 + trial / 3;
        for (int k = 0; k < flips; ++k) {
            const Point p = positions[rng() % positions.size()];
            m.Set(c + p.x, c + p.y, m.At(c + p.x, c + p.y) ^ 1);
        }
        const SymbolReading r = ReadMatrix(m);
        if (r.error == Error::None) {
            ++read;
            EXPECT_EQ(r.data.bytes, text) << flips << " flips";
        } else {
            EXPECT_TRUE(r.data.bytes.empty());
        }
    }
    EXPECT_GT(read, 30);
    EXPECT_LT(read, 300);
}

TEST(ReadSymbol, FailuresHaveTheirCodes) {
    const EncodedSymbol s = Encode(Bytes("ABC"));
    const int c = s.matrix.size / 2;
    const ModuleSampler inside = [&](Point p) {
        return std::max(std::abs(p.x), std::abs(p.y)) > c ? -1 : s.matrix.At(c + p.x, c + p.y);
    };
    // The sampler ends at the mode ring: the layers cannot be read.
    const ModuleSampler ringOnly = [&](Point p) {
        return std::max(std::abs(p.x), std::abs(p.y)) > 5 ? -1 : inside(p);
    };
    EXPECT_EQ(ReadSymbol(ringOnly, s.shape.compact).error, Error::Layers);
    EXPECT_NE(ReadSymbol(inside, !s.shape.compact).error, Error::None); // the wrong ring
    // A blank and an all-dark matrix.
    EXPECT_NE(ReadMatrix({15, std::vector<uint8_t>(225, 0)}).error, Error::None);
    EXPECT_NE(ReadMatrix({15, std::vector<uint8_t>(225, 1)}).error, Error::None);
    EXPECT_EQ(ReadMatrix({14, std::vector<uint8_t>(196, 0)}).error, Error::Layers);
    EXPECT_EQ(ReadMatrix({15, std::vector<uint8_t>(10, 0)}).error, Error::Layers);
    // Mode ring wrecked: four nibbles of the compact message.
    ModuleMatrix wrecked = s.matrix;
    const auto ring = ModeMessagePositions(true);
    for (int i : {0, 5, 9, 13, 17})
        wrecked.Set(c + ring[i].x, c + ring[i].y, wrecked.At(c + ring[i].x, c + ring[i].y) ^ 1);
    EXPECT_NE(ReadMatrix(wrecked).error, Error::None);
}

TEST(ReadSymbol, LyingModeMessageAndReaderInitialisation) {
    const auto bits = EncodeBits(Bytes("READER"));
    Drawing lie;
    lie.declaredLayers = 3;
    EXPECT_EQ(ReadMatrix(DrawSymbol(bits, {true, 1}, lie).matrix).error, Error::Layers);
    for (Shape shape : {Shape{true, 1}, Shape{false, 1}, Shape{false, 3}}) {
        Drawing init;
        init.readerInitialisation = true;
        const SymbolReading r = ReadMatrix(DrawSymbol(bits, shape, init).matrix);
        ASSERT_EQ(r.error, Error::None);
        EXPECT_TRUE(r.data.facts.ReaderProgramming);
        EXPECT_EQ(r.data.bytes, "READER");
        EXPECT_FALSE(ReadMatrix(DrawSymbol(bits, shape).matrix).data.facts.ReaderProgramming);
    }
}

// A data codeword of all zeros is a codeword of the Reed-Solomon code but never written by
// bit stuffing: refused.
TEST(ReadSymbol, UniformDataCodewordsAreRefused) {
    const Shape shape{true, 1};
    const std::vector<unsigned> data{0b000010, 0, 0b100001};
    const auto words = AddCheckWords(data, 6, CodewordCount(shape));
    const ModuleMatrix m = PlaceSymbol(shape, {shape, 3}, words);
    EXPECT_EQ(ReadMatrix(m).error, Error::StuffedWord);
}

} // namespace
} // namespace aztec
