// SPDX-License-Identifier: Apache-2.0
// Symbols drawn by our writer under the distortions of real pictures, read through
// RecognizeAll: texts and corners. Each case is named after the fault it would catch.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "tessel_pictures.h"

namespace {

using namespace tessel_test;

struct Case {
    const char* name;
    const char* text;
    int rows, columns; // 0, 0: the smallest size
    Placement at;
    Damage damage;
    int canvas; // picture side
};

const Case kCases[] = {
    {"upright_plain", "Hello, world", 0, 0, {100, 100, 5}, {}, 200},
    {"one_pixel_modules", "c++ 1px", 0, 0, {20, 20, 1}, {}, 40},
    {"two_pixel_modules_rotated", "two pixels a module, turned", 0, 0, {80, 80, 2, 23}, {}, 160},
    {"three_pixel_modules_perspective", "3px and a camera", 0, 0, {90, 90, 3, 8, 0.2}, {}, 180},
    {"perspective_strong", "hand-held camera", 0, 0, {150, 150, 6, -12, 0.3}, {}, 300},
    {"rotation_any_angle", "upside down and a bit", 0, 0, {120, 120, 5, 197}, {}, 260},
    {"blur_and_noise", "phone camera", 0, 0, {120, 120, 6, 5}, {1, 24}, 240},
    {"low_contrast", "grey on grey", 0, 0, {100, 100, 5}, {0, 4, 110, 160}, 200},
    {"uneven_light", "shadow across", 0, 0, {120, 120, 5}, {0, 0, 0, 255, 0.7}, 240},
    {"light_on_dark", "inverted", 0, 0, {100, 100, 5}, {0, 0, 0, 255, 0, true}, 200},
    {"mirrored", "seen from behind", 0, 0, {100, 100, 5, 0, 0, true}, {}, 200},
    {"mirrored_rotated_light_on_dark",
     "all at once",
     0,
     0,
     {110, 110, 5, 70, 0, true},
     {0, 0, 0, 255, 0, true},
     220},
    {"rectangle_16x48", "a long rectangle of data", 16, 48, {150, 80, 4, 3}, {}, 300},
    {"large_multi_region_64", nullptr, 64, 64, {220, 220, 3, 31}, {}, 440},
    {"dmre_26x40_rotated_perspective",
     "beyond the thirty sizes",
     26,
     40,
     {150, 150, 4, 20, 0.15},
     {},
     300},
    {"dmre_8x64_turned_over", "a long strip", 8, 64, {160, 160, 4, 160, 0.1}, {}, 320},
};

TEST(Reading, DrawnSymbolsUnderDistortion) {
    for (const Case& c : kCases) {
        // No text given: enough digits and letters to fill the size.
        const std::string text = c.text != nullptr ? std::string(c.text) : std::string(200, 'x');
        Gray picture(c.canvas, c.canvas, 255);
        const auto corners = Draw(picture, EncodeDataMatrix(text, c.rows, c.columns), c.at);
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

// Several symbols in one picture come back once each, top to bottom, then left to right.
TEST(Reading, SeveralSymbolsInReadingOrder) {
    Gray picture(420, 320, 255);
    const char* texts[] = {"first", "second one", "third, lower left", "fourth"};
    const Placement places[] = {
        {90, 70, 4, 5}, {300, 80, 5, -8}, {100, 240, 3, 90, 0, true}, {310, 250, 4, 180}};
    for (int i = 0; i < 4; ++i)
        Draw(picture, EncodeDataMatrix(texts[i]), places[i]);
    const Read r = ReadAll(picture);
    ASSERT_EQ(r.code, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.texts[static_cast<size_t>(i)], texts[i]);
    // At most as many as asked for, and as the results hold.
    EXPECT_EQ(ReadAll(picture, 0, 2).code, 2);
}

// Pictures without a symbol: a failure code, nothing written.
TEST(Reading, GarbagePicturesFail) {
    std::mt19937 random(7);
    Gray noise(200, 200, 0);
    for (uint8_t& p : noise.pixels)
        p = uint8_t(random());
    Gray stripes(200, 200, 255), checker(200, 200, 255), blank(100, 100, 255), dot(1, 1, 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            stripes.at(x, y) = (x / 4) % 2 ? 0 : 255;
            checker.at(x, y) = ((x / 5) + (y / 5)) % 2 ? 0 : 255;
        }
    for (const Gray* g : {&noise, &stripes, &checker, &blank, &dot}) {
        const Read r = ReadAll(*g, 1);
        EXPECT_LT(r.code, -1) << g->width;
        EXPECT_TRUE(r.texts.empty());
    }
}

// Symbols written by other writers (when installed) are read as well as our own.
TEST(Reading, OtherWritersSymbols) {
    const std::string png = "/tmp/tessel_test_writer_" + std::to_string(::getpid()) + ".png";
    struct Writer {
        const char* tool;
        std::string command;
    } writers[] = {
        {"/usr/bin/dmtxwrite", "printf 'dmtx writes this' | /usr/bin/dmtxwrite -o " + png},
        {"/usr/bin/ZXingWriter",
         "/usr/bin/ZXingWriter DataMatrix 'zxing writes this' " + png + " >/dev/null"},
    };
    const char* expected[] = {"dmtx writes this", "zxing writes this"};
    for (int i = 0; i < 2; ++i) {
        if (!std::filesystem::exists(writers[i].tool))
            continue;
        ASSERT_EQ(std::system(writers[i].command.c_str()), 0) << writers[i].command;
        Gray picture = LoadGray(png);
        const Read r = ReadAll(picture);
        ASSERT_EQ(r.code, 1) << writers[i].tool;
        EXPECT_EQ(r.texts[0], expected[i]);
    }
    std::filesystem::remove(png);
}

#if TESSEL_HEAVY_TESTS
// A 12-megapixel photograph: a label filling most of it under a slight tilt and another small
// in a corner, on a shaded and grainy background. Both are read at full size, corners in the
// picture's own pixels.
TEST(Reading, TwelveMegapixelPhotograph) {
    Gray picture(4000, 3000, 200);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.at(x, y) = uint8_t(160 + 60 * x / picture.width + 30 * y / picture.height);
    const std::string big = "a label that fills the picture", small = "small one in the corner";
    const auto bigCorners =
        Draw(picture, EncodeDataMatrix(big, 24, 24), {1900, 1500, 100, 8, 0.1}, 30);
    const auto smallCorners =
        Draw(picture, EncodeDataMatrix(small, 0, 0), {3600, 2650, 12, -15}, 30);
    Apply(picture, {1, 10});
    const Read r = ReadAll(picture);
    ASSERT_EQ(r.code, 2);
    EXPECT_EQ(r.texts[0], big);
    EXPECT_EQ(r.texts[1], small);
    ExpectCorners(r.corners[0], bigCorners, 0.7 * 100, "big");
    ExpectCorners(r.corners[1], smallCorners, 0.7 * 12, "small");
}

// Random damage to random symbols: whatever is reported is the text written; damage beyond
// the check words' reach fails instead.
TEST(Reading, DamagedSymbolsNeverGiveAWrongText) {
    std::mt19937 random(2024);
    int read = 0;
    for (int i = 0; i < 1000; ++i) {
        std::string text;
        const int length = 1 + int(random() % 40);
        for (int k = 0; k < length; ++k)
            text += char(' ' + random() % 95);
        Modules m = EncodeDataMatrix(text);
        // Flip modules anywhere but on the finder's L, so the symbol is still found.
        const int flips = int(random() % (m.rows * m.columns / 6 + 1));
        for (int k = 0; k < flips; ++k) {
            const int r = int(random() % (m.rows - 1)), c = 1 + int(random() % (m.columns - 1));
            m.dark[size_t(r) * m.columns + c] ^= 1;
        }
        Gray picture(m.columns * 4 + 40, m.rows * 4 + 40, 255);
        Draw(picture, m, {picture.width / 2.0, picture.height / 2.0, 4});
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
