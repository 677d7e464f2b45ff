// SPDX-License-Identifier: Apache-2.0
#include "dm_refine.h"

#include <array>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "ascent_lattice.h"
#include "ecc200.h"

namespace tessel {
namespace {

// The symbol matrix drawn around an all-light and an all-dark mapping: the modules the two
// share are the fixed ones.
std::vector<FIXED_MODULE> ListFixedModules(int rows, int columns) {
    std::vector<FIXED_MODULE> fixed;
    const int index = ecc200::FindSizeIndex(rows, columns, ecc200::SizeSet::WithDmre);
    if (index < 0)
        return fixed;
    const ecc200::SIZE_ROW& row = ecc200::ALL_SIZES[static_cast<size_t>(index)];
    ecc200::MODULE_MATRIX light(ecc200::MappingColumns(row), ecc200::MappingRows(row));
    ecc200::MODULE_MATRIX dark = light;
    std::fill(dark.Modules.begin(), dark.Modules.end(), uint8_t{1});
    const ecc200::MODULE_MATRIX a = ecc200::BuildSymbolMatrix(light, row);
    const ecc200::MODULE_MATRIX b = ecc200::BuildSymbolMatrix(dark, row);
    if (a.Rows != rows || a.Columns != columns || b.Modules.size() != a.Modules.size())
        return fixed;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (a.At(r, c) == b.At(r, c))
                fixed.push_back({r, c, a.At(r, c) != 0});
    return fixed;
}

// The fixed modules' centres in the unit square of the grid's outline, light and dark apart:
// the contrast then sums each kind without a branch per module, which the timing pattern's
// alternation would make the processor guess wrong half the time.
struct UNIT_CENTRES {
    std::vector<POINT> Light, Dark;
};

UNIT_CENTRES UnitCentres(std::span<const FIXED_MODULE> fixed, int rows, int columns) {
    UNIT_CENTRES centres;
    for (const FIXED_MODULE& m : fixed)
        (m.Dark ? centres.Dark : centres.Light)
            .push_back({(m.Column + 0.5) / columns, (m.Row + 0.5) / rows});
    return centres;
}

double MeanLevel(const GRAY_VIEW& picture, const HOMOGRAPHY& transform,
                 const std::vector<POINT>& centres) {
    double sum = 0;
    for (const POINT& centre : centres) {
        const POINT p = transform.Map(centre);
        sum += picture.Sample(p.X, p.Y);
    }
    return sum / static_cast<double>(centres.size());
}

double Contrast(const GRAY_VIEW& picture, const HOMOGRAPHY& transform,
                const UNIT_CENTRES& centres) {
    if (centres.Light.empty() || centres.Dark.empty())
        return 0;
    return MeanLevel(picture, transform, centres.Light) -
           MeanLevel(picture, transform, centres.Dark);
}

} // namespace

const std::vector<FIXED_MODULE>& FixedModules(int rows, int columns) {
    // Reading threads share one list per size, made on first use.
    static std::mutex guard;
    static std::map<std::pair<int, int>, std::vector<FIXED_MODULE>> lists;
    const std::lock_guard<std::mutex> lock(guard);
    auto [it, added] = lists.try_emplace({rows, columns});
    if (added)
        it->second = ListFixedModules(rows, columns);
    return it->second;
}

double FixedPatternContrast(const GRAY_VIEW& picture, const GRID_OUTLINE& outline) {
    const auto sampler = GRID_SAMPLER::Make(outline);
    if (!sampler)
        return 0;
    return Contrast(
        picture, sampler->Transform(),
        UnitCentres(FixedModules(outline.Rows, outline.Columns), outline.Rows, outline.Columns));
}

GRID_OUTLINE FitOutlineToPatterns(const GRAY_VIEW& picture, const GRID_OUTLINE& outline,
                                  bool darkIsLow, const FIT_GATE& worthRefining) {
    return FitOutlineToModules(picture, outline, FixedModules(outline.Rows, outline.Columns),
                               darkIsLow, worthRefining);
}

GRID_OUTLINE FitOutlineToModules(const GRAY_VIEW& picture, const GRID_OUTLINE& outline,
                                 std::span<const FIXED_MODULE> known, bool darkIsLow,
                                 const FIT_GATE& worthRefining) {
    // The modules' places in the unit square stay; only the map moves with the corners.
    const UNIT_CENTRES centres = UnitCentres(known, outline.Rows, outline.Columns);
    const double sign = darkIsLow ? 1 : -1;
    const auto score = [&](const GRID_OUTLINE& o) {
        const auto sampler = GRID_SAMPLER::Make(o);
        return sampler ? sign * Contrast(picture, sampler->Transform(), centres) : -1e9;
    };
    const double module =
        0.5 * (Distance(outline.Corners[0], outline.Corners[1]) / outline.Columns +
               Distance(outline.Corners[0], outline.Corners[3]) / outline.Rows);
    GRID_OUTLINE best = outline;
    double bestScore = score(best);
    // A corner further off than this was not the corner found.
    constexpr double kReach = 0.75;
    static constexpr int kMoves[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                         {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    // Coordinate ascent, corner by corner, on a shrinking step: the fixed patterns' contrast
    // is smooth in the corners within a module of the truth.
    constexpr double kCoarsest = 0.25;
    for (const double share : {kCoarsest, 0.12, 0.06}) {
        const double step = share * module;
        ASCENT_LATTICE lattice;
        for (int pass = 0; pass < 4; ++pass) {
            bool moved = false;
            for (int k = 0; k < 4; ++k) {
                for (const auto& move : kMoves) {
                    GRID_OUTLINE trial = best;
                    POINT& corner = trial.Corners[static_cast<size_t>(k)];
                    corner = corner + POINT{step * move[0], step * move[1]};
                    if (Distance(corner, outline.Corners[static_cast<size_t>(k)]) > kReach * module)
                        continue;
                    if (!lattice.Untried(static_cast<size_t>(k), move[0], move[1]))
                        continue;
                    if (const double s = score(trial); s > bestScore) {
                        bestScore = s;
                        best = trial;
                        lattice.Accept();
                        moved = true;
                    }
                }
            }
            if (!moved)
                break;
        }
        if (share == kCoarsest && worthRefining && !worthRefining(best))
            break;
    }
    return best;
}

} // namespace tessel
