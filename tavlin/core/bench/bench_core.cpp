// SPDX-License-Identifier: Apache-2.0
// What the program adds around a module call: picture preparation and the child process
// that isolates the call.
#include <benchmark/benchmark.h>

#include "tavlin/isolated_module_call.h"
#include "tavlin/prepare_image.h"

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

// The cost of one isolated module call: starting a worker program, handing it a task and
// bringing its answer back (a module the worker does not have answers at once). A picture of
// the given side travels with the task, as a reading's does.
void BM_IsolatedCallOverhead(benchmark::State& state) {
    const tavlin::ModuleWorker worker{tavlin::ModuleWorkerProgram(), "/nonexistent"};
    const int side = static_cast<int>(state.range(0));
    tavlin::ModuleTask task;
    task.Module = "absent.so";
    task.Width = task.Height = task.Stride = side;
    task.Pixels.assign(static_cast<std::size_t>(side) * side, 255);
    for (auto _ : state) {
        const tavlin::AllSymbolsReport result = tavlin::RunModuleTaskIsolated(worker, task, 0);
        benchmark::DoNotOptimize(result.Result);
    }
    state.SetBytesProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_IsolatedCallOverhead)
    ->ArgName("side")
    ->Arg(16)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);

} // namespace
