// The preparations tried on one picture: the chosen one, then, when asked to try harder, a
// short sweep of alternatives.
#pragma once

#include <vector>

#include "tavlin/prepare_image.h"

namespace tavlin::cli {

struct ReadingAttempt {
    PrepareOptions Options;
    bool Invert = false; // light-on-dark: the picture's levels inverted before preparing
};

// base first; with tryHarder, after it: adaptive switched over, threshold positions around
// base's, zoom switched over, and the inverted picture (as base and with adaptive switched
// over). Attempts that would prepare the same picture as an earlier one are left out, which
// is why the picture's width is needed.
std::vector<ReadingAttempt> ReadingAttempts(const PrepareOptions& base, bool tryHarder,
                                            int pictureWidth);

} // namespace tavlin::cli
