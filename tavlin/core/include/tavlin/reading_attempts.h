// SPDX-License-Identifier: Apache-2.0
// The preparations tried on one picture: the chosen one, then, when asked to try harder, a
// short sweep of alternatives.
#pragma once

#include <vector>

#include "tavlin/picture_variants.h"
#include "tavlin/prepare_image.h"

namespace tavlin {

struct ReadingAttempt {
    PrepareOptions Options;
    PictureVariant Variant = PictureVariant::AsLoaded; // the picture prepared
};

// base first; with tryHarder, after it: adaptive switched over, threshold positions around
// base's, zoom switched over, the inverted picture (as base and with adaptive switched over),
// the mirrored picture, and for a small picture the framed one. Attempts that would prepare
// the same picture as an earlier one are left out, which is why the picture's size is needed.
std::vector<ReadingAttempt> ReadingAttempts(const PrepareOptions& base, bool tryHarder,
                                            int pictureWidth, int pictureHeight);

} // namespace tavlin
