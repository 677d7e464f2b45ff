// SPDX-License-Identifier: Apache-2.0
// The timing edges: a ray from the far end of one finder leg is swept through up to 35 degrees
// until it crosses the alternating modules of the opposite timing edge.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "code_search.h"

namespace quendil {

namespace {

constexpr double kSweepLimit = 0.6108652381966944;    // 35 degrees
constexpr double kSweepStep = 0.00017453292519905558; // 0.01 degree
// 3500 steps of 0.01 degree cover the 35 degrees. The sweep includes both ends, which makes up to
// 3501 rays.
constexpr int kSweepSteps = 3500;
constexpr double kDegrees = 57.29577951320621;

struct RayMeasures {
    int runCount = 0;
    double spread = 0;
    double balance = 0;
    double last = 0;
    int lightSum = 0;
    int darkSum = 0;
};

// Judges the runs that WalkRuns left in s, so it must be called before the next walk replaces
// them. samples is that walk's return value. Measures that cannot be formed stay 0.
RayMeasures MeasureRuns(const CODE_SEARCH& s, int samples) {
    RayMeasures m;
    const int n = s.RunCount;
    m.runCount = n;
    if (n > 2) {
        int longest = 0, shortest = 0;
        bool any = false;
        // The first two runs and the last are left out, as they may be cut short or belong to the
        // border. With 9 runs, indices 2 to 7 count, and lengths between 8 and 10 give a spread of
        // (10 - 8) / 10 = 0.2.
        for (int i = 2; i <= n - 2; ++i) {
            const int len = s.RunLength[i];
            longest = any && longest > len ? longest : len;
            shortest = any && shortest < len ? shortest : len;
            any = true;
        }
        if (any && longest > 0)
            m.spread = double(longest - shortest) / longest;
    }
    // r is the largest even number below n, 8 for both 9 and 10 runs. Since colours alternate,
    // equally many dark and light runs are summed and the last run is left out. For n = 0 the
    // division truncates to 0 and the loop is skipped.
    const int r = (n - 1) / 2 * 2;
    for (int i = 0; i < r; ++i)
        (s.RunColor[i] == 1 ? m.darkSum : m.lightSum) += s.RunLength[i];
    if (m.lightSum + m.darkSum > 0)
        m.balance = std::fabs(double(m.lightSum - m.darkSum)) / (m.lightSum + m.darkSum);
    if (n > 0 && samples > 0)
        m.last = double(s.RunLength[n - 1]) / samples;
    return m;
}

// The ray through the pivot at angle phi, in the finder line's type, or in the other type when
// it is steeper than 45 degrees against it.
F_LINE RayAt(const F_LINE& finder, double phi, double px, double py) {
    F_LINE ray{};
    ray.Type = finder.Type;
    ray.K = std::tan(phi);
    ray.B = finder.Type == 1 ? py - ray.K * px : px - ray.K * py;
    // Solving for the other coordinate keeps the slope at most 1 in size, so a walk moves one
    // pixel per step without gaps. For example, y = 2x + 10 becomes x = 0.5y - 5.
    if (std::fabs(ray.K) > 1) {
        const double k = ray.K;
        ray.Type = finder.Type == 1 ? 2 : 1;
        ray.K = 1 / k;
        ray.B = -ray.B / k;
    }
    return ray;
}

// +1 when the sweep turns towards alpha + 35 degrees, -1 otherwise.
int SweepDirection(const CODE_SEARCH& s, const F_LINE& finder, int pivot, int end, double length) {
    // Lays the finder leg's length off from the pivot at both extreme angles and compares how far
    // each tip lies from end. The nearer one gives the direction, and a tie gives -1. sign makes
    // the tip point the way the leg runs, because the angle of a line alone does not tell its two
    // directions apart.
    const double alpha = std::atan(finder.K);
    const bool alongX = finder.Type == 1;
    const double sign = alongX ? (s.PointX[end] > s.PointX[s.C] ? 1 : -1)
                               : (s.PointY[end] > s.PointY[s.C] ? 1 : -1);
    double distance[2];
    for (int k = 0; k < 2; ++k) {
        const double phi = alpha + (k == 0 ? kSweepLimit : -kSweepLimit);
        const double run = sign * length * std::cos(phi), rise = sign * length * std::sin(phi);
        const double x = s.PointX[pivot] + (alongX ? run : rise);
        const double y = s.PointY[pivot] + (alongX ? rise : run);
        distance[k] = std::hypot(x - s.PointX[end], y - s.PointY[end]);
    }
    return distance[0] < distance[1] ? 1 : -1;
}

void LogRay(CODE_SEARCH& s, const F_LINE& ray, int pivot, double phi, int step,
            const RayMeasures& m) {
    if (s.LogFlag != 1)
        return;
    char line[128];
    std::snprintf(line, sizeof line, "%5.3f--%d", ray.K, ray.Type);
    WriteLog(s, line);
    if (ray.Type == 1) {
        std::snprintf(line, sizeof line, "%d--%d--%d--%d--%d--%d:", s.C, pivot, s.PointY[s.C],
                      s.PointY[pivot], s.PointX[s.C], s.PointX[pivot]);
        WriteLog(s, line);
    }
    int used =
        std::snprintf(s.LogLine, kLogLineSize, "%5.3f--%d--%d--%5.3f--%d--%d:", phi * kDegrees,
                      step, m.runCount, m.spread, m.lightSum, m.darkSum);
    // snprintf returns the length it would have needed, so used can pass kLogLineSize. The loop
    // test then stops before the remaining size turns negative, and the line is simply cut off.
    for (int i = 0; i < s.RunCount && used > 0 && used < kLogLineSize; ++i)
        used += std::snprintf(s.LogLine + used, kLogLineSize - used, "%d(%d),", s.RunLength[i],
                              s.RunColor[i]);
    WriteLog(s, s.LogLine);
}

} // namespace

// Shifts the line off the pivot without changing its slope. The start lies one row (type 1) or one
// column (type 2) from the pivot, so the walk does not begin on the pivot itself.
F_LINE MoveThroughStart(const CODE_SEARCH& s, F_LINE line, int pivot, int* startX, int* startY) {
    const int px = s.PointX[pivot], py = s.PointY[pivot];
    const int cx = s.PointX[s.C], cy = s.PointY[s.C];
    if (line.Type == 1) {
        *startY = cy > py ? py + 1 : py - 1;
        *startX = cy == py ? px : px + (cx - px) / (cy - py);
        // Start (100, 51) with K = 0.1 gives B = 51 - 10 = 41, so the line passes exactly through
        // the start pixel.
        line.B = *startY - line.K * *startX;
    } else {
        *startX = cx > px ? px + 1 : px - 1;
        *startY = cx == px ? py : py + (cy - py) / (cx - px);
        line.B = *startX - line.K * *startY;
    }
    return line;
}

// Samples the line pixel by pixel and stores runs of equal colour in s, replacing those of the
// previous walk. It ends at the picture's edge, beyond maxDistance from the first sample, or when
// the run table is full. A start outside the picture gives 0 samples and no runs.
int WalkRuns(CODE_SEARCH& s, const F_LINE& line, int startX, int startY, int end,
             double maxDistance) {
    const bool alongX = line.Type == 1;
    const int c = alongX ? s.PointX[s.C] : s.PointY[s.C];
    const int e = alongX ? s.PointX[end] : s.PointY[end];
    // The walk goes the same way along the axis as the finder leg does towards end.
    const int step = c < e ? 1 : -1;
    const double maxSquared = maxDistance * maxDistance;
    s.RunCount = 0;
    s.SampleCount = 0;
    int samples = 0;
    for (int t = alongX ? startX : startY;; t += step) {
        const int v = RoundHalfDown(LineValue(line, t));
        const int x = alongX ? t : v, y = alongX ? v : t;
        if (!Inside(s.Work, x, y))
            break;
        // The first sample is measured against itself, because SampleX[0] and SampleY[0] still
        // hold values of an earlier walk.
        const double dx = x - (samples == 0 ? x : s.SampleX[0]);
        const double dy = y - (samples == 0 ? y : s.SampleY[0]);
        if (dx * dx + dy * dy > maxSquared)
            break;
        const int colour = IsDarkSample(s.Work, x, y) ? 1 : 0;
        if (s.RunCount > 0 && s.RunColor[s.RunCount - 1] == colour) {
            ++s.RunLength[s.RunCount - 1];
        } else {
            if (s.RunCount == kRunCapacity)
                break; // no ray of a real symbol holds this many runs
            s.RunColor[s.RunCount] = colour;
            s.RunLength[s.RunCount] = 1;
            ++s.RunCount;
        }
        // Samples beyond the capacity are not stored but still counted, so the return value can
        // exceed SampleCount and always matches the sum of the run lengths.
        if (s.SampleCount < kSampleCapacity) {
            s.SampleX[s.SampleCount] = x;
            s.SampleY[s.SampleCount] = y;
            ++s.SampleCount;
        }
        ++samples;
    }
    return samples;
}

// Tries rays from the pivot, starting parallel to the finder line, and returns the best one that
// looks like a timing edge. Afterwards the runs and samples in s belong to the last ray walked,
// which need not be the one returned.
F_LINE FindTimingLine(CODE_SEARCH& s, const F_LINE& finderLine, int pivot, int end) {
    const double length =
        std::hypot(double(s.PointX[end] - s.PointX[s.C]), double(s.PointY[end] - s.PointY[s.C]));
    const double alpha = std::atan(finderLine.K);
    const int direction = SweepDirection(s, finderLine, pivot, end, length);
    TIMING_CANDIDATE candidates[kMaxTimingCandidates];
    int accepted = 0;
    for (int step = 0; step <= kSweepSteps && accepted < kMaxTimingCandidates; ++step) {
        // The angle is computed afresh from the step number, so rounding errors do not add up over
        // the sweep.
        const double phi = alpha + direction * step * kSweepStep;
        int sx = 0, sy = 0;
        const F_LINE ray = MoveThroughStart(
            s, RayAt(finderLine, phi, s.PointX[pivot], s.PointY[pivot]), pivot, &sx, &sy);
        const int samples = WalkRuns(s, ray, sx, sy, end, length);
        const RayMeasures m = MeasureRuns(s, samples);
        LogRay(s, ray, pivot, phi, step, m);
        // Accepts rays with fairly even runs, at least 9 of them, and a last run under 35 percent
        // of all samples, since a long last run means the ray has left the pattern. The sweep ends
        // early once the candidate table is full.
        if (m.spread < 0.6 && m.runCount >= 9 && m.last < 0.35)
            candidates[accepted++] = {ray, m.spread, m.balance, m.last};
    }
    if (accepted == 0) {
        F_LINE none{};
        // Callers must check Kind before using the line, as its other fields are all zero.
        none.Kind = kNoEdge;
        return none;
    }
    int best = 0;
    for (int c = 1; c < accepted; ++c) {
        const TIMING_CANDIDATE& a = candidates[c];
        const TIMING_CANDIDATE& b = candidates[best];
        // A later candidate must be clearly better to replace the current best. Against spread
        // 0.30, balance 0.20 and last 0.10, a ray with 0.29 and 0.18 wins (0.2929 < 0.30 and 0.198
        // < 0.20). A last of 0.09 wins on its own (0.099 < 0.10), even with a worse spread.
        if ((a.Spread * 1.01 < b.Spread && a.Balance * 1.1 < b.Balance) || a.Last * 1.1 < b.Last)
            best = c;
    }
    return candidates[best].Ray;
}

} // namespace quendil
