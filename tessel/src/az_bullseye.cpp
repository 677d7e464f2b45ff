// SPDX-License-Identifier: Apache-2.0
#include "az_bullseye.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace tessel {
namespace {

struct RUN {
    int Start = 0;
    int Length = 0;
    bool Dark = false;
};

// Run lengths from a pixel along an integer step: the first is the rest of the start
// pixel's run (the start included), then up to three further runs. Fewer when the picture
// ends first or a run grows longer than maxRun (no ring is that wide: along a stripe the walk
// would otherwise cross the whole picture).
struct RUNS {
    std::array<int, 4> Length{};
    int Count = 0;
};
RUNS RunsFrom(const BIT_MATRIX& bits, int x, int y, int dx, int dy, int maxRun) {
    RUNS runs;
    if (x < 0 || y < 0 || x >= bits.Width || y >= bits.Height)
        return runs;
    // The pixels left along the step before the picture ends, the start included.
    const auto left = [](int at, int d, int size) {
        return d > 0 ? size - at : d < 0 ? at + 1 : std::numeric_limits<int>::max();
    };
    const int count = std::min(left(x, dx, bits.Width), left(y, dy, bits.Height));
    const uint8_t* pixels = bits.Bits.data();
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * bits.Width + x;
    const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(dy) * bits.Width + dx;
    bool colour = pixels[at] != 0;
    int length = 0;
    for (int k = 0; k < count; ++k, at += step) {
        if ((pixels[at] != 0) != colour) {
            runs.Length[static_cast<size_t>(runs.Count++)] = length;
            if (runs.Count == 4)
                return runs;
            colour = !colour;
            length = 0;
        }
        if (++length > maxRun)
            return runs;
    }
    return runs; // the last run reaches the edge: not a complete run
}

// Seven runs of one width within the tolerance a tilted or blurred bullseye allows.
// Every run r within 0.5 mean - 0.5 <= r <= 1.6 mean + 0.5, compared in integers (times
// 10 n): the test runs on every window of seven runs of every row.
bool EvenRuns(std::span<const int> runs, double& mean) {
    const auto n = static_cast<long>(runs.size());
    long sum = 0;
    for (int r : runs)
        sum += r;
    if (sum < n) // a mean below one pixel
        return false;
    for (int r : runs)
        if (2 * n * r + n < sum || 10 * n * r > 16 * sum + 5 * n)
            return false;
    mean = static_cast<double>(sum) / static_cast<double>(n);
    return true;
}

// The runs' variance relative to their squared mean: near 0 across a bullseye's rings.
double Spread(std::span<const int> runs, double mean) {
    double sum = 0;
    for (int r : runs)
        sum += (r - mean) * (r - mean);
    return sum / (static_cast<double>(runs.size()) * mean * mean);
}

// The seven central runs (rings 3 to 3 through the centre module) along a line through
// (x, y); the centre run's middle is returned as an offset along the line, and their Spread
// added to spread.
bool CrossesRings(const BIT_MATRIX& bits, int x, int y, int dx, int dy, double& mean,
                  double& middle, double& spread, int maxRun) {
    const RUNS aheadRuns = RunsFrom(bits, x, y, dx, dy, maxRun);
    if (aheadRuns.Count < 4)
        return false;
    const RUNS backRuns = RunsFrom(bits, x, y, -dx, -dy, maxRun);
    if (backRuns.Count < 4)
        return false;
    const auto& ahead = aheadRuns.Length;
    const auto& back = backRuns.Length;
    const int runs[7] = {back[3],  back[2],  back[1], back[0] + ahead[0] - 1,
                         ahead[1], ahead[2], ahead[3]};
    if (!EvenRuns(runs, mean))
        return false;
    middle = (ahead[0] - back[0]) / 2.0;
    spread += Spread(runs, mean);
    return true;
}

// Centre modules already judged and refused. Every row through a centre module leads to
// nearly the same centre and the same checks; a picture of even runs everywhere (a
// checkerboard, a grille) would otherwise repeat them on every row of every square. Noise
// can fail the checks from one row and pass them from the next, so a centre module is given
// up only after a few refusals.
class REFUSED_CENTRES {
  public:
    REFUSED_CENTRES(int pictureWidth, int pictureHeight)
        : width(pictureWidth), height(pictureHeight) {}
    void Add(int cx, int cy, double moduleX, double moduleY) {
        if (marks.empty())
            marks.assign(static_cast<size_t>(width) * height, 0);
        const int hx = static_cast<int>(moduleX / 2), hy = static_cast<int>(moduleY / 2);
        for (int y = std::max(0, cy - hy); y <= std::min(height - 1, cy + hy); ++y)
            for (int x = std::max(0, cx - hx); x <= std::min(width - 1, cx + hx); ++x) {
                uint8_t& mark = marks[static_cast<size_t>(y) * width + x];
                mark = static_cast<uint8_t>(std::min(mark + 1, 255));
            }
    }
    bool Covers(int x, int y) const {
        return !marks.empty() && x >= 0 && y >= 0 && x < width && y < height &&
               marks[static_cast<size_t>(y) * width + x] >= kTries;
    }

  private:
    static constexpr int kTries = 5;
    int width, height;
    std::vector<uint8_t> marks; // refusals per pixel, made on the first refusal
};

} // namespace

std::vector<AZ_CANDIDATE> FindBullseyes(const BIT_MATRIX& bits) {
    std::vector<AZ_CANDIDATE> found;
    REFUSED_CENTRES refused(bits.Width, bits.Height);
    std::vector<RUN> runs;
    for (int y = 0; y < bits.Height; ++y) {
        runs.clear();
        const uint8_t* row = bits.Bits.data() + static_cast<std::ptrdiff_t>(y) * bits.Width;
        for (int x = 0; x < bits.Width;) {
            const bool dark = row[x] != 0;
            const int end = dark ? NextLight(row, x, bits.Width) : NextDark(row, x, bits.Width);
            runs.push_back({x, end - x, dark});
            x = end;
        }
        for (size_t i = 3; i + 3 < runs.size(); ++i) {
            int lengths[7];
            for (int k = 0; k < 7; ++k)
                lengths[k] = runs[i + static_cast<size_t>(k) - 3].Length;
            double rowMean = 0;
            if (!EvenRuns(lengths, rowMean))
                continue;
            const int cx0 = runs[i].Start + runs[i].Length / 2;
            if (std::any_of(found.begin(), found.end(), [&](const AZ_CANDIDATE& c) {
                    return Distance(c.Centre, {cx0 + 0.5, y + 0.5}) < c.Module;
                }))
                continue;
            if (refused.Covers(cx0, y))
                continue;
            // The column through the row's centre, then the row again through the column's.
            double colMean = 0, middle = 0, spread = 0;
            // A tilt may stretch the rings threefold from one direction to another, and a run
            // may reach 1.6 times their mean (EvenRuns).
            const int maxRun = static_cast<int>(5 * rowMean) + 4;
            if (!CrossesRings(bits, cx0, y, 0, 1, colMean, middle, spread, maxRun))
                continue;
            const int cy = y + static_cast<int>(std::lround(middle));
            double rowMean2 = 0, middleX = 0;
            if (!CrossesRings(bits, cx0, cy, 1, 0, rowMean2, middleX, spread, maxRun))
                continue;
            const int cx = cx0 + static_cast<int>(std::lround(middleX));
            const double module = (rowMean2 + colMean) / 2;
            double d1 = 0, d2 = 0, ignored = 0;
            if (!CrossesRings(bits, cx, cy, 1, 1, d1, ignored, spread, maxRun) ||
                !CrossesRings(bits, cx, cy, 1, -1, d2, ignored, spread, maxRun)) {
                refused.Add(cx, cy, rowMean2, colMean);
                continue;
            }
            // A tilted bullseye shortens one direction; far apart means no square rings.
            const double dm = (d1 + d2) / 2;
            if (std::max(rowMean2, colMean) > 3 * std::min(rowMean2, colMean) ||
                dm > 2.5 * module || dm < 0.3 * module) {
                refused.Add(cx, cy, rowMean2, colMean);
                continue;
            }
            found.push_back({{cx + 0.5, cy + 0.5}, module, spread});
            if (found.size() >= 64)
                return found;
        }
    }
    return found;
}

} // namespace tessel
