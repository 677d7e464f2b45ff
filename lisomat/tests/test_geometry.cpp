// SPDX-License-Identifier: Apache-2.0
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "lisomat.h"

using namespace lisomat;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Tolerance for the angle checks. Between 4 and 8 neighbouring floats lie about 4.8e-7 apart, so a
// single-precision angle such as 7 pi / 4 may be about two steps off and still pass; the 1e-12
// used elsewhere would be too tight.
constexpr double kFloatTol = 1e-6;

// Type 1 means y = K x + B and type 2 means x = K y + B, which lets a vertical line have K = 0.
// Kind is not assigned here, so tests that pass these lines on check Type, K and B but not Kind.
F_LINE Line(int type, double k, double b) {
    F_LINE l;
    l.Type = type;
    l.K = k;
    l.B = b;
    return l;
}

} // namespace

TEST(MakeLine, ChoosesTheFormWithSlopeAtMostOne) {
    struct Case {
        double x1, y1, x2, y2;
        int type;
        double k, b;
    };
    // The coordinate with the larger span becomes the running one, and a tie goes to type 1. From
    // (3, 1) to (4, 9) the spans are 1 and 8, so the type is 2 with K = 1 / 8 = 0.125 and B = 3 -
    // 0.125 x 1 = 2.875.
    const Case cases[] = {
        {0, 0, 10, 5, 1, 0.5, 0}, {0, 0, 5, 10, 2, 0.5, 0},      {0, 0, 5, 5, 1, 1, 0},
        {2, 7, 6, 5, 1, -0.5, 8}, {3, 1, 4, 9, 2, 0.125, 2.875},
    };
    for (const Case& c : cases) {
        F_LINE l = MakeLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(l.Kind, 3);
        EXPECT_EQ(l.Type, c.type) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_DOUBLE_EQ(l.K, c.k);
        EXPECT_DOUBLE_EQ(l.B, c.b);
    }
    // Integer points must not lead to integer division: 5 / 10 has to give 0.5, not 0.
    F_LINE fromInts = MakeLine(C_POINT{0, 0}, C_POINT{5, 10});
    F_LINE fromReals = MakeLine(C_POINTd{0, 0}, C_POINTd{5, 10});
    EXPECT_EQ(fromInts.Type, 2);
    EXPECT_DOUBLE_EQ(fromInts.K, 0.5);
    EXPECT_EQ(fromReals.Type, 2);
    EXPECT_DOUBLE_EQ(fromReals.B, 0);
    // Two equal points give a line of type 1 whose numbers are not numbers.
    F_LINE degenerate = MakeLine(3.0, 3.0, 3.0, 3.0);
    EXPECT_EQ(degenerate.Type, 1);
    // Both spans are 0, so the slope is 0 / 0. NaN compares unequal even to itself, hence isnan
    // rather than an equality check.
    EXPECT_TRUE(std::isnan(degenerate.K));
}

TEST(Intersection, AllFourTypePairsAndParallelLines) {
    double x = -99, y = -99;
    EXPECT_EQ(Intersection(Line(1, 0.5, 0), Line(2, 0.5, 0), &x, &y), 0);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 0);
    // y = x + 1 and y = -x + 3 meet at (1, 2); the same lines in x = K y + B form too.
    EXPECT_EQ(Intersection(Line(1, 1, 1), Line(1, -1, 3), &x, &y), 0);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 2);
    EXPECT_EQ(Intersection(Line(2, 1, -1), Line(2, -1, 3), &x, &y), 0);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 2);
    // y = 0.25 x + 2 against the vertical x = 4 (type 2, K = 0): (4, 3), in both orders.
    EXPECT_EQ(Intersection(Line(1, 0.25, 2), Line(2, 0, 4), &x, &y), 0);
    EXPECT_DOUBLE_EQ(x, 4);
    EXPECT_DOUBLE_EQ(y, 3);
    // The expected point is the same as in the call before, so without this reset a call that
    // stored nothing would still pass.
    x = y = -99;
    EXPECT_EQ(Intersection(Line(2, 0, 4), Line(1, 0.25, 2), &x, &y), 0);
    EXPECT_DOUBLE_EQ(x, 4);
    EXPECT_DOUBLE_EQ(y, 3);

    x = y = -99;
    // Slopes need not be equal to count as parallel: a difference of 0.005 is already refused.
    // Refused calls leave x and y alone, which the -99 markers show after both of them.
    EXPECT_EQ(Intersection(Line(1, 1, 1), Line(1, 1.005, 0), &x, &y), 1);
    EXPECT_EQ(Intersection(Line(1, 1, 0), Line(2, 1, 5), &x, &y), 1); // 1 - k1 k2 = 0
    EXPECT_EQ(x, -99);
    EXPECT_EQ(y, -99);
    // A type other than 1 or 2 also returns 0 but stores nothing, so a result of 0 means a point
    // was written just for lines of known type.
    EXPECT_EQ(Intersection(Line(7, 1, 0), Line(1, 2, 0), &x, &y), 0);
    EXPECT_EQ(x, -99);
}

TEST(Rounding, HalfUpForPositivesTruncationForNegatives) {
    struct Case {
        double v;
        int expected;
    };
    // Negative values lose their fraction, so -2.6 becomes -2 and not the nearer -3. A value too
    // large for int stops at the largest int, since a plain cast would be undefined there.
    const Case cases[] = {{2.5, 3}, {2.49, 2}, {-2.5, -2}, {-0.7, 0},         {-2.6, -2},
                          {0.0, 0}, {7.0, 7},  {0.5, 1},   {1e12, 2147483647}};
    for (const Case& c : cases)
        EXPECT_EQ(lisomat::round(c.v), c.expected) << c.v;
    // NaN has no int value either and is mapped to 0. The name is qualified because <cmath> can
    // also put a round into the global namespace.
    EXPECT_EQ(lisomat::round(std::nan("")), 0);
    C_POINT p = PointDI(C_POINTd{2.5, -2.5});
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, -2);
    C_POINTd q = PointID(C_POINT{-4, 9});
    EXPECT_EQ(q.x, -4.0);
    EXPECT_EQ(q.y, 9.0);
    EXPECT_EQ(absf(-3.5), 3.5);
    EXPECT_EQ(absf(2.0), 2.0);
}

TEST(Polar, RadiusAndAngleInEveryQuadrant) {
    EXPECT_FLOAT_EQ(MakePolarR(3, 4), 5);
    struct Case {
        float x, y;
        double angle;
    };
    // Angles run from 0 up to but not including 2 pi, unlike those of atan2: (0, -1) gives 3 pi /
    // 2 instead of -pi / 2. The origin has no direction and gives 0.
    const Case cases[] = {
        {1, 0, 0},    {1, 1, kPi / 4},       {0, 1, kPi / 2},      {-1, 1, 3 * kPi / 4},
        {-1, 0, kPi}, {-1, -1, 5 * kPi / 4}, {0, -1, 3 * kPi / 2}, {1, -1, 7 * kPi / 4},
        {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(MakePolarF(c.x, c.y), c.angle, kFloatTol) << c.x << "," << c.y;
}

TEST(DirectPoint, TurningDirectionOfClosedPolygons) {
    C_POINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    C_POINT reversed[] = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    // The square's edges run (10, 0), (0, 10), (-10, 0), (0, -10), so the direction grows by pi /
    // 2 at each corner. Mode 2 accepts this order and mode 1 the reverse.
    EXPECT_TRUE(DirectPoint(square, 4, 2));
    EXPECT_FALSE(DirectPoint(square, 4, 1));
    EXPECT_TRUE(DirectPoint(reversed, 4, 1));
    EXPECT_FALSE(DirectPoint(reversed, 4, 2));
    EXPECT_TRUE(DirectPoint(square, 4, 0));
    EXPECT_FALSE(DirectPoint(square, 4, 3));
    // A bow-tie turns both ways, so neither test holds throughout.
    C_POINT bowTie[] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    // With the closing edge included, two corners turn one way and two the other.
    EXPECT_FALSE(DirectPoint(bowTie, 4, 1));
    EXPECT_FALSE(DirectPoint(bowTie, 4, 2));
    // Three collinear points repeat a direction: equal directions fail either test.
    C_POINT straight[] = {{0, 0}, {5, 0}, {10, 0}, {10, 10}};
    EXPECT_FALSE(DirectPoint(straight, 4, 2));
}

TEST(RToLine, PerpendicularDistance) {
    EXPECT_DOUBLE_EQ(RToLine(Line(1, 0, 0), 3, 4), 4);
    EXPECT_NEAR(RToLine(Line(1, 1, 0), 3, 4), 1 / std::sqrt(2.0), 1e-12);
    EXPECT_DOUBLE_EQ(RToLine(Line(1, 1, 0), C_POINTd{2, 2}), 0);
    // For type 2 the roles of x and y swap: the offset is |x - K y - B|, divided by sqrt(1 + K^2).
    // Here that is |1 - 0 - 5| = 4, whatever y is.
    EXPECT_DOUBLE_EQ(RToLine(Line(2, 0, 5), 1, 100), 4); // vertical x = 5
    // x = 0.5 y + 1 and the point (0, 8): the foot lies at distance 5 / sqrt(1.25).
    EXPECT_NEAR(RToLine(Line(2, 0.5, 1), C_POINTd{0, 8}), 5 / std::sqrt(1.25), 1e-12);
}

TEST(Lines, ParallelTurnedAndPolarLines) {
    F_LINE parallel = MakeParallelLine(MakeLine(0.0, 0.0, 10.0, 5.0), C_POINTd{2, 7});
    EXPECT_EQ(parallel.Kind, 3);
    EXPECT_EQ(parallel.Type, 1);
    EXPECT_DOUBLE_EQ(parallel.K, 0.5);
    // The slope is kept and B is solved from the point: 7 - 0.5 x 2 = 6. For type 2 below it is x
    // - K y = 4 - 0.5 x 2 = 3.
    EXPECT_DOUBLE_EQ(parallel.B, 6);
    F_LINE parallel2 = MakeParallelLine(Line(2, 0.5, 0), C_POINTd{4, 2});
    EXPECT_DOUBLE_EQ(parallel2.B, 3);

    F_LINE diagonal = MakeLineFromPolar(0, 0, kPi / 4);
    // At exactly pi / 4 the type is 2, whereas MakeLine resolves the same tie to type 1. Code that
    // compares lines from both sources must not rely on equal types.
    EXPECT_EQ(diagonal.Type, 2);
    EXPECT_NEAR(diagonal.K, 1, 1e-12);
    F_LINE falling = MakeLineFromPolar(0, 0, -kPi / 4);
    EXPECT_EQ(falling.Type, 1);
    EXPECT_NEAR(falling.K, -1, 1e-12);
    F_LINE steep = MakeLineFromPolar(1, 2, 2 * kPi / 3 + kPi); // reduced into [pi/2, 3pi/4)
    EXPECT_EQ(steep.Type, 2);
    EXPECT_NEAR(steep.K, -std::tan(kPi / 6), 1e-12);
    EXPECT_NEAR(steep.B, 1 - steep.K * 2, 1e-12);

    // Turning y = 0 by -pi/4 through (1, 1) gives the diagonal through that point.
    F_LINE turned = TurnLine(Line(1, 0, 0), -kPi / 4, C_POINTd{1, 1});
    // A positive angle lowers the direction: 0 - (-pi / 4) = pi / 4. The vertical below goes from
    // pi / 2 to 0 in the same way.
    EXPECT_EQ(turned.Type, 2);
    EXPECT_NEAR(turned.K, 1, 1e-6);
    EXPECT_NEAR(turned.B, 0, 1e-6);
    // Turning the vertical x = 3 by pi/2 lays it flat through (0, 5).
    F_LINE flat = TurnLine(Line(2, 0, 3), kPi / 2, C_POINTd{0, 5});
    EXPECT_EQ(flat.Type, 1);
    EXPECT_NEAR(flat.K, 0, 1e-6);
    EXPECT_NEAR(flat.B, 5, 1e-6);
}

TEST(FoundInclination, SignedAngleBetweenLines) {
    EXPECT_NEAR(FoundInclination(Line(1, 0, 0), Line(1, 1, 0)), -kPi / 4, kFloatTol);
    EXPECT_NEAR(FoundInclination(Line(1, 1, 0), Line(1, 0, 0)), kPi / 4, kFloatTol);
    // Directions of lines repeat after pi, so a right angle could carry either sign. These two
    // checks fix it: y = 0 against x = 0 gives +pi / 2, and the swapped order gives -pi / 2.
    EXPECT_NEAR(FoundInclination(Line(1, 0, 0), Line(2, 0, 0)), kPi / 2, kFloatTol);
    EXPECT_NEAR(FoundInclination(Line(2, 0, 0), Line(1, 0, 0)), -kPi / 2, kFloatTol);
    // y = -x (direction 3pi/4) against y = x: a right angle; against y = 0: pi/4.
    EXPECT_NEAR(std::fabs(FoundInclination(Line(1, -1, 0), Line(1, 1, 0))), kPi / 2, kFloatTol);
    // The plain difference 3 pi / 4 - 0 is brought back by pi to -pi / 4.
    EXPECT_NEAR(FoundInclination(Line(1, -1, 0), Line(1, 0, 0)), -kPi / 4, kFloatTol);
}

TEST(Approximation, LeastSquaresLine) {
    int values[] = {1, 3, 5, 7};
    // The array index serves as x, starting at 0, so B is the fitted value at the first element.
    F_LINE l = Approximation(values, 4);
    EXPECT_EQ(l.Type, 1);
    EXPECT_DOUBLE_EQ(l.K, 2);
    EXPECT_DOUBLE_EQ(l.B, 1);
    int noisy[] = {0, 2, 1, 3};
    F_LINE n = Approximation(noisy, 4);
    // Both means are 1.5, the products of deviations sum to 4 and the squared index deviations to
    // 5, so K = 4 / 5 and B = 1.5 - 0.8 x 1.5 = 0.3.
    EXPECT_DOUBLE_EQ(n.K, 0.8);
    EXPECT_DOUBLE_EQ(n.B, 0.3);
    // Long runs of large values would overflow 32-bit sums.
    std::vector<int> big(5000, 0);
    // The squares of the indices alone sum to about 4.2e10, far above the 32-bit limit of about
    // 2.1e9.
    for (int i = 0; i < 5000; ++i)
        big[size_t(i)] = 100000 + 3 * i;
    F_LINE b = Approximation(big.data(), 5000);
    EXPECT_NEAR(b.K, 3, 1e-9);
    EXPECT_NEAR(b.B, 100000, 1e-6);
}

TEST(FindPointContinue, StepsAwayFromOrTowardsTheSecondPoint) {
    const double d = std::sqrt(2.0);
    // The distance is measured along the line, so the running coordinate moves by d / sqrt(1 +
    // K^2) = 1 here.
    C_POINTd away = FindPointContinue(C_POINTd{10, 10}, C_POINTd{0, 0}, Line(1, 1, 0), d);
    C_POINTd towards = FindPointContinue_(C_POINTd{10, 10}, C_POINTd{0, 0}, Line(1, 1, 0), d);
    EXPECT_NEAR(away.x, 11, 1e-12);
    EXPECT_NEAR(away.y, 11, 1e-12);
    EXPECT_NEAR(towards.x, 9, 1e-12);
    EXPECT_NEAR(towards.y, 9, 1e-12);
    // Steep line x = 0.75 y: steps of 5 split as (3, 4); a below b in y, right of b in x.
    C_POINTd steep = FindPointContinue(C_POINTd{3, 4}, C_POINTd{0, 8}, Line(2, -0.75, 6), 5);
    // y moves by 5 / sqrt(1 + 0.75^2) = 4, away from 8 and so down to 0; x then follows from the
    // line as -0.75 x 0 + 6 = 6.
    EXPECT_NEAR(steep.x, 6, 1e-12);
    EXPECT_NEAR(steep.y, 0, 1e-12);
    // Equal coordinates: forwards in the positive direction, backwards in the negative.
    C_POINTd same = FindPointContinue(C_POINTd{1, 1}, C_POINTd{1, 1}, Line(1, 0, 1), 2);
    C_POINTd same_ = FindPointContinue_(C_POINTd{1, 1}, C_POINTd{1, 1}, Line(1, 0, 1), 2);
    EXPECT_DOUBLE_EQ(same.x, 3);
    EXPECT_DOUBLE_EQ(same_.x, -1);
    EXPECT_DOUBLE_EQ(LengthLine(0, 0, 3, 4), 5);
    C_POINTd mid = Average(C_POINTd{0, 2}, C_POINTd{4, 8});
    EXPECT_DOUBLE_EQ(mid.x, 2);
    EXPECT_DOUBLE_EQ(mid.y, 5);
}
