// SPDX-License-Identifier: Apache-2.0
// Sampling a Data Matrix symbol of several data regions region by region. A lens's
// distortion, a label bent over a part or the spread of printed dots moves the modules of a
// large symbol off the one perspective map of its outline by more than a module's fraction,
// unevenly across it; each data region, framed by its own solid L and alternating sides, is
// fitted to its own frame and sampled through its own map.
#pragma once

#include <vector>

#include "gray_view.h"
#include "grid_sampler.h"

namespace tessel {

// Gray levels at every module centre of the symbol, row after row, as SampleLevels gives them,
// each data region's through its own fitted outline. Empty for a size of one data region or
// one the decoder does not know. darkIsLow: the symbol is dark on light.
std::vector<double> SampleLevelsByRegion(const GRAY_VIEW& picture, const GRID_OUTLINE& outline,
                                         bool darkIsLow);

} // namespace tessel
