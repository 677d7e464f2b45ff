// SPDX-License-Identifier: Apache-2.0
// Nesting of traced contours by their bounding boxes. A contour's mother is the earlier
// contour whose box strictly contains its own and that is nested deepest, the first one
// on equal depth. Boxes are bucketed on a coarse grid so that each contour is compared only
// with the contours whose boxes cover its top-left corner.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "contour_work.h"

namespace lisomat {

namespace {

constexpr int64_t kBucketBudget = 1 << 22; // entries of the bucket index at most

struct BucketGrid {
    int left, top, cell, cols, rows;
    int Col(int x) const { return (x - left) / cell; }
    int Row(int y) const { return (y - top) / cell; }
};

int64_t Coverage(const CONTOUR_ITEM* items, int total, const BucketGrid& g) {
    int64_t entries = 0;
    for (int k = 0; k < total; ++k)
        entries += int64_t(g.Col(items[k].MaxX) - g.Col(items[k].MinX) + 1) *
                   (g.Row(items[k].MaxY) - g.Row(items[k].MinY) + 1);
    return entries;
}

// The finest grid over all boxes whose index stays within budget; at the coarsest a single
// cell holds every contour.
BucketGrid ChooseGrid(const CONTOUR_ITEM* items, int total) {
    int left = items[0].MinX, top = items[0].MinY, right = items[0].MaxX, bottom = items[0].MaxY;
    for (int k = 1; k < total; ++k) {
        left = std::min(left, items[k].MinX);
        top = std::min(top, items[k].MinY);
        right = std::max(right, items[k].MaxX);
        bottom = std::max(bottom, items[k].MaxY);
    }
    const int64_t width = int64_t(right) - left + 1, height = int64_t(bottom) - top + 1;
    for (int64_t cell = 32;; cell *= 2) {
        const BucketGrid g{left, top, static_cast<int>(std::min<int64_t>(cell, INT32_MAX)),
                           static_cast<int>((width - 1) / cell + 1),
                           static_cast<int>((height - 1) / cell + 1)};
        if (g.cols * int64_t(g.rows) == 1 || (int64_t(g.cols) * g.rows <= kBucketBudget &&
                                              Coverage(items, total, g) <= kBucketBudget))
            return g;
    }
}

bool Encloses(const CONTOUR_ITEM& outer, const CONTOUR_ITEM& inner) {
    return outer.MinX < inner.MinX && inner.MaxX < outer.MaxX && outer.MinY < inner.MinY &&
           inner.MaxY < outer.MaxY;
}

} // namespace

void NestContours(CONTOUR_ITEM* items, int total) {
    if (total < 2)
        return;
    const BucketGrid g = ChooseGrid(items, total);
    // Compressed bucket lists: contour indices per cell, in increasing order.
    std::vector<int> start(static_cast<size_t>(g.cols) * g.rows + 1, 0);
    auto forCells = [&](const CONTOUR_ITEM& it, auto visit) {
        for (int r = g.Row(it.MinY); r <= g.Row(it.MaxY); ++r)
            for (int c = g.Col(it.MinX); c <= g.Col(it.MaxX); ++c)
                visit(static_cast<size_t>(r) * g.cols + c);
    };
    for (int k = 0; k < total; ++k)
        forCells(items[k], [&](size_t cell) { ++start[cell + 1]; });
    for (size_t cell = 1; cell < start.size(); ++cell)
        start[cell] += start[cell - 1];
    std::vector<int> members(static_cast<size_t>(start.back()));
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int k = 0; k < total; ++k)
        forCells(items[k], [&](size_t cell) { members[static_cast<size_t>(fill[cell]++)] = k; });

    for (int j = 1; j < total; ++j) {
        CONTOUR_ITEM& inner = items[j];
        const size_t cell = static_cast<size_t>(g.Row(inner.MinY)) * g.cols + g.Col(inner.MinX);
        int mama = -1;
        for (int m = start[cell]; m < start[cell + 1]; ++m) {
            const int k = members[static_cast<size_t>(m)];
            if (k >= j)
                break;
            if (Encloses(items[k], inner) && (mama < 0 || items[k].Level > items[mama].Level))
                mama = k;
        }
        inner.Mama = mama;
        inner.Level = mama < 0 ? 0 : items[mama].Level + 1;
    }
}

} // namespace lisomat
