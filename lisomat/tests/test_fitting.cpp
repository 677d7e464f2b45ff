// SPDX-License-Identifier: Apache-2.0
// Quadrilateral fitting on traced contours: rough corners, refined corners and side lines,
// and the check of one side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "drawn_pictures.h"
#include "lisomat.h"

using namespace lisomat;
using drawn::Picture;

namespace {

constexpr unsigned char kMark = 128;

std::unique_ptr<CONTOUR> Trace(Picture& pic) {
    auto c = std::make_unique<CONTOUR>();
    EXPECT_EQ(c->Find(pic.img, pic.Whole(), kMark, 1), 0);
    return c;
}

int Longest(CONTOUR& c) {
    int best = -1;
    for (int i = 0; i < c.Total; ++i)
        if (best < 0 || c.AllPoints(i) > c.AllPoints(best))
            best = i;
    return best;
}

bool Same(C_POINT a, C_POINT b) {
    return a.x == b.x && a.y == b.y;
}

double Dist(C_POINTd a, C_POINTd b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A filled dark quadrilateral on white with its outer border marked, as the readers see it.
struct MarkedQuad {
    Picture pic{100, 100};
    std::vector<C_POINTd> corners;
    explicit MarkedQuad(std::vector<C_POINTd> quad) : corners(std::move(quad)) {
        pic.FillConvex(corners, 0);
        AllocationBordersRect(pic.img, 0, 0, 99, 99, 1);
    }
};

} // namespace

TEST(Return4DistantPoints, SquareGivesTwoDiagonals) {
    Picture pic(70, 70);
    pic.Ring(10, 10, 50, 50, kMark);
    auto c = Trace(pic);
    C_POINT p[4];
    ASSERT_EQ(c->Return4DistantPoints(p[0], 0), 0);
    const C_POINT tl{10, 10}, tr{50, 10}, bl{10, 50}, br{50, 50};
    auto isDiagonal = [&](C_POINT a, C_POINT b) {
        return (Same(a, tl) && Same(b, br)) || (Same(a, br) && Same(b, tl)) ||
               (Same(a, tr) && Same(b, bl)) || (Same(a, bl) && Same(b, tr));
    };
    EXPECT_TRUE(isDiagonal(p[0], p[1]));
    EXPECT_TRUE(isDiagonal(p[2], p[3]));
    EXPECT_FALSE(isDiagonal(p[0], p[2]));
}

TEST(Return4DistantPoints, RefusesDegenerateContours) {
    Picture pic(40, 40);
    pic.Set(5, 5, kMark);            // one point: every extreme is the same
    pic.Fill(10, 20, 30, 20, kMark); // a straight bar: nothing off its diagonal
    auto c = Trace(pic);
    ASSERT_EQ(c->Total, 2);
    C_POINT p[4];
    EXPECT_EQ(c->Return4DistantPoints(p[0], 0), 1);
    EXPECT_EQ(c->Return4DistantPoints(p[0], 1), 2);
    EXPECT_EQ(c->Return4DistantPoints(p[0], 2), 1); // no such contour
    EXPECT_EQ(c->Return4DistantPoints(p[0], -1), 1);
}

TEST(Accuracy4RombPoints, RefinesCornersOfATiltedQuadrilateral) {
    MarkedQuad q({{30, 12}, {88, 30}, {70, 88}, {12, 70}});
    auto c = Trace(q.pic);
    const int i = Longest(*c);
    C_POINT p[4];
    ASSERT_EQ(c->Return4DistantPoints(p[0], i), 0);
    C_POINTd refined[4];
    F_LINE lines[4];
    ASSERT_EQ(c->Accuracy4RombPoints(p[0], refined[0], lines[0], i), 0);
    // Each refined corner lies on its two side lines and near a corner of the figure (the
    // marked border runs half a pixel to a pixel outside the dark area).
    const int meet[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_LT(RToLine(lines[meet[k][0]], refined[k]), 1e-6);
        EXPECT_LT(RToLine(lines[meet[k][1]], refined[k]), 1e-6);
        double nearest = 1e9;
        for (const C_POINTd& corner : q.corners)
            nearest = std::min(nearest, Dist(refined[k], corner));
        EXPECT_LT(nearest, 2.5) << "corner " << k;
        EXPECT_EQ(p[k].x, lisomat::round(refined[k].x));
        EXPECT_EQ(p[k].y, lisomat::round(refined[k].y));
    }
    // Corners 0 and 1 stay opposite.
    EXPECT_GT(Dist(refined[0], refined[1]), 70);
}

TEST(Accuracy4RombPoints, RefusesShortSidesAndSidesWithoutPoints) {
    Picture pic(100, 100);
    pic.Ring(20, 20, 80, 80, kMark);
    auto c = Trace(pic);
    C_POINTd refined[4];
    F_LINE lines[4];
    C_POINT shortSide[4] = {{10, 10}, {60, 60}, {15, 14}, {10, 60}};
    EXPECT_EQ(c->Accuracy4RombPoints(shortSide[0], refined[0], lines[0], 0), 1);
    C_POINT elsewhere[4] = {{0, 0}, {15, 15}, {15, 0}, {0, 15}};
    EXPECT_EQ(c->Accuracy4RombPoints(elsewhere[0], refined[0], lines[0], 0), 2);
    C_POINT good[4] = {{20, 20}, {80, 80}, {80, 20}, {20, 80}};
    EXPECT_EQ(c->Accuracy4RombPoints(good[0], refined[0], lines[0], 1), 2); // no such contour
    ASSERT_EQ(c->Accuracy4RombPoints(good[0], refined[0], lines[0], 0), 0);
    EXPECT_NEAR(refined[0].x, 20, 1e-9);
    EXPECT_NEAR(refined[1].y, 80, 1e-9);
    EXPECT_EQ(lines[0].Type, 1); // side A-C is the top
    EXPECT_NEAR(lines[0].B, 20, 1e-9);
}

TEST(ContourAccuracyLine, StraightSideIsFittedAndEvenlySpread) {
    Picture pic(100, 100);
    pic.Ring(10, 10, 90, 90, kMark);
    auto c = Trace(pic);
    C_POINT ends[2] = {{10, 10}, {90, 10}};
    C_POINTd endsD[2];
    F_LINE line{};
    int count = 0;
    double spread = -1;
    ASSERT_EQ(c->AccuracyLine(ends[0], endsD[0], line, 0, count, spread, 0), 0);
    EXPECT_EQ(line.Type, 1);
    EXPECT_NEAR(line.K, 0, 1e-12);
    EXPECT_NEAR(line.B, 10, 1e-12);
    EXPECT_EQ(count, 81 + 2 * 4); // the top and the first rows of both sides
    // Points within 2 of the fitted raster farthest from the opposite end.
    EXPECT_NEAR(endsD[1].x, 90, 1e-12);
    EXPECT_NEAR(endsD[0].x, 10, 1e-12);
    EXPECT_LE(endsD[0].y, 12);

    // The same side with a notch of 20 pixels reaching far from it is spread less evenly.
    Picture notched(100, 100);
    notched.Ring(10, 10, 90, 90, kMark);
    notched.Fill(31, 10, 49, 10, 255);
    notched.Fill(30, 10, 30, 30, kMark);
    notched.Fill(50, 10, 50, 30, kMark);
    notched.Fill(30, 30, 50, 30, kMark);
    auto n = Trace(notched);
    double notchedSpread = -1;
    ASSERT_EQ(n->AccuracyLine(ends[0], endsD[0], line, 0, count, notchedSpread, 0), 0);
    EXPECT_GT(notchedSpread, spread * 1.5);
}

TEST(ContourAccuracyLine, RefusalCodes) {
    Picture pic(130, 100);
    pic.Fill(10, 10, 49, 10, kMark); // 40 points
    // Lines at +-0.5 radians to the horizontal through (48, 50).
    for (int x = 40; x <= 56; ++x) {
        pic.Set(x, static_cast<int>(std::lround(50 + std::tan(0.5) * (x - 48))), kMark);
        pic.Set(x + 60, static_cast<int>(std::lround(50 - std::tan(0.5) * (x - 48))), kMark);
    }
    auto c = Trace(pic);
    ASSERT_EQ(c->Total, 3);
    C_POINTd endsD[2];
    F_LINE line{};
    int count = 0;
    double spread = 0;
    struct Case {
        C_POINT ends[2];
        int contour;
        int expected;
    };
    const Case cases[] = {
        {{{10, 10}, {110, 10}}, 0, 5},  // 40 band points for a side of 100
        {{{10, 60}, {110, 60}}, 0, 2},  // no point near the side
        {{{40, 50}, {56, 50}}, 1, 0},   // inclination -0.5 passes the test
        {{{100, 50}, {116, 50}}, 2, 4}, // +0.5 is refused
        {{{10, 10}, {49, 10}}, 0, 0},   {{{10, 10}, {49, 10}}, 3, 2}, // no such contour
    };
    for (const Case& tc : cases) {
        C_POINT ends[2] = {tc.ends[0], tc.ends[1]};
        EXPECT_EQ(c->AccuracyLine(ends[0], endsD[0], line, tc.contour, count, spread, 0),
                  tc.expected)
            << tc.ends[0].x << "," << tc.ends[0].y << " contour " << tc.contour;
    }
}

TEST(ContourAccuracyLine, PathModeComparesContourAndPlaneDistances) {
    Picture pic(70, 70);
    pic.Ring(10, 10, 50, 50, kMark);
    auto c = Trace(pic);
    ASSERT_EQ(c->AllPoints(0), 160);
    C_POINTd endsD[2];
    F_LINE line{};
    int count = 0;
    double spread = 0;
    auto run = [&](C_POINT a, C_POINT b) {
        C_POINT ends[2] = {a, b};
        return c->AccuracyLine(ends[0], endsD[0], line, 0, count, spread, 2);
    };
    // Along the top: the other end's column is first met about 40 points on.
    ASSERT_EQ(run({10, 10}, {50, 50}), 0);
    EXPECT_GE(count, 40);
    EXPECT_LE(count, 60);
    EXPECT_DOUBLE_EQ(spread, count / 40.0);
    EXPECT_DOUBLE_EQ(endsD[1].x, 50);
    EXPECT_EQ(line.Type, 1);
    EXPECT_NEAR(line.K, 1, 1e-12);
    EXPECT_EQ(run({10, 10}, {50, 11}), 11); // y = 10 is met at once: path shorter than 40
    EXPECT_EQ(run({10, 10}, {5, 45}), 12);  // row 45 is met only down the far side
    EXPECT_EQ(run({0, 0}, {50, 50}), 6);    // nothing in column 0 or row 0
}
