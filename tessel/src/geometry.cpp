#include "geometry.h"

#include <algorithm>
#include <cmath>

namespace tessel {

POINT Normalised(POINT a) {
    const double length = Length(a);
    return length > 0 ? (1.0 / length) * a : POINT{};
}

LINE LineThrough(POINT a, POINT b) {
    const POINT d = Normalised(b - a);
    const POINT normal{d.Y, -d.X};
    return {normal, Dot(normal, a)};
}

std::optional<LINE> FitLine(std::span<const POINT> points) {
    if (points.size() < 2)
        return std::nullopt;
    POINT mean;
    for (const POINT& p : points)
        mean = mean + p;
    mean = (1.0 / static_cast<double>(points.size())) * mean;
    double sxx = 0, sxy = 0, syy = 0;
    for (const POINT& p : points) {
        const POINT d = p - mean;
        sxx += d.X * d.X;
        sxy += d.X * d.Y;
        syy += d.Y * d.Y;
    }
    if (sxx + syy <= 1e-12)
        return std::nullopt;
    // The direction of largest spread is the line's; its normal the smallest eigenvector.
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    const POINT normal{-std::sin(angle), std::cos(angle)};
    return LINE{normal, Dot(normal, mean)};
}

std::optional<POINT> Intersect(const LINE& a, const LINE& b) {
    const double det = a.Normal.X * b.Normal.Y - a.Normal.Y * b.Normal.X;
    if (std::abs(det) < 1e-9)
        return std::nullopt;
    return POINT{(a.Offset * b.Normal.Y - b.Offset * a.Normal.Y) / det,
                 (a.Normal.X * b.Offset - b.Normal.X * a.Offset) / det};
}

std::vector<POINT> ConvexHull(std::vector<POINT> points) {
    std::sort(points.begin(), points.end(),
              [](POINT a, POINT b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
    if (points.size() < 3)
        return points;
    std::vector<POINT> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 1] - hull[k - 2], points[i] - hull[k - 2]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && Cross(hull[k - 1] - hull[k - 2], points[i - 1] - hull[k - 2]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

std::optional<HOMOGRAPHY> HOMOGRAPHY::SquareToQuad(const std::array<POINT, 4>& q) {
    // Heckbert's closed form for the square-to-quadrilateral projective map.
    const double dx1 = q[1].X - q[2].X, dx2 = q[3].X - q[2].X;
    const double dy1 = q[1].Y - q[2].Y, dy2 = q[3].Y - q[2].Y;
    const double sx = q[0].X - q[1].X + q[2].X - q[3].X;
    const double sy = q[0].Y - q[1].Y + q[2].Y - q[3].Y;
    const double det = dx1 * dy2 - dx2 * dy1;
    if (std::abs(det) < 1e-12)
        return std::nullopt;
    const double g = (sx * dy2 - dx2 * sy) / det;
    const double h = (dx1 * sy - sx * dy1) / det;
    HOMOGRAPHY out;
    out.m = {q[1].X - q[0].X + g * q[1].X,
             q[3].X - q[0].X + h * q[3].X,
             q[0].X,
             q[1].Y - q[0].Y + g * q[1].Y,
             q[3].Y - q[0].Y + h * q[3].Y,
             q[0].Y,
             g,
             h,
             1.0};
    return out;
}

POINT HOMOGRAPHY::Map(double u, double v) const {
    const double w = m[6] * u + m[7] * v + m[8];
    return {(m[0] * u + m[1] * v + m[2]) / w, (m[3] * u + m[4] * v + m[5]) / w};
}

HOMOGRAPHY::LOCAL HOMOGRAPHY::Local(double u, double v) const {
    const double w = m[6] * u + m[7] * v + m[8];
    const double x = (m[0] * u + m[1] * v + m[2]) / w;
    const double y = (m[3] * u + m[4] * v + m[5]) / w;
    return {{x, y},
            {(m[0] - x * m[6]) / w, (m[3] - y * m[6]) / w},
            {(m[1] - x * m[7]) / w, (m[4] - y * m[7]) / w}};
}

} // namespace tessel
