// SPDX-License-Identifier: Apache-2.0
// Contour tracing on a large border-marked picture and grid reading of a 144 x 144 symbol.
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "lisomat.h"

using namespace lisomat;

namespace {

// Times contour tracing and grid reading on gray pictures drawn from filled rectangles. The buffer
// owns the pixels and its IMG record points into them, so a copied buffer would still refer to the
// first one's memory. Both pictures come from fixed seeds and are finished before the timed loops
// start, so each run measures the same shapes.
struct GrayBuffer {
    std::vector<unsigned char> bytes;
    IMG img;
    GrayBuffer(int width, int height, unsigned char fill) {
        const int line = (width + 3) / 4 * 4;
        bytes.assign(static_cast<size_t>(line) * height, fill);
        img = IMG{bytes.data(), width, line, height, 1, 1};
    }
    // Both corners are included, and nothing is clipped: the caller keeps the rectangle inside the
    // picture.
    void Fill(int x0, int y0, int x1, int y1, unsigned char v) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                bytes[static_cast<size_t>(y) * img.LineBytes + x] = v;
    }
};

// 4000 x 3000 binarised picture with about 3800 dark blobs (squares, half of them with a
// hole and a square inside), border-marked as the readers do before tracing: some 7500
// contours, below the table's limit.
const GrayBuffer& BlobPicture() {
    static const GrayBuffer picture = [] {
        GrayBuffer pic(4000, 3000, 255);
        uint32_t seed = 2463534242u;
        auto next = [&](uint32_t range) {
            // A xorshift generator; its state must not start at zero, as it would then stay zero.
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            return static_cast<int>(seed % range);
        };
        // 60 rows of 80 cells make 4800 places, of which about a fifth are skipped.
        for (int cy = 0; cy < 3000 / 50; ++cy)
            for (int cx = 0; cx < 4000 / 50; ++cx) {
                if (next(100) < 20)
                    continue;
                // Sizes run from 6 to 45, so a square ends at most 47 pixels into its 50-pixel
                // cell and neighbours never touch.
                const int size = 6 + next(40);
                const int x0 = cx * 50 + 2, y0 = cy * 50 + 2;
                pic.Fill(x0, y0, x0 + size, y0 + size, 0);
                // At the smallest size with a hole, 27, the hole spans offsets 4 to 23 and the
                // inner square 8 to 19.
                if (size > 26) {
                    pic.Fill(x0 + 4, y0 + 4, x0 + size - 4, y0 + size - 4, 255);
                    pic.Fill(x0 + 8, y0 + 8, x0 + size - 8, y0 + size - 8, 0);
                }
            }
        AllocationBordersRect(pic.img, 0, 0, 3999, 2999, 1);
        // Returned without copying the pixels: the vector's storage is kept, so img.Data still
        // points at it.
        return pic;
    }();
    return picture;
}

void BM_ContourFind(benchmark::State& state) {
    const GrayBuffer& pic = BlobPicture();
    int contours = 0;
    for (auto _ : state) {
        // A new object for each pass keeps earlier contours out; its creation and release are part
        // of the time.
        auto contour = std::make_unique<CONTOUR>();
        benchmark::DoNotOptimize(contour->Find(pic.img, tagRECT{0, 0, 3999, 2999}, 128, 1));
        contours = contour->ReturnAllContours();
    }
    state.counters["contours"] = contours;
}
BENCHMARK(BM_ContourFind)->Unit(benchmark::kMillisecond);

// A 144 x 144 module symbol of 6-pixel modules, slightly tilted.
void BM_GridRecogCells(benchmark::State& state) {
    constexpr int kModules = 144, kModule = 6, kSide = kModules * kModule;
    GrayBuffer pic(kSide + 100, kSide + 100, 255);
    uint32_t seed = 7;
    for (int r = 0; r < kModules; ++r)
        for (int c = 0; c < kModules; ++c) {
            seed = seed * 1664525u + 1013904223u;
            // The top bit decides, which makes about half of the modules dark.
            if (seed >> 31)
                pic.Fill(50 + c * kModule, 50 + r * kModule, 50 + (c + 1) * kModule - 1,
                         50 + (r + 1) * kModule - 1, 0);
        }
    GRID grid(kModules, kModules);
    // The modules are drawn upright and the tilt lies in the grid: its top edge goes from y 50.5
    // at the left to 49.5 at the right, one pixel over 864.
    grid.CreateGrid(FOUR_FIG_Pd{
        {50, 50.5}, {50 + kSide, 50 + kSide - 0.5}, {50 + kSide, 49.5}, {50, 50 + kSide + 0.5}});
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.RecogCells(pic.img));
    state.counters["cells"] = kModules * kModules;
}
BENCHMARK(BM_GridRecogCells)->Unit(benchmark::kMillisecond);

} // namespace
