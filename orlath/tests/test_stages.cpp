// Single stages on hand-made working records: the corner order and the carrying over of
// module widths to the finder edges.
#include <gtest/gtest.h>

#include <utility>

#include "recognition.h"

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

} // namespace
