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

POINT GRID_SAMPLER::Centre(int row, int column) const {
    return Inside(row, column, 0.5, 0.5);
}

POINT GRID_SAMPLER::Inside(int row, int column, double u, double v) const {
    return transform.Map((column + u) / columns, (row + v) / rows);
}

std::vector<double> SampleLevels(const GRAY_VIEW& picture, const GRID_SAMPLER& sampler, int rows,
                                 int columns) {
    static constexpr double kAround[5][2] = {
        {0.5, 0.5}, {0.3, 0.3}, {0.7, 0.3}, {0.3, 0.7}, {0.7, 0.7}};
    std::vector<double> levels(static_cast<size_t>(rows) * columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            double sum = 0;
            for (const auto& uv : kAround) {
                const POINT p = sampler.Inside(r, c, uv[0], uv[1]);
                sum += picture.Sample(p.X, p.Y);
            }
            levels[static_cast<size_t>(r) * columns + c] = sum / 5;
        }
    return levels;
}

} // namespace tessel
