// SPDX-License-Identifier: Apache-2.0
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "lisomat.h"
#include "picture_fixtures.h"

using namespace lisomat;
using fixtures::Owned;
using fixtures::Picture;

namespace {

double Brightness(const unsigned char* p) {
    return (0.071 * p[0] + 0.707 * p[1]) + 0.222 * p[2];
}

// A 4 x 4 block of 200 with two probes: mean trunc(3055 / 16) = 190, and with weight 50 and
// level 103 the threshold is floor(190 * 50 / 128) - 50 + 103 = 127.
Picture ProbeBlock(bool gray) {
    Picture p(4, 4, gray, 200);
    auto set = [&](int x, int y, unsigned char v) {
        for (int c = 0; c < (gray ? 1 : 3); ++c)
            p.At(x, y)[c] = v;
    };
    set(1, 1, 127);
    set(2, 2, 128);
    return p;
}

} // namespace

TEST(ThresholdImage, GrayPixelsAboveTheLevelTurnWhite) {
    Picture p = Picture::FromRows({{100, 101, 0, 255}, {100, 101, 50, 200}});
    ThresholdImage(p.img, 100, 0, 0, 3, 1);
    EXPECT_EQ(p.Gray(0, 0), 0);
    EXPECT_EQ(p.Gray(1, 0), 255);
    EXPECT_EQ(p.Gray(2, 0), 0);
    EXPECT_EQ(p.Gray(3, 0), 255); // outside the rectangle, untouched
    EXPECT_EQ(p.Gray(0, 1), 100);
    EXPECT_EQ(p.Gray(1, 1), 101);
}

// Every gray-looking colour pixel (v, v, v) has an exact brightness of v, a tie at level v;
// the verdict must be the double evaluation's at every level.
TEST(ThresholdImage, ColourPixelsFollowTheDoubleBrightness) {
    Picture original(256, 2, false);
    std::mt19937 random(7);
    for (int v = 0; v < 256; ++v) {
        original.Set(v, 0, uint8_t(v), uint8_t(v), uint8_t(v));
        original.Set(v, 1, uint8_t(random()), uint8_t(random()), uint8_t(random()));
    }
    for (int level = 0; level < 256; ++level) {
        Picture p = original;
        p.img.Data = p.bytes.data();
        ThresholdImage(p.img, uint8_t(level), 0, 0, 256, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 256; ++x) {
                const unsigned char expected = Brightness(original.At(x, y)) > level ? 255 : 0;
                const unsigned char* got = p.At(x, y);
                ASSERT_TRUE(got[0] == expected && got[1] == expected && got[2] == expected)
                    << "level " << level << " pixel " << x << "," << y;
            }
    }
    Picture p(2, 1, false);
    p.Set(0, 0, 100, 100, 100);
    p.Set(1, 0, 101, 101, 101);
    ThresholdImage(p.img, 100, 0, 0, 2, 1);
    EXPECT_EQ(p.At(0, 0)[1], 0);
    EXPECT_EQ(p.At(1, 0)[1], 255);
}

TEST(Adaptive2ThresholdImage, BlockThresholdFromTheMeanInBothDepths) {
    for (bool gray : {true, false}) {
        Picture p = ProbeBlock(gray);
        Adaptive2ThresholdImage(p.img, 103, 50, 0, 0, 4, 4, 4);
        EXPECT_EQ(p.At(1, 1)[0], 0) << gray;   // 127 is not above 127
        EXPECT_EQ(p.At(2, 2)[0], 255) << gray; // 128 is
        EXPECT_EQ(p.At(0, 0)[0], 255) << gray;
        if (!gray) {
            EXPECT_EQ(p.At(1, 1)[2], 0);
        }
    }
}

TEST(Adaptive2ThresholdImage, ThresholdWrapsAroundInEightBits) {
    // Mean trunc(419 / 256) = 1, so T = 0 - 50 + 3 = -47, stored as 209.
    Picture p(16, 16, true, 0);
    p.Gray(3, 3) = 209;
    p.Gray(4, 4) = 210;
    Adaptive2ThresholdImage(p.img, 3, 50, 0, 0, 16, 16, 16);
    EXPECT_EQ(p.Gray(3, 3), 0);
    EXPECT_EQ(p.Gray(4, 4), 255);

    // Mean trunc(65075 / 256) = 254 with level 103: T = floor(254 * 50 / 128) + 53 = 152.
    Picture white(16, 16, true, 255);
    white.Gray(0, 0) = 153;
    white.Gray(1, 0) = 152;
    Adaptive2ThresholdImage(white.img, 103, 50, 0, 0, 16, 16, 16);
    EXPECT_EQ(white.Gray(0, 0), 255);
    EXPECT_EQ(white.Gray(1, 0), 0);
}

TEST(Adaptive2ThresholdImage, RemaindersUseTheLastBlock) {
    // 105 x 15 with blocks of 10: nx = 10, ny = 1. Block 9 (mean 250) has T = 97 + 53 = 150,
    // the others (mean 100) T = 39 + 53 = 92. The probes of 120 right of and below the
    // blocks must be judged against the last block of their row or column.
    Picture p(105, 15, true, 100);
    for (int y = 0; y < 15; ++y)
        for (int x = 90; x < 100; ++x)
            p.Gray(x, y) = 250;
    for (int y = 0; y < 10; ++y)
        for (int x = 100; x < 105; ++x)
            p.Gray(x, y) = 120;
    p.Gray(5, 12) = 120;  // below block 0: T = 92
    p.Gray(95, 12) = 120; // below block 9: T = 150
    Adaptive2ThresholdImage(p.img, 103, 50, 0, 0, 105, 15, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 100; x < 105; ++x)
            ASSERT_EQ(p.Gray(x, y), 0) << x << "," << y;
    EXPECT_EQ(p.Gray(5, 12), 255);
    EXPECT_EQ(p.Gray(95, 12), 0);
    EXPECT_EQ(p.Gray(50, 5), 255);
}

TEST(Adaptive2ThresholdImage, NoWholeBlockOrAnOffsetRectangleStaysSafe) {
    Picture p(8, 8, true, 100);
    Adaptive2ThresholdImage(p.img, 3, 50, 0, 0, 8, 8, 9); // no whole block: unchanged
    Adaptive2ThresholdImage(p.img, 3, 50, 0, 0, 8, 8, 0);
    EXPECT_EQ(p.Gray(4, 4), 100);
    // Rectangle from (5, 5): block numbers beyond the table use its last block; pixels
    // outside the rectangle are untouched.
    Picture q(25, 25, true, 100);
    Adaptive2ThresholdImage(q.img, 103, 50, 5, 5, 25, 25, 10);
    EXPECT_EQ(q.Gray(4, 4), 100);
    EXPECT_EQ(q.Gray(24, 24), 255);
    EXPECT_EQ(q.Gray(5, 5), 255);
}

// Brute-force local mean as the operation is defined, in real numbers.
TEST(AdaptiveThresholdImage, MatchesTheWindowMeanEverywhere) {
    Picture src(23, 17, false);
    std::mt19937 random(11);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x) {
            uint8_t v = uint8_t(random() % 256);
            src.Set(x, y, v, uint8_t(v + random() % 20), uint8_t(v + random() % 20));
        }
    struct Case {
        int window, x0, y0, x1, y1, mode;
    };
    const Case cases[] = {{5, 0, 0, 23, 17, 0},
                          {4, 2, 3, 20, 15, 1},
                          {1, 0, 0, 23, 17, 0},
                          {60, 0, 0, 23, 17, 0},
                          {7, 10, 0, 23, 5, 0}};
    for (const Case& c : cases) {
        Owned out(AdaptiveThresholdImage(src.img, c.window, c.x0, c.y0, c.x1, c.y1, c.mode));
        ASSERT_EQ(out.img.Valid, 1);
        ASSERT_EQ(out.img.LineBytes, src.img.LineBytes);
        const int half = (c.window - 1) / 2;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x) {
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                unsigned char expected = 0;
                if (inside) {
                    double sum = 0;
                    int count = 0;
                    for (int j = std::max(0, y - half); j <= std::min(16, y + half); ++j)
                        for (int i = std::max(0, x - half); i <= std::min(22, x + half);
                             ++i, ++count)
                            sum += Brightness(src.At(i, j));
                    const bool white = Brightness(src.At(x, y)) > sum / count - 2.0;
                    expected = white != ((c.mode & 1) != 0) ? 255 : 0;
                }
                ASSERT_EQ(out.At(x, y)[0], expected)
                    << "window " << c.window << " at " << x << "," << y;
                ASSERT_EQ(out.At(x, y)[2], expected);
            }
    }
    IMG gray = Picture(4, 4, true).img;
    gray.LineBytes = 4; // too short for three bytes per pixel
    EXPECT_EQ(AdaptiveThresholdImage(gray, 3, 0, 0, 4, 4, 0).Valid, 0);
}
