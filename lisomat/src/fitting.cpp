// SPDX-License-Identifier: Apache-2.0
// Quadrilateral fitting on a traced contour: four rough corners from extreme points, a
// straight line per side chosen from eight samples, and the check of a single side.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "contour_work.h"
#include "lisomat.h"

namespace lisomat {

namespace {

constexpr double kMaxSideInclination = 0.39269908169872414; // pi / 8

double Distance(C_POINT a, C_POINT b) {
    return LengthLine(a.x, a.y, b.x, b.y);
}

bool SamePoint(C_POINT a, C_POINT b) {
    return a.x == b.x && a.y == b.y;
}

// The eight extreme points of a contour: leftmost, rightmost, topmost, bottommost, and the
// nearest to each corner of the search rectangle. Earlier points win ties.
void FindExtremes(const C_POINT* points, int count, const tagRECT& area, C_POINT extremes[8]) {
    const C_POINT anchors[4] = {
        {0, 0}, {area.right, 0}, {0, area.bottom}, {area.right, area.bottom}};
    double nearest[4];
    for (int k = 0; k < 8; ++k)
        extremes[k] = points[0];
    for (int k = 0; k < 4; ++k)
        nearest[k] = Distance(points[0], anchors[k]);
    for (int n = 1; n < count; ++n) {
        const C_POINT p = points[n];
        if (p.x < extremes[0].x)
            extremes[0] = p;
        if (p.x > extremes[1].x)
            extremes[1] = p;
        if (p.y < extremes[2].y)
            extremes[2] = p;
        if (p.y > extremes[3].y)
            extremes[3] = p;
        for (int k = 0; k < 4; ++k) {
            const double d = Distance(p, anchors[k]);
            if (d < nearest[k]) {
                nearest[k] = d;
                extremes[4 + k] = p;
            }
        }
    }
}

// Which side of line a point lies on: +1, -1, or 0 on the line.
int SideOf(const F_LINE& line, C_POINT p) {
    const double v = line.Type == 1 ? p.y - line.K * p.x : p.x - line.K * p.y;
    return v > line.B ? 1 : (v < line.B ? -1 : 0);
}

// Distance of a point from the line's raster, measured along the non-running coordinate.
double OffRaster(const F_LINE& line, C_POINT p) {
    if (line.Type == 1)
        return std::fabs(p.y - ((p.x + 0.5) * line.K + line.B));
    return std::fabs(p.x - ((p.y + 0.5) * line.K + line.B));
}

// Of eight evenly spaced samples of the list, the pair whose line passes through the most
// points of contour i (first candidate kept on equal scores).
F_LINE ChooseLineOfEight(CONTOUR& contour, const std::vector<C_POINT>& points, int i, int& score) {
    static constexpr int kPairs[8][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7},
                                         {0, 1}, {2, 3}, {4, 5}, {6, 7}};
    const int64_t m = static_cast<int64_t>(points.size());
    C_POINT samples[8];
    for (int k = 0; k < 8; ++k)
        samples[k] = points[static_cast<size_t>(k * m / 8)];
    F_LINE best{};
    score = -1;
    for (const auto& pair : kPairs) {
        const F_LINE candidate = MakeLine(samples[pair[0]], samples[pair[1]]);
        const int hits = contour.PointsInLine(candidate, i);
        if (hits > score) {
            score = hits;
            best = candidate;
        }
    }
    return best;
}

} // namespace

int CONTOUR::Return4DistantPoints(C_POINT& corners, int i) {
    int count = 0;
    const C_POINT* points = ContourWork::PointsOf(*this, i, count);
    if (count < 1)
        return 1;
    C_POINT e[8];
    FindExtremes(points, count, area, e);

    int a = -1, b = -1;
    double longest = -1;
    for (int u = 0; u < 8; ++u)
        for (int v = u + 1; v < 8; ++v) {
            if (SamePoint(e[u], e[v]))
                continue;
            const double d = Distance(e[u], e[v]);
            if (d > longest) {
                longest = d;
                a = u;
                b = v;
            }
        }
    if (a < 0)
        return 1;

    const F_LINE diagonal = MakeLine(e[b], e[a]);
    int chosen[2] = {-1, -1};
    double farthest[2] = {0, 0};
    for (int k = 0; k < 8; ++k) {
        if (k == a || k == b)
            continue;
        const int side = SideOf(diagonal, e[k]);
        if (side == 0)
            continue;
        const int s = side > 0 ? 0 : 1;
        const double sum = Distance(e[k], e[a]) + Distance(e[k], e[b]);
        if (sum > farthest[s]) {
            farthest[s] = sum;
            chosen[s] = k;
        }
    }
    if (chosen[0] < 0 || chosen[1] < 0)
        return 2;
    C_POINT* out = &corners;
    out[0] = e[a];
    out[1] = e[b];
    out[2] = e[chosen[0]];
    out[3] = e[chosen[1]];
    return 0;
}

namespace {

// Fits the side from `from` to `to`: the contour points in a band along the side, then the
// best line of eight samples of them. Returns 0, 1 (side too short) or 2 (too few points).
int FitRombSide(CONTOUR& contour, const C_POINT* points, int count, C_POINT from, C_POINT to, int i,
                F_LINE& fitted) {
    const F_LINE side = MakeLine(from, to);
    const int xMin = std::min(from.x, to.x), xMax = std::max(from.x, to.x);
    const int yMin = std::min(from.y, to.y), yMax = std::max(from.y, to.y);
    const bool shortX = xMax - xMin < 8, shortY = yMax - yMin < 8;
    if (shortX && shortY)
        return 1;
    int bx0 = xMin, bx1 = xMax, by0 = yMin, by1 = yMax;
    if (side.Type == 1) {
        bx0 += 2, bx1 -= 2;
        if (shortY)
            by0 -= 2, by1 += 2;
    } else {
        by0 += 2, by1 -= 2;
        if (shortX)
            bx0 -= 2, bx1 += 2;
    }
    std::vector<C_POINT> band;
    for (int k = 0; k < count; ++k) {
        const C_POINT p = points[k];
        if (p.x >= bx0 && p.x <= bx1 && p.y >= by0 && p.y <= by1)
            band.push_back(p);
    }
    if (band.size() < 8)
        return 2;
    int score = 0;
    fitted = ChooseLineOfEight(contour, band, i, score);
    return 0;
}

} // namespace

int CONTOUR::Accuracy4RombPoints(C_POINT& corners, C_POINTd& cornersD, F_LINE& lines, int i) {
    static constexpr int kSides[4][2] = {{0, 2}, {0, 3}, {1, 2}, {1, 3}};
    // Corner k is where these two side lines meet.
    static constexpr int kMeet[4][2] = {{0, 1}, {2, 3}, {0, 2}, {1, 3}};
    C_POINT* in = &corners;
    C_POINTd* outD = &cornersD;
    F_LINE* sideLines = &lines;
    int count = 0;
    const C_POINT* points = ContourWork::PointsOf(*this, i, count);
    for (int s = 0; s < 4; ++s) {
        const int status =
            FitRombSide(*this, points, count, in[kSides[s][0]], in[kSides[s][1]], i, sideLines[s]);
        if (status != 0)
            return status;
    }
    for (int k = 0; k < 4; ++k) {
        double x = 0, y = 0;
        // Parallel neighbouring sides have no corner: the rough corner stands.
        if (Intersection(sideLines[kMeet[k][0]], sideLines[kMeet[k][1]], &x, &y) != 0 ||
            !std::isfinite(x) || !std::isfinite(y))
            outD[k] = PointID(in[k]);
        else
            outD[k] = C_POINTd{x, y};
    }
    for (int k = 0; k < 4; ++k)
        in[k] = C_POINT{round(outD[k].x), round(outD[k].y)};
    return 0;
}

namespace {

// The path form: how far apart the two ends lie along the contour compared with their
// distance in the plane.
int MeasureAlongContour(const C_POINT* points, int count, const C_POINT ends[2], C_POINTd endsD[2],
                        F_LINE& line, int& pointCount, double& spread) {
    int index[2] = {-1, -1};
    for (int e = 0; e < 2; ++e)
        for (int k = 0; k < count && index[e] < 0; ++k)
            if (points[k].x == ends[e].x || points[k].y == ends[e].y)
                index[e] = k;
    if (index[0] < 0 || index[1] < 0)
        return 6;
    const int d = std::min(index[0], index[1]), c = std::max(index[0], index[1]);
    const int span = std::min(c - d, count + d - c);
    const int m = std::max(std::abs(ends[0].y - ends[1].y), std::abs(ends[0].x - ends[1].x));
    if (span < m)
        return 11;
    if (span > 1.5 * m)
        return 12;
    pointCount = span;
    spread = m > 0 ? static_cast<double>(span) / m : 0.0;
    endsD[0] = PointID(ends[0]);
    endsD[1] = PointID(ends[1]);
    line = MakeLine(ends[0], ends[1]);
    return 0;
}

} // namespace

int CONTOUR::AccuracyLine(C_POINT& ends, C_POINTd& endsD, F_LINE& line, int i, int& count,
                          double& spread, unsigned long flags) {
    const C_POINT* e = &ends;
    C_POINTd* eD = &endsD;
    int total = 0;
    const C_POINT* points = ContourWork::PointsOf(*this, i, total);
    if (flags & 2u)
        return MeasureAlongContour(points, total, e, eD, line, count, spread);

    const F_LINE side = MakeLine(e[0], e[1]);
    const double len = Distance(e[0], e[1]);
    std::vector<C_POINT> band;
    for (int k = 0; k < total; ++k)
        if (RToLine(side, points[k].x, points[k].y) < 5)
            band.push_back(points[k]);
    if (band.size() < 8)
        return 2;
    if (static_cast<double>(band.size()) < len * 0.5)
        return 5;

    int score = 0;
    const F_LINE best = ChooseLineOfEight(*this, band, i, score);
    if (score < len * 0.1)
        return 3;
    if (FoundInclination(side, best) > kMaxSideInclination)
        return 4;

    // How evenly the band covers the side: counts per unit of distance from the first end.
    // len is at most twice the band size here, so the histogram stays small.
    const int n = static_cast<int>(std::trunc(len));
    std::vector<int> histogram(static_cast<size_t>(n) + 1, 0);
    for (const C_POINT& p : band) {
        const double along = std::trunc(Distance(p, e[0]));
        if (along <= n)
            ++histogram[static_cast<size_t>(along)];
    }
    spread = D_e(n + 1, histogram.data(), M_e(n + 1, histogram.data()));
    line = best;

    eD[0] = PointID(e[0]);
    eD[1] = PointID(e[1]);
    double far0 = -1, far1 = -1;
    for (int k = 0; k < total; ++k) {
        const C_POINT p = points[k];
        if (!(OffRaster(best, p) <= 2))
            continue;
        const double fromFirst = Distance(p, e[0]), fromSecond = Distance(p, e[1]);
        if (fromFirst > far1) {
            far1 = fromFirst;
            eD[1] = PointID(p);
        }
        if (fromSecond > far0) {
            far0 = fromSecond;
            eD[0] = PointID(p);
        }
    }
    count = static_cast<int>(band.size());
    return 0;
}

} // namespace lisomat
