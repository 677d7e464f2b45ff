// SPDX-License-Identifier: Apache-2.0
// Line direction refinement: a fan of rotations about a pivot, the runs read along a probe
// segment on each rotated line, and the line turned by the best-scoring rotation.
#include <algorithm>
#include <cmath>
#include <vector>

#include "lisomat.h"
#include "run_table.h"

namespace lisomat {

namespace {

constexpr double kNoRunsScore = 10000000; // a probe without enough runs to judge
constexpr int kMaxStepsFine = 100;        // steps per side of the two smoothing sweeps
constexpr int kMaxStepsAny = 1000000;     // beyond this 2n + 1 no longer fits an int

// Rotation i of 2n + 1: theta at i = 0, none at i = n, -theta at i = 2n.
double Rotation(int i, int n, double theta) {
    return i <= n ? theta - theta * i / n : -(i - n) * theta / n;
}

double StepScale(const F_LINE& line) {
    return 1 / std::sqrt(line.K * line.K + 1);
}

C_POINTd OnLine(const F_LINE& line, double run) {
    return line.Type == 1 ? C_POINTd{run, line.K * run + line.B}
                          : C_POINTd{line.K * run + line.B, run};
}

// Probe of half-length h centred on p's running coordinate.
void WalkCentred(const IMG& img, const F_LINE& line, C_POINTd p, double h) {
    const double centre = line.Type == 1 ? p.x : p.y;
    const double reach = h * StepScale(line);
    OnBlackWhite(img, OnLine(line, centre + reach), OnLine(line, centre - reach), line);
}

// Probe from a's running coordinate, d further towards b.
void WalkFrom(const IMG& img, const F_LINE& line, C_POINTd a, C_POINTd b, double d) {
    const double from = line.Type == 1 ? a.x : a.y;
    const double towards = line.Type == 1 ? b.x : b.y;
    const double dir = from < towards ? 1.0 : -1.0;
    OnBlackWhite(img, OnLine(line, from), OnLine(line, from + dir * d * StepScale(line)), line);
}

// The runs between a leading non-black run and the last run.
struct InnerRuns {
    int* lengths = nullptr;
    int count = 0;
};

InnerRuns Inner(RunTable& t) {
    const bool blackFirst = t.colour[1] == 1;
    InnerRuns runs;
    runs.lengths = t.Lengths(blackFirst ? 1 : 2);
    runs.count = std::max(t.count - (blackFirst ? 1 : 2), 0);
    return runs;
}

double Variance(int count, int* values) {
    return D_e(count, values, M_e(count, values));
}

double BlackTotal(const RunTable& t) {
    double sum = 0;
    for (int k = 1; k <= t.count; ++k)
        if (t.colour[static_cast<size_t>(k)] == 1)
            sum += t.length[static_cast<size_t>(k)];
    return sum;
}

// Sums of five neighbouring scores: window j covers scores j ... j + 4.
std::vector<double> Windows(const std::vector<double>& scores, int windows) {
    std::vector<double> sums(static_cast<size_t>(std::max(windows, 0)));
    for (int j = 0; j < windows; ++j)
        sums[j] = scores[j + 1] + scores[j] + scores[j + 2] + scores[j + 3] + scores[j + 4];
    return sums;
}

int FirstMin(const std::vector<double>& v) {
    return static_cast<int>(std::min_element(v.begin(), v.end()) - v.begin());
}

// With one step per side there is nothing to smooth: the best raw score, near ties going
// to the unturned line.
int BestOfThree(const std::vector<double>& scores) {
    int q = 1;
    for (int i = 0; i < 3; ++i)
        if (scores[i] < scores[q] - 0.001)
            q = i;
    return q;
}

} // namespace

F_LINE AccuracyLine(IMG img, F_LINE line, C_POINTd p, double theta, int n, double h) {
    if (n < 1 || n > kMaxStepsFine)
        return line;
    RunTable& t = ThreadRunTable();
    std::vector<double> scores(static_cast<size_t>(2 * n + 1));
    for (int i = 0; i <= 2 * n; ++i) {
        WalkCentred(img, TurnLine(line, Rotation(i, n, theta), p), p, h);
        scores[i] = t.count > 0 ? Variance(t.count, t.Lengths(1)) : kNoRunsScore;
    }
    if (n == 1)
        return TurnLine(line, Rotation(BestOfThree(scores), n, theta), p);

    const std::vector<double> s = Windows(scores, 2 * n - 3);
    int q = FirstMin(s);
    // A local peak next to the smallest window moves the choice onto its steeper side.
    for (int j = 0; j <= 2 * n - 6; ++j) {
        if (std::abs(j - (q - 1)) >= 3)
            continue;
        if (s[j] < s[j + 1] && s[j + 1] > s[j + 2]) {
            q = std::fabs(s[j + 2] - s[j + 1]) >= std::fabs(s[j + 1] - s[j]) ? j + 2 : j + 1;
            break;
        }
    }
    return TurnLine(line, Rotation(q + 2, n, theta), p);
}

F_LINE AccuracyLine2(IMG img, F_LINE line, C_POINTd a, C_POINTd b, double theta, double, int n) {
    if (n < 1 || n > kMaxStepsAny)
        return line;
    RunTable& t = ThreadRunTable();
    const double d = LengthLine(a.x, a.y, b.x, b.y);
    const int limit = n / 3;
    int phase = 0, bestIndex = n, bestRuns = 1;
    double bestQuality = 0;
    for (int i = 0; i <= 2 * n; ++i) {
        WalkFrom(img, i == n ? line : TurnLine(line, Rotation(i, n, theta), a), a, b, d);
        if (phase > 0 && ++phase >= limit)
            break;
        if (t.count <= 7 - t.colour[1])
            continue;
        const InnerRuns runs = Inner(t);
        const double v = Variance(runs.count, runs.lengths);
        double length = 0;
        for (int k = 0; k < runs.count; ++k)
            length += runs.lengths[k];
        if (!(v < 100) || !(length > 0.6 * d))
            continue;
        const int penalty = std::max(phase - limit / 10 - 1, 0);
        const double score = std::sqrt(v + penalty) / std::pow(runs.count, 1.7);
        const double bestScore = std::sqrt(bestQuality) / std::pow(bestRuns, 1.7);
        if (phase > 2 && !(score < bestScore))
            continue;
        bestIndex = i;
        bestQuality = v + penalty;
        bestRuns = runs.count;
        if (phase >= limit)
            break;
        if (phase == 0)
            phase = 1; // the first acceptance starts the count of further rotations
    }
    return bestIndex == n ? line : TurnLine(line, Rotation(bestIndex, n, theta), a);
}

F_LINE AccuracyLine1(IMG img, F_LINE line, C_POINTd a, C_POINTd b, double theta, int n) {
    if (n < 3 || n > kMaxStepsFine)
        return line; // fewer than five scores cannot be smoothed
    RunTable& t = ThreadRunTable();
    const int k = std::min(5, n);
    std::vector<double> scores(static_cast<size_t>(2 * n + 1));
    double head = 0, tail = 0;
    for (int i = 0; i <= 2 * n; ++i) {
        const F_LINE turned = TurnLine(line, Rotation(i, n, theta), a);
        const double d = turned.Type == 1 ? std::fabs(b.x - a.x) : std::fabs(b.y - a.y);
        WalkFrom(img, turned, a, b, d);
        if (t.count <= 6) {
            scores[i] = kNoRunsScore;
        } else {
            const InnerRuns runs = Inner(t);
            scores[i] = Variance(runs.count, runs.lengths);
        }
        if (i < k)
            head += BlackTotal(t);
        if (i >= 2 * n - k + 1)
            tail += BlackTotal(t);
    }
    const std::vector<double> s = Windows(scores, 2 * n - 4);
    int q = FirstMin(s);
    const double bound = 1.8 * s[q];
    if (tail > head) {
        int j = q - 1;
        while (j >= 0 && s[j] < bound)
            --j;
        if (j + 1 < q)
            q = j + 2; // the lowest window still within bound, plus one
    } else {
        int j = q + 1;
        while (j < 2 * n - 4 && s[j] < bound)
            ++j;
        if (j - 1 > q)
            q = j - 2; // the highest window still within bound, minus one
    }
    return TurnLine(line, Rotation(q + 2, n, theta), a);
}

F_LINE AccuracyLineBlack(IMG img, F_LINE line, C_POINTd a, C_POINTd b, double theta, double,
                         int n) {
    if (n < 2 || n > kMaxStepsAny)
        return line; // fewer than five scores cannot be smoothed
    RunTable& t = ThreadRunTable();
    const double d = LengthLine(a.x, a.y, b.x, b.y);
    std::vector<double> scores(static_cast<size_t>(2 * n + 1));
    for (int i = 0; i <= 2 * n; ++i) {
        WalkFrom(img, i == n ? line : TurnLine(line, Rotation(i, n, theta), a), a, b, d);
        scores[i] = BlackTotal(t);
    }
    const std::vector<double> s = Windows(scores, 2 * n - 3);
    const int q = static_cast<int>(std::max_element(s.begin(), s.end()) - s.begin());
    const int best = q + 3;
    return best == n ? line : TurnLine(line, Rotation(best, n, theta), a);
}

} // namespace lisomat
