// SPDX-License-Identifier: Apache-2.0
// Fitting a Data Matrix outline to the picture by its fixed patterns: the finder, the timing
// pattern and, in symbols of several data regions, the alignment patterns between them
// (ISO/IEC 16022, 5.1.1 and 5.1.2). Corners traced on a binarisation stray by a pixel; with
// modules of two pixels that is half a module, enough to sample a large symbol off its grid.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "gray_view.h"
#include "grid_sampler.h"

namespace tessel {

// A module whose state the size alone decides.
struct FIXED_MODULE {
    int Row = 0, Column = 0;
    bool Dark = false;
};

// Every fixed module of a symbol of rows x columns; empty for a size the decoder does not know.
const std::vector<FIXED_MODULE>& FixedModules(int rows, int columns);

// Mean level of the fixed light modules less that of the fixed dark ones (sampled at their
// centres), signed so that it is positive for dark on light.
double FixedPatternContrast(const GRAY_VIEW& picture, const GRID_OUTLINE& outline);

// Asked with the outline fitted in quarter-module steps whether the finer steps are worth
// their work; false ends the fit there.
using FIT_GATE = std::function<bool(const GRID_OUTLINE& coarse)>;

// The outline with its corners moved, each by at most three quarters of a module, to where the
// fixed patterns show the strongest contrast. darkIsLow: the symbol is dark on light.
GRID_OUTLINE FitOutlineToPatterns(const GRAY_VIEW& picture, const GRID_OUTLINE& outline,
                                  bool darkIsLow, const FIT_GATE& worthRefining = {});
// The same for a grid whose known modules are the given ones (a data region's frame, say).
GRID_OUTLINE FitOutlineToModules(const GRAY_VIEW& picture, const GRID_OUTLINE& outline,
                                 std::span<const FIXED_MODULE> known, bool darkIsLow,
                                 const FIT_GATE& worthRefining = {});

} // namespace tessel
