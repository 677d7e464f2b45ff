// SPDX-License-Identifier: Apache-2.0
// Gray-level histograms: creation, counting over a rectangle, comparison and drawing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "image_layout.h"
#include "lisomat.h"

namespace lisomat {

namespace {

bool Holds(const HISTOGRAM& h) {
    return h.BinCount >= 1 && h.Bins != nullptr;
}

} // namespace

// Sum starts at 0.
HISTOGRAM CreateHistogram(int n) {
    HISTOGRAM h;
    if (n < 1)
        return h;
    h.Bins = static_cast<int32_t*>(std::calloc(size_t(n), sizeof(int32_t)));
    if (h.Bins != nullptr) {
        h.BinCount = n;
        h.Sum = 0;
    }
    return h;
}

void DeleteHistogram(HISTOGRAM h) {
    if (h.BinCount >= 0 && h.Bins != nullptr)
        std::free(h.Bins);
}

// Both ends of the rectangle are included; it is cut to the picture.
HISTOGRAM MakeHistogramIMG(IMG img, int x0, int y0, int x1, int y1, int n) {
    if (img.Gray != 1 || n < 1 || !HoldsPixels(img, 1))
        return HISTOGRAM{};
    HISTOGRAM h = CreateHistogram(n);
    if (!Holds(h))
        return h;
    int binOf[256];
    for (int v = 0; v < 256; ++v)
        binOf[v] = std::min(int(int64_t(v) * n / 256), n - 1);
    const PixelRect r =
        ClipRect(img, x0, y0, x1 == INT32_MAX ? x1 : x1 + 1, y1 == INT32_MAX ? y1 : y1 + 1);
    int64_t total = 0;
    for (int y = r.y0; y < r.y1; ++y) {
        const unsigned char* row = RowOf(img, y);
        for (int x = r.x0; x < r.x1; ++x)
            ++h.Bins[binOf[row[x]]];
        total += r.x1 - r.x0;
    }
    h.Sum = static_cast<int32_t>(total);
    return h;
}

int MaxHistogramElem(HISTOGRAM h) {
    if (!Holds(h))
        return -1;
    return int(std::max_element(h.Bins, h.Bins + h.BinCount) - h.Bins);
}

// Bars are scaled to the largest counter; a histogram whose counters are all 0 draws flat
// bars instead of dividing by 0.
int DrawHistogram(HISTOGRAM h, IMG img) {
    if (img.Gray == 1)
        return 1;
    if (!Holds(h))
        return 2;
    const int w = img.Width, height = img.Height;
    ClearImage(img);
    DrawLine(img, 0, 0, w - 1, 0, 128, 128, 128);
    const int largest = h.Bins[MaxHistogramElem(h)];
    for (int i = 0; i < h.BinCount; ++i) {
        const double share = largest > 0 ? double(h.Bins[i]) / largest : 0.0;
        const int top = static_cast<int>(std::trunc((height - 3) * share));
        const int left = int(int64_t(i) * w / h.BinCount);
        const int right = int(int64_t(i + 1) * w / h.BinCount);
        DrawRect(img, left, 1, right, top, 255, 255, 255);
    }
    return 0;
}

// b needs at least a's bins; otherwise the histograms are not comparable and the result is
// not a number.
double CompareHistogram(HISTOGRAM a, HISTOGRAM b) {
    if (!Holds(a) || !Holds(b) || b.BinCount < a.BinCount)
        return std::numeric_limits<double>::quiet_NaN();
    const double ma = M_e(a.BinCount, a.Bins), mb = M_e(b.BinCount, b.Bins);
    const double da = D_e(a.BinCount, a.Bins, ma), db = D_e(b.BinCount, b.Bins, mb);
    return KPK_e(a.BinCount, a.Bins, b.Bins, ma, mb, da, db);
}

int CompareHistogram1(HISTOGRAM a, HISTOGRAM b, double f) {
    auto countAbove = [f](const HISTOGRAM& h) {
        if (!Holds(h))
            return 0;
        const double limit = h.Sum * f;
        return int(
            std::count_if(h.Bins, h.Bins + h.BinCount, [limit](int32_t v) { return v > limit; }));
    };
    return std::abs(countAbove(b) - countAbove(a));
}

double CompareHist(HISTOGRAM a, HISTOGRAM b, int mode) {
    if ((mode & 1) == 0)
        return 0;
    if (!Holds(a))
        return 0;
    if (!Holds(b) || b.BinCount < a.BinCount)
        return std::numeric_limits<double>::quiet_NaN();
    double distance = 0;
    for (int i = 0; i < a.BinCount; ++i) {
        const double ai = a.Bins[i], bi = b.Bins[i];
        if (ai == 0 && bi == 0)
            continue;
        distance += (ai - bi) * (ai - bi) / (ai + bi);
    }
    return distance;
}

} // namespace lisomat
