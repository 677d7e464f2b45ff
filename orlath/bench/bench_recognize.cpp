// SPDX-License-Identifier: Apache-2.0
// Recognize timed on a one-megapixel picture (a symbol, and noise that yields thousands of
// contours) and over the labelled Data Matrix samples at the default preparation.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "../tests/symbol_pictures.h"

namespace {

using namespace orlath_test;

// Recognize takes the picture over, so each run gets a fresh library copy of it; the
// copying is kept out of the timing.
void TimeRecognize(benchmark::State& state, const std::vector<lisomat::IMG>& pictures) {
    int decoded = 0;
    for (auto _ : state) {
        for (const lisomat::IMG& source : pictures) {
            state.PauseTiming();
            lisomat::IMG copy;
            lisomat::CopyIMG(source, &copy);
            state.ResumeTiming();
            decoded += Read(copy).code == 0 ? 1 : 0;
        }
    }
    state.counters["decoded_per_run"] =
        benchmark::Counter(decoded, benchmark::Counter::kAvgIterations);
    for (const lisomat::IMG& p : pictures)
        lisomat::DeleteImg(p);
}

void BM_MegapixelWithSymbol(benchmark::State& state) {
    const ecc200::MODULE_MATRIX symbol = EncodeModules("one megapixel, one symbol", 32, 32);
    const Raster drawn = DrawModules(symbol, 8, 0);
    Raster picture(1024, 1024, 255);
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            picture.at(384 + x, 384 + y) = drawn.at(x, y);
    TimeRecognize(state, {Prepare(picture)});
}
BENCHMARK(BM_MegapixelWithSymbol)->Unit(benchmark::kMillisecond);

void BM_MegapixelNoise(benchmark::State& state) {
    Raster picture(1024, 1024, 255);
    std::mt19937 random(5);
    for (unsigned char& p : picture.pixels)
        p = random() % 4 == 0 ? 0 : 255;
    TimeRecognize(state, {Prepare(picture)});
}
BENCHMARK(BM_MegapixelNoise)->Unit(benchmark::kMillisecond);

void BM_CorpusDefaultLevel(benchmark::State& state) {
    std::vector<lisomat::IMG> pictures;
    const std::filesystem::path folder = std::filesystem::path(TAVLIN_CORPUS_DIR) / "datamatrix";
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".png") {
                const Raster r = LoadRaster(entry.path().string());
                if (r.width > 0)
                    pictures.push_back(Prepare(r));
            }
    if (pictures.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    state.counters["pictures"] = static_cast<double>(pictures.size());
    TimeRecognize(state, pictures);
}
BENCHMARK(BM_CorpusDefaultLevel)->Unit(benchmark::kMillisecond);

} // namespace
