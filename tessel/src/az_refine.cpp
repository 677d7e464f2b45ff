// SPDX-License-Identifier: Apache-2.0
#include "az_refine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "ascent_lattice.h"

namespace tessel {
namespace {

// Finds where the picture shows the fixed modules (ISO/IEC 24778, 6.2 and 7.1.4) within three
// modules of an anchor of the symbol's own frame: the shift of up to 1.25 modules that best
// matches them. Adds the anchor and its picture point to the pairs the map is fitted from.
bool PlaceAnchor(const AZ_VIEW& view, aztec::Shape shape, const aztec::Orientation& turn,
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

} // namespace

// Anchors are refitted together so that large symbols under perspective or lens bending stay
// on their modules far from the bullseye.
void RefineOutward(AZ_VIEW& view, aztec::Shape shape, const aztec::Orientation& turn,
                   std::vector<POINT>& from, std::vector<POINT>& to) {
    const int mark = shape.compact ? 5 : 7;
    int placed = 0;
    for (const aztec::Point corner : {aztec::Point{-mark, -mark}, aztec::Point{mark, -mark},
                                      aztec::Point{mark, mark}, aztec::Point{-mark, mark}})
        placed += PlaceAnchor(view, shape, turn, corner, from, to);
    if (placed == 4)
        if (auto map = HOMOGRAPHY::Fit(from, to))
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
        if (auto map = HOMOGRAPHY::Fit(from, to))
            view.Map = *map;
    }
}

namespace {

// Module centres sample flat levels; a map off by part of a module samples their edges. The
// sum of the modules' distances from the middle level (over Chebyshev radii inner..outer) is
// therefore highest on the true grid.
double Sharpness(const AZ_VIEW& view, int inner, int outer) {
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
void SharpenWithin(AZ_VIEW& view, int inner, int radius, double reach) {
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
        ASCENT_LATTICE lattice;
        for (int pass = 0; pass < 4; ++pass) {
            bool moved = false;
            for (size_t k = 0; k < 4; ++k)
                for (const auto& move : kMoves) {
                    std::array<POINT, 4> trial = best;
                    trial[k] = trial[k] + POINT{step * move[0], step * move[1]};
                    if (Distance(trial[k], start[k]) > reach * module ||
                        !lattice.Untried(k, move[0], move[1]))
                        continue;
                    const auto map = HOMOGRAPHY::CentredSquareToQuad(e, trial);
                    if (!map)
                        continue;
                    AZ_VIEW tried = view;
                    tried.Map = *map;
                    if (const double score = Sharpness(tried, inner, radius); score > bestScore) {
                        bestScore = score;
                        best = trial;
                        lattice.Accept();
                        moved = true;
                    }
                }
            if (!moved)
                break;
        }
    }
    if (const auto map = HOMOGRAPHY::CentredSquareToQuad(e, best))
        view.Map = *map;
}

} // namespace

// A map fitted on the bullseye and the orientation marks reaches the outer layers of a
// compact symbol by extrapolation: under a strong tilt its perspective terms, fixed by a few
// modules in the middle, put the symbol's corners a module or two astray. The map is grown
// outward two layers at a time, each square's corners moved to where its modules sample
// sharpest, so that no step starts more than a fraction of a module off. Each step judges the
// layers it adds and the two inside them, which the steps before have fitted already.
void FitMapToModules(AZ_VIEW& view, int radius) {
    int fitted = 0;
    for (int r = std::min(7, radius); r <= radius;
         r = r < radius ? std::min(r + 2, radius) : r + 1) {
        SharpenWithin(view, std::max(0, fitted - 2), r, 0.75);
        fitted = r;
    }
}

} // namespace tessel
