// SPDX-License-Identifier: Apache-2.0
// Data Matrix (ECC200) finding: the L of the finder, the timing sides, the module count and
// the sampled grid of each dark region of a binarisation (ISO/IEC 16022, 5.1 and 9).
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "binarise.h"
#include "components.h"
#include "geometry.h"
#include "grid_sampler.h"
#include "reader.h"

namespace tessel {

// The finder's L: its corner and the far ends of its two legs, with the legs' fitted lines.
struct DM_FINDER_L {
    POINT Corner, EndA, EndB;
    LINE LegA, LegB; // normals point away from the symbol
};

// The symbol's outer boundary: the legs and the two timing sides.
struct DM_BOUNDARY {
    DM_FINDER_L L;
    LINE TimingA, TimingB;       // TimingA runs from leg A's end, opposite leg B; TimingB likewise
    POINT CornerA, CornerB, Far; // ends of the legs on the timing sides; the corner facing L
};

// One reading of the boundary: which leg is the finder column (the other the bottom row)
// and the module count along each.
struct DM_LAYOUT {
    GRID_OUTLINE Outline;
    bool Mirrored = false;
    double TimingScore = 0; // share of timing modules as the standard draws them
    bool DarkIsLow = true;  // dark on light in the gray picture
};

// Four corners of a dark region's convex outline enclosing most of it, in outline order.
std::optional<std::array<POINT, 4>> OutlineQuad(const COMPONENT& region);
// The L among the quadrilateral's sides: the two adjacent sides that are solid edges.
std::optional<DM_FINDER_L> FindFinderL(const BIT_MATRIX& bits, const std::array<POINT, 4>& quad);
// Where the walks that trace the timing sides start: well outside the L's parallelogram (the
// far corner moves under perspective), falling back to close by when that closes nothing; or
// close by alone, inside a quiet zone that something darker borders.
enum class TIMING_WALK { Wide, Close };
// The timing sides fitted from outside; none when the four sides do not close a quadrilateral.
std::optional<DM_BOUNDARY> FitTimingSides(const BIT_MATRIX& bits, const DM_FINDER_L& l,
                                          TIMING_WALK walk);
// Sizes of the standard's table (and either way round) whose timing pattern the picture
// shows, best first. bits is the binarisation the boundary was found in, full the picture
// it came from (full = scale x bits). plausible (when given) tells whether some size came
// near enough to be tried.
std::vector<DM_LAYOUT> ChooseLayouts(const GRAY_VIEW& full, int scale, const BIT_MATRIX& bits,
                                     const DM_BOUNDARY& boundary, bool* plausible = nullptr);
// Samples the grid from the full picture and decodes it; none unless Reed-Solomon accepts.
std::optional<FOUND_SYMBOL> SampleAndDecode(const GRAY_VIEW& full, int scale,
                                            const DM_LAYOUT& layout);

void FindDataMatrix(const FINDER_INPUT& input, std::vector<FOUND_SYMBOL>& found);

} // namespace tessel
