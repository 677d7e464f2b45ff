// SPDX-License-Identifier: Apache-2.0
// What the program adds around a module call: picture preparation and the child process
// that protects the call.
#include <benchmark/benchmark.h>

#include "tavlin/prepare_image.h"
#include "tavlin/protected_call.h"

namespace {

tavlin::Picture24 Gradient(int width, int height) {
    tavlin::Picture24 picture = tavlin::Picture24::Blank(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::fill_n(picture.Pixel(x, y), 3, static_cast<unsigned char>((x * 7 + y * 3) & 0xFF));
    return picture;
}

void BM_PrepareImage(benchmark::State& state) {
    const tavlin::Picture24 picture =
        Gradient(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    tavlin::PrepareOptions options;
    options.Adapt = state.range(2) != 0;
    options.Block = 100;
    options.FilterIndex = static_cast<int>(state.range(3));
    for (auto _ : state) {
        auto prepared = tavlin::PrepareImage(picture, options);
        benchmark::DoNotOptimize(prepared);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_PrepareImage)
    ->ArgNames({"w", "h", "adaptive", "filter"})
    ->Args({640, 480, 0, 0})
    ->Args({1600, 1200, 0, 0})
    ->Args({1600, 1200, 1, 0})
    ->Args({1600, 1200, 1, 5})
    ->Unit(benchmark::kMillisecond);

// The cost of running a (trivial) reading call in a child process and bringing its answer
// back, compared with the call itself.
void BM_ProtectedCallOverhead(benchmark::State& state) {
    const tavlin::ReadingCall call = [](int* corners, char* text) {
        corners[0] = 1;
        text[0] = 'x';
        text[1] = '\0';
        return 0;
    };
    for (auto _ : state) {
        const tavlin::ModuleCallResult result = tavlin::RunProtected(call, 4000, nullptr, 1);
        benchmark::DoNotOptimize(result.Result);
    }
}
BENCHMARK(BM_ProtectedCallOverhead)->Unit(benchmark::kMicrosecond);

} // namespace
