// SPDX-License-Identifier: Apache-2.0
// Settling a swept timing-edge line onto the middle of its row of modules: every line within
// reach of the swept one and of the parallel guess is walked, and the middle of the
// best-counting ones is kept.
#include "timing_edge_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orlath {
namespace {

using lisomat::C_POINTd;
using lisomat::F_LINE;

constexpr int kFromFirstDark = 1;          // run counting from the first to the last dark run
constexpr double kNearReach = 3;           // pixels the line may move at its starting end
constexpr double kFarReachBase = 2;        // pixels the line may move at its far end ...
constexpr double kFarReachShare = 0.015;   // ... plus this share of the edge: 1.5 sweep steps
constexpr double kCoarseStep = 1;          // pixels between line ends in the first pass, or ...
constexpr double kCoarseStepsPerSide = 40; // ... the reach in this many steps, if coarser
constexpr double kFineStep = 0.5;          // pixels between line ends in the second pass
constexpr int kMinAlikeNeighbours = 1;     // grid neighbours a line's score needs beside it
constexpr double kOvershoot = 0.03;        // share of the edge walked beyond the far end
constexpr int kMinRuns = 7;                // the shortest ECC200 edge has 8 modules
constexpr double kLengthSlack = 1;         // pixels a run may differ from its expected length ...
constexpr double kLengthShare = 0.3;       // ... or this share of it, whichever is more

struct Trial {
    double near = 0; // offset of the line's starting end across the edge
    double far = 0;  // offset of its far end
    int score = 0;
};

// Foot of the perpendicular from p on line.
C_POINTd Foot(const F_LINE& line, C_POINTd p) {
    // Type 1 is y = K x + B, type 2 is x = K y + B: a point and a unit direction of each.
    const double norm = std::sqrt(line.K * line.K + 1);
    const C_POINTd origin = line.Type == 1 ? C_POINTd{0, line.B} : C_POINTd{line.B, 0};
    const C_POINTd dir =
        line.Type == 1 ? C_POINTd{1 / norm, line.K / norm} : C_POINTd{line.K / norm, 1 / norm};
    const double t = (p.x - origin.x) * dir.x + (p.y - origin.y) * dir.y;
    return {origin.x + t * dir.x, origin.y + t * dir.y};
}

C_POINTd Along(C_POINTd p, C_POINTd unit, double distance) {
    return {p.x + unit.x * distance, p.y + unit.y * distance};
}

// Whether run lengths follow a timing edge: dark and light runs each change at most linearly
// along the edge (perspective), and none strays from its line by more than a pixel or a
// share of its length. A line that leaves the row for the data beside it breaks this.
bool RegularRuns(const int* lengths, int runs) {
    for (int colour = 0; colour < 2; ++colour) {
        // Least squares of length over index for every other run, starting with the first.
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (int i = colour; i < runs; i += 2) {
            n += 1;
            sx += i;
            sy += lengths[i];
            sxx += static_cast<double>(i) * i;
            sxy += static_cast<double>(i) * lengths[i];
        }
        const double det = n * sxx - sx * sx;
        const double slope = det > 0 ? (n * sxy - sx * sy) / det : 0;
        const double intercept = (sy - slope * sx) / n;
        for (int i = colour; i < runs; i += 2) {
            const double predicted = intercept + slope * i;
            if (std::fabs(lengths[i] - predicted) >
                std::max(kLengthSlack, kLengthShare * predicted))
                return false;
        }
    }
    return true;
}

// Modules between the first and the last dark run when their lengths are regular, else 0.
int ScoreWalk(const lisomat::IMG& picture, C_POINTd a, C_POINTd b) {
    const F_LINE line = lisomat::MakeLine(a, b);
    const int runs = lisomat::ReturnDifference(picture, a, b, line, kFromFirstDark);
    if (runs < kMinRuns)
        return 0;
    return RegularRuns(lisomat::ReturnArrayBlackWhite(kFromFirstDark), runs) ? runs : 0;
}

// Offsets from centre - reach to centre + reach in steps, centre included.
std::vector<double> Offsets(double centre, double reach, double step) {
    std::vector<double> offsets;
    const int steps = static_cast<int>(reach / step);
    for (int i = -steps; i <= steps; ++i)
        offsets.push_back(centre + i * step);
    return offsets;
}

// The straight walk between the two ends of the swept line, and the direction across it.
struct Frame {
    C_POINTd start;
    C_POINTd end;
    C_POINTd across;
};

// Scores of the lines whose ends lie on a grid of offsets: row i holds the lines starting at
// nears[i], column j those ending at fars[j].
struct ScoreGrid {
    std::vector<double> nears, fars;
    std::vector<int> scores;
    int rows() const { return static_cast<int>(nears.size()); }
    int columns() const { return static_cast<int>(fars.size()); }
    int At(int i, int j) const {
        return i < 0 || j < 0 || i >= rows() || j >= columns()
                   ? 0
                   : scores[static_cast<size_t>(i) * columns() + j];
    }
};

// A line keeps its score only where one of its four neighbours on the grid scores as well:
// the lines inside a timing row form a block (two lines at the least, where perspective or
// modules under three pixels narrow the row), while a line that wanders into the data may now
// and then come out regular alone.
ScoreGrid KeepBlocks(const ScoreGrid& raw) {
    ScoreGrid kept = raw;
    for (int i = 0; i < raw.rows(); ++i)
        for (int j = 0; j < raw.columns(); ++j) {
            const int score = raw.At(i, j);
            const int alike = (raw.At(i - 1, j) >= score) + (raw.At(i + 1, j) >= score) +
                              (raw.At(i, j - 1) >= score) + (raw.At(i, j + 1) >= score);
            if (alike < kMinAlikeNeighbours)
                kept.scores[static_cast<size_t>(i) * raw.columns() + j] = 0;
        }
    return kept;
}

// The middle of the largest connected block of best-scoring lines: the centre line of the
// row. (Two separate blocks, say one around each guess, have no useful middle between them.)
Trial MiddleOfBest(const ScoreGrid& grid) {
    const int best = *std::max_element(grid.scores.begin(), grid.scores.end());
    if (best == 0)
        return {};
    const int columns = grid.columns();
    std::vector<int> block(grid.scores.size(), -1);
    std::vector<std::vector<int>> blocks;
    for (size_t seed = 0; seed < grid.scores.size(); ++seed) {
        if (grid.scores[seed] != best || block[seed] >= 0)
            continue;
        std::vector<int> members{static_cast<int>(seed)};
        block[seed] = static_cast<int>(blocks.size());
        for (size_t k = 0; k < members.size(); ++k) {
            const int i = members[k] / columns, j = members[k] % columns;
            const int neighbours[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
            for (const auto& n : neighbours) {
                if (grid.At(n[0], n[1]) != best)
                    continue;
                const size_t index = static_cast<size_t>(n[0]) * columns + n[1];
                if (block[index] < 0) {
                    block[index] = static_cast<int>(blocks.size());
                    members.push_back(static_cast<int>(index));
                }
            }
        }
        blocks.push_back(std::move(members));
    }
    const std::vector<int>& largest =
        *std::max_element(blocks.begin(), blocks.end(),
                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
    double midNear = 0, midFar = 0;
    for (int m : largest) {
        midNear += grid.nears[static_cast<size_t>(m / columns)];
        midFar += grid.fars[static_cast<size_t>(m % columns)];
    }
    midNear /= static_cast<double>(largest.size());
    midFar /= static_cast<double>(largest.size());
    Trial chosen;
    double nearest = INFINITY;
    for (int m : largest) {
        const double near = grid.nears[static_cast<size_t>(m / columns)];
        const double far = grid.fars[static_cast<size_t>(m % columns)];
        const double d = std::hypot(near - midNear, far - midFar);
        if (d < nearest) {
            nearest = d;
            chosen = {near, far, best};
        }
    }
    return chosen;
}

// Every line with ends on the grid of offsets around (near, far), walked and scored; the
// middle of the best block of them.
Trial BestAround(const lisomat::IMG& picture, const Frame& frame, Trial centre, double nearReach,
                 double farReach, double step) {
    ScoreGrid grid;
    grid.nears = Offsets(centre.near, nearReach, step);
    grid.fars = Offsets(centre.far, farReach, step);
    grid.scores.reserve(grid.nears.size() * grid.fars.size());
    for (double near : grid.nears)
        for (double far : grid.fars)
            grid.scores.push_back(ScoreWalk(picture, Along(frame.start, frame.across, near),
                                            Along(frame.end, frame.across, far)));
    return MiddleOfBest(KeepBlocks(grid));
}

// The best line of one window of far-end offsets [farLow, farHigh], with its score (0 when
// no line in it has regular runs): a coarse pass in steps well under a module (an edge has at
// most 144), then a fine one around its choice.
struct Fit {
    F_LINE line;
    int score = 0;
};

Fit FitInWindow(const lisomat::IMG& picture, const Frame& frame, double farLow, double farHigh,
                double length) {
    const double farMiddle = (farLow + farHigh) / 2, farReach = (farHigh - farLow) / 2;
    const double coarseStep =
        std::max(kCoarseStep, (kFarReachBase + kFarReachShare * length) / kCoarseStepsPerSide);
    Trial centre;
    centre.far = farMiddle;
    const Trial coarse = BestAround(picture, frame, centre, kNearReach, farReach, coarseStep);
    if (coarse.score == 0)
        return {};
    const Trial fine = BestAround(picture, frame, coarse, coarseStep, coarseStep, kFineStep);
    return {lisomat::MakeLine(Along(frame.start, frame.across, fine.near),
                              Along(frame.end, frame.across, fine.far)),
            fine.score};
}

} // namespace

F_LINE FitTimingEdge(const lisomat::IMG& picture, F_LINE swept, F_LINE parallel, C_POINTd from,
                     C_POINTd towards) {
    // The swept line's ends: the feet of `from` and of `towards` on it.
    const C_POINTd start = Foot(swept, from), end = Foot(swept, towards);
    const double length = lisomat::LengthLine(start.x, start.y, end.x, end.y);
    if (!(length >= 1) || !std::isfinite(length))
        return swept;
    const C_POINTd unit{(end.x - start.x) / length, (end.y - start.y) / length};
    const Frame frame{start, Along(end, unit, kOvershoot * length), {-unit.y, unit.x}};

    // Both lines run through `from`; they part at the far end, where the parallel guess lies
    // `apart` across the frame. One window around each, merged when they overlap.
    const C_POINTd parallelEnd = Foot(parallel, frame.end);
    const double apart = (parallelEnd.x - frame.end.x) * frame.across.x +
                         (parallelEnd.y - frame.end.y) * frame.across.y;
    const double reach = kFarReachBase + kFarReachShare * length;
    Fit best;
    if (std::isfinite(apart) && std::fabs(apart) > 2 * reach) {
        best = FitInWindow(picture, frame, -reach, reach, length);
        const Fit other = FitInWindow(picture, frame, apart - reach, apart + reach, length);
        if (other.score > best.score)
            best = other;
    } else {
        const double low = std::isfinite(apart) ? std::min(-reach, apart - reach) : -reach;
        const double high = std::isfinite(apart) ? std::max(reach, apart + reach) : reach;
        best = FitInWindow(picture, frame, low, high, length);
    }
    return best.score > 0 ? best.line : swept;
}

} // namespace orlath
