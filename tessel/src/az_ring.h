// SPDX-License-Identifier: Apache-2.0
// Fitting the Aztec bullseye's rings: a ring's inner edge traced along rays from the centre
// and fitted as a quadrilateral, the map from the symbol's frame that it gives, and that map
// refitted from every traced point.
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "az_bullseye.h"
#include "binarise.h"
#include "geometry.h"

namespace tessel {

// The ring boundary at Chebyshev radius `radius` + 0.5 modules (radius 3 or 5: the inner edge
// of the dark ring just outside it, always present) traced along rays from the centre and
// fitted as a quadrilateral, corners clockwise on screen; the traced points are kept for
// refitting the map.
struct AZ_RING {
    std::array<POINT, 4> Quad;
    std::vector<POINT> Edge;
};
std::optional<AZ_RING> FitRing(const BIT_MATRIX& bits, const AZ_CANDIDATE& candidate, int radius);

// The map from the symbol's frame (modules from the centre) to full-picture pixels that puts
// the ring of that radius on quad (working-picture pixels, full = scale x working).
std::optional<HOMOGRAPHY> MapFromRing(const std::array<POINT, 4>& quad, int radius, int scale);

// Refits the map from every traced point of the rings (edge at Chebyshev radius e, points in
// full-picture pixels).
void RefitFromEdges(HOMOGRAPHY& map,
                    const std::vector<std::pair<double, std::vector<POINT>>>& rings);

} // namespace tessel
