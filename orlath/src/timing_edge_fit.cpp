// Settling a swept timing-edge line onto the middle of its row of modules: every line within
// reach of the swept one is walked, and the middle of the best-counting ones is kept.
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
constexpr double kFarReachShare = 0.1;     // ... plus this share of the edge (sweeps settle up
                                           // to 8 steps of 0.01 radian off on large symbols)
constexpr double kCoarseStep = 1;          // pixels between line ends in the first pass, or ...
constexpr double kCoarseStepsPerSide = 40; // ... the reach in this many steps, if coarser
constexpr double kFineStep = 0.5;          // pixels between line ends in the second pass
constexpr int kMinAlikeNeighbours = 2;
constexpr double kOvershoot = 0.03;  // share of the edge walked beyond the far end
constexpr int kMinRuns = 7;          // the shortest ECC200 edge has 8 modules
constexpr double kLengthSlack = 1;   // pixels a run may differ from its expected length ...
constexpr double kLengthShare = 0.3; // ... or this share of it, whichever is more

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

// The trial nearest the middle of the best-scoring ones: the centre line of the row.
Trial MiddleOfBest(const std::vector<Trial>& trials) {
    int best = 0;
    for (const Trial& t : trials)
        best = std::max(best, t.score);
    double sumNear = 0, sumFar = 0;
    int count = 0;
    for (const Trial& t : trials)
        if (t.score == best) {
            sumNear += t.near;
            sumFar += t.far;
            ++count;
        }
    const double midNear = sumNear / count, midFar = sumFar / count;
    Trial chosen;
    double nearest = INFINITY;
    for (const Trial& t : trials) {
        const double d = std::hypot(t.near - midNear, t.far - midFar);
        if (t.score == best && d < nearest) {
            nearest = d;
            chosen = t;
        }
    }
    return chosen;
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

// Every line with ends on the grid of offsets around (near, far), walked and scored. A line
// keeps its score only where at least two of its four neighbours on the grid score as well:
// the lines inside a timing row form a block (2 x 2 at the least, where perspective narrows
// the row), while a line that wanders into the data may now and then come out regular alone.
Trial BestAround(const lisomat::IMG& picture, const Frame& frame, Trial centre, double nearReach,
                 double farReach, double step) {
    const std::vector<double> nears = Offsets(centre.near, nearReach, step);
    const std::vector<double> fars = Offsets(centre.far, farReach, step);
    const int rows = static_cast<int>(nears.size()), columns = static_cast<int>(fars.size());
    std::vector<int> scores(static_cast<size_t>(rows) * columns);
    auto at = [&](int i, int j) {
        return i < 0 || j < 0 || i >= rows || j >= columns
                   ? 0
                   : scores[static_cast<size_t>(i) * columns + j];
    };
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            scores[static_cast<size_t>(i) * columns + j] =
                ScoreWalk(picture, Along(frame.start, frame.across, nears[i]),
                          Along(frame.end, frame.across, fars[j]));
    std::vector<Trial> trials;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const int score = at(i, j);
            const int alike = (at(i - 1, j) >= score) + (at(i + 1, j) >= score) +
                              (at(i, j - 1) >= score) + (at(i, j + 1) >= score);
            trials.push_back({nears[i], fars[j], alike >= kMinAlikeNeighbours ? score : 0});
        }
    return MiddleOfBest(trials);
}

// The best line near `guess`, with its score (0 when none near it has regular runs).
struct Fit {
    F_LINE line;
    int score = 0;
};

Fit FitNear(const lisomat::IMG& picture, F_LINE guess, C_POINTd from, C_POINTd towards) {
    // The guess's ends: the feet of `from` and of `towards` on it.
    const C_POINTd start = Foot(guess, from), end = Foot(guess, towards);
    const double length = lisomat::LengthLine(start.x, start.y, end.x, end.y);
    if (!(length >= 1) || !std::isfinite(length))
        return {guess, 0};
    const C_POINTd unit{(end.x - start.x) / length, (end.y - start.y) / length};
    const Frame frame{start, Along(end, unit, kOvershoot * length), {-unit.y, unit.x}};

    // A coarse pass over the whole reach in steps well under a module (an edge has at most
    // 144), then a fine one around its choice.
    const double farReach = kFarReachBase + kFarReachShare * length;
    const double coarseStep = std::max(kCoarseStep, farReach / kCoarseStepsPerSide);
    const Trial coarse = BestAround(picture, frame, Trial{}, kNearReach, farReach, coarseStep);
    if (coarse.score == 0)
        return {guess, 0};
    const Trial fine = BestAround(picture, frame, coarse, coarseStep, coarseStep, kFineStep);
    return {lisomat::MakeLine(Along(frame.start, frame.across, fine.near),
                              Along(frame.end, frame.across, fine.far)),
            fine.score};
}

} // namespace

F_LINE FitTimingEdge(const lisomat::IMG& picture, F_LINE swept, F_LINE parallel, C_POINTd from,
                     C_POINTd towards) {
    const Fit nearSwept = FitNear(picture, swept, from, towards);
    const Fit nearParallel = FitNear(picture, parallel, from, towards);
    if (nearSwept.score == 0 && nearParallel.score == 0)
        return swept;
    return nearParallel.score > nearSwept.score ? nearParallel.line : nearSwept.line;
}

} // namespace orlath
