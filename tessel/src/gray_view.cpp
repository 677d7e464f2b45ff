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

double GRAY_VIEW::Sample(double x, double y) const {
    const double fx = std::clamp(x - 0.5, 0.0, Width - 1.0);
    const double fy = std::clamp(y - 0.5, 0.0, Height - 1.0);
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, Width - 1);
    const int y1 = std::min(y0 + 1, Height - 1);
    const double ax = fx - x0;
    const double ay = fy - y0;
    const double top = At(x0, y0) + ax * (At(x1, y0) - At(x0, y0));
    const double bottom = At(x0, y1) + ax * (At(x1, y1) - At(x0, y1));
    return top + ay * (bottom - top);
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
