// SPDX-License-Identifier: Apache-2.0
#include "az_ring.h"

#include <algorithm>
#include <cmath>

namespace tessel {
namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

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
        const LINE roughLine = LineThrough(a, b);
        const double length = Distance(a, b);
        std::vector<POINT> on;
        for (const POINT& p : edge) {
            const double t = Dot(p - a, b - a) / (length * length);
            if (t > 0.15 && t < 0.85 && std::abs(roughLine.SignedDistance(p)) < tolerance)
                on.push_back(p);
        }
        const auto fitted = on.size() >= 4 ? FitLine(on) : std::nullopt;
        sides[static_cast<size_t>(i)] = fitted ? *fitted : roughLine;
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

std::optional<HOMOGRAPHY> MapFromRing(const std::array<POINT, 4>& quad, int radius, int scale) {
    const double e = radius + 0.5;
    const POINT from[4] = {{-e, -e}, {e, -e}, {e, e}, {-e, e}};
    std::array<POINT, 4> to = quad;
    for (POINT& p : to)
        p = static_cast<double>(scale) * p;
    return HOMOGRAPHY::Fit(from, to);
}

// Refits the map from every traced point of the rings (edge at Chebyshev radius e): each
// point's place in symbol coordinates is taken from the current map and moved onto its side
// of the square, then the map is fitted again, a few times over. Hundreds of points on two
// squares fix a perspective far better than four corners alone.
void RefitFromEdges(HOMOGRAPHY& map,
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
        const auto refit = HOMOGRAPHY::Fit(from, to);
        if (!refit)
            return;
        map = *refit;
    }
}

} // namespace tessel
