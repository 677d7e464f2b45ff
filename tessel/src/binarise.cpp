// SPDX-License-Identifier: Apache-2.0
#include "binarise.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tessel {

namespace {

// The darkest and lightest level of every block, block rows first. Each block row folds its
// pixel rows into per-column extremes first, which the compiler turns into vector code.
void BlockExtremes(const GRAY_VIEW& picture, int block, int blocksX, int blocksY,
                   std::vector<uint8_t>& lows, std::vector<uint8_t>& highs) {
    const auto width = static_cast<size_t>(picture.Width);
    std::vector<uint8_t> columnLow(width), columnHigh(width);
    for (int by = 0; by < blocksY; ++by) {
        // The last block row may be short: a height of 20 with blocks of 8 gives rows 16 to 19.
        // Callers round blocksY up, so y1 stays above y0 and the first row copied below exists.
        const int y0 = by * block, y1 = std::min(picture.Height, y0 + block);
        const uint8_t* first = picture.Pixels + static_cast<std::ptrdiff_t>(y0) * picture.Stride;
        // Seeding both extremes from the block's first row lets the fold start at y0 + 1 without
        // sentinel values.
        std::copy(first, first + width, columnLow.begin());
        std::copy(first, first + width, columnHigh.begin());
        for (int y = y0 + 1; y < y1; ++y) {
            const uint8_t* row = picture.Pixels + static_cast<std::ptrdiff_t>(y) * picture.Stride;
            for (size_t x = 0; x < width; ++x) {
                columnLow[x] = std::min(columnLow[x], row[x]);
                columnHigh[x] = std::max(columnHigh[x], row[x]);
            }
        }
        for (int bx = 0; bx < blocksX; ++bx) {
            const auto x0 = static_cast<size_t>(bx) * static_cast<size_t>(block);
            // The last block is cut at the picture's width. Since blocksX is rounded up, x0 lies
            // below width and the range is not empty, which dereferencing min_element and
            // max_element relies on.
            const size_t x1 = std::min(width, x0 + static_cast<size_t>(block));
            const size_t at = static_cast<size_t>(by) * blocksX + bx;
            lows[at] = *std::min_element(columnLow.begin() + x0, columnLow.begin() + x1);
            highs[at] = *std::max_element(columnHigh.begin() + x0, columnHigh.begin() + x1);
        }
    }
}

// Extremes over the (2 reach + 1)^2 blocks around each block, clipped at the picture's edge:
// along the rows, then down the columns.
void NeighbourhoodExtremes(int blocksX, int blocksY, int reach, std::vector<uint8_t>& lows,
                           std::vector<uint8_t>& highs) {
    // The row results need their own buffers: written back at once, they would feed into the next
    // block's window and spread an extreme beyond reach.
    std::vector<uint8_t> rowLows(lows.size()), rowHighs(highs.size());
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
            uint8_t low = 255, high = 0;
            for (int nx = std::max(0, bx - reach); nx <= std::min(blocksX - 1, bx + reach); ++nx) {
                low = std::min(low, lows[static_cast<size_t>(by) * blocksX + nx]);
                high = std::max(high, highs[static_cast<size_t>(by) * blocksX + nx]);
            }
            rowLows[static_cast<size_t>(by) * blocksX + bx] = low;
            rowHighs[static_cast<size_t>(by) * blocksX + bx] = high;
        }
    // The extreme of a square is the extreme of its rows' extremes, so with a reach of 2 two
    // passes look at 10 entries per block instead of 25. This pass reads only the row buffers, so
    // it can overwrite lows and highs.
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
            uint8_t low = 255, high = 0;
            for (int ny = std::max(0, by - reach); ny <= std::min(blocksY - 1, by + reach); ++ny) {
                low = std::min(low, rowLows[static_cast<size_t>(ny) * blocksX + bx]);
                high = std::max(high, rowHighs[static_cast<size_t>(ny) * blocksX + bx]);
            }
            lows[static_cast<size_t>(by) * blocksX + bx] = low;
            highs[static_cast<size_t>(by) * blocksX + bx] = high;
        }
}

} // namespace

// Works in three steps: extremes per block, extremes widened to the neighbourhood, then each
// block's own pixels compared with the one threshold its neighbourhood gives.
BIT_MATRIX BinariseLocal(const GRAY_VIEW& picture, const LOCAL_THRESHOLD_OPTIONS& options,
                         Polarity polarity) {
    const bool lightOnDark = polarity == Polarity::LightOnDark;
    if (picture.Empty())
        return {};
    // The lower bound also keeps the divisions below from dividing by zero.
    const int block = std::max(2, options.BlockSize);
    // Rounded up so the remainder gets a block: a width of 20 with blocks of 8 gives 3, the last 4
    // pixels wide.
    const int blocksX = (picture.Width + block - 1) / block;
    const int blocksY = (picture.Height + block - 1) / block;
    const size_t blockCount = static_cast<size_t>(blocksX) * blocksY;
    std::vector<uint8_t> lows(blockCount), highs(blockCount);
    BlockExtremes(picture, block, blocksX, blocksY, lows, highs);
    NeighbourhoodExtremes(blocksX, blocksY, std::max(0, options.Reach), lows, highs);
    // The matrix starts at all zeros, so blocks skipped as flat stay light in both polarities.
    BIT_MATRIX bits(picture.Width, picture.Height);
    for (int by = 0; by < blocksY; ++by) {
        const int y1 = std::min(picture.Height, (by + 1) * block);
        for (int bx = 0; bx < blocksX; ++bx) {
            const int low = lows[static_cast<size_t>(by) * blocksX + bx];
            const int high = highs[static_cast<size_t>(by) * blocksX + bx];
            if (high - low < options.MinContrast)
                continue; // flat: light
            // Rounding up keeps the threshold above low whenever high exceeds it: 10 and 11 give
            // 11, so level 10 is dark and 11 light. The largest result, from 255 and 255, is 255
            // and fits the byte.
            const auto threshold = static_cast<uint8_t>((low + high + 1) / 2);
            const int x0 = bx * block, x1 = std::min(picture.Width, x0 + block);
            for (int y = by * block; y < y1; ++y) {
                const uint8_t* row =
                    picture.Pixels + static_cast<std::ptrdiff_t>(y) * picture.Stride;
                uint8_t* out = bits.Bits.data() + static_cast<size_t>(y) * bits.Width;
                if (lightOnDark)
                    for (int x = x0; x < x1; ++x)
                        out[x] = row[x] >= threshold;
                else
                    for (int x = x0; x < x1; ++x)
                        out[x] = row[x] < threshold;
            }
        }
    }
    return bits;
}

// Tries each split of the histogram, keeping running sums so that both class means come without a
// rescan.
int GlobalThreshold(const GRAY_VIEW& picture) {
    // Whole-number counts: a count kept in floating point waits for its previous addition
    // at every pixel of a flat area.
    std::array<int64_t, 256> counts{};
    for (int y = 0; y < picture.Height; ++y) {
        const uint8_t* row = picture.Pixels + static_cast<std::ptrdiff_t>(y) * picture.Stride;
        for (int x = 0; x < picture.Width; ++x)
            ++counts[row[x]];
    }
    std::array<double, 256> histogram{};
    double total = 0, weighted = 0;
    for (int i = 0; i < 256; ++i) {
        histogram[i] = static_cast<double>(counts[i]);
        total += histogram[i];
        weighted += i * histogram[i];
    }
    double below = 0, belowWeighted = 0, best = -1;
    int threshold = 128;
    // A split at 255 would leave nothing above it, so the walk ends at 254.
    for (int t = 0; t < 255; ++t) {
        below += histogram[t];
        belowWeighted += t * histogram[t];
        const double above = total - below;
        // A picture of a single level never gets past this test and keeps the threshold of 128, as
        // does an empty one.
        if (below == 0 || above == 0)
            continue;
        const double meanBelow = belowWeighted / below;
        const double meanAbove = (weighted - belowWeighted) / above;
        const double spread = below * above * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        // Only a strictly better split wins, so ties keep the lowest. Two pixels at 10 and two at
        // 200 give 2 * 2 * 190 * 190 = 144400 for every t from 10 to 199, and the threshold
        // becomes 11.
        if (spread > best) {
            best = spread;
            threshold = t + 1; // levels below it are dark
        }
    }
    return threshold;
}

BIT_MATRIX BinariseGlobal(const GRAY_VIEW& picture, Polarity polarity) {
    return BinariseAt(picture, GlobalThreshold(picture), polarity);
}

BIT_MATRIX BinariseAt(const GRAY_VIEW& picture, int threshold, Polarity polarity) {
    if (picture.Empty())
        return {};
    BIT_MATRIX bits(picture.Width, picture.Height);
    // The inequality flips the comparison for light on dark, so at one threshold the two
    // polarities are exact complements. Unlike in BinariseLocal, flat areas get no special
    // treatment.
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            bits.Bits[static_cast<size_t>(y) * bits.Width + x] =
                (picture.At(x, y) < threshold) != (polarity == Polarity::LightOnDark);
    return bits;
}

} // namespace tessel
