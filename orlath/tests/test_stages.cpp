// SPDX-License-Identifier: Apache-2.0
// Single stages on hand-made working records: the corner order and the carrying over of
// module widths to the finder edges.
#include <gtest/gtest.h>

#include <utility>

#include "recognition.h"
#include "symbol_pictures.h"
#include "timing_edge_fit.h"

namespace {

using lisomat::C_POINTd;
using lisomat::F_LINE;

F_LINE Line(int type, double k, double b) {
    F_LINE line;
    line.Type = type;
    line.K = k;
    line.B = b;
    return line;
}

// An upright symbol in buffer coordinates (bottom row first): C lower left, A lower right,
// B upper left, D upper right. Lines tagged by their intercepts so swaps show.
orlath::RECOGNITION UprightRecord() {
    orlath::RECOGNITION r;
    r.cornerC = {10, 10};
    r.cornerA = {110, 10};
    r.cornerB = {10, 110};
    r.cornerD = {100, 100};
    r.legA = Line(1, 0, 10);        // C-A, along x
    r.legB = Line(2, 0, 10);        // C-B, along y
    r.timingA = Line(1, -0.1, 111); // B-D
    r.timingB = Line(2, -0.1, 111); // A-D
    return r;
}

TEST(OrientCorners, KeepsCounterClockwiseCorners) {
    orlath::RECOGNITION r = UprightRecord();
    EXPECT_EQ(orlath::OrientCorners(r), orlath::kContinue);
    EXPECT_EQ(r.cornerA.x, 110);
    EXPECT_EQ(r.legA.Type, 1);
}

TEST(OrientCorners, SwapsLegsWithEverythingBuiltOnThem) {
    orlath::RECOGNITION r = UprightRecord();
    std::swap(r.cornerA, r.cornerB);
    std::swap(r.legA, r.legB);
    std::swap(r.timingA, r.timingB);
    EXPECT_EQ(orlath::OrientCorners(r), orlath::kContinue);
    EXPECT_EQ(r.cornerA.x, 110);
    EXPECT_EQ(r.cornerB.y, 110);
    EXPECT_EQ(r.legA.Type, 1);
    EXPECT_EQ(r.legB.Type, 2);
    EXPECT_EQ(r.timingA.Type, 1);
    EXPECT_EQ(r.timingB.Type, 2);
}

TEST(OrientCorners, FlatQuadrilateralIsRefused) {
    orlath::RECOGNITION r = UprightRecord();
    r.cornerA = {50, 10};
    r.cornerB = {30, 10};
    r.cornerD = {70, 10};
    EXPECT_EQ(orlath::OrientCorners(r), orlath::kNotCounterClockwise);
}

// Widths measured along B-D (90 pixels) and A-D (90 pixels) carry over to C-A (100) and C-B
// (100), each span taken along the running coordinate of its own line.
TEST(ScaleWidths, ScalesByTheOppositeEdgesSpans) {
    orlath::RECOGNITION r = UprightRecord();
    r.widthsA = Line(1, 0.5, 4);
    r.widthsB = Line(1, -0.25, 8);
    ASSERT_EQ(orlath::ScaleWidths(r), orlath::kContinue);
    EXPECT_NEAR(r.scaledWidthsA.K, 0.5 * 100 / 90, 1e-12);
    EXPECT_NEAR(r.scaledWidthsA.B, 4.0 * 100 / 90, 1e-12);
    EXPECT_NEAR(r.scaledWidthsB.K, -0.25 * 100 / 90, 1e-12);
    EXPECT_NEAR(r.scaledWidthsB.B, 8.0 * 100 / 90, 1e-12);
    // Output corners B, D, A, C.
    const int expected[4][2] = {{10, 110}, {100, 100}, {110, 10}, {10, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.corners[i].x, expected[i][0]) << i;
        EXPECT_EQ(r.corners[i].y, expected[i][1]) << i;
    }
}

TEST(ScaleWidths, CollapsedTimingEdgeIsRefused) {
    orlath::RECOGNITION r = UprightRecord();
    r.cornerD = {10.5, 110}; // on top of B: no span along B-D
    EXPECT_EQ(orlath::ScaleWidths(r), orlath::kGridFailed);
}

// A timing row of 144 three-pixel modules over rows of pseudo-random data, as the top of
// the largest symbol at its smallest module size. In buffer coordinates (bottom row first).
struct TimingRow {
    static constexpr int kModules = 144, kModule = 3, kLeft = 6, kTop = 6, kDataRows = 6;
    orlath_test::Raster raster{kModules * kModule + 2 * kLeft, 40, 255};
    TimingRow() {
        unsigned seed = 12345;
        for (int row = 0; row <= kDataRows; ++row)
            for (int m = 0; m < kModules; ++m) {
                seed = seed * 1103515245 + 12345;
                const bool dark = row == 0 ? m % 2 == 0 : (seed >> 16) % 2 == 0;
                for (int dy = 0; dy < kModule; ++dy)
                    for (int dx = 0; dx < kModule; ++dx)
                        if (dark)
                            raster.at(kLeft + m * kModule + dx, kTop + row * kModule + dy) = 0;
            }
    }
    // The middle of the timing row at raster column x, in buffer coordinates.
    C_POINTd Middle(double x) const { return {x, raster.height - 1 - (kTop + 1.0)}; }
};

// Runs from the first to the last dark one along line from a to b: 143 inside the row.
int RunsAlong(const lisomat::IMG& picture, F_LINE line, C_POINTd a, C_POINTd b) {
    return lisomat::ReturnDifference(picture, a, b, line, 1);
}

// The angle sweep can settle a few 0.01-radian steps off; over 432 pixels one step moves the
// far end by more than a module. The fit brings the line back inside the row end to end.
TEST(FitTimingEdge, SettlesALineSeveralStepsOffOntoTheRow) {
    const TimingRow row;
    lisomat::IMG picture = orlath_test::Prepare(row.raster);
    const C_POINTd from = row.Middle(row.kLeft);
    const C_POINTd farEnd = row.Middle(row.kLeft + row.kModules * row.kModule);
    const F_LINE straight = lisomat::MakeLine(from, farEnd);
    for (double steps : {-6.0, -2.0, 1.0, 3.0}) {
        const F_LINE swept = lisomat::TurnLine(straight, steps * 0.7853981633974483 / 80, from);
        ASSERT_LT(RunsAlong(picture, swept, from, farEnd), 143) << steps;
        const F_LINE fitted = orlath::FitTimingEdge(picture, swept, straight, from, farEnd);
        EXPECT_EQ(RunsAlong(picture, fitted, from, farEnd), 143) << steps;
        EXPECT_NEAR(fitted.K, 0, 0.003) << steps;
    }
    lisomat::DeleteByte(picture.Data);
}

TEST(FitTimingEdge, KeepsTheSweptLineWhenNothingNearbyAlternates) {
    orlath_test::Raster blank(200, 40, 255);
    lisomat::IMG picture = orlath_test::Prepare(blank);
    const F_LINE swept = Line(1, 0.01, 20);
    const F_LINE fitted = orlath::FitTimingEdge(picture, swept, Line(1, 0, 20), {5, 20}, {190, 20});
    EXPECT_EQ(fitted.K, swept.K);
    EXPECT_EQ(fitted.B, swept.B);
    lisomat::DeleteByte(picture.Data);
}

} // namespace
