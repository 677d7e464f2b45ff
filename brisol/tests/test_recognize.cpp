// SPDX-License-Identifier: Apache-2.0
// Whole recognitions on rendered symbols: our own writer's full-range and compact symbols of
// every size, ZXingWriter's symbols, turned and mirrored pictures, damaged symbols.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "oracle_tools.h"
#include "recognize_helpers.h"

namespace brisol::testing {
namespace {

constexpr bool kBrisol1 = false; // full-range only
constexpr bool kBrisol2 = true;  // full-range, then compact

std::string SampleText(int length, int seed) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .,:;!?-/()[]{@#$%&*+=";
    std::string s;
    for (int i = 0; i < length; ++i)
        s += alphabet[(i * 7 + seed * 13 + i * i) % alphabet.size()];
    return s;
}

// Tolerance for the returned corners: the outer lines are fitted on border pixels and
// module edges, so a corner may sit up to half a module (at least 2 pixels) away.
int CornerTolerance(int moduleSize) {
    return std::max(2, moduleSize / 2);
}

std::string Describe(bool compact, int layers, int turns) {
    return std::string(compact ? "compact " : "full-range ") + std::to_string(layers) +
           " layers, turned " + std::to_string(90 * turns);
}

TEST(Recognize, OwnWriterSymbolsOfEverySizeAndTurn) {
    struct Case {
        bool compact;
        int layers, length;
    };
    const Case cases[] = {{false, 1, 5},  {false, 2, 14}, {false, 3, 30},  {false, 4, 50},
                          {false, 5, 70}, {false, 6, 90}, {false, 8, 150}, {false, 11, 300},
                          {true, 1, 4},   {true, 2, 15},  {true, 3, 30},   {true, 4, 50}};
    for (const Case& c : cases) {
        const std::string text = SampleText(c.length, c.layers);
        BitStream s;
        s.PutBinary(text);
        const ModuleMatrix m = DrawAztec(s, {c.compact, c.layers});
        for (int turns = 0; turns < 4; ++turns) {
            const Placement place{4, 3, turns, false};
            const Rendered picture = Render(m, place);
            const ReadResult r2 = ReadRendered(picture, kBrisol2);
            EXPECT_EQ(r2.code, 0) << Describe(c.compact, c.layers, turns);
            EXPECT_EQ(r2.text, text) << Describe(c.compact, c.layers, turns);
            if (r2.code == 0) {
                EXPECT_LE(CornerError(r2, picture), CornerTolerance(place.moduleSize))
                    << Describe(c.compact, c.layers, turns);
            }
            const ReadResult r1 = ReadRendered(picture, kBrisol1);
            if (c.compact) {
                EXPECT_NE(r1.code, 0) << Describe(c.compact, c.layers, turns);
            } else {
                EXPECT_EQ(r1.text, text) << Describe(c.compact, c.layers, turns);
            }
        }
    }
}

// Layer count of a ZXingWriter matrix (it never draws full-range symbols under 4 layers).
std::pair<bool, int> LayersOf(const ModuleMatrix& m) {
    if (m.size <= 27)
        return {true, (m.size - 11) / 4};
    if (m.size == 31)
        return {false, 4};
    return {false, (m.size - 17) / 4};
}

TEST(Recognize, ZxingSymbolsFromCompactOneToFullRangeEleven) {
    if (!ToolAvailable("ZXingWriter"))
        GTEST_SKIP() << "ZXingWriter not installed";
    std::map<std::pair<bool, int>, int> seen;
    for (int length = 3; length < 700; length += length < 60 ? 4 : 23) {
        const std::string text = SampleText(length, length);
        const ModuleMatrix m = ZxingAztec(text);
        const auto [compact, layers] = LayersOf(m);
        if (layers > 11 || seen[{compact, layers}]++ >= 1)
            continue;
        for (int turns = 0; turns < 4; ++turns) {
            const Placement place{3 + turns % 2, 2, turns, false};
            const Rendered picture = Render(m, place);
            const ReadResult r2 = ReadRendered(picture, kBrisol2);
            EXPECT_EQ(r2.text, text) << Describe(compact, layers, turns) << ", code " << r2.code;
            if (r2.code == 0) {
                EXPECT_LE(CornerError(r2, picture), CornerTolerance(place.moduleSize))
                    << Describe(compact, layers, turns);
            }
            if (!compact) {
                EXPECT_EQ(ReadRendered(picture, kBrisol1).text, text)
                    << Describe(compact, layers, turns);
            }
        }
    }
    for (int layers = 1; layers <= 4; ++layers)
        EXPECT_TRUE(seen.count({true, layers})) << "no compact symbol of " << layers;
    for (int layers = 4; layers <= 11; ++layers)
        EXPECT_TRUE(seen.count({false, layers})) << "no full-range symbol of " << layers;
}

TEST(Recognize, MirroredSymbolsTurnTheWrongWay) {
    BitStream s;
    s.PutBinary("mirror");
    const Rendered full = Render(DrawAztec(s, {false, 2}), {4, 3, 0, true});
    EXPECT_EQ(ReadRendered(full, kBrisol1).code, kOrientationDirection);
    // The second module's answer is its compact reading's: one dark cell per block.
    EXPECT_EQ(ReadRendered(full, kBrisol2).code, kOrientationCounts);
    const Rendered compact = Render(DrawAztec(s, {true, 2}), {4, 3, 1, true});
    EXPECT_EQ(ReadRendered(compact, kBrisol2).code, kOrientationDirection);
}

TEST(Recognize, FlagCharactersDecodeInStep) {
    BitStream s; // "AB" FNC1 "C", ECI 26, then "D"
    s.Put(2, 5).Put(3, 5).Put(0, 5).Put(0, 5).Put(0, 3).Put(4, 5);
    s.Put(0, 5).Put(0, 5).Put(2, 3).Put(4, 4).Put(8, 4).Put(5, 5);
    const Rendered picture = Render(DrawAztec(s, {false, 1}), {4, 3});
    EXPECT_EQ(ReadRendered(picture, kBrisol1).text, "AB\x1d"
                                                    "CD");
}

// Flips modules of the symbol frame (centre 0) in a matrix.
void Flip(ModuleMatrix& m, std::initializer_list<std::pair<int, int>> cells) {
    const int h = m.size / 2;
    for (auto [x, y] : cells)
        m.Set(x + h, y + h, m.At(x + h, y + h) ^ 1);
}

TEST(Recognize, DamagedSymbols) {
    BitStream s;
    s.PutBinary("damage test 123");
    const ModuleMatrix clean = DrawAztec(s, {false, 3});

    ModuleMatrix dataErrors = clean; // a few data modules: corrected
    Flip(dataErrors, {{-11, -12}, {3, -13}, {12, 4}, {-4, 12}});
    EXPECT_EQ(ReadRendered(Render(dataErrors, {4, 3}), kBrisol1).text, "damage test 123");

    ModuleMatrix modeOneBit = clean; // one mode-message module: corrected
    Flip(modeOneBit, {{-3, -7}});
    EXPECT_EQ(ReadRendered(Render(modeOneBit, {4, 3}), kBrisol1).text, "damage test 123");

    ModuleMatrix modeWrecked = clean; // every mode-message module of two sides
    for (int t = -5; t <= 5; ++t)
        if (t != 0)
            Flip(modeWrecked, {{t, -7}, {7, t}});
    const Rendered wrecked = Render(modeWrecked, {4, 3});
    const int code1 = ReadRendered(wrecked, kBrisol1).code;
    EXPECT_TRUE(code1 == kModeMessageCheck || code1 == kDataCheck) << code1;
    EXPECT_EQ(ReadRendered(wrecked, kBrisol2).code, kOrientationCounts);
}

// Random damage anywhere, the finder included: each reading either gives the right text or
// fails with a code; it never reports success with a wrong text.
TEST(Recognize, RandomDamageNeverGivesAWrongText) {
    std::mt19937 rng(2024);
    int read = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const bool compact = trial % 3 == 0;
        const int layers = compact ? 1 + trial % 4 : 1 + trial % 6;
        const std::string text = SampleText(3 + layers * 2, trial);
        BitStream s;
        s.PutBinary(text);
        ModuleMatrix m = DrawAztec(s, {compact, layers});
        const int flips = 1 + static_cast<int>(rng() % 12);
        for (int f = 0; f < flips; ++f)
            m.modules[rng() % m.modules.size()] ^= 1;
        const ReadResult r = ReadRendered(Render(m, {3 + trial % 3, 2, trial % 4}), kBrisol2);
        if (r.code == 0) {
            EXPECT_EQ(r.text, text) << "trial " << trial;
            ++read;
        }
    }
    ::testing::Test::RecordProperty("read", read);
    EXPECT_GT(read, 20); // most damage stays within what the codes correct
}

TEST(Recognize, DeclaredLayersBeyondWhatCanBeRead) {
    BitStream s;
    s.PutBinary("too many layers");
    SymbolSpec shape{false, 2};
    shape.declaredLayers = 25; // no codeword size exists for it
    EXPECT_EQ(ReadRendered(Render(DrawAztec(s, shape), {4, 3}), kBrisol1).code, kDataCheck);
    if (!ToolAvailable("ZXingWriter"))
        return;
    const ModuleMatrix big = ZxingAztec(SampleText(1100, 3)); // more than 11 layers
    ASSERT_GT(LayersOf(big).second, 11);
    EXPECT_EQ(ReadRendered(Render(big, {3, 2}), kBrisol1).code, kDataCheck);
}

TEST(Recognize, TwoBullseyesAtTheSameDepth) {
    BitStream s;
    s.PutBinary("twin");
    const ModuleMatrix m = DrawAztec(s, {false, 1});
    const Rendered one = Render(m, {4, 3});
    Rendered two = one; // the symbol twice, side by side
    two.width = one.width * 2;
    two.lineBytes = (two.width + 3) / 4 * 4;
    two.pixels.assign(static_cast<size_t>(two.lineBytes) * two.height, 255);
    for (int y = 0; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x) {
            const uint8_t v = one.pixels[static_cast<size_t>(y) * one.lineBytes + x];
            two.pixels[static_cast<size_t>(y) * two.lineBytes + x] = v;
            two.pixels[static_cast<size_t>(y) * two.lineBytes + x + one.width] = v;
        }
    EXPECT_EQ(ReadRendered(two, kBrisol1).code, kNoCentre);
    EXPECT_EQ(ReadRendered(two, kBrisol2).code, kNoCentre);
}

TEST(Recognize, GarbagePicturesFailCleanly) {
    std::mt19937 rng(99);
    struct Garbage {
        const char* name;
        int width, height;
        std::function<uint8_t(int, int)> pixel;
    };
    const Garbage pictures[] = {
        {"white", 64, 48, [](int, int) { return uint8_t(255); }},
        {"black", 64, 48, [](int, int) { return uint8_t(0); }},
        {"noise", 300, 200, [&](int, int) { return uint8_t(rng() % 2 ? 255 : 0); }},
        {"blocky noise", 400, 400,
         [&](int x, int y) {
             return uint8_t(((x / 7) * 31 + (y / 5) * 17 + (x / 7) * (y / 5)) % 3 ? 255 : 0);
         }},
        {"nested squares", 200, 200,
         [](int x, int y) {
             return uint8_t(std::max(std::abs(x - 100), std::abs(y - 100)) / 6 % 2 ? 255 : 0);
         }},
        {"tiny", 3, 2, [](int x, int) { return uint8_t(x ? 0 : 255); }},
    };
    for (const Garbage& g : pictures) {
        const int lineBytes = (g.width + 3) / 4 * 4;
        std::vector<uint8_t> pixels(static_cast<size_t>(lineBytes) * g.height, 255);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                pixels[static_cast<size_t>(y) * lineBytes + x] = g.pixel(x, y);
        for (bool compact : {kBrisol1, kBrisol2})
            EXPECT_NE(ReadPicture(pixels, g.width, g.height, lineBytes, compact).code, 0) << g.name;
    }
}

} // namespace
} // namespace brisol::testing
