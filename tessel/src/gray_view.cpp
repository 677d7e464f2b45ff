// SPDX-License-Identifier: Apache-2.0
#include "gray_view.h"

#include <algorithm>
#include <cmath>

namespace tessel {

GRAY_VIEW GRAY_VIEW::Window(int left, int top, int right, int bottom) const {
    left = std::clamp(left, 0, Width);
    right = std::clamp(right, left, Width);
    top = std::clamp(top, 0, Height);
    bottom = std::clamp(bottom, top, Height);
    if (right <= left || bottom <= top)
        return {};
    return {Pixels + static_cast<std::ptrdiff_t>(top) * Stride + left, right - left, bottom - top,
            Stride};
}

GRAY_IMAGE Downscale(const GRAY_VIEW& source, int factor) {
    GRAY_IMAGE out;
    if (source.Empty() || factor < 1)
        return out;
    out.Width = source.Width / factor;
    out.Height = source.Height / factor;
    out.Pixels.assign(static_cast<size_t>(out.Width) * out.Height, 0);
    const int area = factor * factor;
    std::vector<int> sums(static_cast<size_t>(out.Width));
    for (int y = 0; y < out.Height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < factor; ++dy) {
            const uint8_t* row =
                source.Pixels + static_cast<std::ptrdiff_t>(y * factor + dy) * source.Stride;
            for (int x = 0; x < out.Width; ++x)
                for (int dx = 0; dx < factor; ++dx)
                    sums[static_cast<size_t>(x)] += row[x * factor + dx];
        }
        for (int x = 0; x < out.Width; ++x)
            out.Pixels[static_cast<size_t>(y) * out.Width + x] =
                static_cast<uint8_t>(sums[static_cast<size_t>(x)] / area);
    }
    return out;
}

} // namespace tessel
