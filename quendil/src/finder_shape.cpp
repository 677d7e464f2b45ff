// SPDX-License-Identifier: Apache-2.0
// The L-shaped finder: the diagonal of the traced border, the two far points beside it, the
// straightness of the four sides, the L classification and the orientation of its legs.
#include <cmath>
#include <cstdio>

#include "code_search.h"

namespace quendil {

namespace {

constexpr double kTwoPi = 6.283185307166;
constexpr double kPi = 3.14159265358979323846;

double Distance(const CODE_SEARCH& s, int i, int j) {
    return std::hypot(double(s.PointX[i] - s.PointX[j]), double(s.PointY[i] - s.PointY[j]));
}

F_LINE LineOfPoints(const CODE_SEARCH& s, int i, int j) {
    return LineThrough(s.PointX[i], s.PointY[i], s.PointX[j], s.PointY[j]);
}

// The most distant pair of extreme points with different coordinates; false when none.
bool FindDiagonal(const CODE_SEARCH& s, int* a, int* b) {
    double best = -1;
    for (int i = 0; i < kExtremeCount; ++i) {
        for (int j = i + 1; j < kExtremeCount; ++j) {
            if (s.PointX[i] == s.PointX[j] && s.PointY[i] == s.PointY[j])
                continue;
            const double d = Distance(s, i, j);
            if (d > best) {
                best = d;
                *a = i;
                *b = j;
            }
        }
    }
    return best >= 0;
}

// The far points on each side of the diagonal A-B; false when one side holds none.
bool FindSidePoints(const CODE_SEARCH& s, int a, int b, int* p1, int* p2) {
    const F_LINE diagonal = LineOfPoints(s, a, b);
    double best1 = -1, best2 = -1;
    *p1 = *p2 = -1;
    for (int p = 0; p < kExtremeCount; ++p) {
        if (p == a || p == b)
            continue;
        const double side = diagonal.Type == 1 ? s.PointY[p] - diagonal.K * s.PointX[p]
                                               : s.PointX[p] - diagonal.K * s.PointY[p];
        const double sum = Distance(s, p, a) + Distance(s, p, b);
        if (side > diagonal.B && sum > best1) {
            best1 = sum;
            *p1 = p;
        } else if (side < diagonal.B && sum > best2) {
            best2 = sum;
            *p2 = p;
        }
    }
    return *p1 >= 0 && *p2 >= 0;
}

void LogSides(const CODE_SEARCH& s, int a, int b, int p1, double d2, double d3) {
    if (s.LogFlag != 1)
        return;
    char line[256];
    std::snprintf(line, sizeof line,
                  "%d:x=%d:y=%d,%d:x=%d:y=%d,%d:x=%d:y=%d,ll=%d:a1=%5.3f:a2=%5.3f", a, s.PointX[a],
                  s.PointY[a], b, s.PointX[b], s.PointY[b], p1, s.PointX[p1], s.PointY[p1],
                  s.PixelCount, d2, d3);
    WriteLog(s, line);
}

// Three straight sides of which one is tiny beside the others: the tiny one does not count.
void DiscardTinyStraightSide(const CODE_SEARCH& s, double d[4], const int ends[4][2]) {
    int straight = 0, shortest = -1;
    double lengths[4];
    for (int k = 0; k < 4; ++k) {
        lengths[k] = Distance(s, ends[k][0], ends[k][1]);
        if (d[k] < kStraightLimit) {
            ++straight;
            if (shortest < 0 || lengths[k] < lengths[shortest])
                shortest = k;
        }
    }
    if (straight != 3)
        return;
    for (int k = 0; k < 4; ++k)
        if (k != shortest && d[k] < kStraightLimit && lengths[k] < 20 * lengths[shortest])
            return;
    d[shortest] = kNotStraight;
}

double Angle(const CODE_SEARCH& s, int e) {
    const double vx = s.PointX[e] - s.PointX[s.C];
    const double vy = s.PointY[e] - s.PointY[s.C];
    const double theta = std::acos(vx / std::hypot(vx, vy));
    return vy > 0 ? kTwoPi - theta : theta;
}

// Columns run along C->F and rows along C->O; an upright symbol (bottom row first) gets C at
// its lower left, F at its lower right and O at its upper left.
void OrientLegs(CODE_SEARCH& s) {
    double turn = std::fmod(Angle(s, s.O) - Angle(s, s.F), kTwoPi);
    if (turn < 0)
        turn += kTwoPi;
    if (turn > 0 && turn < kPi) {
        const int f = s.F;
        s.F = s.O;
        s.O = f;
    }
}

} // namespace

double SideAccuracy(const CODE_SEARCH& s, int i, int j) {
    if (i == j || (s.PointX[i] == s.PointX[j] && s.PointY[i] == s.PointY[j]))
        return kNotStraight;
    const F_LINE line = LineOfPoints(s, i, j);
    const bool alongX = line.Type == 1;
    const int t0 = alongX ? s.PointX[i] : s.PointY[i];
    const int t1 = alongX ? s.PointX[j] : s.PointY[j];
    const int from = t0 < t1 ? t0 : t1, to = t0 < t1 ? t1 : t0;
    const double norm = std::sqrt(line.K * line.K + 1);
    double sum = 0;
    for (int t = from; t <= to; ++t) {
        const double v = LineValue(line, t);
        const int base = static_cast<int>(v);
        bool found = false;
        for (int k = 0; k <= 12 && !found; ++k) {
            const int offset = k == 0 ? 0 : (k % 2 == 1 ? -(k + 1) / 2 : k / 2);
            const int px = alongX ? t : base + offset, py = alongX ? base + offset : t;
            if (Inside(s.Work, px, py) && PixelAt(s.Work, px, py)[0] == kTracedMark) {
                sum += std::fabs(base + offset - v) / norm;
                found = true;
            }
        }
        if (!found)
            return kNotStraight;
    }
    return sum / (to - from + 1);
}

bool ClassifyFinder(CODE_SEARCH& s) {
    int a = 0, b = 0, p1 = 0, p2 = 0;
    if (!FindDiagonal(s, &a, &b) || !FindSidePoints(s, a, b, &p1, &p2))
        return false;
    const int ends[4][2] = {{a, p1}, {a, p2}, {b, p2}, {b, p1}};
    double d[4];
    for (int k = 0; k < 4; ++k)
        d[k] = SideAccuracy(s, ends[k][0], ends[k][1]);
    LogSides(s, a, b, p1, d[1], d[2]);
    DiscardTinyStraightSide(s, d, ends);

    auto straight = [&](int k) { return d[k] < kStraightLimit; };
    auto bent = [&](int k) { return d[k] > kStraightLimit; };
    // Straight pair, bent pair, then C, F, O.
    const int cases[4][7] = {{0, 1, 2, 3, a, p1, p2},
                             {1, 2, 0, 3, p2, a, b},
                             {2, 3, 0, 1, b, p2, p1},
                             {0, 3, 1, 2, p1, b, a}};
    for (const auto& c : cases) {
        if (straight(c[0]) && straight(c[1]) && bent(c[2]) && bent(c[3])) {
            s.C = c[4];
            s.F = c[5];
            s.O = c[6];
            LogSides(s, a, b, p1, d[1], d[2]);
            OrientLegs(s);
            return true;
        }
    }
    return false;
}

} // namespace quendil
