// SPDX-License-Identifier: Apache-2.0
#include "geometry.h"

#include <algorithm>
#include <cmath>

namespace tessel {

namespace {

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

} // namespace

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

std::optional<HOMOGRAPHY> HOMOGRAPHY::CentredSquareToQuad(double e,
                                                          const std::array<POINT, 4>& quad) {
    const auto unit = SquareToQuad(quad);
    if (!unit || e <= 0)
        return std::nullopt;
    // The unit square's map after (x, y) -> ((x + e) / 2e, (y + e) / 2e).
    const double s = 1 / (2 * e);
    HOMOGRAPHY out;
    for (size_t r = 0; r < 3; ++r) {
        const double* row = &unit->m[3 * r];
        out.m[3 * r] = row[0] * s;
        out.m[3 * r + 1] = row[1] * s;
        out.m[3 * r + 2] = 0.5 * (row[0] + row[1]) + row[2];
    }
    if (!std::isfinite(out.m[8]) || std::abs(out.m[8]) < kFlat)
        return std::nullopt;
    return out;
}

std::optional<HOMOGRAPHY> HOMOGRAPHY::Fit(std::span<const POINT> from, std::span<const POINT> to) {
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
                    a[static_cast<size_t>(j) * 8 + static_cast<size_t>(k)] += r[j] * r[k];
                }
                b[static_cast<size_t>(j)] += r[j] * r[8];
            }
        }
    }
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < j; ++k)
            a[static_cast<size_t>(j) * 8 + static_cast<size_t>(k)] =
                a[static_cast<size_t>(k) * 8 + static_cast<size_t>(j)];
    if (!Solve(a, b, 8))
        return std::nullopt;
    // H = T_to^-1 * Hn * T_from.
    const double hn[9] = {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], 1.0};
    const double tf[9] = {nf[0], 0, nf[1], 0, nf[0], nf[2], 0, 0, 1};
    const double ti[9] = {1 / nt[0], 0, -nt[1] / nt[0], 0, 1 / nt[0], -nt[2] / nt[0], 0, 0, 1};
    double product[9] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                product[r * 3 + c] += hn[r * 3 + k] * tf[k * 3 + c];
    HOMOGRAPHY out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                out.m[static_cast<size_t>(r) * 3 + static_cast<size_t>(c)] +=
                    ti[r * 3 + k] * product[k * 3 + c];
    if (!std::isfinite(out.m[8]) || std::abs(out.m[8]) < kFlat)
        return std::nullopt;
    return out;
}

HOMOGRAPHY::LOCAL HOMOGRAPHY::Local(POINT p) const {
    const double w = m[6] * p.X + m[7] * p.Y + m[8];
    if (std::abs(w) < kFlat)
        return {kFarAway, {}, {}};
    const double x = (m[0] * p.X + m[1] * p.Y + m[2]) / w;
    const double y = (m[3] * p.X + m[4] * p.Y + m[5]) / w;
    return {{x, y},
            {(m[0] - x * m[6]) / w, (m[3] - y * m[6]) / w},
            {(m[1] - x * m[7]) / w, (m[4] - y * m[7]) / w}};
}

std::optional<HOMOGRAPHY> HOMOGRAPHY::Inverse() const {
    const auto& a = m;
    HOMOGRAPHY r;
    r.m = {a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
           a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
           a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3]};
    const double det = a[0] * r.m[0] + a[1] * r.m[3] + a[2] * r.m[6];
    if (!std::isfinite(det) || std::abs(det) < 1e-18)
        return std::nullopt;
    return r;
}

} // namespace tessel
