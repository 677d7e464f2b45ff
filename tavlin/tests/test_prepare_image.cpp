// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "tavlin/prepare_image.h"

using namespace tavlin;

namespace {

// A picture of one gray colour (three equal bytes).
Picture24 Uniform(int width, int height, unsigned char value) {
    Picture24 picture = Picture24::Blank(width, height);
    // Filled row by row through Pixel, because the rows may be padded and one fill over the whole
    // picture would then drift out of step.
    for (int y = 0; y < height; ++y)
        std::fill_n(picture.Pixel(0, y), 3 * width, value);
    return picture;
}

// Steps by LineBytes, not Width, so padding at the end of a row is never counted as pixels.
int CountLevel(const lisomat::IMG& gray, unsigned char level) {
    int count = 0;
    for (int y = 0; y < gray.Height; ++y)
        for (int x = 0; x < gray.Width; ++x)
            count += gray.Data[y * gray.LineBytes + x] == level;
    return count;
}

// Switches the adaptive threshold off, so that results don't depend on picture width and block
// size.
PrepareOptions FixedThreshold() {
    PrepareOptions options;
    options.Adapt = false;
    return options;
}

} // namespace

TEST(PrepareImage, FixedLevelSplitsAt123) {
    // (123, 123, 123) converts to gray 123 and (124, 124, 124) to 124.
    Picture24 picture = Uniform(4, 2, 123);
    // Twelve bytes are the four pixels of the second row. Row 0 stays at 123 and must turn black,
    // row 1 at 124 must turn white, which places the split between the two.
    std::fill_n(picture.Pixel(0, 1), 12, 124);
    const auto prepared = PrepareImage(picture, FixedThreshold());
    ASSERT_TRUE(prepared);
    const lisomat::IMG& gray = prepared->GrayImg.Get();
    EXPECT_EQ(gray.Gray, 1);
    EXPECT_EQ(gray.Data[0], 0);
    EXPECT_EQ(gray.Data[gray.LineBytes], 255);
    // The region's right and bottom edges are inclusive: a 4x2 picture ends at 3 and 1.
    EXPECT_EQ(prepared->RoiRight, 3);
    EXPECT_EQ(prepared->RoiBottom, 1);
}

TEST(PrepareImage, TrackBarLevels) {
    // Each step of the bar adds 10 to a base of 3, so position 12 gives 3 + 120 = 123. Positions
    // past 24 stay at 243.
    EXPECT_EQ(ThresholdLevel(0), 3);
    EXPECT_EQ(ThresholdLevel(12), 123);
    EXPECT_EQ(ThresholdLevel(24), 243);
    EXPECT_EQ(ThresholdLevel(99), 243);
}

TEST(PrepareImage, AdaptiveOnlyWhenBlockIsBelowTheWidth) {
    // Gray 123 everywhere: the fixed level makes it black, a block of that mean gets the
    // threshold 121 and turns white.
    PrepareOptions options; // adaptive, block 400
    // The block must be smaller than the width: 400 against 400 takes the fixed level and goes
    // black, while 400 against 401 goes adaptive, where 123 lies above the threshold of 121 and
    // turns white.
    const auto narrow = PrepareImage(Uniform(400, 400, 123), options);
    const auto wide = PrepareImage(Uniform(401, 400, 123), options);
    ASSERT_TRUE(narrow && wide);
    EXPECT_EQ(CountLevel(narrow->GrayImg.Get(), 0), 400 * 400);
    EXPECT_EQ(CountLevel(wide->GrayImg.Get(), 255), 401 * 400);
    options.Block = 0; // unusable block size: the fixed level is used
    const auto zeroBlock = PrepareImage(Uniform(401, 400, 123), options);
    ASSERT_TRUE(zeroBlock);
    EXPECT_EQ(CountLevel(zeroBlock->GrayImg.Get(), 0), 401 * 400);
}

TEST(PrepareImage, ZoomDoublesBeforeTheSizeCheck) {
    PrepareOptions options = FixedThreshold();
    const auto plain = PrepareImage(Uniform(900, 700, 255), options);
    options.Zoom = true;
    // 900x700 fits into 1600x1200, but doubled to 1800x1400 it doesn't, so the size check has to
    // see the zoomed picture.
    const auto zoomed = PrepareImage(Uniform(900, 700, 255), options);
    ASSERT_TRUE(plain && zoomed);
    EXPECT_EQ(zoomed->GrayImg.Get().Width, 1800);
    EXPECT_EQ(zoomed->GrayImg.Get().Height, 1400);
    EXPECT_EQ(zoomed->RoiRight, 1799);
    // The raw picture keeps its size from before the zoom.
    EXPECT_EQ(zoomed->RawImg.Width, 900);
    EXPECT_TRUE(ExceedsMaxSize(zoomed->GrayImg.Get(), 1600, 1200));
    EXPECT_FALSE(ExceedsMaxSize(plain->GrayImg.Get(), 1600, 1200));
    EXPECT_TRUE(ExceedsMaxSize(plain->GrayImg.Get(), 0, 1200)); // MAXCODEX missing: 0
}

TEST(PrepareImage, PreFiltersRemoveSpecks) {
    // Filters 3 and 5 remove a white speck and filter 4 a black one, while 4 leaves a white speck
    // alone. Filters 2 and 1 instead grow a white or a black speck from one pixel to its 3x3
    // neighbourhood, hence 9.
    const struct {
        int filter;
        unsigned char field, speck;
        int expectedSpecks; // pixels of the speck's level left
    } cases[] = {
        {0, 0, 255, 1}, {3, 0, 255, 0}, {4, 255, 0, 0}, {4, 0, 255, 1},
        {2, 0, 255, 9}, {1, 255, 0, 9}, {5, 0, 255, 0},
    };
    for (const auto& c : cases) {
        Picture24 picture = Uniform(9, 9, c.field);
        // One pixel, three bytes, in the middle of the 9x9 field, so its neighbourhood stays clear
        // of the borders.
        std::fill_n(picture.Pixel(4, 4), 3, c.speck);
        PrepareOptions options = FixedThreshold();
        options.FilterIndex = c.filter;
        const auto prepared = PrepareImage(picture, options);
        ASSERT_TRUE(prepared);
        EXPECT_EQ(CountLevel(prepared->GrayImg.Get(), c.speck), c.expectedSpecks)
            << "filter " << c.filter;
    }
}

TEST(PrepareImage, EmptyPictureStopsEarly) {
    EXPECT_FALSE(PrepareImage(Picture24{}, PrepareOptions{}));
    Picture24 broken = Picture24::Blank(4, 4);
    // A 4x4 picture needs at least 48 bytes. Its width and height still look valid, so only a
    // check of the buffer against them can stop it.
    broken.Bits.resize(10); // fewer bytes than its rows
    EXPECT_FALSE(PrepareImage(broken, PrepareOptions{}));
}
