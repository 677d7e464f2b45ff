// SPDX-License-Identifier: Apache-2.0
// Running the recogniser on rendered pictures inside the test process.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "recognize_aztec.h"
#include "symbol_pictures.h"

namespace brisol::testing {

struct ReadResult {
    int code = -100;
    std::string text;
    int corners[8] = {};
};

// Reads a picture the way a module does (the pixels are a private copy: they get marked).
inline ReadResult ReadPicture(std::vector<uint8_t> pixels, int width, int height, int lineBytes,
                              bool readsCompact) {
    auto context = std::make_unique<AZTEC_CONTEXT>();
    context->image = lisomat::IMG{pixels.data(), width, lineBytes, height, 1, 1};
    const lisomat::tagRECT rect{0, 0, width - 1, height - 1};
    ReadResult r;
    r.code = RunRecognition(*context, rect, readsCompact);
    if (r.code == 0) {
        r.text.assign(context->decoded.text.data(), context->decoded.textLength);
        for (int k = 0; k < 4; ++k) {
            r.corners[2 * k] = context->points[k].x;
            r.corners[2 * k + 1] = context->points[k].y;
        }
    }
    return r;
}

inline ReadResult ReadRendered(const Rendered& picture, bool readsCompact) {
    return ReadPicture(picture.pixels, picture.width, picture.height, picture.lineBytes,
                       readsCompact);
}

// Largest distance between found and expected corners, in pixels (per coordinate).
inline int CornerError(const ReadResult& r, const Rendered& picture) {
    int worst = 0;
    for (int i = 0; i < 8; ++i)
        worst = std::max(worst, std::abs(r.corners[i] - picture.corners[i]));
    return worst;
}

} // namespace brisol::testing
