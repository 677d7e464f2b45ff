// SPDX-License-Identifier: Apache-2.0
// Run-length walks along lines, the run table's accessors, the first-pixel search and the
// disc counters.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "drawn_pictures.h"
#include "lisomat.h"

using namespace lisomat;
using drawn::Picture;

namespace {

const F_LINE kRow0{3, 1, 0, 0};    // y = 0
const F_LINE kColumn2{3, 2, 0, 2}; // x = 2

void SetRow(Picture& pic, int y, const std::vector<unsigned char>& values) {
    for (size_t x = 0; x < values.size(); ++x)
        pic.Set(static_cast<int>(x), y, values[x]);
}

// Runs of a walk, packed as colour x 10000 + length.
std::vector<int> Walk(Picture& pic, C_POINTd a, C_POINTd b, F_LINE line) {
    std::vector<int> runs;
    const int count = ReturnDifference(pic.img, a, b, line, 0);
    for (int k = 0; k < count; ++k)
        runs.push_back(ReturnNumArray(k));
    return runs;
}

} // namespace

TEST(OnBlackWhite, RecordsRunsFromOneStepBeforeAToB) {
    Picture pic(8, 3);
    SetRow(pic, 0, {0, 0, 255, 255, 255, 0, 255, 255});
    EXPECT_EQ(Walk(pic, {1, 0}, {5, 0}, kRow0), (std::vector<int>{10002, 3, 10001}));
    // Backwards: from x = 6 down to 1.
    EXPECT_EQ(Walk(pic, {5, 0}, {1, 0}, kRow0), (std::vector<int>{1, 10001, 3, 10001}));
    // Fractional ends: round(1.4 - 1) = 0 ... b = 4.6 is sampled up to x = 5.
    EXPECT_EQ(Walk(pic, {1.4, 0}, {4.6, 0}, kRow0), (std::vector<int>{10002, 3, 10001}));
}

TEST(OnBlackWhite, VerticalWalksTruncateTheRunningCoordinate) {
    // Column 2: black at y = 0, white below. From a.y = 1.7 the first sample is
    // trunc(0.7) = 0, so the black pixel opens the table.
    Picture pic(5, 8);
    pic.Set(2, 0, 0);
    EXPECT_EQ(Walk(pic, {2, 1.7}, {2, 4.2}, kColumn2), (std::vector<int>{10001, 4}));
    // The other coordinate follows the line x = 0.5 y + 1: (2,1) (2,2) (3,3) (3,4).
    pic.Set(3, 4, 0);
    EXPECT_EQ(Walk(pic, {2, 2}, {3, 4}, F_LINE{3, 2, 0.5, 1}), (std::vector<int>{3, 10001}));
    EXPECT_EQ(OnBlackWhite(pic.img, {2, 2}, {3, 4}, F_LINE{3, 2, 0.5, 1}), 0);
}

TEST(OnBlackWhite, WalkEnteringThePictureWaitsForBlack) {
    Picture pic(8, 2);
    SetRow(pic, 0, {255, 255, 0, 0, 255, 0, 255, 255});
    EXPECT_EQ(Walk(pic, {-3, 0}, {6, 0}, kRow0), (std::vector<int>{10002, 1, 10001, 1}));
    // From very far away on either side the same runs are recorded, without stepping
    // through every position outside the picture.
    EXPECT_EQ(Walk(pic, {-5e7, 0}, {6, 0}, kRow0), (std::vector<int>{10002, 1, 10001, 1}));
    EXPECT_EQ(Walk(pic, {5e7, 0}, {1, 0}, kRow0), (std::vector<int>{10001, 1, 10002, 1}));
    EXPECT_EQ(Walk(pic, {-5e7, 0}, {5e7, 0}, kRow0), (std::vector<int>{10002, 1, 10001, 2}));
    // Walks that never meet the picture, or with unusable ends, record nothing.
    EXPECT_TRUE(Walk(pic, {-50, 0}, {-10, 0}, kRow0).empty());
    EXPECT_TRUE(Walk(pic, {50, 0}, {10, 0}, kRow0).empty());
    EXPECT_TRUE(Walk(pic, {1e12, 0}, {1, 0}, kRow0).empty());
    EXPECT_TRUE(Walk(pic, {std::nan(""), 0}, {5, 0}, kRow0).empty());
    EXPECT_TRUE(Walk(pic, {0, 0}, {7, 0}, F_LINE{3, 1, 0, 5}).empty()); // the line is row 5
}

TEST(OnBlackWhite, TableStopsAt1280Runs) {
    Picture pic(3000, 1);
    for (int x = 0; x < 3000; x += 2)
        pic.Set(x, 0, 0);
    EXPECT_EQ(ReturnDifference(pic.img, {0, 0}, {2999, 0}, kRow0, 0), 1280);
    EXPECT_EQ(ReturnNumArray(1279), 1); // the last run is a white one of length 1
    EXPECT_EQ(ReturnNumArray(1280), 0); // beyond the table
    EXPECT_EQ(ReturnNumArray(-1), 0);
    // Further samples on a full table are refused rather than written past its end.
    EXPECT_EQ(BlackWhite(pic.img, 5, 0, 0), 2);
    EXPECT_EQ(BlackWhite(pic.img, 5, 1, 0), 0); // same colour as the last run: extends it
    EXPECT_EQ(ReturnNumArray(1279), 2);
}

TEST(BlackWhite, SingleSamples) {
    Picture pic(4, 1);
    SetRow(pic, 0, {0, 255, 0, 128});
    EXPECT_EQ(BlackWhite(pic.img, 0, -1, 0), 0); // outside: ignored
    EXPECT_EQ(BlackWhite(pic.img, 0, 1, 0), 1);  // index 0 starts the table
    EXPECT_EQ(BlackWhite(pic.img, 1, 3, 0), 0);  // 128 is not black
    EXPECT_EQ(BlackWhite(pic.img, 2, 0, 0), 0);
    EXPECT_EQ(ReturnNumArray(0), 2);
    EXPECT_EQ(ReturnNumArray(1), 10001);
}

TEST(ReturnDifference, CountsFromFirstToLastBlackRun) {
    Picture pic(8, 1);
    SetRow(pic, 0, {255, 0, 0, 255, 0, 255, 255, 255});
    const C_POINTd a{1, 0}, b{6, 0};
    EXPECT_EQ(ReturnDifference(pic.img, a, b, kRow0, 0), 5);
    EXPECT_EQ(ReturnDifference(pic.img, a, b, kRow0, 1), 3);
    EXPECT_EQ(ReturnArrayBlackWhite(1)[0], 2); // starts with the first black run
    EXPECT_EQ(ReturnArrayBlackWhite(0)[0], 1);
    EXPECT_EQ(ReturnArrayBlackWhite(0)[1], 2);
    // A walk over white alone has no black run to count.
    Picture white(8, 1);
    EXPECT_EQ(ReturnDifference(white.img, a, b, kRow0, 1), 0);
    EXPECT_EQ(ReturnDifference(white.img, a, b, kRow0, 0), 1);
}

TEST(ReturnFirstPoint, FindsTheFirstMatchingPixelAfterA) {
    Picture pic(12, 12);
    pic.Set(0, 0, 0);
    const C_POINTd none{-1, -1};
    auto expectPoint = [](C_POINTd got, C_POINTd want) {
        EXPECT_DOUBLE_EQ(got.x, want.x);
        EXPECT_DOUBLE_EQ(got.y, want.y);
    };
    expectPoint(ReturnFirstPoint(pic.img, kRow0, {0, 0}, {10, 0}, 0, 128), none);
    pic.Set(6, 0, 128);
    pic.Set(3, 0, 0);
    expectPoint(ReturnFirstPoint(pic.img, kRow0, {0, 0}, {10, 0}, 0, 128), {3, 0});
    expectPoint(ReturnFirstPoint(pic.img, kRow0, {10, 0}, {0, 0}, 0, 128), {6, 0});
    expectPoint(ReturnFirstPoint(pic.img, kRow0, {10, 0}, {0, 0}, 0, 0), {3, 0});
    expectPoint(ReturnFirstPoint(pic.img, kRow0, {0, 0}, {2, 0}, 0, 128), none); // b reached
    expectPoint(ReturnFirstPoint(pic.img, kRow0, {-1e7, 0}, {1e7, 0}, 0, 128), {0, 0});
    // The point is reported with its real coordinates; pixels are found by rounding.
    pic.Set(2, 4, 0);
    expectPoint(ReturnFirstPoint(pic.img, F_LINE{3, 2, 0.1, 1.6}, {0, 0.4}, {0, 9}, 0, 0),
                {0.1 * 4.4 + 1.6, 4.4});
    // Refusals: a 24-bit picture, a line of unknown type.
    Picture colour(12, 12, 0, false);
    expectPoint(ReturnFirstPoint(colour.img, kRow0, {0, 0}, {10, 0}, 0, 128), none);
    expectPoint(ReturnFirstPoint(pic.img, F_LINE{3, 0, 0, 0}, {0, 0}, {10, 0}, 0, 128), none);
}

TEST(ReturnCountBlackPoints, CountsTheDiscAndAddsToTheCounters) {
    Picture pic(20, 20);
    pic.Set(5, 5, 0);
    pic.Set(6, 5, 128);
    pic.Set(4, 6, 128);
    pic.Set(9, 9, 0); // outside the disc
    int total = 0, black = 0, marked = 0;
    EXPECT_EQ(ReturnCountBlackPoints(pic.img, {5, 5}, 0, &total, &black, &marked), 0);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(black, 1);
    EXPECT_EQ(ReturnCountBlackPoints(pic.img, {5, 5}, 2, &total, &black, &marked), 0);
    EXPECT_EQ(total, 1 + 13);
    EXPECT_EQ(black, 2);
    EXPECT_EQ(marked, 2);

    // Near the corner only the pixels inside the picture count: a quarter disc of 11.
    total = black = marked = 0;
    EXPECT_EQ(ReturnCountBlackPoints(pic.img, {0, 0}, 3, &total, &black, &marked), 0);
    EXPECT_EQ(total, 11);
    // A centre beyond the right edge reads nothing outside the rows.
    total = 0;
    EXPECT_EQ(ReturnCountBlackPoints(pic.img, {22, 5}, 3, &total, &black, &marked), 0);
    EXPECT_EQ(total, 1);

    Picture colour(20, 20, 0, false);
    total = black = marked = 7;
    EXPECT_EQ(ReturnCountBlackPoints(colour.img, {5, 5}, 2, &total, &black, &marked), 1);
    EXPECT_EQ(total, 7);
    EXPECT_EQ(black, 7);
    EXPECT_EQ(ReturnCountBlackPoints(pic.img, {5, 5}, 2, nullptr, &black, &marked), 1);
}

TEST(ReturnCountBlackPointsBr, AveragesTheMarkedPixels) {
    Picture pic(20, 20);
    pic.Set(4, 5, 128);
    pic.Set(6, 5, 128);
    pic.Set(5, 8, 128);
    int total = 0, black = 0, marked = 0;
    C_POINTd centre{-1, -1};
    EXPECT_EQ(ReturnCountBlackPointsBr(pic.img, {5, 5}, 3, &total, &black, &marked, &centre), 0);
    EXPECT_EQ(marked, 3);
    EXPECT_DOUBLE_EQ(centre.x, 5);
    EXPECT_DOUBLE_EQ(centre.y, 6);
    // No marked pixel: the centre is left alone instead of dividing by zero.
    Picture white(20, 20);
    marked = 0;
    centre = C_POINTd{-1, -1};
    EXPECT_EQ(ReturnCountBlackPointsBr(white.img, {5, 5}, 3, &total, &black, &marked, &centre), 0);
    EXPECT_EQ(marked, 0);
    EXPECT_DOUBLE_EQ(centre.x, -1);
}

TEST(RunTable, EachThreadHasItsOwn) {
    Picture a(40, 1), b(40, 1);
    for (int x = 0; x < 40; x += 4)
        a.Set(x, 0, 0); // runs 1, 3, 1, 3, ...
    for (int x = 0; x < 40; x += 10)
        b.Fill(x, 0, x + 4, 0, 0); // runs 5, 5, ...
    std::atomic<int> failures{0};
    auto worker = [&](Picture& pic, int expectedRuns, int firstLength) {
        for (int k = 0; k < 2000; ++k) {
            const int runs = ReturnDifference(pic.img, {0, 0}, {39, 0}, kRow0, 0);
            std::this_thread::yield();
            if (runs != expectedRuns || ReturnNumArray(0) != 10000 + firstLength)
                ++failures;
        }
    };
    std::thread ta(worker, std::ref(a), 20, 1), tb(worker, std::ref(b), 8, 5);
    ta.join();
    tb.join();
    EXPECT_EQ(failures.load(), 0);
}
