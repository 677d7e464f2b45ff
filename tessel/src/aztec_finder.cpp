#include "aztec_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "aztec.h"

namespace tessel {
namespace {

constexpr double kPi = 3.14159265358979323846;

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

// Gaussian elimination with partial pivoting; false for a singular system.
bool Solve(std::vector<double>& a, std::vector<double>& b, int n) {
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs(a[r * n + c]) > std::abs(a[pivot * n + c]))
                pivot = r;
        if (std::abs(a[pivot * n + c]) < 1e-12)
            return false;
        if (pivot != c) {
            for (int k = 0; k < n; ++k)
                std::swap(a[c * n + k], a[pivot * n + k]);
            std::swap(b[c], b[pivot]);
        }
        for (int r = 0; r < n; ++r) {
            if (r == c)
                continue;
            const double f = a[r * n + c] / a[c * n + c];
            if (f == 0)
                continue;
            for (int k = c; k < n; ++k)
                a[r * n + k] -= f * a[c * n + k];
            b[r] -= f * b[c];
        }
    }
    for (int c = 0; c < n; ++c)
        b[c] /= a[c * n + c];
    return true;
}

// Similarity taking the points' centroid to the origin and their mean distance to sqrt 2.
std::array<double, 3> Normaliser(std::span<const POINT> points) {
    POINT c{};
    for (const POINT& p : points)
        c = c + p;
    c = (1.0 / static_cast<double>(points.size())) * c;
    double d = 0;
    for (const POINT& p : points)
        d += Distance(p, c);
    d /= static_cast<double>(points.size());
    const double s = d > 1e-12 ? std::sqrt(2.0) / d : 1.0;
    return {s, -s * c.X, -s * c.Y};
}

// ---------------------------------------------------------------------------------------
// Sampling the symbol: module values from the gray picture through the map
// ---------------------------------------------------------------------------------------

struct SYMBOL_VIEW {
    const GRAY_VIEW* Picture = nullptr;
    PLANE_MAP Map;     // symbol coordinates -> full-picture pixels
    double Middle = 0; // the level between the bullseye's dark and light rings
    bool DarkIsLow = true;

    // The mean of the module's centre and four points 0.2 modules diagonally off it. Within
    // a module the map is as good as linear, so the four are offsets along its rates.
    double Level(double x, double y) const {
        const PLANE_MAP::LOCAL local = Map.Local({x, y});
        const POINT a = 0.2 * (local.AlongX + local.AlongY);
        const POINT b = 0.2 * (local.AlongX - local.AlongY);
        const POINT c = local.At;
        return (Picture->Sample(c.X, c.Y) + Picture->Sample(c.X - a.X, c.Y - a.Y) +
                Picture->Sample(c.X + b.X, c.Y + b.Y) + Picture->Sample(c.X - b.X, c.Y - b.Y) +
                Picture->Sample(c.X + a.X, c.Y + a.Y)) /
               5;
    }
    bool Inside(double x, double y) const {
        const POINT p = Map.Map({x, y});
        return p.X >= 0 && p.Y >= 0 && p.X < Picture->Width && p.Y < Picture->Height;
    }
    int Module(aztec::Point q) const {
        if (!Inside(q.x, q.y))
            return -1;
        return (Level(q.x, q.y) < Middle) == DarkIsLow ? 1 : 0;
    }
};

// The bullseye's rings 0 to 4 set the two levels: its even rings are dark, odd ones light.
bool SetLevels(SYMBOL_VIEW& view) {
    double dark = 0, light = 0;
    int darkCount = 0, lightCount = 0;
    for (int y = -4; y <= 4; ++y)
        for (int x = -4; x <= 4; ++x) {
            const double level = view.Level(x, y);
            if (std::max(std::abs(x), std::abs(y)) % 2 == 0) {
                dark += level;
                ++darkCount;
            } else {
                light += level;
                ++lightCount;
            }
        }
    dark /= darkCount;
    light /= lightCount;
    if (std::abs(dark - light) < 12)
        return false;
    view.Middle = (dark + light) / 2;
    view.DarkIsLow = dark < light;
    return true;
}

// Share of the bullseye's modules (rings 0 to 4) that read as drawn: even rings dark. A
// pattern of even runs in noise passes the run tests along four lines, rarely this.
double BullseyeShare(const SYMBOL_VIEW& view) {
    int match = 0, total = 0;
    for (int y = -4; y <= 4; ++y)
        for (int x = -4; x <= 4; ++x) {
            const int ring = std::max(std::abs(x), std::abs(y));
            match += view.Module({x, y}) == (ring % 2 == 0 ? 1 : 0);
            ++total;
        }
    return static_cast<double>(match) / total;
}
constexpr double kBullseyeShown = 0.85;
// Below this share no bullseye is there to read: false candidates come out near one half,
// symbols read so far at or near 1.
constexpr double kBullseyeLikely = 0.7;

// Share of the ring's modules (Chebyshev radius r) that read as the value given.
double RingShare(const SYMBOL_VIEW& view, int r, int value) {
    int match = 0, total = 0;
    for (int i = -r; i < r; ++i) {
        const aztec::Point ring[4] = {{i, -r}, {r, i}, {-i, r}, {-r, -i}};
        for (const aztec::Point& p : ring) {
            match += view.Module(p) == value;
            ++total;
        }
    }
    return static_cast<double>(match) / total;
}

std::optional<PLANE_MAP> MapFromRing(const std::array<POINT, 4>& quad, int radius, int scale) {
    const double e = radius + 0.5;
    const POINT from[4] = {{-e, -e}, {e, -e}, {e, e}, {-e, e}};
    std::array<POINT, 4> to = quad;
    for (POINT& p : to)
        p = static_cast<double>(scale) * p;
    return PLANE_MAP::Fit(from, to);
}

// Finds where the picture shows the fixed modules (ISO/IEC 24778, 6.2 and 7.1.4) within three
// modules of an anchor of the symbol's own frame: the shift of up to 1.25 modules that best
// matches them. Adds the anchor and its picture point to the pairs the map is fitted from.
bool PlaceAnchor(const SYMBOL_VIEW& view, aztec::Shape shape, const aztec::Orientation& turn,
                 aztec::Point anchor, std::vector<POINT>& from, std::vector<POINT>& to) {
    const int radius = aztec::SymbolRadius(shape);
    std::vector<std::pair<aztec::Point, int>> fixed; // sampler coordinates, value
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const aztec::Point p{anchor.x + dx, anchor.y + dy};
            if (std::max(std::abs(p.x), std::abs(p.y)) > radius)
                continue;
            const int v = aztec::FixedModule(shape, p);
            if (v >= 0)
                fixed.push_back({turn.Apply(p), v});
        }
    if (fixed.size() < 6)
        return false;
    // The shifted points lie on a quarter-module lattice around the anchor, and neighbouring
    // modules' shifts land on the same lattice points: each point is sampled once.
    const aztec::Point at = turn.Apply(anchor);
    constexpr int kSteps = 5, kSpan = 4 * 3 + kSteps, kSide = 2 * kSpan + 1;
    constexpr double kOutside = -1e300, kUnknown = 1e300;
    std::array<double, kSide * kSide> lattice;
    lattice.fill(kUnknown);
    const auto level = [&](aztec::Point p, int sx, int sy) {
        const int i = (4 * (p.y - at.y) + sy + kSpan) * kSide + 4 * (p.x - at.x) + sx + kSpan;
        double& known = lattice[static_cast<size_t>(i)];
        if (known == kUnknown) {
            const double x = p.x + 0.25 * sx, y = p.y + 0.25 * sy;
            known = view.Inside(x, y) ? view.Level(x, y) : kOutside;
        }
        return known;
    };
    const auto score = [&](int sx, int sy) {
        double sum = 0;
        for (const auto& [p, v] : fixed) {
            const double l = level(p, sx, sy);
            if (l == kOutside)
                return -1e9;
            const double d = (l - view.Middle) * (view.DarkIsLow ? -1 : 1);
            sum += v == 1 ? d : -d;
        }
        return sum - 0.01 * (sx * sx + sy * sy); // ties go to the unmoved place
    };
    // Coarse to fine: the score changes smoothly over a module's width (each level averages
    // points 0.2 modules apart), so the best half-module shift lies next to the best of all;
    // its quarter-module neighbours settle it. A quarter of the lattice is sampled.
    double best = -1;
    int bestX = 0, bestY = 0;
    for (int sy = -kSteps + 1; sy <= kSteps - 1; sy += 2)
        for (int sx = -kSteps + 1; sx <= kSteps - 1; sx += 2)
            if (const double s = score(sx, sy); s > best) {
                best = s;
                bestX = sx;
                bestY = sy;
            }
    const int coarseX = bestX, coarseY = bestY;
    for (int sy = coarseY - 1; sy <= coarseY + 1; ++sy)
        for (int sx = coarseX - 1; sx <= coarseX + 1; ++sx)
            if ((sx != coarseX || sy != coarseY) && std::abs(sx) <= kSteps &&
                std::abs(sy) <= kSteps)
                if (const double s = score(sx, sy); s > best) {
                    best = s;
                    bestX = sx;
                    bestY = sy;
                }
    const double bestDx = 0.25 * bestX, bestDy = 0.25 * bestY;
    if (best <= 0)
        return false;
    from.push_back({static_cast<double>(at.x), static_cast<double>(at.y)});
    to.push_back(view.Map.Map({at.x + bestDx, at.y + bestDy}));
    return true;
}

// Moves the map outward: first onto the orientation marks at the mode ring's corners, then
// onto each ring of reference-grid crossings of a full-range symbol (every 16 modules),
// refitting the map from every anchor placed so far, so that large symbols under
// perspective or lens bending stay on their modules far from the bullseye.
void RefineOutward(SYMBOL_VIEW& view, aztec::Shape shape, const aztec::Orientation& turn,
                   std::vector<POINT>& from, std::vector<POINT>& to) {
    const int mark = shape.compact ? 5 : 7;
    int placed = 0;
    for (const aztec::Point corner : {aztec::Point{-mark, -mark}, aztec::Point{mark, -mark},
                                      aztec::Point{mark, mark}, aztec::Point{-mark, mark}})
        placed += PlaceAnchor(view, shape, turn, corner, from, to);
    if (placed == 4)
        if (auto map = PLANE_MAP::Fit(from, to))
            view.Map = *map;
    if (shape.compact)
        return;
    const int radius = aztec::SymbolRadius(shape);
    for (int reach = 16; reach <= radius; reach += 16) {
        bool moved = false;
        for (int gy = -reach; gy <= reach; gy += 16)
            for (int gx = -reach; gx <= reach; gx += 16)
                if (std::max(std::abs(gx), std::abs(gy)) == reach)
                    moved |= PlaceAnchor(view, shape, turn, {gx, gy}, from, to);
        if (!moved)
            break;
        if (auto map = PLANE_MAP::Fit(from, to))
            view.Map = *map;
    }
}

std::string IdentifierOf(const aztec::SymbolReading& reading) {
    if (aztec::IsRune(reading.mode.shape))
        return "]zC";
    int m = reading.data.gs1 ? 1 : 0;
    if (!reading.data.ecis.empty())
        m += 3;
    if (reading.data.sequenceCount > 0)
        m += 6;
    return std::string("]z") + "0123456789A"[m];
}

std::optional<FOUND_SYMBOL> Found(const SYMBOL_VIEW& view, const aztec::SymbolReading& reading) {
    FOUND_SYMBOL symbol;
    symbol.Symbology = kAztec;
    symbol.Text = reading.data.bytes;
    const double e = aztec::SymbolRadius(reading.mode.shape) + 0.5;
    const aztec::Point unit[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        const aztec::Point q = reading.orientation.Apply(unit[i]);
        symbol.Corners[static_cast<size_t>(i)] = view.Map.Map({e * q.x, e * q.y});
    }
    symbol.Identifier = IdentifierOf(reading);
    symbol.Gs1 = reading.data.gs1;
    symbol.ReaderProgramming = reading.data.readerInitialisation;
    symbol.SequencePosition = reading.data.sequencePosition;
    symbol.SequenceCount = reading.data.sequenceCount;
    symbol.Ecis = reading.data.ecis;
    symbol.Mirrored = reading.orientation.mirrored;
    return symbol;
}

// Module centres sample flat levels; a map off by part of a module samples their edges. The
// sum of the modules' distances from the middle level (over Chebyshev radii inner..outer) is
// therefore highest on the true grid.
double Sharpness(const SYMBOL_VIEW& view, int inner, int outer) {
    double sum = 0;
    // A symbol may fill the picture: points off its edge take the edge's level.
    const auto add = [&](int, POINT p) {
        sum += std::abs(view.Picture->Sample(p.X, p.Y) - view.Middle);
    };
    for (int y = -outer; y <= outer; ++y) {
        if (std::abs(y) >= inner) {
            view.Map.MapRow(y, -outer, outer, add);
        } else {
            view.Map.MapRow(y, -outer, -inner, add);
            view.Map.MapRow(y, inner, outer, add);
        }
    }
    return sum;
}

// Moves the corners of the square of Chebyshev radius `radius` + 0.5, each by at most
// `reach` modules, to where the modules from radius `inner` out to it sample sharpest
// (coordinate ascent).
void SharpenWithin(SYMBOL_VIEW& view, int inner, int radius, double reach) {
    const double e = radius + 0.5;
    const std::array<POINT, 4> square = {POINT{-e, -e}, POINT{e, -e}, POINT{e, e}, POINT{-e, e}};
    std::array<POINT, 4> start;
    for (size_t i = 0; i < 4; ++i)
        start[i] = view.Map.Map(square[i]);
    const double module = Distance(start[0], start[2]) / (2 * e * std::sqrt(2.0));
    std::array<POINT, 4> best = start;
    double bestScore = Sharpness(view, inner, radius);
    static constexpr int kMoves[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                         {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const double share : {0.25, 0.12}) {
        const double step = share * module;
        for (int pass = 0; pass < 4; ++pass) {
            bool moved = false;
            for (size_t k = 0; k < 4; ++k)
                for (const auto& move : kMoves) {
                    std::array<POINT, 4> trial = best;
                    trial[k] = trial[k] + POINT{step * move[0], step * move[1]};
                    if (Distance(trial[k], start[k]) > reach * module)
                        continue;
                    const auto map = PLANE_MAP::SquareToQuad(e, trial);
                    if (!map)
                        continue;
                    SYMBOL_VIEW tried = view;
                    tried.Map = *map;
                    if (const double score = Sharpness(tried, inner, radius); score > bestScore) {
                        bestScore = score;
                        best = trial;
                        moved = true;
                    }
                }
            if (!moved)
                break;
        }
    }
    if (const auto map = PLANE_MAP::SquareToQuad(e, best))
        view.Map = *map;
}

// A map fitted on the bullseye and the orientation marks reaches the outer layers of a
// compact symbol by extrapolation: under a strong tilt its perspective terms, fixed by a few
// modules in the middle, put the symbol's corners a module or two astray. The map is grown
// outward two layers at a time, each square's corners moved to where its modules sample
// sharpest, so that no step starts more than a fraction of a module off. Each step judges the
// layers it adds and the two inside them, which the steps before have fitted already.
void FitMapToModules(SYMBOL_VIEW& view, int radius) {
    int fitted = 0;
    for (int r = std::min(7, radius); r <= radius;
         r = r < radius ? std::min(r + 2, radius) : r + 1) {
        SharpenWithin(view, std::max(0, fitted - 2), r, 0.75);
        fitted = r;
    }
}

std::optional<FOUND_SYMBOL> ReadThrough(SYMBOL_VIEW& view, bool compact, std::vector<POINT>& from,
                                        std::vector<POINT>& to) {
    const aztec::ModuleSampler sample = [&view](aztec::Point p) { return view.Module(p); };
    const aztec::SymbolReading ring = aztec::ReadModeRing(sample, compact);
    if (ring.error != aztec::Error::None)
        return std::nullopt;
    RefineOutward(view, ring.mode.shape, ring.orientation, from, to);
    aztec::SymbolReading reading;
    if (ring.mode.shape.compact) {
        // The fitted map reads the outer layers and gives the corners; should the fit have
        // strayed (a symbol cut by the picture's edge, say), the bullseye's map is tried.
        const PLANE_MAP unfitted = view.Map;
        FitMapToModules(view, aztec::SymbolRadius(ring.mode.shape));
        reading = aztec::ReadSymbol(sample, compact);
        if (reading.error != aztec::Error::None) {
            view.Map = unfitted;
            reading = aztec::ReadSymbol(sample, compact);
        }
    } else {
        reading = aztec::ReadSymbol(sample, compact);
    }
    if (reading.error != aztec::Error::None)
        return std::nullopt;
    // A rune is the bullseye and its ring alone (ISO/IEC 24778, 9): a compact symbol whose
    // damaged mode message happens to check as a rune still shows its data layers around it.
    if (aztec::IsRune(reading.mode.shape) && RingShare(view, 6, 1) > 0.15)
        return std::nullopt;
    return Found(view, reading);
}

// Refits the map from every traced point of the rings (edge at Chebyshev radius e): each
// point's place in symbol coordinates is taken from the current map and moved onto its side
// of the square, then the map is fitted again, a few times over. Hundreds of points on two
// squares fix a perspective far better than four corners alone.
void RefitFromEdges(PLANE_MAP& map,
                    const std::vector<std::pair<double, std::vector<POINT>>>& rings) {
    for (int round = 0; round < 3; ++round) {
        const auto inverse = map.Inverse();
        if (!inverse)
            return;
        std::vector<POINT> from, to;
        for (const auto& [e, points] : rings)
            for (const POINT& p : points) {
                POINT q = inverse->Map(p);
                const double ax = std::abs(q.X), ay = std::abs(q.Y);
                // Near a corner the side is uncertain; far from the square the point is astray.
                if (std::min(ax, ay) > 0.8 * e || std::abs(std::max(ax, ay) - e) > 0.45)
                    continue;
                if (ax > ay)
                    q.X = q.X > 0 ? e : -e;
                else
                    q.Y = q.Y > 0 ? e : -e;
                from.push_back(q);
                to.push_back(p);
            }
        if (from.size() < 16)
            return;
        const auto refit = PLANE_MAP::Fit(from, to);
        if (!refit)
            return;
        map = *refit;
    }
}

} // namespace

std::optional<PLANE_MAP> PLANE_MAP::Inverse() const {
    const auto& a = h;
    PLANE_MAP r;
    r.h = {a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
           a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
           a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3]};
    const double det = a[0] * r.h[0] + a[1] * r.h[3] + a[2] * r.h[6];
    if (!std::isfinite(det) || std::abs(det) < 1e-18)
        return std::nullopt;
    return r;
}

std::optional<PLANE_MAP> PLANE_MAP::Fit(std::span<const POINT> from, std::span<const POINT> to) {
    if (from.size() < 4 || from.size() != to.size())
        return std::nullopt;
    const auto nf = Normaliser(from), nt = Normaliser(to);
    std::vector<double> a(64, 0.0), b(8, 0.0);
    for (size_t i = 0; i < from.size(); ++i) {
        const double x = nf[0] * from[i].X + nf[1], y = nf[0] * from[i].Y + nf[2];
        const double u = nt[0] * to[i].X + nt[1], v = nt[0] * to[i].Y + nt[2];
        const double rows[2][9] = {{x, y, 1, 0, 0, 0, -x * u, -y * u, u},
                                   {0, 0, 0, x, y, 1, -x * v, -y * v, v}};
        // Each row has three zeros, and the normal matrix is symmetric: its upper triangle
        // takes the products of the nonzero terms only, and is mirrored once at the end.
        static constexpr int kNonzero[2][5] = {{0, 1, 2, 6, 7}, {3, 4, 5, 6, 7}};
        for (int row = 0; row < 2; ++row) {
            const double* r = rows[row];
            for (int jj = 0; jj < 5; ++jj) {
                const int j = kNonzero[row][jj];
                for (int kk = jj; kk < 5; ++kk) {
                    const int k = kNonzero[row][kk];
                    a[static_cast<size_t>(j * 8 + k)] += r[j] * r[k];
                }
                b[static_cast<size_t>(j)] += r[j] * r[8];
            }
        }
    }
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < j; ++k)
            a[static_cast<size_t>(j * 8 + k)] = a[static_cast<size_t>(k * 8 + j)];
    if (!Solve(a, b, 8))
        return std::nullopt;
    // H = T_to^-1 * Hn * T_from.
    const double hn[9] = {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], 1.0};
    const double tf[9] = {nf[0], 0, nf[1], 0, nf[0], nf[2], 0, 0, 1};
    const double ti[9] = {1 / nt[0], 0, -nt[1] / nt[0], 0, 1 / nt[0], -nt[2] / nt[0], 0, 0, 1};
    double m[9] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                m[r * 3 + c] += hn[r * 3 + k] * tf[k * 3 + c];
    PLANE_MAP out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                out.h[static_cast<size_t>(r * 3 + c)] += ti[r * 3 + k] * m[k * 3 + c];
    if (!std::isfinite(out.h[8]) || std::abs(out.h[8]) < 1e-12)
        return std::nullopt;
    return out;
}

POINT PLANE_MAP::Map(POINT p) const {
    const double w = h[6] * p.X + h[7] * p.Y + h[8];
    if (std::abs(w) < 1e-12)
        return {-1e9, -1e9};
    return {(h[0] * p.X + h[1] * p.Y + h[2]) / w, (h[3] * p.X + h[4] * p.Y + h[5]) / w};
}

std::optional<PLANE_MAP> PLANE_MAP::SquareToQuad(double e, const std::array<POINT, 4>& quad) {
    const auto unit = HOMOGRAPHY::SquareToQuad(quad);
    if (!unit || e <= 0)
        return std::nullopt;
    // The unit square's map after (x, y) -> ((x + e) / 2e, (y + e) / 2e).
    const std::array<double, 9>& m = unit->Matrix();
    const double s = 1 / (2 * e);
    PLANE_MAP out;
    for (int r = 0; r < 3; ++r) {
        const double* row = &m[static_cast<size_t>(3 * r)];
        out.h[static_cast<size_t>(3 * r)] = row[0] * s;
        out.h[static_cast<size_t>(3 * r + 1)] = row[1] * s;
        out.h[static_cast<size_t>(3 * r + 2)] = 0.5 * (row[0] + row[1]) + row[2];
    }
    if (!std::isfinite(out.h[8]) || std::abs(out.h[8]) < 1e-12)
        return std::nullopt;
    return out;
}

PLANE_MAP::LOCAL PLANE_MAP::Local(POINT p) const {
    const double w = h[6] * p.X + h[7] * p.Y + h[8];
    if (std::abs(w) < 1e-12)
        return {{-1e9, -1e9}, {}, {}};
    const double x = (h[0] * p.X + h[1] * p.Y + h[2]) / w;
    const double y = (h[3] * p.X + h[4] * p.Y + h[5]) / w;
    return {{x, y},
            {(h[0] - x * h[6]) / w, (h[3] - y * h[6]) / w},
            {(h[1] - x * h[7]) / w, (h[4] - y * h[7]) / w}};
}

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

std::optional<AZ_RING> FitRing(const BIT_MATRIX& bits, const AZ_CANDIDATE& candidate, int radius) {
    constexpr int kRays = 120;
    static const std::array<POINT, kRays> kDirections = [] {
        std::array<POINT, kRays> directions;
        for (int i = 0; i < kRays; ++i) {
            const double a = 2 * kPi * i / kRays;
            directions[static_cast<size_t>(i)] = {std::cos(a), std::sin(a)};
        }
        return directions;
    }();
    const POINT c = candidate.Centre;
    const bool centreDark = bits.DarkAt(c.X, c.Y);
    const double reach = (radius + 4) * candidate.Module * 2.5;
    const double width = bits.Width, height = bits.Height;
    std::vector<POINT> edge;
    edge.reserve(kRays);
    for (int i = 0; i < kRays; ++i) {
        // Too many rays without the edge already: no ring to fit.
        if (i - static_cast<int>(edge.size()) > kRays - kRays * 3 / 4)
            return std::nullopt;
        const POINT dir = kDirections[static_cast<size_t>(i)];
        bool colour = centreDark;
        int transitions = 0;
        POINT last = c;
        for (double t = 0.25; t < reach; t += 0.25) {
            const POINT p = c + t * dir;
            if (p.X < 0 || p.Y < 0 || p.X >= width || p.Y >= height)
                break;
            const bool dark = bits.Bits[static_cast<size_t>(static_cast<int>(p.Y)) * bits.Width +
                                        static_cast<size_t>(static_cast<int>(p.X))] != 0;
            if (dark != colour) {
                colour = !colour;
                if (++transitions == radius + 1) {
                    edge.push_back(0.5 * (p + last));
                    break;
                }
            }
            last = p;
        }
    }
    if (edge.size() < kRays * 3 / 4)
        return std::nullopt;
    // Rough corners: the farthest point, the farthest from it, the farthest on either side.
    POINT centroid{};
    for (const POINT& p : edge)
        centroid = centroid + p;
    centroid = (1.0 / static_cast<double>(edge.size())) * centroid;
    const auto farthest = [&](auto measure) {
        return *std::max_element(edge.begin(), edge.end(), [&](const POINT& a, const POINT& b) {
            return measure(a) < measure(b);
        });
    };
    const POINT p1 = farthest([&](const POINT& p) { return Distance(p, centroid); });
    const POINT p3 = farthest([&](const POINT& p) { return Distance(p, p1); });
    const POINT p2 = farthest([&](const POINT& p) { return Cross(p3 - p1, p - p1); });
    const POINT p4 = farthest([&](const POINT& p) { return -Cross(p3 - p1, p - p1); });
    std::array<POINT, 4> rough = {p1, p2, p3, p4};
    std::sort(rough.begin(), rough.end(), [&](const POINT& a, const POINT& b) {
        return std::atan2(a.Y - centroid.Y, a.X - centroid.X) <
               std::atan2(b.Y - centroid.Y, b.X - centroid.X);
    });
    for (int i = 0; i < 4; ++i)
        if (Distance(rough[static_cast<size_t>(i)], rough[static_cast<size_t>((i + 1) % 4)]) <
            candidate.Module * radius * 0.8)
            return std::nullopt;
    // Each side refitted from the traced points along its middle part.
    std::array<LINE, 4> sides;
    const double tolerance = 0.5 * candidate.Module + 1.0;
    for (int i = 0; i < 4; ++i) {
        const POINT a = rough[static_cast<size_t>(i)], b = rough[static_cast<size_t>((i + 1) % 4)];
        const LINE rough_line = LineThrough(a, b);
        const double length = Distance(a, b);
        std::vector<POINT> on;
        for (const POINT& p : edge) {
            const double t = Dot(p - a, b - a) / (length * length);
            if (t > 0.15 && t < 0.85 && std::abs(rough_line.SignedDistance(p)) < tolerance)
                on.push_back(p);
        }
        const auto fitted = on.size() >= 4 ? FitLine(on) : std::nullopt;
        sides[static_cast<size_t>(i)] = fitted ? *fitted : rough_line;
    }
    std::array<POINT, 4> quad;
    for (int i = 0; i < 4; ++i) {
        const auto corner =
            Intersect(sides[static_cast<size_t>((i + 3) % 4)], sides[static_cast<size_t>(i)]);
        if (!corner || Distance(*corner, rough[static_cast<size_t>(i)]) > 2 * candidate.Module + 2)
            quad[static_cast<size_t>(i)] = rough[static_cast<size_t>(i)];
        else
            quad[static_cast<size_t>(i)] = *corner;
    }
    return AZ_RING{quad, std::move(edge)};
}

std::optional<FOUND_SYMBOL> ReadAztecAt(const FINDER_INPUT& input, const AZ_CANDIDATE& candidate,
                                        bool* confirmed) {
    const auto inner = FitRing(input.Bits, candidate, 3);
    if (!inner)
        return std::nullopt;
    const auto map = MapFromRing(inner->Quad, 3, input.Scale);
    if (!map)
        return std::nullopt;
    const auto full = [&](const std::vector<POINT>& edge) {
        std::vector<POINT> out;
        out.reserve(edge.size());
        for (const POINT& p : edge)
            out.push_back(static_cast<double>(input.Scale) * p);
        return out;
    };
    std::vector<std::pair<double, std::vector<POINT>>> rings = {{3.5, full(inner->Edge)}};
    SYMBOL_VIEW view{&input.Full, *map};
    RefitFromEdges(view.Map, rings);
    if (!SetLevels(view))
        return std::nullopt;
    const double shown = BullseyeShare(view);
    if (confirmed != nullptr)
        *confirmed = *confirmed || shown >= kBullseyeShown;
    // Even runs in a symbol's data or in text pass the run tests often; sampled through the
    // map, their rings read as drawn at chance level. Such a candidate is not worth the
    // mode ring's and the outer rings' work.
    if (shown < kBullseyeLikely)
        return std::nullopt;
    // Full-range symbols have a light ring 5 and a dark ring 6 (ISO/IEC 24778, 6.2); the
    // compact ring 5 holds the orientation marks.
    const bool fullLikely = RingShare(view, 5, 0) > 0.8 && RingShare(view, 6, 1) > 0.8;
    for (const bool compact : {!fullLikely, fullLikely}) {
        SYMBOL_VIEW tried = view;
        double reach = 3.5;
        if (!compact) {
            // The inner edge of ring 6 is half as far out again: a better lever for the map.
            if (const auto outer = FitRing(input.Bits, candidate, 5)) {
                auto both = rings;
                both.emplace_back(5.5, full(outer->Edge));
                RefitFromEdges(tried.Map, both);
                reach = 5.5;
            }
        }
        std::vector<POINT> from, to;
        for (const POINT& p : {POINT{-reach, -reach}, POINT{reach, -reach}, POINT{reach, reach},
                               POINT{-reach, reach}}) {
            from.push_back(p);
            to.push_back(tried.Map.Map(p));
        }
        if (auto symbol = ReadThrough(tried, compact, from, to))
            return symbol;
    }
    return std::nullopt;
}

void FindAztec(const FINDER_INPUT& input, std::vector<FOUND_SYMBOL>& found) {
    // The most even rings first: a symbol read early covers the false candidates that its
    // own data layers show, and they are skipped.
    std::vector<AZ_CANDIDATE> candidates = FindBullseyes(input.Bits);
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const AZ_CANDIDATE& a, const AZ_CANDIDATE& b) { return a.Spread < b.Spread; });
    for (const AZ_CANDIDATE& candidate : candidates) {
        const POINT centre = static_cast<double>(input.Scale) * candidate.Centre;
        if (std::any_of(found.begin(), found.end(),
                        [&](const FOUND_SYMBOL& s) { return Covers(s, centre); }))
            continue;
        bool confirmed = false;
        auto symbol = ReadAztecAt(input, candidate, &confirmed);
        // Modules of a pixel or two: one pixel off lands the centre on the ring around it,
        // and the rays count the rings wrong; the neighbouring pixels are tried.
        for (int k = 0; !symbol && candidate.Module < 3 && k < 8; ++k) {
            static constexpr int kNext[8][2] = {{0, 1}, {0, -1}, {1, 0},  {-1, 0},
                                                {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
            AZ_CANDIDATE moved = candidate;
            moved.Centre = moved.Centre + POINT{double(kNext[k][0]), double(kNext[k][1])};
            symbol = ReadAztecAt(input, moved, &confirmed);
        }
        if (input.Candidates != nullptr && (symbol || confirmed))
            ++*input.Candidates;
        if (symbol)
            found.push_back(std::move(*symbol));
        else if (input.Undecoded != nullptr)
            ++*input.Undecoded;
    }
}

} // namespace tessel
