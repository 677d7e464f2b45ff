// SPDX-License-Identifier: Apache-2.0
#include "grid_sampler.h"

namespace tessel {

std::optional<GRID_SAMPLER> GRID_SAMPLER::Make(const GRID_OUTLINE& outline) {
    if (outline.Rows < 1 || outline.Columns < 1)
        return std::nullopt;
    const auto transform = HOMOGRAPHY::SquareToQuad(outline.Corners);
    if (!transform)
        return std::nullopt;
    GRID_SAMPLER sampler;
    sampler.transform = *transform;
    sampler.rows = outline.Rows;
    sampler.columns = outline.Columns;
    return sampler;
}

HOMOGRAPHY::LOCAL GRID_SAMPLER::Around(int row, int column) const {
    HOMOGRAPHY::LOCAL local = transform.Local({(column + 0.5) / columns, (row + 0.5) / rows});
    local.AlongU = (1.0 / columns) * local.AlongU;
    local.AlongV = (1.0 / rows) * local.AlongV;
    return local;
}

std::vector<double> SampleLevels(const GRAY_VIEW& picture, const GRID_SAMPLER& sampler, int rows,
                                 int columns) {
    std::vector<double> levels(static_cast<size_t>(rows) * columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Within a module the map is as good as linear: the four points around the centre
            // are offsets along its rates.
            const HOMOGRAPHY::LOCAL local = sampler.Around(r, c);
            const POINT a = 0.2 * (local.AlongU + local.AlongV);
            const POINT b = 0.2 * (local.AlongU - local.AlongV);
            const POINT m = local.At;
            levels[static_cast<size_t>(r) * columns + c] =
                (picture.Sample(m.X, m.Y) + picture.Sample(m.X - a.X, m.Y - a.Y) +
                 picture.Sample(m.X + b.X, m.Y + b.Y) + picture.Sample(m.X - b.X, m.Y - b.Y) +
                 picture.Sample(m.X + a.X, m.Y + a.Y)) /
                5;
        }
    return levels;
}

} // namespace tessel
