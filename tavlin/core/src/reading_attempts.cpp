// SPDX-License-Identifier: Apache-2.0
#include "tavlin/reading_attempts.h"

#include <algorithm>
#include <tuple>

namespace tavlin {
namespace {

constexpr int kMaxTrackPosition = 24;
constexpr int kTrackOffsets[] = {-4, 4, -7, 7};
constexpr int kSmallestBlock = 16;

// Two attempts prepare the same picture when these agree: the adaptive threshold only acts
// when its block is narrower than the (possibly enlarged) picture.
auto Signature(const ReadingAttempt& attempt, int pictureWidth) {
    const PrepareOptions& o = attempt.Options;
    const int width = o.Zoom ? 2 * pictureWidth : pictureWidth;
    const bool adaptive = o.Adapt && o.Block > 0 && o.Block < width;
    return std::make_tuple(attempt.Variant, o.Zoom, o.FilterIndex, o.TrackPosition, adaptive,
                           adaptive ? o.Block : 0);
}

// Adaptive thresholding switched over. Switched on, it uses the configured block when that
// is narrower than the picture and otherwise a quarter of the picture's width, so that it
// takes effect.
PrepareOptions AdaptiveSwitched(PrepareOptions options, int pictureWidth) {
    const int width = options.Zoom ? 2 * pictureWidth : pictureWidth;
    const bool actsNow = options.Adapt && options.Block > 0 && options.Block < width;
    options.Adapt = !actsNow;
    if (options.Adapt && !(options.Block > 0 && options.Block < width))
        options.Block = std::max(kSmallestBlock, width / 4);
    return options;
}

} // namespace

std::vector<ReadingAttempt> ReadingAttempts(const PrepareOptions& base, bool tryHarder,
                                            int pictureWidth, int pictureHeight) {
    using enum PictureVariant;
    std::vector<ReadingAttempt> candidates{{base, AsLoaded}};
    if (tryHarder) {
        candidates.push_back({AdaptiveSwitched(base, pictureWidth), AsLoaded});
        for (const int offset : kTrackOffsets) {
            PrepareOptions moved = base;
            moved.TrackPosition = std::clamp(base.TrackPosition + offset, 0, kMaxTrackPosition);
            candidates.push_back({moved, AsLoaded});
        }
        PrepareOptions zoomed = base;
        zoomed.Zoom = !base.Zoom;
        candidates.push_back({zoomed, AsLoaded});
        candidates.push_back({base, Inverted});
        candidates.push_back({AdaptiveSwitched(base, pictureWidth), Inverted});
        candidates.push_back({base, Mirrored});
        if (std::max(pictureWidth, pictureHeight) < kFramedBelow) {
            // Framed pictures are large enough already: no zoom, no adaptive block to fit.
            PrepareOptions plain = base;
            plain.Zoom = false;
            plain.Adapt = false;
            candidates.push_back({plain, Framed});
        }
    }
    std::vector<ReadingAttempt> attempts;
    for (const ReadingAttempt& candidate : candidates) {
        const auto signature = Signature(candidate, pictureWidth);
        const bool seen = std::any_of(attempts.begin(), attempts.end(), [&](const auto& a) {
            return Signature(a, pictureWidth) == signature;
        });
        if (!seen)
            attempts.push_back(candidate);
    }
    return attempts;
}

} // namespace tavlin
