// SPDX-License-Identifier: Apache-2.0
// Edges of dark regions, found by walking from the light side and fitted as straight lines.
//
// A side of a symbol is scanned from outside at evenly spaced points: each walk stops at the
// first dark pixel, and the boundary lies between it and the last light one. A solid side
// gives walks that all end on one line; a dotted side (the timing pattern) gives walks of
// which about half end on its line and the rest deeper inside. The fit keeps the outermost
// line that most walks end on.
#pragma once

#include <optional>
#include <vector>

#include "binarise.h"
#include "geometry.h"

namespace tessel {

// Walks from start along the unit vector dir in half-pixel steps for at most reach pixels.
// The boundary where the walk first meets a dark pixel, or none when the start is already
// dark or the walk meets nothing.
std::optional<POINT> WalkToDark(const BIT_MATRIX& bits, POINT start, POINT dir, double reach);

struct SIDE_SCAN {
    POINT From, To;     // the side as first estimated
    POINT Inward;       // unit vector from the outside towards the symbol
    double Outside = 0; // walks start this far outside the side ...
    double Depth = 0;   // ... and go this far past it
    int Walks = 0;      // evenly spaced along the side
};

struct SIDE_FIT {
    LINE Line;                  // Normal points outward
    double InlierShare = 0;     // walks ending on the line, of all walks
    std::vector<POINT> Inliers; // boundary points on the line, in walk order
};

// tolerance: how far (pixels) a boundary point may lie from the line and still be on it.
std::optional<SIDE_FIT> FitSide(const BIT_MATRIX& bits, const SIDE_SCAN& scan, double tolerance);

} // namespace tessel
