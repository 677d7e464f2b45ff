// SPDX-License-Identifier: Apache-2.0
// Layout helpers shared by the pixel operations: row addressing, size checks and the
// creation of new pictures from the library's heap.
#pragma once

#include <climits>
#include <cstdint>

#include "lisomat.h"
#include "pixel_heap.h"

namespace lisomat {

inline int BytesPerPixel(const IMG& img) {
    return img.Gray == 1 ? 1 : 3;
}

// Padded row length in 64 bits, for sizes that may not fit an int.
constexpr int64_t PaddedRow(int64_t bytes) {
    return (bytes + 3) / 4 * 4;
}

// True when the record points at a buffer holding every pixel of its rows, read with the
// given number of bytes per pixel.
inline bool HoldsPixels(const IMG& img, int bytesPerPixel) {
    return img.Data != nullptr && img.Width > 0 && img.Height > 0 &&
           int64_t(img.LineBytes) >= int64_t(img.Width) * bytesPerPixel;
}

inline bool HoldsPixels(const IMG& img) {
    return HoldsPixels(img, BytesPerPixel(img));
}

inline unsigned char* RowOf(const IMG& img, int y) {
    return img.Data + static_cast<std::ptrdiff_t>(y) * img.LineBytes;
}

// A new picture of the library's layout with Valid = 0. Sizes of zero or below, sizes whose
// rows do not fit the record, and failed allocations give a record without Data.
inline IMG NewImage(int64_t width, int64_t height, bool gray) {
    IMG img;
    img.Gray = gray ? 1 : 0;
    if (width <= 0 || height <= 0)
        return img;
    const int64_t lineBytes = PaddedRow(width * (gray ? 1 : 3));
    if (lineBytes > INT_MAX || height > INT_MAX || lineBytes * height > PTRDIFF_MAX)
        return img;
    img.Data = AllocPixels(lineBytes * height);
    if (img.Data == nullptr)
        return img;
    img.Width = static_cast<int32_t>(width);
    img.Height = static_cast<int32_t>(height);
    img.LineBytes = static_cast<int32_t>(lineBytes);
    return img;
}

// Rectangle with exclusive right and bottom ends, cut to the picture.
struct PixelRect {
    int x0, y0, x1, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

inline PixelRect ClipRect(const IMG& img, int x0, int y0, int x1, int y1) {
    auto clamp = [](int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    return PixelRect{clamp(x0, img.Width), clamp(y0, img.Height), clamp(x1, img.Width),
                     clamp(y1, img.Height)};
}

} // namespace lisomat
