// SPDX-License-Identifier: Apache-2.0
// From the finder L to the whole quadrilateral: the L's corner, lines along the two
// alternating timing edges, the fourth corner where they meet, and the corner order.
#include <cmath>
#include <limits>
#include <utility>

#include "recognition.h"
#include "timing_edge_fit.h"

namespace orlath {
namespace {

using lisomat::C_POINT;
using lisomat::C_POINTd;
using lisomat::F_LINE;

constexpr double kQuarterTurn = 0.7853981633974483; // pi / 4, the widest sweep rotation
constexpr int kSweepSteps = 80;                     // rotations on each side of the guess
constexpr double kLegPull = 0.01;                   // share of a leg its far end moves in
// The far end starts about a pixel outside the symbol and has to land in the first module
// row, at most one module (leg length / modules) in: 1 % of the leg only suits symbols of
// fewer than 100 modules a side. The short pull stays within half a module up to 144.
constexpr double kShortLegPull = 1.0 / 288;
constexpr int kCounterClockwise = 2; // DirectPoint flag

double Distance(C_POINTd a, C_POINTd b) {
    return lisomat::LengthLine(a.x, a.y, b.x, b.y);
}

bool Intersect(F_LINE a, F_LINE b, C_POINTd& point) {
    return lisomat::Intersection(a, b, &point.x, &point.y) == 0;
}

// Corner construction may run far outside the picture when lines are nearly parallel; such
// a point is no corner of a symbol, and walks towards it would run for ever.
bool NearPicture(C_POINTd p, const lisomat::IMG& picture) {
    const double w = picture.Width, h = picture.Height;
    return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= -w && p.x <= 2 * w && p.y >= -h &&
           p.y <= 2 * h;
}

// The far end of a leg side, seen from the corner point it shares with the other leg.
C_POINTd FarEnd(const SideFit& side, int cornerPoint) {
    return side.from == cornerPoint ? side.ends[1] : side.ends[0];
}

int SharedPoint(const SideFit& a, const SideFit& b) {
    return a.from == b.from || a.from == b.to ? a.from : a.to;
}

// Pixels a leg's far end moves in: a share of the leg and one more.
double PullStep(C_POINTd end, C_POINTd corner, double share) {
    return std::floor(Distance(corner, end) * share + 1);
}

// Moves a leg's far end in towards the corner, off the outline and onto the modules.
C_POINTd PullTowards(C_POINTd end, C_POINTd corner, F_LINE leg, double share) {
    return lisomat::FindPointContinue_(end, corner, leg, PullStep(end, corner, share));
}

// Distance from reference to where line, turned about pivot, meets other.
double TurnedMeetingDistance(F_LINE line, double angle, C_POINTd pivot, F_LINE other,
                             C_POINTd reference) {
    C_POINTd meeting;
    if (!Intersect(lisomat::TurnLine(line, angle, pivot), other, meeting))
        return std::numeric_limits<double>::infinity();
    return Distance(reference, meeting);
}

// The first rotation of the sweep: the quarter turn whose line meets `other` nearer to
// `reference` is tried first.
double SweepStart(F_LINE line, C_POINTd pivot, F_LINE other, C_POINTd reference) {
    const double viaMinus = TurnedMeetingDistance(line, -kQuarterTurn, pivot, other, reference);
    const double viaPlus = TurnedMeetingDistance(line, kQuarterTurn, pivot, other, reference);
    return viaPlus > viaMinus ? kQuarterTurn : -kQuarterTurn;
}

// The sweep finds the edge's direction to within a step or two; the fit then settles the
// line onto the middle of the module row so that long edges of small modules count right.
F_LINE SweepTimingEdge(const lisomat::IMG& picture, F_LINE line, C_POINTd pivot, C_POINTd towards,
                       double start) {
    const F_LINE swept =
        lisomat::AccuracyLine2(picture, line, pivot, towards, start, -start, kSweepSteps);
    return FitTimingEdge(picture, swept, line, pivot, towards);
}

bool CounterClockwise(const RECOGNITION& r) {
    C_POINT ring[4] = {lisomat::PointDI(r.cornerA), lisomat::PointDI(r.cornerD),
                       lisomat::PointDI(r.cornerB), lisomat::PointDI(r.cornerC)};
    return lisomat::DirectPoint(ring, 4, kCounterClockwise);
}

} // namespace

int LocateFinderCorner(RECOGNITION& record) {
    const SideFit& sideA = record.sides[record.legSideA];
    const SideFit& sideB = record.sides[record.legSideB];
    const int cornerPoint = SharedPoint(sideA, sideB);
    record.legA = sideA.line;
    record.legB = sideB.line;
    if (!Intersect(record.legA, record.legB, record.cornerC) ||
        !NearPicture(record.cornerC, record.picture))
        return kNoCorner;
    const double share = record.shortLegPull ? kShortLegPull : kLegPull;
    const C_POINTd endA = FarEnd(sideA, cornerPoint), endB = FarEnd(sideB, cornerPoint);
    record.cornerA = PullTowards(endA, record.cornerC, record.legA, share);
    record.cornerB = PullTowards(endB, record.cornerC, record.legB, share);
    // Legs under 100 pixels move in by one pixel either way: a second attempt would repeat
    // the first.
    record.shortPullDiffers =
        PullStep(endA, record.cornerC, kLegPull) != PullStep(endA, record.cornerC, kShortLegPull) ||
        PullStep(endB, record.cornerC, kLegPull) != PullStep(endB, record.cornerC, kShortLegPull);
    return kContinue;
}

int FindTimingEdges(RECOGNITION& record) {
    // Each leg moved through the other leg's far end: a parallelogram's guess at D.
    record.parallelA = lisomat::MakeParallelLine(record.legA, record.cornerB);
    record.parallelB = lisomat::MakeParallelLine(record.legB, record.cornerA);
    if (!Intersect(record.parallelA, record.parallelB, record.firstD) ||
        !NearPicture(record.firstD, record.picture))
        return kNoCorner;

    const double startA =
        SweepStart(record.parallelA, record.cornerB, record.parallelB, record.cornerA);
    record.timingA =
        SweepTimingEdge(record.picture, record.parallelA, record.cornerB, record.firstD, startA);
    const double startB =
        SweepStart(record.parallelB, record.cornerA, record.timingA, record.cornerB);
    record.timingB =
        SweepTimingEdge(record.picture, record.parallelB, record.cornerA, record.firstD, startB);

    if (!Intersect(record.timingA, record.timingB, record.cornerD) ||
        !NearPicture(record.cornerD, record.picture))
        return kFourthCornerFailed;
    return kContinue;
}

int OrientCorners(RECOGNITION& record) {
    if (CounterClockwise(record))
        return kContinue;
    // The legs were taken in the other order: swap them with everything built on them.
    std::swap(record.cornerA, record.cornerB);
    std::swap(record.legA, record.legB);
    std::swap(record.timingA, record.timingB);
    if (CounterClockwise(record))
        return kContinue;
    return kNotCounterClockwise;
}

} // namespace orlath
