// Reading a Data Matrix grid's modules from the gray picture: each module's level against a
// threshold that follows the light across the symbol (set by the finder's dark modules and the
// timing pattern's light ones), the least certain modules handed to Reed-Solomon as erasures,
// and the grid sampled again a fraction of a module aside when correction fails.
#pragma once

#include <optional>

#include "gray_view.h"
#include "grid_sampler.h"
#include "reader.h"

namespace tessel {

// The symbol decoded from the grid the outline spans (full-picture pixels); none unless
// Reed-Solomon accepts with its cautious margins. darkIsLow is set to the polarity the fixed
// patterns show. Tries the grid shifted aside only when shifts is true.
std::optional<FOUND_SYMBOL> ReadGridModules(const GRAY_VIEW& full, const GRID_OUTLINE& outline,
                                            bool& darkIsLow, bool shifts);

} // namespace tessel
