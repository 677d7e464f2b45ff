// SPDX-License-Identifier: Apache-2.0
// Limits on pictures read from files, so that a damaged or hostile header cannot make the
// library allocate without bound.
#pragma once

#include <cstdint>

namespace lisomat {

// 200 megapixels: 600 MB of 24-bit rows, far above any camera picture the reader is meant
// for, and small enough for LineBytes x Height to stay within 32 bits.
constexpr int64_t kMaxPicturePixels = 200'000'000;

// At most a million pixels a row or a column: the PNG decoder's own limit, kept for every
// format so that one rule says which pictures are too large.
constexpr int64_t kMaxPictureSide = 1'000'000;

// Largest picture file read into memory for decoding (1 GiB).
constexpr int64_t kMaxPictureFileBytes = int64_t(1) << 30;

constexpr bool PictureSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

} // namespace lisomat
