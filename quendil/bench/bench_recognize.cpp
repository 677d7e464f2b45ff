// SPDX-License-Identifier: Apache-2.0
// Recognize timings: one symbol in a 1-megapixel and in a 12-megapixel picture, a picture of
// noise, and the labelled corpus after the default preparation. Each iteration hands over a
// fresh copy of the picture (the module releases what it is given); the copy is timed too.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ecc200.h"
#include "lisomat.h"
#include "test_support/corpus.h"
#include "test_support/pictures.h"

// C linkage leaves parameter types out of the symbol name, so a mismatch with the module's
// definition would still link. Keep both declarations in step with the module contract.
extern "C" int Recognize(lisomat::IMG picture, int left, int top, int right, int bottom,
                         int* points, char* text);
extern "C" int Decode(lisomat::IMG picture, char* text);

namespace {

// The view points into pixels. Moving the struct keeps the vector's buffer and the view valid, but
// a copy's view would still point at the source's pixels.
struct OwnedPicture {
    std::vector<unsigned char> pixels;
    lisomat::IMG view{};
};

// A white picture with one symbol of `side` modules of `moduleSize` pixels at (x0, y0).
OwnedPicture PictureWithSymbol(int width, int height, int sizeIndex, int moduleSize, int x0,
                               int y0) {
    OwnedPicture p;
    // Rounds the row length up to a multiple of 4 bytes: 1000 stays 1000, 1001 would become 1004.
    const int lineBytes = (width + 3) / 4 * 4;
    p.pixels.assign(static_cast<size_t>(lineBytes) * height, 255);
    p.view = {p.pixels.data(), width, lineBytes, height, 1, 1};
    const ecc200::SIZE_ROW& row = ecc200::ECC200_SIZES[sizeIndex];
    ecc200::ENCODE_REQUEST request{row.SymbolColumns, row.SymbolRows, ecc200::kEncodeAscii};
    int error = 0;
    const auto symbol = ecc200::EncodeSymbol(request, "benchmark symbol 0123456789", error);
    // If encoding fails, the picture is returned white, without a symbol.
    if (!symbol)
        return p;
    for (int r = 0; r < row.SymbolRows; ++r)
        for (int c = 0; c < row.SymbolColumns; ++c)
            if (symbol->Symbol.At(r, c))
                for (int dy = 0; dy < moduleSize; ++dy)
                    for (int dx = 0; dx < moduleSize; ++dx) {
                        const int x = x0 + c * moduleSize + dx;
                        // Symbol row 0 gets the largest y, as the buffer runs bottom row first:
                        // with 32 rows of 8 pixels it starts at y0 + 248, and row 31 starts at y0.
                        const int y = y0 + (row.SymbolRows - 1 - r) * moduleSize + dy;
                        // There is no bounds check, so the caller must choose a position and
                        // module size that keep the symbol inside the picture.
                        p.pixels[static_cast<size_t>(y) * lineBytes + x] = 0;
                    }
    return p;
}

void RunRecognize(benchmark::State& state, const lisomat::IMG& source, int expected) {
    // Room for four x, y pairs; this and the text buffer have the sizes the module contract gives
    // for Recognize.
    int points[8];
    char text[4000];
    for (auto _ : state) {
        lisomat::IMG copy{};
        lisomat::CopyIMG(source, &copy);
        const int code = Recognize(copy, 0, 0, source.Width - 1, source.Height - 1, points, text);
        // Stops a run whose reading ends differently than expected, so its time isn't reported as
        // valid. SkipWithError doesn't leave the loop by itself, hence the break.
        if (code != expected) {
            state.SkipWithError("unexpected result code");
            break;
        }
        benchmark::DoNotOptimize(code);
    }
    // The size of one picture, not a total over the iterations: 4000 x 3000 gives 12.
    state.counters["megapixels"] = double(source.Width) * source.Height / 1e6;
}

void BM_RecognizeOneMegapixel(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count; the picture is built once, outside the timed loop.
    static const OwnedPicture p = PictureWithSymbol(1000, 1000, 9, 8, 380, 410); // 32 x 32
    RunRecognize(state, p.view, 0);
}
BENCHMARK(BM_RecognizeOneMegapixel)->Unit(benchmark::kMillisecond);

void BM_RecognizeTwelveMegapixels(benchmark::State& state) {
    static const OwnedPicture p = PictureWithSymbol(4000, 3000, 15, 10, 1700, 1200); // 64 x 64
    RunRecognize(state, p.view, 0);
}
BENCHMARK(BM_RecognizeTwelveMegapixels)->Unit(benchmark::kMillisecond);

void BM_RecognizeNoiseOneMegapixel(benchmark::State& state) {
    static const OwnedPicture p = [] {
        // Only the size and the buffer are used: the loop below overwrites every byte, including
        // any symbol drawn. The fixed seed gives the same noise on each run.
        OwnedPicture noise = PictureWithSymbol(1000, 1000, 0, 1, 0, 0);
        std::mt19937 random(11);
        for (auto& v : noise.pixels)
            v = (random() % 4 == 0) ? 0 : 255;
        return noise;
    }();
    // Code 2 is the module's error for finding no code, so this times a search that ends without a
    // symbol.
    RunRecognize(state, p.view, 2);
}
BENCHMARK(BM_RecognizeNoiseOneMegapixel)->Unit(benchmark::kMillisecond);

void BM_DecodeClean(benchmark::State& state) {
    // 32 modules of 10 pixels plus a margin of 8 on both sides make 336, so the symbol fills the
    // picture up to its white border.
    static const OwnedPicture p = PictureWithSymbol(336, 336, 9, 10, 8, 8);
    char text[4080];
    for (auto _ : state) {
        lisomat::IMG copy{};
        lisomat::CopyIMG(p.view, &copy);
        benchmark::DoNotOptimize(Decode(copy, text));
    }
}
BENCHMARK(BM_DecodeClean)->Unit(benchmark::kMicrosecond);

// All labelled Data Matrix pictures, prepared once; one iteration reads every one of them.
void BM_RecognizeCorpus(benchmark::State& state) {
    const auto samples = test_support::CorpusSamples(test_support::CorpusFolder("datamatrix"));
    std::vector<lisomat::IMG> prepared;
    double megapixels = 0;
    for (const auto& s : samples) {
        const test_support::Raster raster = test_support::LoadRaster(s.Picture.string());
        // A raster without width is left out, so the counters cover only pictures that were really
        // prepared.
        if (raster.width > 0) {
            const lisomat::IMG img = test_support::Prepare(raster);
            prepared.push_back(img);
            megapixels += double(img.Width) * img.Height / 1e6;
        }
    }
    if (prepared.empty()) {
        state.SkipWithError("corpus absent");
        return;
    }
    int points[8];
    char text[4000];
    for (auto _ : state)
        for (const lisomat::IMG& img : prepared) {
            lisomat::IMG copy{};
            lisomat::CopyIMG(img, &copy);
            benchmark::DoNotOptimize(
                Recognize(copy, 0, 0, img.Width - 1, img.Height - 1, points, text));
        }
    // Recognize released only the copies; the prepared originals belong to this function and are
    // freed after the last iteration.
    for (const lisomat::IMG& img : prepared)
        lisomat::DeleteByte(img.Data);
    state.counters["pictures"] = double(prepared.size());
    state.counters["megapixels"] = megapixels;
}
BENCHMARK(BM_RecognizeCorpus)->Unit(benchmark::kMillisecond);

} // namespace
