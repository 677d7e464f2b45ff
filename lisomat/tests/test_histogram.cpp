// SPDX-License-Identifier: Apache-2.0
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "lisomat.h"
#include "picture_fixtures.h"

using namespace lisomat;
using fixtures::Picture;

namespace {

// A histogram holding the given counters; released at the end of the scope.
struct Counts {
    HISTOGRAM h;
    explicit Counts(std::vector<int> values) : h(CreateHistogram(int(values.size()))) {
        int sum = 0;
        for (size_t i = 0; i < values.size(); ++i)
            sum += h.Bins[i] = values[i];
        h.Sum = sum;
    }
    ~Counts() { DeleteHistogram(h); }
};

} // namespace

TEST(Histogram, CreationAndRelease) {
    HISTOGRAM none = CreateHistogram(0);
    EXPECT_EQ(none.BinCount, -1);
    EXPECT_EQ(none.Bins, nullptr);
    DeleteHistogram(none);
    HISTOGRAM h = CreateHistogram(5);
    ASSERT_EQ(h.BinCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(h.Bins[i], 0);
    DeleteHistogram(h);
}

TEST(MakeHistogramIMG, BinsOfEqualWidthOverAnInclusiveRectangle) {
    Picture p(256, 2, true);
    for (int v = 0; v < 256; ++v)
        p.Gray(v, 0) = p.Gray(v, 1) = static_cast<unsigned char>(v);
    HISTOGRAM four = MakeHistogramIMG(p.img, 0, 0, 255, 0, 4);
    ASSERT_EQ(four.BinCount, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(four.Bins[i], 64);
    EXPECT_EQ(four.Sum, 256);
    DeleteHistogram(four);

    HISTOGRAM three = MakeHistogramIMG(p.img, 255, 0, 255, 1, 3);
    EXPECT_EQ(three.Bins[2], 2); // value 255: floor(765 / 256) = 2
    EXPECT_EQ(three.Sum, 2);
    DeleteHistogram(three);

    HISTOGRAM one = MakeHistogramIMG(p.img, 0, 0, 0, 0, 8);
    EXPECT_EQ(one.Sum, 1);
    EXPECT_EQ(one.Bins[0], 1);
    DeleteHistogram(one);

    HISTOGRAM colour = MakeHistogramIMG(Picture(4, 4, false).img, 0, 0, 3, 3, 4);
    EXPECT_EQ(colour.BinCount, -1);
    EXPECT_EQ(MakeHistogramIMG(p.img, 0, 0, 3, 1, 0).BinCount, -1);
    // A rectangle reaching beyond the picture counts only the picture's pixels.
    HISTOGRAM clipped = MakeHistogramIMG(p.img, 250, 1, 400, 9, 2);
    EXPECT_EQ(clipped.Sum, 6);
    DeleteHistogram(clipped);
}

TEST(Histogram, LargestCounterAndComparisons) {
    Counts peaks({3, 7, 7, 1});
    EXPECT_EQ(MaxHistogramElem(peaks.h), 1);
    EXPECT_EQ(MaxHistogramElem(HISTOGRAM{}), -1);

    Counts rising({1, 2, 3}), falling({3, 2, 1}), two({1, 2});
    EXPECT_NEAR(CompareHistogram(rising.h, rising.h), 1.0, 1e-12);
    EXPECT_NEAR(CompareHistogram(rising.h, falling.h), -1.0, 1e-12);
    EXPECT_TRUE(std::isnan(CompareHistogram(rising.h, two.h))); // b has fewer bins

    Counts left({2, 0}), right({0, 2}), empty({0, 0});
    EXPECT_DOUBLE_EQ(CompareHist(left.h, right.h, 1), 4.0);
    EXPECT_DOUBLE_EQ(CompareHist(left.h, right.h, 0), 0.0);
    EXPECT_DOUBLE_EQ(CompareHist(empty.h, empty.h, 1), 0.0); // empty bins are skipped

    // Bins above Sum * f: a has 2 (of 10, above 2), b has 1 (of 10, above 2).
    Counts a({5, 4, 1}), b({8, 1, 1});
    EXPECT_EQ(CompareHistogram1(a.h, b.h, 0.2), 1);
    EXPECT_EQ(CompareHistogram1(b.h, a.h, 0.2), 1);
    EXPECT_EQ(CompareHistogram1(a.h, a.h, 0.0), 0);
}

TEST(DrawHistogram, BarsStandOnRowOne) {
    Counts bins({4, 2});
    Picture p(8, 10, false, 77);
    ASSERT_EQ(DrawHistogram(bins.h, p.img), 0);
    EXPECT_EQ(p.At(0, 0)[0], 128); // baseline, up to the last column but one
    EXPECT_EQ(p.At(6, 0)[2], 128);
    EXPECT_EQ(p.At(7, 0)[0], 0); // cleared
    // Bin 0: outline of columns 0..3, rows 1..6 (height trunc(7 * 4 / 4) = 7).
    EXPECT_EQ(p.At(0, 6)[1], 255);
    EXPECT_EQ(p.At(3, 1)[1], 255);
    EXPECT_EQ(p.At(1, 3)[1], 0);
    EXPECT_EQ(p.At(0, 7)[1], 0);
    // Bin 1: columns 4..7, rows 1..2 (height trunc(7 * 2 / 4) = 3).
    EXPECT_EQ(p.At(7, 2)[1], 255);
    EXPECT_EQ(p.At(5, 3)[1], 0);

    EXPECT_EQ(DrawHistogram(bins.h, Picture(8, 10, true).img), 1);
    EXPECT_EQ(DrawHistogram(HISTOGRAM{}, p.img), 2);
    Counts zeros({0, 0, 0});
    EXPECT_EQ(DrawHistogram(zeros.h, p.img), 0); // no division by a zero largest counter
}
