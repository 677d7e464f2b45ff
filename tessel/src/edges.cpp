// SPDX-License-Identifier: Apache-2.0
#include "edges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessel {
namespace {

constexpr double kStep = 0.5;
constexpr size_t kPairs = 96; // candidate lines per side

struct CANDIDATE {
    LINE Line;
    int Inliers = 0;
    int Outside = 0;
};

CANDIDATE Score(const LINE& line, const std::vector<POINT>& hits, double tolerance) {
    CANDIDATE c{line, 0, 0};
    for (const POINT& p : hits) {
        const double d = line.SignedDistance(p);
        if (std::abs(d) <= tolerance)
            ++c.Inliers;
        else if (d > tolerance)
            ++c.Outside;
    }
    return c;
}

// The line through a pair of hits, oriented so that its normal points away from inward.
LINE OrientedLine(POINT a, POINT b, POINT inward) {
    LINE line = LineThrough(a, b);
    if (Dot(line.Normal, inward) > 0)
        line = {-1.0 * line.Normal, -line.Offset};
    return line;
}

} // namespace

std::optional<POINT> WalkToDark(const BIT_MATRIX& bits, POINT start, POINT dir, double reach) {
    if (bits.DarkAt(start.X, start.Y))
        return std::nullopt;
    const int steps = static_cast<int>(reach / kStep);
    for (int i = 1; i <= steps; ++i) {
        const POINT p = start + (i * kStep) * dir;
        if (bits.DarkAt(p.X, p.Y))
            return start + ((i - 0.5) * kStep) * dir;
    }
    return std::nullopt;
}

std::optional<SIDE_FIT> FitSide(const BIT_MATRIX& bits, const SIDE_SCAN& scan, double tolerance) {
    if (scan.Walks < 4)
        return std::nullopt;
    std::vector<POINT> hits;
    hits.reserve(static_cast<size_t>(scan.Walks));
    for (int i = 0; i < scan.Walks; ++i) {
        const double t = (i + 0.5) / scan.Walks;
        const POINT start = scan.From + t * (scan.To - scan.From) - scan.Outside * scan.Inward;
        if (auto hit = WalkToDark(bits, start, scan.Inward, scan.Outside + scan.Depth))
            hits.push_back(*hit);
    }
    if (hits.size() < 3)
        return std::nullopt;

    // Lines through pairs from the first and the last third; the best has most hits on it and
    // few outside it (nothing of the symbol lies beyond its own side). The pairs are drawn
    // pseudo-randomly: any regular stride could fall in step with the timing pattern and pick
    // only walks that end inside.
    const size_t n = hits.size();
    const size_t third = std::max<size_t>(1, n / 3);
    const size_t pairs = std::min<size_t>(third * third, kPairs);
    uint32_t state = 0x9E3779B9u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    CANDIDATE best{};
    best.Inliers = -1;
    for (size_t k = 0; k < pairs; ++k) {
        const size_t i = pairs == third * third ? k / third : next() % third;
        const size_t j = n - third + (pairs == third * third ? k % third : next() % third);
        if (Distance(hits[i], hits[j]) < 1)
            continue;
        const CANDIDATE c = Score(OrientedLine(hits[i], hits[j], scan.Inward), hits, tolerance);
        if (c.Inliers - 2 * c.Outside > best.Inliers - 2 * best.Outside)
            best = c;
    }
    if (best.Inliers < 2)
        return std::nullopt;

    SIDE_FIT fit;
    fit.Line = best.Line;
    for (int round = 0; round < 2; ++round) {
        fit.Inliers.clear();
        for (const POINT& p : hits)
            if (std::abs(fit.Line.SignedDistance(p)) <= tolerance)
                fit.Inliers.push_back(p);
        const auto refined = FitLine(fit.Inliers);
        if (!refined)
            break;
        fit.Line = *refined;
        if (Dot(fit.Line.Normal, scan.Inward) > 0)
            fit.Line = {-1.0 * fit.Line.Normal, -fit.Line.Offset};
    }
    fit.InlierShare = static_cast<double>(fit.Inliers.size()) / scan.Walks;
    return fit;
}

} // namespace tessel
