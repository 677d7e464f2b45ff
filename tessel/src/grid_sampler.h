// SPDX-License-Identifier: Apache-2.0
// Sampling a symbol's module grid through the perspective transform of its outline.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry.h"
#include "gray_view.h"

namespace tessel {

// The outline of a grid of Rows x Columns modules: corners top left, top right, bottom right,
// bottom left of the grid as read (row 0 on top, column 0 on the left).
struct GRID_OUTLINE {
    std::array<POINT, 4> Corners;
    int Rows = 0;
    int Columns = 0;
};

// The picture point of a module's centre.
class GRID_SAMPLER {
  public:
    static std::optional<GRID_SAMPLER> Make(const GRID_OUTLINE& outline);
    // Inline, with Inside: the border scores map every module of the symbol's sides for each
    // size tried.
    POINT Centre(int row, int column) const { return Inside(row, column, 0.5, 0.5); }
    // A point inside module (row, column), u and v from 0 to 1 across it.
    POINT Inside(int row, int column, double u, double v) const {
        return transform.Map({(column + u) / columns, (row + v) / rows});
    }
    // The centre of module (row, column) and the picture's steps across one module.
    HOMOGRAPHY::LOCAL Around(int row, int column) const;
    // The map of the unit square (the grid's columns along u, its rows along v).
    const HOMOGRAPHY& Transform() const { return transform; }

  private:
    HOMOGRAPHY transform;
    int rows = 0, columns = 0;
};

// Gray levels at every module centre, row after row; each the mean of the centre and four
// points a quarter module around it, so that one noisy pixel does not decide a module.
std::vector<double> SampleLevels(const GRAY_VIEW& picture, const GRID_SAMPLER& sampler, int rows,
                                 int columns);

} // namespace tessel
