// SPDX-License-Identifier: Apache-2.0
// End to end: clean symbols of many sizes and module sizes, in the four right-angle turns,
// drawn by our encoder and by two other writers, are read back with the right text.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "symbol_pictures.h"

namespace {

using namespace orlath_test;

// Readings at other than right angles that succeed today (see AnyAngleRecordedCount).
constexpr int kAnyAngleFloor = 55;

struct SymbolCase {
    const char* name;
    const char* text;
    int rows;
    int columns;
    int moduleSize;
};

// Square sizes from one to six regions a side (one to ten blocks), every rectangle, module
// sizes 3 to 10. Three-pixel modules leave no slack for a grid laid half a pixel off; long
// edges of small modules need timing lines that stay inside their row from end to end; the
// largest symbols need the leg ends pulled in less than 1 % of a leg.
const SymbolCase kOwnSymbols[] = {
    {"s10_m4", "1234", 10, 10, 4},
    {"s12_m4", "Hi!", 12, 12, 4},
    {"s16_m5", "orlath 16", 16, 16, 5},
    {"s24_m6", "twenty-four by 24", 24, 24, 6},
    {"s32_m4", "two by two regions", 32, 32, 4},
    {"s44_m4", "ECC200 forty-four modules a side, four regions", 44, 44, 4},
    {"s52_m4", "two interleaved blocks in fifty-two", 52, 52, 4},
    {"s64_m4", "sixteen regions of fourteen modules", 64, 64, 4},
    {"s96_m4", "ninety-six", 96, 96, 4},
    {"s144_m10", "the largest symbol: 144 x 144, ten blocks", 144, 144, 10},
    {"r8x18_m5", "AB12", 8, 18, 5},
    {"r8x32_m4", "rect 8x32", 8, 32, 4},
    {"r12x26_m6", "twelve by 26", 12, 26, 6},
    {"r12x36_m4", "twelve by thirty-six", 12, 36, 4},
    {"r16x36_m7", "sixteen by thirty-six", 16, 36, 7},
    {"r16x48_m10", "sixteen by forty-eight modules", 16, 48, 10},
    {"s20_m8", "module size 8", 20, 20, 8},
    {"s14_m10", "size ten", 14, 14, 10},
    {"s18_m9", "module 9", 18, 18, 9},
    {"s12_m3", "Hi!", 12, 12, 3},
    {"s32_m3", "two by two", 32, 32, 3},
    {"s64_m3", "sixty-four", 64, 64, 3},
    {"s96_m3", "ninety-six", 96, 96, 3},
    {"r12x36_m3", "12 by 36", 12, 36, 3},
    {"r16x48_m3", "16 by 48", 16, 48, 3},
    {"s104_m5", "one hundred and four", 104, 104, 5},
    {"s120_m4", "one hundred and twenty", 120, 120, 4},
    {"s132_m3", "one hundred and thirty-two", 132, 132, 3},
    {"s144_m3", "the largest symbol at three pixels a module", 144, 144, 3},
    {"s144_m6", "the largest symbol: 144 x 144, ten blocks", 144, 144, 6},
    {"s144_m8", "eight pixels", 144, 144, 8},
};

class OwnSymbols : public testing::TestWithParam<SymbolCase> {};

TEST_P(OwnSymbols, ReadInEveryQuarterTurn) {
    const SymbolCase& c = GetParam();
    const ecc200::MODULE_MATRIX symbol = EncodeModules(c.text, c.rows, c.columns);
    ASSERT_EQ(symbol.Rows, c.rows);
    const Raster upright = DrawModules(symbol, c.moduleSize, 2);
    for (int turns = 0; turns < 4; ++turns) {
        const Reading r = Read(Prepare(TurnQuarters(upright, turns)));
        EXPECT_EQ(r.code, 0) << c.name << " turned " << 90 * turns;
        EXPECT_EQ(r.text, c.text) << c.name << " turned " << 90 * turns;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OwnSymbols, testing::ValuesIn(kOwnSymbols),
                         [](const auto& p) { return std::string(p.param.name); });

// Turned by angles other than right angles, with the gray edges a camera gives, thresholded
// as the program does. Diagonal turns (45 and 135 degrees) put the outline's extreme points
// on the symbol's sides instead of its corners; most other angles read. Records the count;
// any reading must give the right text.
TEST(OwnSymbols, AnyAngleRecordedCount) {
    const SymbolCase cases[] = {
        {"s16_m6", "angle test", 16, 16, 6},         {"s24_m5", "turned symbol", 24, 24, 5},
        {"s32_m6", "two by two regions", 32, 32, 6}, {"r12x26_m6", "rect", 12, 26, 6},
        {"s44_m5", "forty four", 44, 44, 5},
    };
    const double angles[] = {3, 7, 12, 20, 30, 37, 45, 52, 66, 80, 135, 200, 300};
    int read = 0, tried = 0;
    for (const SymbolCase& c : cases) {
        const Raster upright =
            DrawModules(EncodeModules(c.text, c.rows, c.columns), c.moduleSize, 2);
        for (double angle : angles) {
            ++tried;
            const Reading r = Read(Prepare(TurnDegrees(upright, angle)));
            EXPECT_GE(r.code, 0) << c.name << " turned " << angle;
            if (r.code != 0)
                continue;
            EXPECT_EQ(r.text, c.text) << c.name << " turned " << angle;
            ++read;
        }
    }
    std::cout << "turned by any angle: " << read << " of " << tried << " read\n";
    RecordProperty("read", read);
    EXPECT_GE(read, kAnyAngleFloor);
}

// Corners come back as B, D, A, C: the top-left, top-right, bottom-right and bottom-left
// of the sampled area (the symbol without its top timing row and right timing column),
// in buffer coordinates, where the picture's bottom row is row 0.
TEST(OwnSymbols, CornersOutlineTheSampledArea) {
    const int m = 6, quiet = 2;
    const ecc200::MODULE_MATRIX symbol = EncodeModules("corners", 16, 16);
    const Raster upright = DrawModules(symbol, m, quiet);
    const Reading r = Read(Prepare(upright));
    ASSERT_EQ(r.code, 0);
    const int left = quiet * m, right = (quiet + 15) * m; // before the right timing column
    const int bottom = quiet * m, top = (quiet + 15) * m; // below the top timing row
    const int expected[8] = {left, top, right, top, right, bottom, left, bottom};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(r.points[i], expected[i], 2.5) << "coordinate " << i;
}

struct OracleCase {
    const char* name;
    const char* text;
    const char* size; // rows x columns for dmtxwrite
    int moduleSize;
};

const OracleCase kOracleSymbols[] = {
    {"s10_m4", "4711", "10x10", 4},
    {"s22_m4", "written by another encoder", "22x22", 4},
    {"s40_m5", "forty modules a side, other writer", "40x40", 5},
    {"r8x18_m6", "Rect", "8x18", 6},
    {"r16x36_m4", "rectangle from elsewhere", "16x36", 4},
};

class OtherWriters : public testing::TestWithParam<OracleCase> {};

TEST_P(OtherWriters, DmtxwriteSymbolsInEveryQuarterTurn) {
    if (!ToolAvailable("dmtxwrite"))
        GTEST_SKIP() << "dmtxwrite not installed";
    const OracleCase& c = GetParam();
    const std::string file = testing::TempDir() + "orlath_dmtx_" + c.name + ".png";
    ASSERT_EQ(
        test_support::RunProgram({"dmtxwrite", "-s", c.size, "-d", std::to_string(c.moduleSize),
                                  "-m", std::to_string(2 * c.moduleSize), "-o", file},
                                 c.text)
            .Status,
        0);
    const Raster upright = LoadRaster(file);
    ASSERT_GT(upright.width, 0);
    for (int turns = 0; turns < 4; ++turns) {
        const Reading r = Read(Prepare(TurnQuarters(upright, turns)));
        EXPECT_EQ(r.code, 0) << c.name << " turned " << 90 * turns;
        EXPECT_EQ(r.text, c.text) << c.name << " turned " << 90 * turns;
    }
    std::remove(file.c_str());
}

TEST_P(OtherWriters, ZxingWriterSymbolsInEveryQuarterTurn) {
    if (!ToolAvailable("ZXingWriter"))
        GTEST_SKIP() << "ZXingWriter not installed";
    const OracleCase& c = GetParam();
    const std::string file = testing::TempDir() + "orlath_zxing_" + c.name + ".png";
    // The writer picks the symbol size; the picture size sets roughly the module size.
    const int side = 30 * c.moduleSize;
    ASSERT_EQ(test_support::RunProgram(
                  {"ZXingWriter", "-size", std::to_string(side) + "x" + std::to_string(side),
                   "-margin", std::to_string(2 * c.moduleSize), "DataMatrix", c.text, file})
                  .Status,
              0);
    const Raster upright = LoadRaster(file);
    ASSERT_GT(upright.width, 0);
    for (int turns = 0; turns < 4; ++turns) {
        const Reading r = Read(Prepare(TurnQuarters(upright, turns)));
        EXPECT_EQ(r.code, 0) << c.name << " turned " << 90 * turns;
        EXPECT_EQ(r.text, c.text) << c.name << " turned " << 90 * turns;
    }
    std::remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Sizes, OtherWriters, testing::ValuesIn(kOracleSymbols),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
