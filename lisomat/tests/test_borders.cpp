// SPDX-License-Identifier: Apache-2.0
#include <cmath>

#include <gtest/gtest.h>

#include "lisomat.h"
#include "picture_fixtures.h"

using namespace lisomat;
using fixtures::Picture;

// Draws tiny pictures, runs the marking, masking and centre functions on them and reads single
// pixels back. The marking and masking functions change the picture in place, so a test that needs
// the input again works on a copy with its own bytes. Black, white and marked pixels are 0, 255
// and 128, and in 24-bit pictures byte 0 carries the mark.
TEST(AllocationBordersRect, OuterAndInnerBordersOfABlackPixel) {
    // The rectangle holds only the black pixel; its neighbours outside are still marked.
    Picture outer(5, 5, true, 255);
    outer.Gray(2, 2) = 0;
    // The right and bottom limits are exclusive, so 2, 2, 3, 3 covers one pixel. Mode 1 marks the
    // white neighbours of a black pixel, mode 0 the black pixel itself.
    AllocationBordersRect(outer.img, 2, 2, 3, 3, 1);
    Picture inner = Picture(5, 5, true, 255);
    inner.Gray(2, 2) = 0;
    AllocationBordersRect(inner.img, 2, 2, 3, 3, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            // A distance sum of 1 selects the four side neighbours; the diagonal (1, 1) gives 2
            // and must stay 255.
            const bool neighbour = std::abs(x - 2) + std::abs(y - 2) == 1;
            const bool centre = x == 2 && y == 2;
            EXPECT_EQ(outer.Gray(x, y), neighbour ? 128 : centre ? 0 : 255) << x << "," << y;
            EXPECT_EQ(inner.Gray(x, y), centre ? 128 : 255) << x << "," << y;
        }
}

TEST(AllocationBordersRect, MarksNeverSpreadAndColourKeepsOtherBytes) {
    Picture row = Picture::FromRows({{255, 0, 0, 0, 255, 40}});
    AllocationBordersRect(row.img, 0, 0, 6, 1, 0);
    EXPECT_EQ(row.Gray(1, 0), 128);
    EXPECT_EQ(row.Gray(2, 0), 0); // its neighbours became 128, not white
    EXPECT_EQ(row.Gray(3, 0), 128);
    EXPECT_EQ(row.Gray(5, 0), 40); // only exactly 0 counts as black

    Picture colour(3, 1, false, 255);
    colour.Set(1, 0, 0, 0, 0);
    AllocationBordersRect(colour.img, 1, 0, 2, 1, 1);
    EXPECT_EQ(colour.At(0, 0)[0], 128);
    EXPECT_EQ(colour.At(0, 0)[1], 255);
    EXPECT_EQ(colour.At(2, 0)[0], 128);
    EXPECT_EQ(colour.At(1, 0)[0], 0);
}

TEST(AllocationBorders, NonWhitePixelsTouchingWhite) {
    // A uniform picture has no edge between white and non-white, so nothing may be marked.
    for (unsigned char fill : {0, 255}) {
        Picture plain(4, 3, true, fill);
        AllocationBorders(plain.img);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(plain.Gray(x, 1), fill);
    }
    // The one white pixel is (2, 1). Its four side neighbours become 128, among them the 100,
    // since here every value but 255 counts as non-white.
    Picture p = Picture::FromRows({{0, 0, 0, 0}, {0, 100, 255, 0}, {0, 0, 0, 0}});
    AllocationBorders(p.img);
    EXPECT_EQ(p.Gray(1, 1), 128);
    EXPECT_EQ(p.Gray(2, 0), 128);
    EXPECT_EQ(p.Gray(3, 1), 128);
    EXPECT_EQ(p.Gray(2, 2), 128);
    EXPECT_EQ(p.Gray(2, 1), 255);
    EXPECT_EQ(p.Gray(0, 0), 0);
    EXPECT_EQ(p.Gray(1, 0), 0); // diagonal neighbours do not count

    Picture colour(2, 1, false, 255);
    colour.Set(0, 0, 0, 60, 70);
    AllocationBorders(colour.img);
    EXPECT_EQ(colour.At(0, 0)[0], 128);
    // Unlike AllocationBordersRect, this function rewrites the whole pixel: 0, 60, 70 becomes 128,
    // 0, 0.
    EXPECT_EQ(colour.At(0, 0)[1], 0);
    EXPECT_EQ(colour.At(0, 0)[2], 0);
}

TEST(AllocationUnknownPixels, StatusCodesAndTheDifferenceMask) {
    Picture a(3, 2, false, 50), b(3, 2, false, 50);
    a.Set(1, 1, 1, 2, 3);
    Picture taller(3, 3, false, 50), gray(3, 2, true, 50);
    IMG empty = a.img;
    empty.Height = 0;
    EXPECT_EQ(AllocationUnknownPixels(empty, b.img, 1), 1);
    EXPECT_EQ(AllocationUnknownPixels(a.img, gray.img, 1), 2);
    EXPECT_EQ(AllocationUnknownPixels(a.img, taller.img, 1), 3);
    EXPECT_EQ(a.At(0, 0)[0], 50); // nothing changed on refusal

    Picture kept = a;
    // The copied img still points at the bytes of a; without this line the call below would
    // blacken a, which is needed unchanged for mode 1.
    kept.img.Data = kept.bytes.data();
    EXPECT_EQ(AllocationUnknownPixels(kept.img, b.img, 0), 0);
    EXPECT_EQ(kept.At(0, 0)[0], 0);
    EXPECT_EQ(kept.At(1, 1)[2], 3); // different, left as it was
    // Both modes blacken equal pixels; mode 1 also turns the differing ones white.
    EXPECT_EQ(AllocationUnknownPixels(a.img, b.img, 1), 0);
    EXPECT_EQ(a.At(2, 1)[1], 0);
    EXPECT_EQ(a.At(1, 1)[0], 255);
    EXPECT_EQ(a.At(1, 1)[2], 255);
}

TEST(CentreWeights, MeanPositionOfWhitePixels) {
    Picture p(5, 4, false, 0);
    p.Set(1, 0, 255, 0, 0);
    p.Set(3, 2, 255, 9, 9);
    p.Set(4, 3, 254, 255, 255); // byte 0 decides
    // Only (1, 0) and (3, 2) have 255 in byte 0, so the mean is ((1 + 3) / 2, (0 + 2) / 2) = (2,
    // 1).
    C_POINTd c = CentreWeights(p.img);
    EXPECT_DOUBLE_EQ(c.x, 2);
    EXPECT_DOUBLE_EQ(c.y, 1);
    C_POINTd none = CentreWeights(Picture(3, 3, false, 0).img);
    EXPECT_TRUE(std::isnan(none.x));
    EXPECT_TRUE(std::isnan(none.y));
}

// Gray and 24-bit pictures take different paths through the marking; on the same values
// (byte 0 of the 24-bit pixels) they must mark the same pixels, for any rectangle.
TEST(AllocationBordersRect, GrayAndColourPicturesAgree) {
    const int w = 13, h = 9;
    uint32_t seed = 5;
    Picture gray(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The fixed seed and wrapping unsigned arithmetic give the same picture on every run.
            // The top byte is used because the low bits of such a generator repeat quickly.
            seed = seed * 1664525u + 1013904223u;
            const unsigned values[] = {0, 0, 255, 255, 255, 128, 40};
            gray.Gray(x, y) = static_cast<unsigned char>(values[(seed >> 24) % 7]);
        }
    struct Case {
        int x0, y0, x1, y1;
    };
    // Whole picture, interior, left and bottom edges, a single corner pixel, and a rectangle
    // reaching past three sides.
    const Case rects[] = {
        {0, 0, w, h}, {3, 2, 9, 7}, {0, 4, 5, h}, {12, 0, 13, 1}, {-4, -4, 40, 3}};
    for (int mode : {0, 1})
        for (const Case& c : rects) {
            Picture g = gray;
            g.img.Data = g.bytes.data();
            Picture colour(w, h, false);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    colour.Set(x, y, gray.Gray(x, y), 1, 2);
            AllocationBordersRect(g.img, c.x0, c.y0, c.x1, c.y1, mode);
            AllocationBordersRect(colour.img, c.x0, c.y0, c.x1, c.y1, mode);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(g.Gray(x, y), colour.At(x, y)[0])
                        << "mode " << mode << " rect " << c.x0 << "," << c.y0 << " at " << x << ","
                        << y;
        }
}
