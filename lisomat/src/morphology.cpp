// SPDX-License-Identifier: Apache-2.0
// 3 x 3 maximum (dilation) and minimum (erosion) filters of gray pictures.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "image_layout.h"
#include "lisomat.h"

namespace lisomat {

namespace {

struct Max3 {
    unsigned char operator()(unsigned char a, unsigned char b) const { return std::max(a, b); }
};
struct Min3 {
    unsigned char operator()(unsigned char a, unsigned char b) const { return std::min(a, b); }
};

bool AcceptsFilter(const IMG& src) {
    return src.Gray == 1 && src.Valid == 1 && src.Data != nullptr && src.Width >= 3 &&
           src.LineBytes >= 3 && src.Height >= 3 && src.LineBytes >= src.Width;
}

// The filter is separable: the extreme of three rows first, then of three columns of that.
// It works in place, row by row, keeping copies of the two original rows it still needs; the
// consumed input's buffer is handed back as the result, which spares a fresh allocation.
template <typename Pick> void FilterRowsInPlace(const IMG& img, Pick pick) {
    const size_t w = static_cast<size_t>(img.Width);
    std::vector<unsigned char> above(RowOf(img, 0), RowOf(img, 0) + w), current(w), columns(w);
    for (int y = 1; y < img.Height - 1; ++y) {
        unsigned char* row = RowOf(img, y);
        const unsigned char* below = RowOf(img, y + 1); // not filtered yet
        std::memcpy(current.data(), row, w);
        for (size_t x = 0; x < w; ++x)
            columns[x] = pick(pick(above[x], current[x]), below[x]);
        for (size_t x = 1; x + 1 < w; ++x)
            row[x] = pick(pick(columns[x - 1], columns[x]), columns[x + 1]);
        above.swap(current);
    }
}

template <typename Pick> IMG Filter3x3(IMG src, Pick pick) {
    if (!AcceptsFilter(src))
        return IMG{};
    try {
        FilterRowsInPlace(src, pick);
    } catch (const std::bad_alloc&) {
        return IMG{}; // refused before any pixel changed; the input stays the caller's
    }
    IMG result = src;
    result.Valid = 1;
    return result;
}

} // namespace

IMG Img_Dilate(IMG img) {
    return Filter3x3(img, Max3{});
}

IMG Img_Erode(IMG img) {
    return Filter3x3(img, Min3{});
}

} // namespace lisomat
