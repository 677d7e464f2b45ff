// SPDX-License-Identifier: Apache-2.0
// Code-region detection: border pixels counted on a 20 x 20 grid of a reduced picture, and
// the bounding rectangles of dense, roughly square clusters of grid cells.
#include <algorithm>
#include <array>
#include <vector>

#include "image_layout.h"
#include "lisomat.h"

namespace lisomat {

namespace {

constexpr int kGrid = 20;
constexpr int kCells = kGrid * kGrid;
constexpr int kDenseMarks = 10;    // a cell with more marks than this seeds a cluster
constexpr double kMaxAspect = 1.8; // clusters longer than this in one direction are dropped
constexpr unsigned char kBorder = 128;

// Number of border marks per grid cell of the reduced picture.
std::array<int, kCells> CountMarks(const IMG& reduced) {
    std::array<int, kCells> marks{};
    const int step = BytesPerPixel(reduced);
    for (int y = 0; y < reduced.Height; ++y) {
        const unsigned char* row = RowOf(reduced, y);
        const int cellRow = static_cast<int>(int64_t(kGrid) * y / reduced.Height);
        for (int x = 0; x < reduced.Width; ++x)
            if (row[std::ptrdiff_t(x) * step] == kBorder)
                ++marks[cellRow * kGrid + static_cast<int>(int64_t(kGrid) * x / reduced.Width)];
    }
    return marks;
}

template <typename Visit> void ForNeighbours4(int cell, Visit visit) {
    const int cx = cell % kGrid, cy = cell / kGrid;
    if (cy > 0)
        visit(cell - kGrid);
    if (cx > 0)
        visit(cell - 1);
    if (cx < kGrid - 1)
        visit(cell + 1);
    if (cy < kGrid - 1)
        visit(cell + kGrid);
}

// Grows cluster `id` from a dense seed: first over dense cells, then one ordered pass in
// which its cells take in marked neighbours.
void GrowCluster(int seed, int id, const std::array<int, kCells>& marks,
                 std::array<int, kCells>& cluster) {
    std::vector<int> stack{seed};
    cluster[seed] = id;
    while (!stack.empty()) {
        const int cell = stack.back();
        stack.pop_back();
        ForNeighbours4(cell, [&](int nb) {
            if (cluster[nb] < 0 && marks[nb] > kDenseMarks) {
                cluster[nb] = id;
                stack.push_back(nb);
            }
        });
    }
    for (int cell = 0; cell < kCells; ++cell) {
        if (cluster[cell] != id)
            continue;
        ForNeighbours4(cell, [&](int nb) {
            if (cluster[nb] < 0 && marks[nb] > 0)
                cluster[nb] = id;
        });
    }
}

} // namespace

int DetectCode(IMG img, int step, int* count, tagRECT* rects) {
    if (count == nullptr)
        return 0;
    *count = 0;
    if (rects == nullptr || step < 1 || !HoldsPixels(img))
        return 0;
    IMG reduced = ReduceImage(img, step);
    if (reduced.Data == nullptr)
        return 0;
    AllocationBorders(reduced);
    const std::array<int, kCells> marks = CountMarks(reduced);
    const int cellW = reduced.Width / kGrid * step, cellH = reduced.Height / kGrid * step;
    DeleteImg(reduced);

    std::array<int, kCells> cluster;
    cluster.fill(-1);
    int clusters = 0;
    for (int seed = 0; seed < kCells; ++seed) {
        if (cluster[seed] >= 0 || marks[seed] <= kDenseMarks)
            continue;
        const int id = clusters++;
        GrowCluster(seed, id, marks, cluster);
        int left = kGrid, top = kGrid, right = -1, bottom = -1;
        for (int cell = 0; cell < kCells; ++cell) {
            if (cluster[cell] != id)
                continue;
            left = std::min(left, cell % kGrid);
            right = std::max(right, cell % kGrid);
            top = std::min(top, cell / kGrid);
            bottom = std::max(bottom, cell / kGrid);
        }
        const tagRECT r{left * cellW, top * cellH, (right + 1) * cellW, (bottom + 1) * cellH};
        rects[*count] = r;
        const double width = r.right - r.left, height = r.bottom - r.top;
        if (width <= kMaxAspect * height && height <= kMaxAspect * width)
            ++*count;
    }
    return 0;
}

} // namespace lisomat
