// SPDX-License-Identifier: Apache-2.0
// DecodeCodewords over the largest symbol's data: plain digit pairs against GS1 element
// strings (FNC1 separators) and data switching ECI designators, so that the function
// codewords' cost shows beside the ordinary ASCII path.
#include <benchmark/benchmark.h>

#include <vector>

#include "ecc200.h"

namespace {

std::vector<uint8_t> DigitPairs() {
    return std::vector<uint8_t>(ecc200::kMaxDataCodewords, 142); // "12"
}

// FNC1 first, then 9 digit pairs and a separator, over and over.
std::vector<uint8_t> Gs1Elements() {
    std::vector<uint8_t> codewords{232};
    while (codewords.size() < static_cast<size_t>(ecc200::kMaxDataCodewords))
        codewords.push_back(codewords.size() % 10 == 0 ? 232 : 142);
    return codewords;
}

// An ECI designator of three codewords before every 4 letters.
std::vector<uint8_t> EciSwitches() {
    std::vector<uint8_t> codewords;
    while (codewords.size() + 8 <= static_cast<size_t>(ecc200::kMaxDataCodewords))
        codewords.insert(codewords.end(), {241, 192, 1, 1, 66, 67, 68, 69});
    return codewords;
}

void Decode(benchmark::State& state, const std::vector<uint8_t>& codewords) {
    for (auto _ : state) {
        const ecc200::DECODED_DATA decoded = ecc200::DecodeCodewords(codewords);
        benchmark::DoNotOptimize(decoded.Text.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codewords.size()));
}

void BM_DecodeDigitPairs(benchmark::State& state) {
    Decode(state, DigitPairs());
}
void BM_DecodeGs1Elements(benchmark::State& state) {
    Decode(state, Gs1Elements());
}
void BM_DecodeEciSwitches(benchmark::State& state) {
    Decode(state, EciSwitches());
}

} // namespace

BENCHMARK(BM_DecodeDigitPairs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeGs1Elements)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeEciSwitches)->Unit(benchmark::kMicrosecond);
