// SPDX-License-Identifier: Apache-2.0
// The symbol's outline: the largest traced border, its four distant points and which of the
// sides between them are the straight, solid legs of the finder L.
#include <algorithm>
#include <cmath>

#include "recognition.h"

namespace orlath {
namespace {

using lisomat::C_POINT;
using lisomat::C_POINTd;

constexpr unsigned char kBorderMark = 128;
constexpr unsigned long kWithNesting = 1;
constexpr int kOuterBorder = 1;
constexpr int kMinOutlinePoints = 81;
constexpr int kMinOutlineExtent = 20;     // pixels, across and down
constexpr double kElongationLimit = 1.1;  // detour through a side point over the diagonal
constexpr double kMinStraightShare = 0.2; // side length over the diagonal
constexpr double kMaxEndShift = 10;       // pixels a refined side end may move

// The candidate sides between the distant points, in the order they are examined.
constexpr int kSideEnds[4][2] = {{0, 2}, {0, 3}, {1, 2}, {1, 3}};

double Distance(C_POINT a, C_POINT b) {
    return lisomat::LengthLine(a.x, a.y, b.x, b.y);
}
double Distance(C_POINTd a, C_POINTd b) {
    return lisomat::LengthLine(a.x, a.y, b.x, b.y);
}

} // namespace

int TraceOutline(RECOGNITION& record) {
    const lisomat::tagRECT& r = record.searchRect;
    if (r.right <= r.left || r.bottom <= r.top)
        return kNoContour;
    lisomat::AllocationBordersRect(record.picture, r.left, r.top, r.right, r.bottom, kOuterBorder);
    lisomat::CONTOUR& contours = *record.contours;
    contours.Find(record.picture, r, kBorderMark, kWithNesting);

    // The first contour with the most points wins; a later one must have strictly more.
    int best = -1;
    int bestPoints = kMinOutlinePoints - 1;
    const int total = contours.ReturnAllContours();
    for (int i = 0; i < total; ++i) {
        const int points = contours.AllPoints(i);
        if (points > bestPoints) {
            best = i;
            bestPoints = points;
        }
    }
    if (best < 0)
        return kNoContour;
    record.outline = best;
    return kContinue;
}

int CheckOutlineSize(RECOGNITION& record) {
    const lisomat::tagRECT box = record.contours->ReturnRectContour(record.outline);
    if (box.bottom - box.top < kMinOutlineExtent || box.right - box.left < kMinOutlineExtent)
        return kAreaTooSmall;
    return kContinue;
}

int FindDistantPoints(RECOGNITION& record) {
    C_POINT* p = record.distant;
    if (record.contours->Return4DistantPoints(*p, record.outline) != 0)
        return kNoDistantPoints;
    // p0 and p1 end the longest diagonal. A thin bar has both other points close to it.
    const double e = Distance(p[0], p[1]);
    record.diagonal = e;
    const bool thinNearP2 = Distance(p[0], p[2]) + Distance(p[1], p[2]) < kElongationLimit * e;
    const bool thinNearP3 = Distance(p[0], p[3]) + Distance(p[1], p[3]) < kElongationLimit * e;
    if (thinNearP2 && thinNearP3)
        return kTooElongated;
    return kContinue;
}

int FitSides(RECOGNITION& record) {
    for (int s = 0; s < 4; ++s) {
        SideFit& side = record.sides[s];
        side.from = kSideEnds[s][0];
        side.to = kSideEnds[s][1];
        C_POINT ends[2] = {record.distant[side.from], record.distant[side.to]};
        C_POINTd refined[2];
        const int fit = record.contours->AccuracyLine(*ends, *refined, side.line, record.outline,
                                                      side.bandPoints, side.spread, 0);
        for (int k = 0; k < 2; ++k) {
            const C_POINTd start = lisomat::PointID(ends[k]);
            side.ends[k] =
                fit == 0 && Distance(refined[k], start) <= kMaxEndShift ? refined[k] : start;
        }
        side.straight =
            fit == 0 && Distance(ends[0], ends[1]) > kMinStraightShare * record.diagonal;
    }
    return kContinue;
}

bool PickCornerSides(const SideFit (&sides)[4], int& first, int& second) {
    bool keep[4];
    int count = 0;
    for (int s = 0; s < 4; ++s) {
        keep[s] = sides[s].straight;
        count += keep[s] ? 1 : 0;
    }
    // The solid finder legs are the evenly filled sides: drop the most uneven ones.
    for (; count > 2; --count) {
        int worst = -1;
        for (int s = 0; s < 4; ++s)
            if (keep[s] && (worst < 0 || sides[s].spread > sides[worst].spread))
                worst = s;
        keep[worst] = false;
    }
    if (count < 2)
        return false;
    first = -1;
    for (int s = 0; s < 4; ++s) {
        if (!keep[s])
            continue;
        if (first < 0)
            first = s;
        else
            second = s;
    }
    // Sides 0 and 3, and 1 and 2, share no distant point: they are opposite.
    return first + second != 3;
}

int ChooseFinderLegs(RECOGNITION& record) {
    int first = -1, second = -1;
    if (!PickCornerSides(record.sides, first, second))
        return kNoCorner;
    record.legSideA = first;
    record.legSideB = second;
    return kContinue;
}

} // namespace orlath
