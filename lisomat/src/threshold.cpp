// SPDX-License-Identifier: Apache-2.0
// Binarisation: one global level, block thresholds and a sliding-window local mean.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "brightness.h"
#include "image_layout.h"
#include "lisomat.h"

namespace lisomat {

namespace {

void SetBlackWhite(unsigned char* pixel, bool white) {
    const unsigned char v = white ? 255 : 0;
    pixel[0] = pixel[1] = pixel[2] = v;
}

// Threshold of every block: T = (floor(mean * weight / 128) - weight + level) mod 256.
unsigned char BlockThreshold(double sum, int block, int level, int weight) {
    const double area = double(block) * double(block);
    const long long mean = static_cast<long long>(sum / area);
    const long long t = mean * weight / 128 - weight + level;
    return static_cast<unsigned char>(t & 0xFF);
}

// Block sums in one pass over the rows of the nx x ny blocks anchored at the origin; each
// block is summed row by row, left to right.
std::vector<double> BlockSums(const IMG& img, int block, int nx, int ny) {
    std::vector<double> sums(size_t(nx) * ny, 0.0);
    const bool gray = img.Gray == 1;
    for (int y = 0; y < ny * block; ++y) {
        const unsigned char* row = RowOf(img, y);
        double* rowSums = sums.data() + size_t(y / block) * nx;
        for (int bx = 0; bx < nx; ++bx) {
            const int start = bx * block, end = start + block;
            if (gray) {
                long long s = 0; // exact for gray bytes, and so equal to a double sum
                for (int x = start; x < end; ++x)
                    s += row[x];
                rowSums[bx] += double(s);
            } else {
                double s = rowSums[bx];
                for (int x = start; x < end; ++x)
                    s += Brightness(row + 3 * std::ptrdiff_t(x));
                rowSums[bx] = s;
            }
        }
    }
    return sums;
}

// Thresholds one row from x0 to x1 with the table row of its blocks; block numbers past the
// last block use the last one.
void ThresholdRowByBlocks(const IMG& img, int y, int x0, int x1, int block, int nx,
                          const unsigned char* thresholds) {
    unsigned char* row = RowOf(img, y);
    int x = x0;
    while (x < x1) {
        const int bx = std::min(x / block, nx - 1);
        const int end = bx == nx - 1 ? x1 : std::min(x1, (bx + 1) * block);
        const unsigned char t = thresholds[bx];
        if (img.Gray == 1) {
            for (; x < end; ++x)
                row[x] = row[x] > t ? 255 : 0;
        } else {
            for (; x < end; ++x) {
                unsigned char* p = row + 3 * std::ptrdiff_t(x);
                SetBlackWhite(p, BrighterThan(p, t));
            }
        }
    }
}

} // namespace

void ThresholdImage(IMG img, unsigned char level, int x0, int y0, int x1, int y1) {
    if (!HoldsPixels(img))
        return;
    const PixelRect r = ClipRect(img, x0, y0, x1, y1);
    for (int y = r.y0; y < r.y1; ++y) {
        unsigned char* row = RowOf(img, y);
        if (img.Gray == 1) {
            for (int x = r.x0; x < r.x1; ++x)
                row[x] = row[x] > level ? 255 : 0;
        } else {
            for (int x = r.x0; x < r.x1; ++x) {
                unsigned char* p = row + 3 * std::ptrdiff_t(x);
                SetBlackWhite(p, BrighterThan(p, level));
            }
        }
    }
}

// A rectangle without a whole block in one direction leaves the picture unchanged. Pixels
// beyond the first nx x ny blocks use the threshold of the last block of their row or column.
void Adaptive2ThresholdImage(IMG img, unsigned char level, unsigned char weight, int x0, int y0,
                             int x1, int y1, int block) {
    if (!HoldsPixels(img) || block < 1)
        return;
    const PixelRect r = ClipRect(img, x0, y0, x1, y1);
    const int nx = (r.x1 - r.x0) / block, ny = (r.y1 - r.y0) / block;
    if (nx < 1 || ny < 1)
        return;
    std::vector<unsigned char> thresholds;
    try {
        const std::vector<double> sums = BlockSums(img, block, nx, ny);
        thresholds.resize(sums.size());
        for (size_t i = 0; i < sums.size(); ++i)
            thresholds[i] = BlockThreshold(sums[i], block, level, weight);
    } catch (const std::bad_alloc&) {
        return; // no table, no change
    }
    for (int y = r.y0; y < r.y1; ++y) {
        const int by = std::min(y / block, ny - 1);
        ThresholdRowByBlocks(img, y, r.x0, r.x1, block, nx, thresholds.data() + size_t(by) * nx);
    }
}

namespace {

// The local mean of the window (cut to the picture) comes from running column sums of 1000 L
// in exact integers, so each pixel costs the same whatever the window: white when
// L > sum / count - 2, that is when (1000 L + 2000) * count > 1000 sum.
void ThresholdByLocalMean(const IMG& src, const IMG& dst, const PixelRect& r, int half,
                          bool invert) {
    const int colLo = std::max(0, r.x0 - half), colHi = std::min(src.Width, r.x1 + half);
    std::vector<long long> columns(size_t(colHi - colLo), 0);
    std::vector<long long> prefix(columns.size() + 1, 0);
    auto addRow = [&](int y, int sign) {
        const unsigned char* row = RowOf(src, y);
        for (int x = colLo; x < colHi; ++x)
            columns[size_t(x - colLo)] += sign * BrightnessMilli(row + 3 * std::ptrdiff_t(x));
    };
    for (int y = std::max(0, r.y0 - half); y < std::min(src.Height, r.y0 + half + 1); ++y)
        addRow(y, +1);
    for (int y = r.y0; y < r.y1; ++y) {
        if (y > r.y0 && y + half < src.Height)
            addRow(y + half, +1);
        if (y > r.y0 && y - half - 1 >= 0)
            addRow(y - half - 1, -1);
        for (size_t i = 0; i < columns.size(); ++i)
            prefix[i + 1] = prefix[i] + columns[i];
        const long long rows = std::min(src.Height - 1, y + half) - std::max(0, y - half) + 1;
        const unsigned char* in = RowOf(src, y);
        unsigned char* out = RowOf(dst, y);
        for (int x = r.x0; x < r.x1; ++x) {
            const int a = std::max(0, x - half), b = std::min(src.Width - 1, x + half);
            const long long sum = prefix[size_t(b + 1 - colLo)] - prefix[size_t(a - colLo)];
            const long long count = (b - a + 1) * rows;
            const long long lit = BrightnessMilli(in + 3 * std::ptrdiff_t(x)) + 2000LL;
            SetBlackWhite(out + 3 * std::ptrdiff_t(x), (lit * count > sum) != invert);
        }
    }
}

} // namespace

// Result pixels outside the rectangle are black (0).
IMG AdaptiveThresholdImage(IMG src, int window, int x0, int y0, int x1, int y1, int mode) {
    if (!HoldsPixels(src, 3))
        return IMG{};
    const std::ptrdiff_t bytes = std::ptrdiff_t(src.LineBytes) * src.Height;
    IMG result{AllocPixels(bytes), src.Width, src.LineBytes, src.Height, 0, 0};
    if (result.Data == nullptr)
        return IMG{};
    std::memset(result.Data, 0, size_t(bytes));
    const PixelRect r = ClipRect(src, x0, y0, x1, y1);
    // A window wider than the picture covers all of it from every pixel.
    const int half = std::clamp((window - 1) / 2, 0, std::max(src.Width, src.Height));
    try {
        if (!r.Empty())
            ThresholdByLocalMean(src, result, r, half, (mode & 1) != 0);
    } catch (const std::bad_alloc&) {
        DeleteImg(result);
        return IMG{};
    }
    result.Valid = 1;
    return result;
}

} // namespace lisomat
