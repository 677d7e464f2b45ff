#include "binarise.h"

#include <algorithm>
#include <array>

namespace tessel {

BIT_MATRIX BinariseLocal(const GRAY_VIEW& picture, const LOCAL_THRESHOLD_OPTIONS& options,
                         Polarity polarity) {
    const bool lightOnDark = polarity == Polarity::LightOnDark;
    if (picture.Empty())
        return {};
    const int block = std::max(2, options.BlockSize);
    const int blocksX = (picture.Width + block - 1) / block;
    const int blocksY = (picture.Height + block - 1) / block;
    const size_t blockCount = static_cast<size_t>(blocksX) * blocksY;
    std::vector<uint8_t> lows(blockCount), highs(blockCount);
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            int low = 255, high = 0;
            const int x1 = std::min(picture.Width, (bx + 1) * block);
            const int y1 = std::min(picture.Height, (by + 1) * block);
            for (int y = by * block; y < y1; ++y) {
                const uint8_t* row =
                    picture.Pixels + static_cast<std::ptrdiff_t>(y) * picture.Stride;
                for (int x = bx * block; x < x1; ++x) {
                    low = std::min<int>(low, row[x]);
                    high = std::max<int>(high, row[x]);
                }
            }
            lows[static_cast<size_t>(by) * blocksX + bx] = static_cast<uint8_t>(low);
            highs[static_cast<size_t>(by) * blocksX + bx] = static_cast<uint8_t>(high);
        }
    }
    BIT_MATRIX bits(picture.Width, picture.Height);
    const int reach = std::max(0, options.Reach);
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            int low = 255, high = 0;
            for (int ny = std::max(0, by - reach); ny <= std::min(blocksY - 1, by + reach); ++ny)
                for (int nx = std::max(0, bx - reach); nx <= std::min(blocksX - 1, bx + reach);
                     ++nx) {
                    low = std::min<int>(low, lows[static_cast<size_t>(ny) * blocksX + nx]);
                    high = std::max<int>(high, highs[static_cast<size_t>(ny) * blocksX + nx]);
                }
            if (high - low < options.MinContrast)
                continue; // flat: light
            const int threshold = (low + high + 1) / 2;
            const int x1 = std::min(picture.Width, (bx + 1) * block);
            const int y1 = std::min(picture.Height, (by + 1) * block);
            for (int y = by * block; y < y1; ++y) {
                const uint8_t* row =
                    picture.Pixels + static_cast<std::ptrdiff_t>(y) * picture.Stride;
                uint8_t* out = bits.Bits.data() + static_cast<size_t>(y) * bits.Width;
                for (int x = bx * block; x < x1; ++x)
                    out[x] = lightOnDark ? row[x] >= threshold : row[x] < threshold;
            }
        }
    }
    return bits;
}

int GlobalThreshold(const GRAY_VIEW& picture) {
    std::array<double, 256> histogram{};
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            histogram[picture.At(x, y)] += 1;
    double total = 0, weighted = 0;
    for (int i = 0; i < 256; ++i) {
        total += histogram[i];
        weighted += i * histogram[i];
    }
    double below = 0, belowWeighted = 0, best = -1;
    int threshold = 128;
    for (int t = 0; t < 255; ++t) {
        below += histogram[t];
        belowWeighted += t * histogram[t];
        const double above = total - below;
        if (below == 0 || above == 0)
            continue;
        const double meanBelow = belowWeighted / below;
        const double meanAbove = (weighted - belowWeighted) / above;
        const double spread = below * above * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        if (spread > best) {
            best = spread;
            threshold = t + 1; // levels below it are dark
        }
    }
    return threshold;
}

BIT_MATRIX BinariseGlobal(const GRAY_VIEW& picture, Polarity polarity) {
    if (picture.Empty())
        return {};
    const int threshold = GlobalThreshold(picture);
    BIT_MATRIX bits(picture.Width, picture.Height);
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            bits.Bits[static_cast<size_t>(y) * bits.Width + x] =
                (picture.At(x, y) < threshold) != (polarity == Polarity::LightOnDark);
    return bits;
}

} // namespace tessel
