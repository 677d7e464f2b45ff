// Plane geometry for the finders: points, lines in normal form, least-squares line fitting,
// convex hulls and the perspective transform of the unit square onto a quadrilateral.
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

// The projective map taking the unit square's corners (0,0), (1,0), (1,1), (0,1) onto the
// quadrilateral's corners in that order.
class HOMOGRAPHY {
  public:
    static std::optional<HOMOGRAPHY> SquareToQuad(const std::array<POINT, 4>& quad);
    POINT Map(double u, double v) const;
    // The map near (u, v) to first order: the image and its rates along u and along v.
    struct LOCAL {
        POINT At, AlongU, AlongV;
    };
    LOCAL Local(double u, double v) const;
    // Row-major 3 x 3, (u, v, 1) in, homogeneous picture point out.
    const std::array<double, 9>& Matrix() const { return m; }

  private:
    std::array<double, 9> m{};
};

} // namespace tessel
