// SPDX-License-Identifier: Apache-2.0
// The Aztec library's hot paths: the shortest-path encoder, symbol placement and reading a
// sampled matrix of the largest size.
#include <benchmark/benchmark.h>

#include <string>

#include "aztec.h"

namespace {

// Repeats a 46-byte phrase and cuts it to the exact length: 100 bytes take three copies, less the
// last 38 bytes. The mix of capitals, small letters, digits and punctuation makes the encoder
// weigh mode changes.
std::string Text(size_t length) {
    static const std::string pieces = "Ticket 0042, seat 17C. Gate B: boarding 07:45 ";
    std::string s;
    while (s.size() < length)
        s += pieces;
    s.resize(length);
    return s;
}

// The span borrows the string's storage, so the string must outlive it.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

void BM_EncodeBits(benchmark::State& state) {
    const std::string text = Text(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(aztec::EncodeBits(Bytes(text)));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodeBits)->Arg(100)->Arg(2000);

void BM_EncodeSymbol(benchmark::State& state) {
    const std::string text = Text(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(aztec::Encode(Bytes(text)));
}
BENCHMARK(BM_EncodeSymbol)->Arg(100)->Arg(2000);

void BM_ReadMatrix(benchmark::State& state) {
    aztec::EncodeOptions o;
    o.format = aztec::Format::FullRange;
    o.layers = static_cast<int>(state.range(0));
    // The temporary text lives until the end of this full expression, long enough for the borrowed
    // span. At 20 bytes per layer, 5 layers get 100 bytes and 32 get 640.
    const aztec::EncodedSymbol s =
        aztec::Encode(Bytes(Text(20 * static_cast<size_t>(o.layers))), o);
    // Once an error is set, the timing loop below runs no iterations.
    if (s.error != aztec::Error::None)
        state.SkipWithError("no symbol");
    for (auto _ : state)
        benchmark::DoNotOptimize(aztec::ReadMatrix(s.matrix));
}
BENCHMARK(BM_ReadMatrix)->Arg(5)->Arg(32);

} // namespace
