// SPDX-License-Identifier: Apache-2.0
// Block segmentation, its summaries and drawing, and the code-region detection.
#include <gtest/gtest.h>

#include <vector>

#include "drawn_pictures.h"
#include "lisomat.h"

using namespace lisomat;
using drawn::Picture;

namespace {

// Owns the result of SegmentationH for the length of a test.
struct Segmented {
    SEGMENTS s;
    explicit Segmented(SEGMENTS result) : s(result) {}
    ~Segmented() { DeleteSegmentsh(s); }
    int Label(int bx, int by) const { return s.Labels[by * s.BlocksX + bx]; }
    int Mark(int bx, int by) const { return s.Marks[by * s.BlocksX + bx]; }
};

// A hand-made segmentation of 4 x 2 blocks: label 1 for (1,0) and (2,1), label 0 elsewhere.
struct HandMade {
    int32_t labels[8] = {0, 1, 0, 0, 0, 0, 1, 0};
    unsigned char marks[8] = {1, 1, 0, 0, 0, 0, 1, 0};
    SEGMENTS s{2, 4, 2, labels, marks};
};

void ExpectRect(const tagRECT& r, int left, int top, int right, int bottom) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

void Checkerboard(Picture& pic, int x0, int y0, int x1, int y1, int module) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (((x - x0) / module + (y - y0) / module) % 2 == 0)
                pic.Set(x, y, 0);
}

} // namespace

TEST(SegmentationH, BlockGridAndRefusals) {
    Picture pic(100, 70, 200);
    Segmented ok(SegmentationH(pic.img, 16, 16, 0.1, 0.5, 3));
    EXPECT_EQ(ok.s.BlocksX, 6);
    EXPECT_EQ(ok.s.BlocksY, 4);
    EXPECT_EQ(ok.s.Segments, 1); // one gray level everywhere
    for (int b = 0; b < 24; ++b)
        EXPECT_EQ(ok.s.Labels[b], 0);

    Picture colour(100, 70, 200, false);
    struct Case {
        IMG img;
        int block, bins;
    };
    const Case refused[] = {{pic.img, 1, 16},
                            {pic.img, 1025, 16},
                            {pic.img, 16, 0},
                            {pic.img, 16, 257},
                            {colour.img, 16, 16}};
    for (const Case& c : refused) {
        Segmented r(SegmentationH(c.img, c.block, c.bins, 0.1, 0.5, 3));
        EXPECT_EQ(r.s.BlocksX, -1);
        EXPECT_EQ(r.s.Labels, nullptr);
        EXPECT_EQ(r.s.Marks, nullptr);
    }
}

TEST(SegmentationH, MarksBlocksWithTwoSeparatedPeaks) {
    Picture pic(64, 16, 255);
    pic.Fill(0, 0, 15, 7, 0);     // block 0: half black, half white
    pic.Fill(16, 0, 31, 15, 128); // block 1: one gray level
    pic.Fill(32, 0, 47, 7, 100);  // block 2: two close levels
    pic.Fill(32, 8, 47, 15, 120);
    Checkerboard(pic, 48, 0, 63, 15, 2); // block 3: dark modules on white
    Segmented seg(SegmentationH(pic.img, 16, 16, 0.1, 0.5, 2));
    EXPECT_EQ(seg.Mark(0, 0), 1);
    EXPECT_EQ(seg.Mark(1, 0), 0);
    EXPECT_EQ(seg.Mark(2, 0), 0);
    EXPECT_EQ(seg.Mark(3, 0), 1);
    // A larger share than the two peaks hold refuses the mark; without flag bit 1 nothing
    // is marked.
    Segmented strict(SegmentationH(pic.img, 16, 16, 0.1, 1.0, 2));
    EXPECT_EQ(strict.Mark(0, 0), 0);
    Segmented unmarked(SegmentationH(pic.img, 16, 16, 0.1, 0.5, 0));
    EXPECT_EQ(unmarked.Mark(0, 0), 0);
}

TEST(SegmentationH, GrowsSegmentsOfSimilarNeighbours) {
    // Left three block columns black, right three white, and one gray block on the left.
    Picture pic(96, 48, 255);
    pic.Fill(0, 0, 47, 47, 0);
    pic.Fill(16, 16, 31, 31, 128);
    Segmented seg(SegmentationH(pic.img, 16, 16, 0.0, 0.5, 0));
    EXPECT_EQ(seg.s.Segments, 3);
    EXPECT_EQ(seg.Label(0, 0), 0);
    EXPECT_EQ(seg.Label(2, 2), 0);
    EXPECT_EQ(seg.Label(1, 1), 2); // alone: opened after the white segment
    EXPECT_EQ(seg.Label(3, 0), 1);
    EXPECT_EQ(seg.Label(5, 2), 1);

    // Flag bit 0 attaches each lone block to its most similar neighbour; the count of
    // segments stays. Histograms of one gray level each are all equally far apart, so the
    // first of the eight neighbours wins: the gray block joins the black segment.
    Picture lighter(96, 48, 255);
    lighter.Fill(0, 0, 47, 47, 0);
    lighter.Fill(16, 16, 31, 31, 128);
    lighter.Fill(32, 16, 47, 31, 160);
    Segmented attached(SegmentationH(lighter.img, 16, 16, 0.0, 0.5, 1));
    EXPECT_EQ(attached.s.Segments, 4);
    EXPECT_EQ(attached.Label(1, 1), attached.Label(0, 0));

    // A distance limit of 1 joins any two blocks.
    Segmented all(SegmentationH(pic.img, 16, 16, 1.0, 0.5, 0));
    EXPECT_EQ(all.s.Segments, 1);
}

TEST(ReturnRectSegmentsh, UnitesTheBlocksOfEachSegment) {
    HandMade h;
    tagRECT rects[4];
    ASSERT_EQ(ReturnRectSegmentsh(h.s, 8, rects, 1, 4, 0), 2);
    ExpectRect(rects[0], 0, 0, 31, 15);
    ExpectRect(rects[1], 8, 0, 23, 15);
    ASSERT_EQ(ReturnRectSegmentsh(h.s, 8, rects, 2, 4, 0), 1);
    ExpectRect(rects[0], 8, 0, 23, 15);
    ASSERT_EQ(ReturnRectSegmentsh(h.s, 8, rects, 1, 1, 0), 1); // room for one only
    ExpectRect(rects[0], 0, 0, 31, 15);
    ASSERT_EQ(ReturnRectSegmentsh(h.s, 8, rects, 1, 4, 8), 1); // the most marked segment
    ExpectRect(rects[0], 8, 0, 23, 15);
    EXPECT_EQ(ReturnRectSegmentsh(h.s, 8, rects, 3, 4, 8), 0);
    EXPECT_EQ(ReturnRectSegmentsh(SEGMENTS{}, 8, rects, 0, 4, 0), 0); // refused segmentation
}

TEST(DrawSegmentsH, FillsSelectedBlocksInPaletteColours) {
    HandMade h;
    auto colourAt = [](Picture& p, int x, int y) {
        return std::vector<int>{p.At(x, y)[0], p.At(x, y)[1], p.At(x, y)[2]};
    };
    const std::vector<int> label0{255, 255, 255}, label1{0, 255, 255}, untouched{7, 7, 7};
    struct Case {
        unsigned long flags;
        std::vector<int> block00, block10, block20;
    };
    const Case cases[] = {
        {0, label0, label1, label0},       // every block
        {2, label0, label1, untouched},    // marked blocks only
        {8, untouched, label1, untouched}, // the segment with the most marked blocks
        {4, label0, label1, label0},       // segments holding a marked block
    };
    for (const Case& c : cases) {
        Picture pic(40, 20, 7, false);
        DrawSegmentsH(pic.img, h.s, 8, c.flags);
        EXPECT_EQ(colourAt(pic, 0, 0), c.block00) << c.flags;
        EXPECT_EQ(colourAt(pic, 15, 7), c.block10) << c.flags;
        EXPECT_EQ(colourAt(pic, 16, 0), c.block20) << c.flags;
        EXPECT_EQ(colourAt(pic, 39, 19), untouched); // beyond the blocks
    }
    Picture gray(40, 20, 7);
    DrawSegmentsH(gray.img, h.s, 8, 0);
    EXPECT_EQ(*gray.At(0, 0), 7);
}

TEST(DetectCode, FindsSquareClustersOfBorders) {
    int count = -1;
    tagRECT rects[400];
    Picture white(400, 400);
    EXPECT_EQ(DetectCode(white.img, 2, &count, rects), 0);
    EXPECT_EQ(count, 0);

    // Two square patterns and a long bar of them between in scan order: the bar's rectangle
    // is dropped and overwritten by the next square's.
    Picture pic(400, 400);
    Checkerboard(pic, 40, 40, 119, 119, 4);
    Checkerboard(pic, 200, 60, 219, 379, 4);
    Checkerboard(pic, 300, 300, 379, 379, 4);
    ASSERT_EQ(DetectCode(pic.img, 2, &count, rects), 0);
    ASSERT_EQ(count, 2);
    ExpectRect(rects[0], 40, 40, 120, 120);
    ExpectRect(rects[1], 300, 300, 380, 380);

    // A few marks next to a cluster widen it; the 24-bit form reads the first byte.
    Picture widened(400, 400);
    Checkerboard(widened, 40, 40, 119, 119, 4);
    widened.Set(124, 60, 0);
    ASSERT_EQ(DetectCode(widened.img, 2, &count, rects), 0);
    ASSERT_EQ(count, 1);
    ExpectRect(rects[0], 40, 40, 140, 120);
    Picture colour(400, 400, 255, false);
    Checkerboard(colour, 40, 40, 119, 119, 4);
    ASSERT_EQ(DetectCode(colour.img, 2, &count, rects), 0);
    ASSERT_EQ(count, 1);
    ExpectRect(rects[0], 40, 40, 120, 120);

    EXPECT_EQ(DetectCode(pic.img, 0, &count, rects), 0);
    EXPECT_EQ(count, 0);
}
