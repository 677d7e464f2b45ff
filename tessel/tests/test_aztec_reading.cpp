// SPDX-License-Identifier: Apache-2.0
// Aztec symbols from the Aztec library's writer, drawn under the distortions of real pictures
// and read through RecognizeAll: texts and corners, several symbols of both symbologies in one
// picture, and no text from pictures without a symbol.
#include <gtest/gtest.h>

#include <cstdio>

#include "aztec.h"
#include "ecc200.h"
#include "tessel_pictures.h"
#include "test_support/run_program.h"

namespace {

using namespace tessel_test;

Modules FromMatrix(const aztec::ModuleMatrix& m) {
    return {m.size, m.size, m.modules};
}

Modules AztecSymbol(const std::string& text, aztec::Format format, int layers, bool rune = false) {
    aztec::EncodeOptions options;
    options.format = format;
    options.layers = layers;
    options.rune = rune;
    const auto symbol = aztec::Encode(
        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), options);
    EXPECT_EQ(symbol.error, aztec::Error::None) << text << ": " << symbol.message;
    return FromMatrix(symbol.matrix);
}

// Text long enough to need the layers asked for (the writer picks the layer count given).
std::string Filler(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('A' + (i * 7) % 26);
    return s;
}

struct Case {
    const char* name;
    aztec::Format format;
    int layers;
    int textLength; // 0: a rune of value 123
    Placement at;
    Damage damage;
    int canvas;
};

using F = aztec::Format;
const Case kCases[] = {
    {"rune_upright", F::Compact, 0, 0, {60, 60, 4}, {}, 120},
    {"compact_1_rotated", F::Compact, 1, 6, {70, 70, 4, 33}, {}, 140},
    {"compact_2_perspective", F::Compact, 2, 20, {90, 90, 4, -10, 0.2}, {}, 180},
    {"compact_3_blur_noise", F::Compact, 3, 40, {100, 100, 5, 12}, {1, 24}, 200},
    {"compact_4_light_on_dark", F::Compact, 4, 60, {100, 100, 4, 0}, {0, 0, 0, 255, 0, true}, 200},
    {"compact_2_mirrored", F::Compact, 2, 20, {80, 80, 4, 0, 0, true}, {}, 160},
    {"full_1_two_pixel_modules", F::FullRange, 1, 8, {50, 50, 2, 200}, {}, 100},
    {"full_6_mirrored_rotated_inverted",
     F::FullRange,
     6,
     150,
     {120, 120, 4, 70, 0, true},
     {0, 0, 0, 255, 0, true},
     240},
    {"compact_3_tilted_upright_outer_layers_astray",
     F::Compact,
     3,
     30,
     {100, 100, 4, 0, 0.2},
     {},
     200},
    {"compact_4_tilted_diagonal", F::Compact, 4, 40, {110, 110, 4, 45, 0.2}, {}, 220},
    {"full_12_perspective", F::FullRange, 12, 500, {160, 160, 3, 8, 0.15}, {}, 330},
    {"full_22_uneven_light", F::FullRange, 22, 1500, {220, 220, 3, -4}, {0, 0, 0, 255, 0.6}, 440},
#if TESSEL_HEAVY_TESTS
    {"full_32_perspective", F::FullRange, 32, 2500, {260, 260, 3, 5, 0.12}, {}, 520},
#endif
};

TEST(AztecReading, DrawnSymbolsUnderDistortion) {
    for (const Case& c : kCases) {
        const bool rune = c.textLength == 0;
        const std::string text = rune ? "123" : Filler(c.textLength);
        Gray picture(c.canvas, c.canvas, 255);
        const auto corners = Draw(picture, AztecSymbol(text, c.format, c.layers, rune), c.at);
        Apply(picture, c.damage);
        const Read r = ReadAll(picture);
        if (r.code != 1) {
            ADD_FAILURE() << c.name << ": code " << r.code;
            continue;
        }
        EXPECT_EQ(r.texts[0], text) << c.name;
        ExpectCorners(r.corners[0], corners, std::max(2.0, 0.7 * c.at.modulePx), c.name);
    }
}

// Symbols of another writer (Debian's ZXingWriter, when installed), compact and full-range,
// under rotation, perspective, blur and inversion.
TEST(AztecReading, OtherWritersSymbolsUnderDistortion) {
    struct WriterCase {
        const char* name;
        int textLength;
        Placement at;
        Damage damage;
        int canvas;
    } cases[] = {
        {"compact_rotated", 12, {100, 100, 5, 137}, {}, 200},
        {"compact_strong_perspective", 30, {110, 110, 5, -25, 0.25}, {}, 220},
        {"full_rotated_perspective", 200, {170, 170, 3, 63, 0.15}, {}, 340},
        {"full_mirrored_light_on_dark",
         80,
         {130, 130, 4, 200, 0, true},
         {0, 0, 0, 255, 0, true},
         260},
        {"full_blur_noise", 150, {140, 140, 4, 10}, {1, 20}, 280},
    };
    for (const WriterCase& c : cases) {
        const std::string text = Filler(c.textLength);
        const auto drawn = test_support::ZXingWriterMatrix("Aztec", text);
        if (!drawn)
            GTEST_SKIP() << "ZXingWriter is not available";
        Gray picture(c.canvas, c.canvas, 255);
        const auto corners = Draw(picture, {drawn->Size, drawn->Size, drawn->Modules}, c.at);
        Apply(picture, c.damage);
        const Read r = ReadAll(picture);
        if (r.code != 1) {
            ADD_FAILURE() << c.name << ": code " << r.code;
            continue;
        }
        EXPECT_EQ(r.texts[0], text) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(std::hypot(r.corners[0][2 * i] - corners[i].x,
                                 r.corners[0][2 * i + 1] - corners[i].y),
                      std::max(2.0, c.at.modulePx))
                << c.name << " corner " << i;
    }
}

// One Aztec and one Data Matrix symbol in one picture: both read, in reading order.
TEST(AztecReading, MixedWithDataMatrix) {
    Gray picture(360, 200, 255);
    Draw(picture, AztecSymbol("aztec on the left", F::Either, 0), {90, 100, 4, 15});
    ecc200::ENCODE_REQUEST request;
    int error = 0;
    const auto dm = ecc200::EncodeSymbol(request, "data matrix right", error);
    ASSERT_TRUE(dm.has_value());
    Draw(picture, {dm->Symbol.Rows, dm->Symbol.Columns, dm->Symbol.Modules}, {270, 100, 5, -20});
    const Read r = ReadAll(picture);
    ASSERT_EQ(r.code, 2);
    EXPECT_EQ(r.texts[0], "aztec on the left");
    EXPECT_EQ(r.texts[1], "data matrix right");
}

// What the Aztec decoder states besides the text reaches the result whole: symbol 2 of 3 of
// a structured append with ECI 26 behind its header is "]z9" (append 6 + ECI 3).
TEST(AztecReading, SymbolFactsReachTheResult) {
    // M/L, U/L, "BC": the header of 2 of 3; P/S FLG(2) "26"; "PART".
    const std::pair<int, int> words[] = {{29, 5}, {29, 5}, {3, 5},  {4, 5}, {0, 5},  {0, 5}, {2, 3},
                                         {4, 4},  {8, 4},  {17, 5}, {2, 5}, {19, 5}, {21, 5}};
    std::vector<uint8_t> bits;
    for (const auto& [value, width] : words)
        for (int b = width - 1; b >= 0; --b)
            bits.push_back(static_cast<uint8_t>((value >> b) & 1));
    const aztec::EncodedSymbol symbol = aztec::DrawSymbol(bits, {true, 2});
    ASSERT_EQ(symbol.error, aztec::Error::None);
    Gray picture(160, 160, 255);
    Draw(picture, FromMatrix(symbol.matrix), {80, 80, 4});
    const Read r = ReadAll(picture);
    ASSERT_EQ(r.code, 1);
    EXPECT_EQ(r.texts[0], "PART");
    const SYMBOL_INFO& info = r.infos[0];
    EXPECT_STREQ(info.Symbology, "]z9");
    EXPECT_EQ(info.Gs1, 0);
    EXPECT_EQ(info.SequencePosition, 2);
    EXPECT_EQ(info.SequenceCount, 3);
    ASSERT_EQ(info.EciCount, 1);
    EXPECT_EQ(info.Eci[0], 26);
    EXPECT_EQ(info.EciOffset[0], 0);
}

// Rings without a symbol around them (a bullseye alone, concentric squares of a bigger
// pattern) and a symbol with its mode message wiped give no text.
TEST(AztecReading, BullseyesWithoutASymbolGiveNoText) {
    Modules symbol = AztecSymbol("wiped", F::Compact, 2);
    Modules rings = symbol;
    const int c = symbol.rows / 2;
    for (int y = 0; y < symbol.rows; ++y)
        for (int x = 0; x < symbol.columns; ++x) {
            const int r = std::max(std::abs(x - c), std::abs(y - c));
            if (r >= 5)
                rings.dark[size_t(y) * symbol.columns + x] = r % 2 == 0;
        }
    Modules wiped = symbol;
    for (int y = 0; y < symbol.rows; ++y)
        for (int x = 0; x < symbol.columns; ++x)
            if (std::max(std::abs(x - c), std::abs(y - c)) == 5)
                wiped.dark[size_t(y) * symbol.columns + x] = 0;
    for (const Modules* m : {&rings, &wiped}) {
        Gray picture(160, 160, 255);
        Draw(picture, *m, {80, 80, 5, 10});
        const Read r = ReadAll(picture, 1);
        EXPECT_LT(r.code, 0);
        EXPECT_TRUE(r.texts.empty());
    }
}

#if TESSEL_HEAVY_TESTS
// Compact symbols under a strong tilt at every angle: the map from the bullseye alone reaches
// the outer layers a module or two astray; each is read with its corners within a module.
TEST(AztecReading, CompactSymbolsTiltedAtEveryAngle) {
    for (int layers = 1; layers <= 4; ++layers)
        for (const double tilt : {0.2, 0.3})
            for (int angle = 0; angle < 360; angle += 15) {
                const std::string text = Filler(layers * 10);
                const double px = 4 + (angle / 15) % 3;
                Gray picture(300, 300, 255);
                const auto corners = Draw(picture, AztecSymbol(text, F::Compact, layers),
                                          {150, 150, px, double(angle), tilt});
                const Read r = ReadAll(picture);
                const std::string label = std::to_string(layers) + " layers, tilt " +
                                          std::to_string(tilt) + ", " + std::to_string(angle) +
                                          " degrees";
                if (r.code != 1) {
                    ADD_FAILURE() << label << ": code " << r.code;
                    continue;
                }
                EXPECT_EQ(r.texts[0], text) << label;
                for (int i = 0; i < 4; ++i)
                    EXPECT_LT(std::hypot(r.corners[0][2 * i] - corners[i].x,
                                         r.corners[0][2 * i + 1] - corners[i].y),
                              px)
                        << label << " corner " << i;
            }
}

// Random damage to random symbols outside the bullseye and its orientation marks (so that the
// symbol is still found): whatever is reported is the text written.
TEST(AztecReading, DamagedSymbolsNeverGiveAWrongText) {
    std::mt19937 random(1931);
    int read = 0;
    for (int i = 0; i < 1000; ++i) {
        const bool compact = random() % 2 == 0;
        std::string text;
        const int length = 1 + int(random() % (compact ? 20 : 60));
        for (int k = 0; k < length; ++k)
            text += char(' ' + random() % 95);
        Modules m = AztecSymbol(text, compact ? F::Compact : F::FullRange, 0);
        const int c = m.rows / 2, inner = compact ? 5 : 7;
        const int flips = int(random() % (m.rows * m.columns / 5 + 1));
        for (int k = 0; k < flips; ++k) {
            const int x = int(random() % m.columns), y = int(random() % m.rows);
            if (std::max(std::abs(x - c), std::abs(y - c)) < inner)
                continue;
            m.dark[size_t(y) * m.columns + x] ^= 1;
        }
        Gray picture(m.columns * 4 + 40, m.rows * 4 + 40, 255);
        Draw(picture, m, {picture.width / 2.0, picture.height / 2.0, 4, double(random() % 360)});
        const Read r = ReadAll(picture);
        if (r.code >= 1) {
            ASSERT_EQ(r.texts[0], text) << "symbol " << i << " with " << flips << " flips";
            ++read;
        }
    }
    std::printf("read %d of 1000 damaged symbols\n", read);
}
#endif

} // namespace
