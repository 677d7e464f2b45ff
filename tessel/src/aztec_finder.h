// Aztec finding (ISO/IEC 24778, 6.2 and 7.1): the bullseye's concentric square rings found by
// their run lengths along rows and confirmed along the column and both diagonals, the ring's
// corners fitted as a quadrilateral, and the symbol sampled through the perspective transform
// from it, refined outward by the reference grid of full-range symbols.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "binarise.h"
#include "geometry.h"
#include "gray_view.h"
#include "reader.h"

namespace tessel {

// A projective map between two planes, fitted from point pairs.
class PLANE_MAP {
  public:
    // Least squares over four or more pairs (normalised direct linear transform); none when
    // the pairs are degenerate.
    static std::optional<PLANE_MAP> Fit(std::span<const POINT> from, std::span<const POINT> to);
    // The map taking the square of corners (-e, -e), (e, -e), (e, e), (-e, e) onto quad in
    // closed form: the four pairs fix it exactly.
    static std::optional<PLANE_MAP> SquareToQuad(double e, const std::array<POINT, 4>& quad);
    POINT Map(POINT p) const;
    // Calls visit(x, image) for the points (x, y), x from x0 to x1: along a row the
    // homogeneous coordinates grow linearly, leaving one reciprocal per point.
    template <typename VISIT> void MapRow(double y, int x0, int x1, VISIT&& visit) const {
        const double rowX = h[1] * y + h[2], rowY = h[4] * y + h[5], rowW = h[7] * y + h[8];
        for (int x = x0; x <= x1; ++x) {
            const double w = h[6] * x + rowW;
            if (std::abs(w) < 1e-12) {
                visit(x, POINT{-1e9, -1e9});
                continue;
            }
            const double r = 1 / w;
            visit(x, POINT{(h[0] * x + rowX) * r, (h[3] * x + rowY) * r});
        }
    }
    // The map near p to first order: p's image and the image's rates along x and along y.
    struct LOCAL {
        POINT At, AlongX, AlongY;
    };
    LOCAL Local(POINT p) const;
    std::optional<PLANE_MAP> Inverse() const;

  private:
    std::array<double, 9> h{};
};

// A bullseye candidate in working-picture pixels: its centre, the module size seen along
// the row that found it, and how unevenly the runs across its rings fall (0: all equal).
struct AZ_CANDIDATE {
    POINT Centre;
    double Module = 0;
    double Spread = 0;
};

// Centres whose rows, columns and diagonals cross the bullseye's rings in equal runs.
std::vector<AZ_CANDIDATE> FindBullseyes(const BIT_MATRIX& bits);

// The ring boundary at Chebyshev radius `radius` + 0.5 modules (radius 3 or 5: the inner edge
// of the dark ring just outside it, always present) traced along rays from the centre and
// fitted as a quadrilateral, corners clockwise on screen; the traced points are kept for
// refitting the map.
struct AZ_RING {
    std::array<POINT, 4> Quad;
    std::vector<POINT> Edge;
};
std::optional<AZ_RING> FitRing(const BIT_MATRIX& bits, const AZ_CANDIDATE& candidate, int radius);

// Reads the symbol around a candidate; none unless the library's strict decoding accepts.
// confirmed (when given) is set once the picture shows the bullseye's rings around it.
std::optional<FOUND_SYMBOL> ReadAztecAt(const FINDER_INPUT& input, const AZ_CANDIDATE& candidate,
                                        bool* confirmed = nullptr);

void FindAztec(const FINDER_INPUT& input, std::vector<FOUND_SYMBOL>& found);

} // namespace tessel
