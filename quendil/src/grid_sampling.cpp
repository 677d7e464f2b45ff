// SPDX-License-Identifier: Apache-2.0
// The module grid: modules counted along the two timing edges, one boundary line between every
// two neighbouring columns and rows, and one dark/light decision per module.
#include <cmath>
#include <cstdio>

#include "code_search.h"

namespace quendil {

namespace {

struct EdgePoint {
    double x, y;
};

EdgePoint PointOf(const CODE_SEARCH& s, int i) {
    return {double(s.PointX[i]), double(s.PointY[i])};
}

void LogRuns(CODE_SEARCH& s) {
    if (s.LogFlag != 1)
        return;
    int used = std::snprintf(s.LogLine, kLogLineSize, "NEWW-%d:", s.RunCount);
    for (int i = 0; i < s.RunCount && used > 0 && used < kLogLineSize; ++i)
        used += std::snprintf(s.LogLine + used, kLogLineSize - used, "%d(%d),", s.RunLength[i],
                              s.RunColor[i]);
    WriteLog(s, s.LogLine);
}

// One boundary line through the points at fraction p/total along the two opposite sides
// from -> fromEnd and to -> toEnd.
F_LINE BoundaryLine(EdgePoint from, EdgePoint fromEnd, EdgePoint to, EdgePoint toEnd, double p,
                    double total) {
    const double f = total != 0 ? p / total : 0;
    const double x1 = from.x + RoundHalfDown(f * (fromEnd.x - from.x));
    const double y1 = from.y + RoundHalfDown(f * (fromEnd.y - from.y));
    const double x2 = to.x + RoundHalfDown(f * (toEnd.x - to.x));
    const double y2 = to.y + RoundHalfDown(f * (toEnd.y - to.y));
    return LineThrough(x1, y1, x2, y2);
}

// Counts the modules of one timing edge and fills its boundary lines; -1 when too many.
int EdgeLines(CODE_SEARCH& s, const F_LINE& timing, int pivot, int end, EdgePoint oppositeEnd,
              F_LINE* lines, int* lineCount) {
    const EdgePoint d{s.CornerD.x, s.CornerD.y};
    CountRuns(s, timing, pivot, end, d.x, d.y);
    int positions[kGridSide];
    double total = 0;
    const int n = FitBoundaries(s, positions, &total);
    if (n < 0)
        return -1;
    const EdgePoint p = PointOf(s, pivot), c = PointOf(s, s.C);
    for (int m = 0; m + 1 < n; ++m)
        lines[m] = BoundaryLine(p, d, c, oppositeEnd, positions[m], total);
    *lineCount = n > 0 ? n - 1 : 0;
    return n;
}

// The other coordinate of `line` where `reference`'s running coordinate is t; false when the
// line runs along that coordinate and has no single value there.
bool ValueAtReference(const F_LINE& reference, const F_LINE& line, double t, double* value) {
    if (line.Type == reference.Type) {
        *value = LineValue(line, t);
        return true;
    }
    if (line.K == 0)
        return false;
    *value = (t - line.B) / line.K;
    return true;
}

// True when (x, y) does not lie beyond both lines of the pair on the same side.
bool BetweenLines(const F_LINE& a, const F_LINE& b, int x, int y) {
    const double t = a.Type == 1 ? x : y;
    const double other = a.Type == 1 ? y : x;
    double vb = 0;
    if (!ValueAtReference(a, b, t, &vb))
        return true;
    const double va = LineValue(a, t);
    return !((other > va && other > vb) || (other < va && other < vb));
}

void NarrowRange(int* low, int* high) {
    if (*high - *low >= 5) {
        const int shift = (*high - *low - 4) / 2;
        *low += shift;
        *high -= shift;
    }
}

} // namespace

// Module boundaries along one timing edge: the run lengths smoothed by a least-squares line,
// scaled to the measured total, accumulated and rounded. Returns the module count, or -1 when
// the edge holds more modules than the grid takes.
int FitBoundaries(const CODE_SEARCH& s, int positions[kGridSide], double* total) {
    int first = 0;
    if (s.RunCount > 0 && s.RunColor[0] == 0 && s.RunLength[0] <= 2)
        first = 1; // a sliver of quiet zone before the first module
    const int n = s.RunCount - first;
    if (n > kGridSide)
        return -1;
    double sumI = 0, sumL = 0, sumII = 0, sumIL = 0;
    for (int i = 0; i < n; ++i) {
        const double len = s.RunLength[first + i];
        sumI += i;
        sumL += len;
        sumII += double(i) * i;
        sumIL += i * len;
    }
    *total = sumL;
    const double denominator = n * sumII - sumI * sumI;
    const double slope = denominator != 0 ? (n * sumIL - sumI * sumL) / denominator : 0;
    const double intercept = n > 0 ? (sumL - slope * sumI) / n : 0;
    const double fittedTotal = n * intercept + slope * sumI;
    const double scale = fittedTotal != 0 ? sumL / fittedTotal : 0;
    double cumulative = 0;
    for (int m = 0; m + 1 < n; ++m) {
        cumulative += (intercept + slope * m) * scale;
        positions[m] = RoundHalfDown(cumulative);
    }
    return n;
}

void CountRuns(CODE_SEARCH& s, const F_LINE& line, int pivot, int end, double targetX,
               double targetY) {
    int sx = 0, sy = 0;
    const F_LINE moved = MoveThroughStart(s, line, pivot, &sx, &sy);
    const double reach = std::hypot(s.PointX[pivot] - targetX, s.PointY[pivot] - targetY);
    WalkRuns(s, moved, sx, sy, end, reach);
    LogRuns(s);
}

int CellValue(const IMG& work, const F_LINE& l1, const F_LINE& l2, const F_LINE& l3,
              const F_LINE& l4) {
    const F_LINE* ring[5] = {&l1, &l2, &l3, &l4, &l1};
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (int k = 0; k < 4; ++k) {
        double x = 0, y = 0;
        if (CrossLines(*ring[k], *ring[k + 1], &x, &y) != 0)
            return -1;
        const int rx = RoundHalfDown(x), ry = RoundHalfDown(y);
        x0 = k == 0 || rx < x0 ? rx : x0;
        x1 = k == 0 || rx > x1 ? rx : x1;
        y0 = k == 0 || ry < y0 ? ry : y0;
        y1 = k == 0 || ry > y1 ? ry : y1;
    }
    NarrowRange(&x0, &x1);
    NarrowRange(&y0, &y1);
    int dark = 0, white = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (!Inside(work, x, y) || !BetweenLines(l1, l3, x, y) || !BetweenLines(l2, l4, x, y))
                continue;
            const unsigned char* p = PixelAt(work, x, y);
            if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                ++white;
            else if (!(p[0] == 0 && p[1] == 0 && p[2] == 255))
                ++dark;
        }
    }
    // dark against 1.2 x white, in integers
    if (5 * dark > 6 * white)
        return 1;
    if (5 * dark < 6 * white)
        return 0;
    return -1;
}

bool BuildGrid(CODE_SEARCH& s) {
    const EdgePoint f = PointOf(s, s.F), o = PointOf(s, s.O);
    const int columns = EdgeLines(s, s.TimingTop, s.O, s.F, f, s.ColumnLines, &s.ColumnLineCount);
    if (columns < 0)
        return false;
    const int rows = EdgeLines(s, s.TimingRight, s.F, s.O, o, s.RowLines, &s.RowLineCount);
    if (rows < 0)
        return false;
    const F_LINE bottom = LineThrough(s.PointX[s.C], s.PointY[s.C], f.x, f.y);
    const F_LINE left = LineThrough(s.PointX[s.C], s.PointY[s.C], o.x, o.y);
    const int lastRow = rows - 1, lastColumn = columns - 1;
    for (int r = 0; r < rows; ++r) {
        const F_LINE& top = r == 0 ? s.TimingTop : s.RowLines[lastRow - r];
        const F_LINE& low = r == lastRow ? bottom : s.RowLines[lastRow - 1 - r];
        for (int col = 0; col < columns; ++col) {
            const F_LINE& l = col == 0 ? left : s.ColumnLines[col - 1];
            const F_LINE& rgt = col == lastColumn ? s.TimingRight : s.ColumnLines[col];
            s.Grid[r * kGridSide + col] = CellValue(s.Work, top, l, low, rgt);
        }
    }
    s.GridColumns = columns;
    s.GridRows = rows;
    return true;
}

} // namespace quendil
