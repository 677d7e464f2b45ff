// SPDX-License-Identifier: Apache-2.0
#include "dm_regions.h"

#include "dm_refine.h"
#include "ecc200.h"

namespace tessel {
namespace {

// The frame of a data region of rows x columns modules, its own border included: the left
// column and the bottom row dark, the top row and the right column alternating, dark from
// the top left and from the bottom right.
std::vector<FIXED_MODULE> RegionFrame(int rows, int columns) {
    std::vector<FIXED_MODULE> frame;
    frame.reserve(2 * (static_cast<size_t>(rows) + static_cast<size_t>(columns)));
    for (int c = 0; c < columns; ++c) {
        frame.push_back({0, c, c % 2 == 0});
        frame.push_back({rows - 1, c, true});
    }
    for (int r = 1; r + 1 < rows; ++r) {
        frame.push_back({r, 0, true});
        frame.push_back({r, columns - 1, (rows - 1 - r) % 2 == 0});
    }
    return frame;
}

} // namespace

std::vector<double> SampleLevelsByRegion(const GRAY_VIEW& picture, const GRID_OUTLINE& outline,
                                         bool darkIsLow) {
    const int index =
        ecc200::FindSizeIndex(outline.Rows, outline.Columns, ecc200::SizeSet::WithDmre);
    if (index < 0)
        return {};
    const ecc200::SIZE_ROW& size = ecc200::ALL_SIZES[static_cast<size_t>(index)];
    const int regionRows = size.RegionRows + 2, regionColumns = size.RegionColumns + 2;
    const int down = outline.Rows / regionRows, across = outline.Columns / regionColumns;
    if (down * across < 2)
        return {};
    const auto whole = GRID_SAMPLER::Make(outline);
    if (!whole)
        return {};
    const std::vector<FIXED_MODULE> frame = RegionFrame(regionRows, regionColumns);
    std::vector<double> levels(static_cast<size_t>(outline.Rows) * outline.Columns);
    for (int i = 0; i < down; ++i)
        for (int j = 0; j < across; ++j) {
            const int top = i * regionRows, left = j * regionColumns;
            const auto corner = [&](int row, int column) {
                return whole->Transform().Map({static_cast<double>(column) / outline.Columns,
                                               static_cast<double>(row) / outline.Rows});
            };
            GRID_OUTLINE region{{corner(top, left), corner(top, left + regionColumns),
                                 corner(top + regionRows, left + regionColumns),
                                 corner(top + regionRows, left)},
                                regionRows,
                                regionColumns};
            region = FitOutlineToModules(picture, region, frame, darkIsLow);
            const auto sampler = GRID_SAMPLER::Make(region);
            if (!sampler)
                return {};
            const std::vector<double> own =
                SampleLevels(picture, *sampler, regionRows, regionColumns);
            for (int r = 0; r < regionRows; ++r)
                for (int c = 0; c < regionColumns; ++c)
                    levels[static_cast<size_t>(top + r) * outline.Columns + left + c] =
                        own[static_cast<size_t>(r) * regionColumns + c];
        }
    return levels;
}

} // namespace tessel
