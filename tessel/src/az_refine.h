// SPDX-License-Identifier: Apache-2.0
// Fitting an Aztec symbol's map beyond the bullseye: onto the orientation marks and the
// reference grid's crossings, and outward layer by layer to where the modules sample
// sharpest, so that large and tilted symbols stay on their modules far from the centre.
#pragma once

#include <vector>

#include "az_view.h"
#include "aztec.h"
#include "geometry.h"

namespace tessel {

// Moves the map outward: first onto the orientation marks at the mode ring's corners, then
// onto each ring of reference-grid crossings of a full-range symbol (every 16 modules),
// refitting the map from every anchor placed so far (from: symbol frame, to: picture).
void RefineOutward(AZ_VIEW& view, aztec::Shape shape, const aztec::Orientation& turn,
                   std::vector<POINT>& from, std::vector<POINT>& to);

// Grows the map of a compact symbol outward to its edge at Chebyshev radius `radius`.
void FitMapToModules(AZ_VIEW& view, int radius);

} // namespace tessel
