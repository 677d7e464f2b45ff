// SPDX-License-Identifier: Apache-2.0
// Plane geometry for the finders: points, lines in normal form, least-squares line fitting,
// convex hulls and the perspective map between a symbol's plane and the picture.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace tessel {

struct POINT {
    double X = 0;
    double Y = 0;
};

inline POINT operator+(POINT a, POINT b) {
    return {a.X + b.X, a.Y + b.Y};
}
inline POINT operator-(POINT a, POINT b) {
    return {a.X - b.X, a.Y - b.Y};
}
inline POINT operator*(double k, POINT a) {
    return {k * a.X, k * a.Y};
}
inline double Dot(POINT a, POINT b) {
    return a.X * b.X + a.Y * b.Y;
}
inline double Cross(POINT a, POINT b) {
    return a.X * b.Y - a.Y * b.X;
}
// Picture coordinates are far from overflowing a square: no need for hypot's care.
inline double Length(POINT a) {
    return std::sqrt(a.X * a.X + a.Y * a.Y);
}
inline double Distance(POINT a, POINT b) {
    return Length(a - b);
}
POINT Normalised(POINT a);

// The points p with Dot(Normal, p) = Offset; Normal has unit length.
struct LINE {
    POINT Normal;
    double Offset = 0;

    double SignedDistance(POINT p) const { return Dot(Normal, p) - Offset; }
    POINT Direction() const { return {-Normal.Y, Normal.X}; }
};

LINE LineThrough(POINT a, POINT b);
// The line closest to the points in the sense of perpendicular distances (total least
// squares); none for fewer than two distinct points.
std::optional<LINE> FitLine(std::span<const POINT> points);
std::optional<POINT> Intersect(const LINE& a, const LINE& b);

// Convex hull, counter-clockwise in a y-up sense (clockwise on screen), no collinear points.
std::vector<POINT> ConvexHull(std::vector<POINT> points);

// A projective map between two planes: the one perspective transform of the reader, from a
// symbol's own coordinates (module units, or the unit square of a grid) to picture pixels.
class HOMOGRAPHY {
  public:
    // The map taking the unit square's corners (0,0), (1,0), (1,1), (0,1) onto the
    // quadrilateral's corners in that order, in closed form.
    static std::optional<HOMOGRAPHY> SquareToQuad(const std::array<POINT, 4>& quad);
    // The same for the square of corners (-e, -e), (e, -e), (e, e), (-e, e), centred on the
    // origin (an Aztec symbol's frame, e modules out from its centre).
    static std::optional<HOMOGRAPHY> CentredSquareToQuad(double e,
                                                         const std::array<POINT, 4>& quad);
    // Least squares over four or more pairs (normalised direct linear transform); none when
    // the pairs are degenerate.
    static std::optional<HOMOGRAPHY> Fit(std::span<const POINT> from, std::span<const POINT> to);

    // Points whose image lies at infinity map far outside any picture. Inline: the finders map
    // every fixed module of every trial placement.
    POINT Map(POINT p) const {
        const double w = m[6] * p.X + m[7] * p.Y + m[8];
        if (std::abs(w) < kFlat)
            return kFarAway;
        return {(m[0] * p.X + m[1] * p.Y + m[2]) / w, (m[3] * p.X + m[4] * p.Y + m[5]) / w};
    }
    // The map near p to first order: p's image and the image's rates along u and along v.
    struct LOCAL {
        POINT At, AlongU, AlongV;
    };
    LOCAL Local(POINT p) const;
    std::optional<HOMOGRAPHY> Inverse() const;
    // Calls visit(u, image) for the points (u, v), u from u0 to u1: along a row the
    // homogeneous coordinates grow linearly, leaving one reciprocal per point.
    template <typename VISIT> void MapRow(double v, int u0, int u1, VISIT&& visit) const {
        const double rowX = m[1] * v + m[2], rowY = m[4] * v + m[5], rowW = m[7] * v + m[8];
        for (int u = u0; u <= u1; ++u) {
            const double w = m[6] * u + rowW;
            if (std::abs(w) < kFlat) {
                visit(u, kFarAway);
                continue;
            }
            const double r = 1 / w;
            visit(u, POINT{(m[0] * u + rowX) * r, (m[3] * u + rowY) * r});
        }
    }

  private:
    static constexpr double kFlat = 1e-12;
    static constexpr POINT kFarAway{-1e9, -1e9};
    std::array<double, 9> m{}; // row-major 3 x 3, (u, v, 1) in, homogeneous picture point out
};

} // namespace tessel
