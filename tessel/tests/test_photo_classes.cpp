// SPDX-License-Identifier: Apache-2.0
// What photographs of labels show and drawn symbols seldom do, each class drawn by our writer
// and read at the default effort: long thin rectangles of two-pixel modules without a quiet
// zone, printed text right beside a symbol, a box printed round a symbol within its quiet
// zone, a symbol of several data regions under a lens's barrel distortion, dot-printed marks,
// a light-on-dark symbol beside a dark-on-light one. Where
// Debian's ZXingReader reads a drawn case, it must read the case's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tessel_pictures.h"
#include "test_support/run_program.h"
#include "test_support/temp_folder.h"

namespace {

using namespace tessel_test;

// Dark bars like a line of printed characters, starting gap pixels right of the symbol and
// as high as half of it, level with its middle.
void DrawTextBeside(Gray& picture, const Placement& at, const Modules& symbol, int gap) {
    const int right = int(at.centreX + symbol.columns * at.modulePx / 2) + gap;
    const int half = int(symbol.rows * at.modulePx / 4);
    for (int x = right; x + 3 < picture.width; x += 9)
        for (int y = int(at.centreY) - half; y <= int(at.centreY) + half; ++y)
            for (int dx = 0; dx < 4 + (x / 9) % 3; ++dx)
                if (y >= 0 && y < picture.height && x + dx < picture.width)
                    picture.at(x + dx, y) = 20;
}

// A box printed round the symbol, a ring one module wide and gap modules off its sides, as
// labels frame their codes: a tidy line within the quiet zone, parallel to the timing sides.
void DrawFrame(Gray& picture, const Placement& at, const Modules& symbol, int gap) {
    Modules ring;
    ring.rows = symbol.rows + 2 * (gap + 1);
    ring.columns = symbol.columns + 2 * (gap + 1);
    ring.dark.assign(size_t(ring.rows) * ring.columns, 0);
    for (int r = 0; r < ring.rows; ++r)
        for (int c = 0; c < ring.columns; ++c)
            if (r == 0 || c == 0 || r == ring.rows - 1 || c == ring.columns - 1)
                ring.dark[size_t(r) * ring.columns + c] = 1;
    Draw(picture, ring, at);
}

// A lens's barrel distortion about the picture's middle: a point at distance d from it is
// taken from distance d (1 + k d / h) of the undistorted picture, h half its shorter side.
Gray Barrel(const Gray& picture, double k) {
    Gray out(picture.width, picture.height, 255);
    const double cx = picture.width / 2.0, cy = picture.height / 2.0;
    const double half = std::min(cx, cy);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double grow = 1 + k * std::hypot(dx, dy) / half;
            const int sx = int(std::floor(cx + dx * grow)), sy = int(std::floor(cy + dy * grow));
            if (sx >= 0 && sy >= 0 && sx < picture.width && sy < picture.height)
                out.at(x, y) = picture.at(sx, sy);
        }
    return out;
}

// The picture as a binary PGM in folder, for the oracle.
std::string WritePgm(const test_support::TempFolder& folder, const char* name, const Gray& g) {
    std::string bytes =
        "P5\n" + std::to_string(g.width) + " " + std::to_string(g.height) + "\n255\n";
    bytes.append(g.pixels.begin(), g.pixels.end());
    return folder.Write(std::string(name) + ".pgm", bytes);
}

struct PhotoCase {
    const char* name;
    const char* text;
    int rows, columns;
    int width, height;
    Placement at;
    Damage damage;
    int textGap;       // printed text this many pixels right of the symbol; 0: none
    int frame = 0;     // a box printed this many modules off the symbol's sides; 0: none
    double barrel = 0; // a lens's barrel distortion (Barrel's k); 0: none
};

const PhotoCase kCases[] = {
    // The symbol's region is 15 times as wide as high, and its short sides a pixel apart
    // stretch a perspective map a module along its length.
    {"dmre_8x120_two_pixels_no_quiet_zone",
     "ABCDEFGHIJKLMNOPQRSTUVW",
     8,
     120,
     244,
     20,
     {122, 10, 2},
     {},
     0},
    {"dmre_8x144_two_pixels_no_quiet_zone",
     "0123456789ABCDEFGHIJKLMNOPQRST",
     8,
     144,
     292,
     20,
     {146, 10, 2},
     {},
     0},
    // Printed text right beside a long rectangle, a module and a half away.
    {"dmre_12x88_text_beside", "(25P)LEIBMAQ7BBC448559", 12, 88, 480, 60, {160, 30, 3}, {}, 5},
    // A box one module off the symbol: the walks from outside the quiet zone stop on it.
    {"frame_12x12_turned", "24I44", 12, 12, 100, 100, {50, 50, 3, 20}, {}, 0, 1},
    {"frame_20x20_three_pixels",
     "A12206200417:02:38",
     20,
     20,
     110,
     110,
     {55, 55, 3, -15},
     {0, 6},
     0,
     1},
    // Modules of the outer data regions bowed off the one perspective map of the outline by
    // more than half a module; each region's own frame places them.
    {"barrel_32x32_three_pixels",
     "[)>06PSM712CT-ND1PSM712.TCT30PSM712CT-NDK1K862976371",
     32,
     32,
     126,
     126,
     {63, 63, 3, 8},
     {},
     0,
     0,
     0.18},
    {"barrel_48x48_three_pixels",
     "[)>06PSM712CT-ND1PSM712.TCT30PSM712CT-NDK1K862976371",
     48,
     48,
     186,
     186,
     {93, 93, 3, -6},
     {},
     0,
     0,
     0.12},
    // Dot-printed and dot-peened marks: every dark module a round dot with light gaps around
    // it, so that no finder leg is one region; turned, under perspective, light on dark.
    {"dots_16x16_nine_pixels_turned",
     "SN-4711",
     16,
     16,
     200,
     200,
     {100, 100, 9, 17, 0, false, 0.6},
     {1},
     0},
    {"dots_24x24_six_pixels_perspective_noise",
     "LOT 2026-12-18 PART 88431",
     24,
     24,
     200,
     200,
     {100, 100, 6, -8, 0.1, false, 0.75},
     {0, 25},
     0},
    {"dots_14x14_light_on_dark",
     "A1B2C3",
     14,
     14,
     190,
     190,
     {95, 95, 10, 5, 0, false, 0.65},
     {0, 0, 0, 255, 0, true},
     0},
};

TEST(PhotoClasses, DrawnCasesAreReadAtTheDefaultEffort) {
    const test_support::TempFolder folder("tessel-photo-classes");
    const bool oracle = test_support::ToolAvailable("ZXingReader");
    for (const PhotoCase& c : kCases) {
        Gray picture(c.width, c.height, 255);
        const Modules symbol = EncodeDataMatrix(c.text, c.rows, c.columns);
        Draw(picture, symbol, c.at);
        if (c.frame > 0)
            DrawFrame(picture, c.at, symbol, c.frame);
        if (c.barrel != 0)
            picture = Barrel(picture, c.barrel);
        if (c.textGap > 0)
            DrawTextBeside(picture, c.at, symbol, c.textGap);
        Apply(picture, c.damage);
        if (oracle) {
            const auto theirs = test_support::ZXingReaderBytes(WritePgm(folder, c.name, picture));
            if (theirs) {
                EXPECT_EQ(*theirs, c.text) << c.name << ": the drawing does not hold its text";
            }
        }
        const Read r = ReadAll(picture);
        if (r.code < 1) {
            ADD_FAILURE() << c.name << ": code " << r.code;
            continue;
        }
        EXPECT_EQ(r.texts[0], c.text) << c.name;
    }
}

// A symbol light on dark, as a label printed in negative shows it on white paper: a dark
// patch (the symbol and a quiet zone of two modules) with the symbol's dark modules light.
void DrawLightOnDark(Gray& picture, const Modules& symbol, const Placement& at) {
    Modules patch;
    patch.rows = symbol.rows + 4;
    patch.columns = symbol.columns + 4;
    patch.dark.assign(size_t(patch.rows) * patch.columns, 1);
    Draw(picture, patch, at);
    Draw(picture, symbol, at, 255);
}

struct MixedCase {
    const char* name;
    const char* darkText;  // drawn dark on light
    const char* lightText; // drawn light on dark
    Placement dark, light;
    Damage damage;
};

const MixedCase kMixedCases[] = {
    {"light_on_dark_right", "DARK ON LIGHT 1", "LIGHT ON DARK 2", {70, 80, 5}, {210, 80, 5}, {}},
    {"light_on_dark_left_turned",
     "LOT 4471",
     "SERIAL 0099-12",
     {220, 90, 4, -9},
     {80, 90, 4, 14},
     {1, 10}},
};

TEST(PhotoClasses, SymbolsOfBothPolaritiesInOnePictureAreEachRead) {
    const test_support::TempFolder folder("tessel-mixed-polarity");
    const bool oracle = test_support::ToolAvailable("ZXingReader");
    for (const MixedCase& c : kMixedCases) {
        Gray picture(300, 170, 255);
        Draw(picture, EncodeDataMatrix(c.darkText), c.dark);
        DrawLightOnDark(picture, EncodeDataMatrix(c.lightText), c.light);
        Apply(picture, c.damage);
        if (oracle) {
            const auto theirs = test_support::ZXingReaderBytes(WritePgm(folder, c.name, picture));
            if (theirs) {
                EXPECT_TRUE(*theirs == c.darkText || *theirs == c.lightText)
                    << c.name << ": the drawing does not hold its texts";
            }
        }
        const Read r = ReadAll(picture);
        ASSERT_EQ(r.code, 2) << c.name;
        std::vector<std::string> texts = r.texts;
        std::sort(texts.begin(), texts.end());
        std::vector<std::string> want{c.darkText, c.lightText};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(texts, want) << c.name;
    }
}

} // namespace
