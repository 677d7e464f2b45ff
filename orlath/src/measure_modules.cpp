// SPDX-License-Identifier: Apache-2.0
// Module counts and widths along the two timing edges, the fourth corner moved onto the
// data area, and width models carried over to the finder edges.
#include <cmath>
#include <vector>

#include "ecc200.h"
#include "recognition.h"

namespace orlath {
namespace {

using lisomat::C_POINTd;
using lisomat::F_LINE;

constexpr int kFromFirstDark = 1; // run counting from the first to the last dark run
constexpr unsigned char kDark = 0;
constexpr unsigned char kBorderMark = 128;
constexpr double kMinEdgeSpan = 1; // pixels an edge must span to scale by it

bool Intersect(F_LINE a, F_LINE b, C_POINTd& point) {
    return lisomat::Intersection(a, b, &point.x, &point.y) == 0;
}

// Walks from `from` to `to` along line, counting modules: the runs from the first dark run
// to the last one, plus the light module that ends every timing edge. The run lengths of the
// modules before that last one are fitted into a linear model of width over module index.
int CountTimingModules(const lisomat::IMG& picture, C_POINTd from, C_POINTd to, F_LINE line,
                       int& modules, F_LINE& widths) {
    modules = lisomat::ReturnDifference(picture, from, to, line, kFromFirstDark) + 1;
    // Too many modules for any symbol, or too few runs for a width model (no ECC200 edge
    // has fewer than 8 modules).
    if (modules > kMaxModules || modules < 3)
        return kBadModuleCount;
    const int* runs = lisomat::ReturnArrayBlackWhite(kFromFirstDark);
    // The run table is shared by every walk: copy before the next one.
    std::vector<int> lengths(runs, runs + (modules - 1));
    widths = lisomat::Approximation(lengths.data(), modules - 1);
    return kContinue;
}

// Length of a segment along the running coordinate of the line it lies on.
double AxisSpan(C_POINTd p, C_POINTd q, const F_LINE& along) {
    return along.Type == 1 ? std::fabs(p.x - q.x) : std::fabs(p.y - q.y);
}

F_LINE Scaled(F_LINE widths, double factor) {
    widths.K *= factor;
    widths.B *= factor;
    return widths;
}

} // namespace

int CountModules(RECOGNITION& record) {
    int code = CountTimingModules(record.picture, record.cornerB, record.cornerD, record.timingA,
                                  record.columns, record.widthsA);
    if (code != kContinue)
        return code;
    code = CountTimingModules(record.picture, record.cornerA, record.cornerD, record.timingB,
                              record.rows, record.widthsB);
    if (code != kContinue)
        return code;
    if (ecc200::FindSizeIndex(record.rows, record.columns) < 0)
        return kBadModuleCount;
    return kContinue;
}

int RefineFourthCorner(RECOGNITION& record) {
    // From D back along each timing edge to its last dark module: the lines through those
    // points bound the symbol without its light timing ends (the top row and right column).
    const C_POINTd endA = lisomat::ReturnFirstPoint(record.picture, record.timingA, record.cornerD,
                                                    record.cornerB, kDark, kBorderMark);
    const C_POINTd endB = lisomat::ReturnFirstPoint(record.picture, record.timingB, record.cornerD,
                                                    record.cornerA, kDark, kBorderMark);
    if (endA.x < 0 || endB.x < 0)
        return kFourthCornerFailed;
    const F_LINE innerA = lisomat::MakeParallelLine(record.timingA, endB);
    const F_LINE innerB = lisomat::MakeParallelLine(record.timingB, endA);
    if (!Intersect(innerA, innerB, record.cornerD) ||
        !Intersect(innerA, record.legB, record.cornerB) ||
        !Intersect(innerB, record.legA, record.cornerA))
        return kFourthCornerFailed;
    return kContinue;
}

int ScaleWidths(RECOGNITION& record) {
    // Widths were measured along the timing edges; the finder edges opposite them are
    // longer or shorter in proportion under perspective.
    const double spanTimingA = AxisSpan(record.cornerB, record.cornerD, record.timingA);
    const double spanTimingB = AxisSpan(record.cornerA, record.cornerD, record.timingB);
    if (!(spanTimingA >= kMinEdgeSpan && spanTimingB >= kMinEdgeSpan))
        return kGridFailed;
    const double scaleA = AxisSpan(record.cornerC, record.cornerA, record.legA) / spanTimingA;
    const double scaleB = AxisSpan(record.cornerC, record.cornerB, record.legB) / spanTimingB;
    record.scaledWidthsA = Scaled(record.widthsA, scaleA);
    record.scaledWidthsB = Scaled(record.widthsB, scaleB);

    const C_POINTd outline[4] = {record.cornerB, record.cornerD, record.cornerA, record.cornerC};
    for (int i = 0; i < 4; ++i)
        record.corners[i] = lisomat::PointDI(outline[i]);
    return kContinue;
}

} // namespace orlath
