// SPDX-License-Identifier: Apache-2.0
#include <algorithm>

#include <gtest/gtest.h>

#include "lisomat.h"
#include "picture_fixtures.h"

using namespace lisomat;
using fixtures::Owned;
using fixtures::Picture;

// Checks the 3 x 3 dilation and erosion of gray pictures, first against results worked out by
// hand, then against a direct search of the neighbours in a pseudo-random picture. Each accepted
// call gets a library copy of its own, so the source picture stays available for comparison.
// Border pixels lack a full neighbourhood and are expected to come through unchanged. Refused
// inputs are followed separately, because their release then falls to the caller.
TEST(Morphology, ThreeByThreeChangesOnlyItsCentre) {
    Picture p = Picture::FromRows({{10, 20, 30}, {40, 50, 60}, {70, 80, 90}});
    Owned dilated(Img_Dilate(fixtures::LibraryCopy(p)));
    Owned eroded(Img_Erode(fixtures::LibraryCopy(p)));
    ASSERT_EQ(dilated.img.Valid, 1);
    EXPECT_EQ(dilated.img.Gray, 1);
    EXPECT_EQ(dilated.img.Width, 3);
    EXPECT_EQ(dilated.img.LineBytes, 4);
    EXPECT_EQ(*dilated.At(1, 1), 90);
    EXPECT_EQ(*eroded.At(1, 1), 10);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            if (x != 1 || y != 1) {
                EXPECT_EQ(*dilated.At(x, y), p.Gray(x, y));
                EXPECT_EQ(*eroded.At(x, y), p.Gray(x, y));
            }
}

TEST(Morphology, GrowsWhiteOrBlackRegionsByOnePixel) {
    Picture dark(6, 5, true, 0);
    dark.Gray(2, 2) = 255;
    dark.Gray(0, 4) = 255; // on the edge: copied, and it does not spread inwards past row 3
    Owned dilated(Img_Dilate(fixtures::LibraryCopy(dark)));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            bool white = (x >= 1 && x <= 3 && y >= 1 && y <= 3) || (x == 0 && y == 4);
            // Of the neighbours of (0, 4), both (0, 3) and (1, 4) lie on the border and stay
            // black; (1, 3) is the one interior pixel that takes the maximum.
            white = white || (x == 1 && y == 3); // the edge pixel is a neighbour of (1, 3)
            EXPECT_EQ(*dilated.At(x, y), white ? 255 : 0) << x << "," << y;
        }

    Picture light(6, 5, true, 255);
    light.Gray(3, 2) = 0;
    Owned eroded(Img_Erode(fixtures::LibraryCopy(light)));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool black = x >= 2 && x <= 4 && y >= 1 && y <= 3;
            EXPECT_EQ(*eroded.At(x, y), black ? 0 : 255) << x << "," << y;
        }
}

// A refused input stays the caller's: the test releases it itself, and the sanitizer
// build would report a double release if the filter had freed it.
TEST(Morphology, RefusedInputsStayWithTheCaller) {
    Picture colour(4, 4, false, 9);
    Picture gray(4, 4, true, 1);
    IMG narrow = fixtures::LibraryCopy(Picture(2, 4, true, 1));
    IMG flat = fixtures::LibraryCopy(Picture(4, 2, true, 1));
    IMG colourCopy = fixtures::LibraryCopy(colour);
    IMG invalid = fixtures::LibraryCopy(gray);
    invalid.Valid = 0;
    // One input for each reason to refuse: not gray, 2 columns, 2 rows, marked invalid. Both
    // filters and the read below share one buffer, so a release by either filter would show here.
    for (IMG input : {colourCopy, narrow, flat, invalid}) {
        EXPECT_EQ(Img_Erode(input).Valid, 0);
        EXPECT_EQ(Img_Dilate(input).Valid, 0);
        EXPECT_EQ(input.Data[0], input.Gray ? 1 : 9); // still readable
        DeleteImg(input);
    }
}

TEST(Morphology, AgreesWithTheNineNeighbourExtremeOnARandomPicture) {
    Picture p(11, 9, true);
    uint32_t seed = 99;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11; ++x) {
            // Unsigned arithmetic wraps, so the fixed seed gives the same picture on every run.
            seed = seed * 1103515245u + 12345u;
            p.Gray(x, y) = static_cast<unsigned char>(seed >> 24);
        }
    Owned dilated(Img_Dilate(fixtures::LibraryCopy(p)));
    Owned eroded(Img_Erode(fixtures::LibraryCopy(p)));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11; ++x) {
            int hi = p.Gray(x, y), lo = p.Gray(x, y);
            // Columns 1..9 and rows 1..7 have all nine neighbours; elsewhere hi and lo stay at the
            // pixel's own level.
            if (x > 0 && y > 0 && x < 10 && y < 8) {
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) {
                        hi = std::max(hi, int(p.Gray(x + i, y + j)));
                        lo = std::min(lo, int(p.Gray(x + i, y + j)));
                    }
            }
            ASSERT_EQ(*dilated.At(x, y), hi) << x << "," << y;
            ASSERT_EQ(*eroded.At(x, y), lo) << x << "," << y;
        }
}
