// SPDX-License-Identifier: Apache-2.0
// Timings of the heaviest ECC200 paths: writing the largest symbol, the smallest encodation,
// and reading the largest symbol back with errors for the Reed-Solomon step to repair.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "ecc200.h"

namespace {

std::string LargestText() {
    std::mt19937 random(1);
    std::string text;
    for (int i = 0; i < 1500; ++i)
        text += static_cast<char>('A' + random() % 26);
    return text;
}

void BM_EncodeSymbol144(benchmark::State& state) {
    const std::string text = LargestText();
    for (auto _ : state) {
        int error = 0;
        auto result = ecc200::EncodeSymbol({144, 144, ecc200::kEncodeAscii}, text, error);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_EncodeSymbol144)->Unit(benchmark::kMicrosecond);

// The smallest encodation of state.range(0) mixed characters (letters, digits, punctuation
// and bytes above 127), size choice included: the shortest path and its Base256 edges.
void BM_WriteSymbolSmallest(benchmark::State& state) {
    std::mt19937 random(2);
    const std::string alphabet = "ABCDEFGHIJ abcdefghij 0123456789 .,:;-+*/\xe9\xfc";
    ecc200::WRITE_REQUEST request;
    for (int i = 0; i < state.range(0); ++i)
        request.Symbols.push_back(static_cast<uint8_t>(alphabet[random() % alphabet.size()]));
    for (auto _ : state) {
        int error = 0;
        auto result = ecc200::WriteSymbol(request, error);
        if (!result)
            state.SkipWithError("not written");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_WriteSymbolSmallest)->Arg(50)->Arg(500)->Arg(1200)->Unit(benchmark::kMicrosecond);

// state.range(0) codeword errors in each of the ten blocks (31 is the most they correct).
void BM_DecodeSymbolMatrix144WithErrors(benchmark::State& state) {
    int error = 0;
    const auto encoded =
        ecc200::EncodeSymbol({144, 144, ecc200::kEncodeAscii}, LargestText(), error);
    ecc200::MODULE_MATRIX mapping = encoded->Mapping;
    ecc200::CW_BUFFER codewords;
    ecc200::PlaceCodewords(mapping, codewords, ecc200::READ_ACCESSORS);
    const int errorsPerBlock = static_cast<int>(state.range(0));
    for (int i = 0; i < 10 * errorsPerBlock; ++i) // data codeword i belongs to block i mod 10
        codewords.Codewords[static_cast<size_t>(i)] ^= 0xA5;
    codewords.Length = 0;
    ecc200::PlaceCodewords(mapping, codewords, ecc200::WRITE_ACCESSORS);
    const ecc200::MODULE_MATRIX symbol =
        ecc200::BuildSymbolMatrix(mapping, ecc200::ECC200_SIZES[23]);
    for (auto _ : state) {
        const ecc200::DECODE_RESULT result =
            ecc200::DecodeSymbolMatrix(symbol.Columns, symbol.Rows, symbol.Modules);
        if (result.Status != ecc200::kDecoded)
            state.SkipWithError("symbol not decoded");
        benchmark::DoNotOptimize(result.Length);
    }
}
BENCHMARK(BM_DecodeSymbolMatrix144WithErrors)
    ->Arg(0)
    ->Arg(10)
    ->Arg(31)
    ->Unit(benchmark::kMicrosecond);

} // namespace
