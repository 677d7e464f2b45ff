// SPDX-License-Identifier: Apache-2.0
// Line direction refinement by angle sweeps, on drawn timing patterns and bars.
#include <gtest/gtest.h>

#include <cmath>

#include "drawn_pictures.h"
#include "lisomat.h"

using namespace lisomat;
using drawn::Picture;

namespace {

// Alternating dark and light modules along a strip at angle `alpha` (buffer coordinates)
// from `origin`, covering the distances from ... to along it and 2 x halfWidth across.
// module 0 makes the strip solid.
void DrawStrip(Picture& pic, C_POINTd origin, double alpha, double from, double to,
               double halfWidth, double module) {
    const double c = std::cos(alpha), s = std::sin(alpha);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const double u = (x - origin.x) * c + (y - origin.y) * s;
            const double v = -(x - origin.x) * s + (y - origin.y) * c;
            if (std::fabs(v) > halfWidth || u < from || u >= to)
                continue;
            if (module == 0 || static_cast<long>(std::floor(u / module)) % 2 == 0)
                pic.Set(x, y, 0);
        }
}

// Direction angle of a line in buffer coordinates, in (-pi/2, pi/2].
double DirectionOf(const F_LINE& line) {
    if (line.Type == 1)
        return std::atan(line.K);
    const double a = std::atan2(1.0, line.K); // (K, 1) direction
    return a > M_PI / 2 ? a - M_PI : a;
}

void ExpectSameLine(const F_LINE& a, const F_LINE& b) {
    EXPECT_EQ(a.Type, b.Type);
    EXPECT_EQ(a.Kind, b.Kind);
    EXPECT_EQ(a.K, b.K);
    EXPECT_EQ(a.B, b.B);
}

const F_LINE kRow50{3, 1, 0, 50}; // y = 50

} // namespace

TEST(SweepAccuracyLine, KeepsTheDirectionOfAnAlignedPattern) {
    // Modules of 5 pixels along y = 50; off the line the probe leaves the one-pixel strip.
    Picture pic(100, 100);
    DrawStrip(pic, {20, 50}, 0, 0, 60, 0.5, 5);
    const C_POINTd p{50, 50};
    const F_LINE result = AccuracyLine(pic.img, kRow50, p, 0.2, 10, 28);
    EXPECT_EQ(result.Type, 1);
    EXPECT_NEAR(result.K, 0, 1e-6);
    EXPECT_NEAR(result.B, 50, 1e-4);
}

TEST(SweepAccuracyLine, TurnsOntoATiltedPattern) {
    for (double alpha : {0.1, -0.08}) {
        Picture pic(100, 100);
        const C_POINTd p{50, 50};
        DrawStrip(pic, {50 - 30 * std::cos(alpha), 50 - 30 * std::sin(alpha)}, alpha, 0, 60, 1.5,
                  5);
        const F_LINE result = AccuracyLine(pic.img, kRow50, p, 0.2, 10, 28);
        EXPECT_NEAR(DirectionOf(result), alpha, 0.03) << alpha;
        EXPECT_LT(RToLine(result, p), 1e-6); // still through the pivot
    }
}

TEST(SweepAccuracyLine, OneStepPerSideChoosesAmongTheThreeTried) {
    Picture pic(100, 100);
    DrawStrip(pic, {20, 50}, 0, 0, 60, 0.5, 5);
    const C_POINTd p{50, 50};
    const F_LINE kept = AccuracyLine(pic.img, kRow50, p, 0.1, 1, 28);
    EXPECT_NEAR(DirectionOf(kept), 0, 1e-6);
    Picture tilted(100, 100);
    DrawStrip(tilted, {50 - 30 * std::cos(-0.1), 50 - 30 * std::sin(-0.1)}, -0.1, 0, 60, 0.5, 5);
    const F_LINE turned = AccuracyLine(tilted.img, kRow50, p, 0.1, 1, 28);
    EXPECT_NEAR(DirectionOf(turned), -0.1, 1e-6);
}

TEST(SweepAccuracyLine, OutOfRangeStepsReturnTheInput) {
    Picture pic(100, 100);
    DrawStrip(pic, {20, 50}, 0.1, 0, 60, 1.5, 5);
    for (int n : {0, -3, 101})
        ExpectSameLine(AccuracyLine(pic.img, kRow50, {50, 50}, 0.2, n, 28), kRow50);
}

TEST(SweepAccuracyLine2, FollowsATimingEdgeFromItsStart) {
    for (double alpha : {0.06, -0.05}) {
        Picture pic(120, 100);
        const C_POINTd a{10, 50};
        DrawStrip(pic, a, alpha, 0, 90, 1.5, 5);
        const C_POINTd b{10 + 90 * std::cos(alpha), 50 + 90 * std::sin(alpha)};
        const F_LINE result = AccuracyLine2(pic.img, kRow50, a, b, 0.2, 0, 20);
        EXPECT_NEAR(DirectionOf(result), alpha, 0.025) << alpha;
        EXPECT_LT(RToLine(result, a), 1e-6);
    }
}

TEST(SweepAccuracyLine2, NoRotationWithEnoughRunsKeepsTheLine) {
    Picture white(120, 100);
    ExpectSameLine(AccuracyLine2(white.img, kRow50, {10, 50}, {100, 50}, 0.2, 0, 20), kRow50);
    // Six runs only: three dark modules.
    Picture few(120, 100);
    DrawStrip(few, {10, 50}, 0, 0, 25, 3, 5);
    ExpectSameLine(AccuracyLine2(few.img, kRow50, {10, 50}, {100, 50}, 0.2, 0, 20), kRow50);
}

TEST(SweepAccuracyLineBlack, WindowCentredOnTheBestScoreEndsOneStepLater) {
    // A solid bar along the rotation of index n - 1 (angle -theta / n), away from the pivot
    // so that the black totals fall off evenly on both sides of it: the best window of five
    // starts at n - 3, and the line comes back unchanged.
    const int n = 10;
    const double theta = 0.2;
    Picture pic(120, 100);
    const C_POINTd a{10, 50};
    DrawStrip(pic, a, -theta / n, 50, 100, 2.5, 0);
    const C_POINTd b{110, 50};
    ExpectSameLine(AccuracyLineBlack(pic.img, kRow50, a, b, theta, 0, n), kRow50);

    // A bar at rotation index 5 (angle -0.1): the window starts at 3, the line turns by the
    // rotation of index 6.
    Picture other(120, 100);
    DrawStrip(other, a, -0.1, 50, 100, 2.5, 0);
    const F_LINE result = AccuracyLineBlack(other.img, kRow50, a, b, theta, 0, n);
    EXPECT_NEAR(DirectionOf(result), -0.08, 1e-6);
}

TEST(SweepAccuracyLine1, MovesTowardsTheEdgeOfTheGoodRotations) {
    Picture pic(120, 100);
    const C_POINTd a{10, 50};
    DrawStrip(pic, a, 0.05, 0, 90, 1.5, 5);
    const C_POINTd b{100, 55};
    const F_LINE result = AccuracyLine1(pic.img, kRow50, a, b, 0.2, 20);
    EXPECT_NEAR(DirectionOf(result), 0.05, 0.05);
    EXPECT_LT(RToLine(result, a), 1e-6);
    ExpectSameLine(AccuracyLine1(pic.img, kRow50, a, b, 0.2, 2), kRow50);
    ExpectSameLine(AccuracyLine1(pic.img, kRow50, a, b, 0.2, 101), kRow50);
}
