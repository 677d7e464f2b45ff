// SPDX-License-Identifier: Apache-2.0
// Hot picture kernels on a 4000 x 3000 picture (12 megapixels).
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <unistd.h>

#include "lisomat.h"

using namespace lisomat;

namespace {

// Times the picture kernels and the file decoder on one synthetic scene, built once and shared by
// the benchmarks as a colour and a gray picture. Kernels that write in place work on a private
// copy that is refreshed with the timer paused, so each pass sees the same input. Results are also
// reported as megapixels per second, which makes them comparable between kernels.
constexpr int kWidth = 4000, kHeight = 3000;

// A camera-like picture: a light gradient with a field of dark square modules and noise.
struct Scene {
    // The vectors own the pixels and the two IMG records only point into them, so the records are
    // good only as long as this object lives.
    std::vector<unsigned char> colourBytes, grayBytes;
    IMG colour, gray;

    Scene() {
        // Rows are rounded up to a multiple of 4 bytes. At width 4000 this gives 12000 and 4000
        // bytes, so there is no padding here.
        const int colourLine = (3 * kWidth + 3) / 4 * 4, grayLine = (kWidth + 3) / 4 * 4;
        colourBytes.assign(size_t(colourLine) * kHeight, 0);
        // A fixed seed gives the same picture in every run, which keeps timings comparable.
        uint32_t noise = 12345;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                noise = noise * 1664525u + 1013904223u;
                // Cells are 24 pixels wide and high. In the top row, cell 35 (x from 840) gives
                // 245 % 5 = 0 and is dark; cell 34 gives 238 % 5 = 3 and stays light.
                const bool module = ((x / 24) * 7 + (y / 24) * 13) % 5 < 2 && x > 800 && x < 3200;
                const int base = module ? 40 : 150 + (x + y) / 100;
                // The top four bits add 0 to 15, so dark modules lie in 40 to 55 and the
                // background in 150 to 234. The level 103 used below falls between them.
                const int v = std::min(255, base + int(noise >> 28));
                unsigned char* p = &colourBytes[size_t(y) * colourLine + 3 * size_t(x)];
                p[0] = uint8_t(v);
                p[1] = uint8_t(std::min(255, v + 5));
                p[2] = uint8_t(std::max(0, v - 5));
            }
        colour = IMG{colourBytes.data(), kWidth, colourLine, kHeight, 1, 0};
        IMG g = Img24To8(colour);
        // The gray pixels are copied out so that the library's buffer can go back through
        // DeleteImg; g's rows must be grayLine bytes apart for this copy.
        grayBytes.assign(g.Data, g.Data + size_t(grayLine) * kHeight);
        DeleteImg(g);
        gray = IMG{grayBytes.data(), kWidth, grayLine, kHeight, 1, 1};
    }
};

const Scene& TheScene() {
    // Built on the first call. The benchmarks call this before their loops, so the construction is
    // never timed.
    static const Scene scene;
    return scene;
}

// A writable copy of a scene picture, restored outside the timed part of each iteration.
struct Scratch {
    std::vector<unsigned char> bytes;
    IMG img;
    explicit Scratch(const IMG& from)
        : bytes(from.Data, from.Data + size_t(from.LineBytes) * from.Height), img(from) {
        // The copied record still points at the source's pixels; without this line the kernels
        // would overwrite the shared scene.
        img.Data = bytes.data();
    }
    // The source must have the size this copy was made from. The buffer stays in place, so img
    // remains valid.
    void Restore(const IMG& from) { std::memcpy(bytes.data(), from.Data, bytes.size()); }
};

void SetPixels(benchmark::State& state) {
    // One iteration counts as 4000 * 3000 / 1e6 = 12 megapixels; the library multiplies by the
    // iterations and divides by the time.
    state.counters["Mpx/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Img24To8(benchmark::State& state) {
    const Scene& s = TheScene();
    for (auto _ : state) {
        IMG g = Img24To8(s.colour);
        benchmark::DoNotOptimize(g.Data);
        DeleteImg(g);
    }
    SetPixels(state);
}

void BM_ThresholdImage(benchmark::State& state) {
    const Scene& s = TheScene();
    const IMG& source = state.range(0) ? s.gray : s.colour;
    Scratch work(source);
    for (auto _ : state) {
        state.PauseTiming();
        // Thresholding works in place, so without this every pass after the first would get an
        // already binary picture.
        work.Restore(source);
        state.ResumeTiming();
        ThresholdImage(work.img, 103, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    SetPixels(state);
}

void BM_Adaptive2ThresholdImage(benchmark::State& state) {
    const Scene& s = TheScene();
    const IMG& source = state.range(0) ? s.gray : s.colour;
    Scratch work(source);
    for (auto _ : state) {
        state.PauseTiming();
        work.Restore(source);
        state.ResumeTiming();
        Adaptive2ThresholdImage(work.img, 103, 50, 0, 0, kWidth, kHeight, 64);
        benchmark::ClobberMemory();
    }
    SetPixels(state);
}

template <IMG (*Filter)(IMG)> void BM_Morphology(benchmark::State& state) {
    const Scene& s = TheScene();
    for (auto _ : state) {
        state.PauseTiming();
        IMG input;
        // The filter releases its input through the library's heap, so it needs a fresh library
        // copy and cannot be given the scene's vector memory.
        CopyIMG(s.gray, &input);
        state.ResumeTiming();
        IMG out = Filter(input); // consumes input
        benchmark::DoNotOptimize(out.Data);
        DeleteImg(out);
    }
    SetPixels(state);
}

void BM_AllocationBordersRect(benchmark::State& state) {
    const Scene& s = TheScene();
    Scratch work(s.gray);
    ThresholdImage(work.img, 103, 0, 0, kWidth, kHeight);
    const std::vector<unsigned char> binary = work.bytes;
    for (auto _ : state) {
        state.PauseTiming();
        // Both vectors have the same size, so the assignment reuses the storage and work.img.Data
        // stays valid.
        work.bytes = binary;
        state.ResumeTiming();
        AllocationBordersRect(work.img, 0, 0, kWidth, kHeight, 1);
        benchmark::ClobberMemory();
    }
    SetPixels(state);
}

// The scene written once as a picture file in /tmp through the decoder library.
std::string SceneFile(int format, const char* extension) {
    // The process id keeps benchmark runs going on at the same time from overwriting each other's
    // file.
    const std::string path = "/tmp/lisomat_bench_" + std::to_string(::getpid()) + extension;
    const Scene& s = TheScene();
    PIX* pix = pixCreate(kWidth, kHeight, 32);
    for (int y = 0; y < kHeight; ++y) {
        const unsigned char* row = s.colour.Data + size_t(y) * s.colour.LineBytes;
        // Scene pixels are stored blue, green, red, while pixSetRGBPixel takes red first, hence
        // the offsets 2, 1, 0.
        for (int x = 0; x < kWidth; ++x)
            pixSetRGBPixel(pix, x, y, row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    pixWrite(path.c_str(), pix, format);
    pixDestroy(&pix);
    return path;
}

void BM_OpenGraphFile(benchmark::State& state) {
    // Argument 0 selects PNG and 1 JPEG. The file is written before the loop and removed after it,
    // so only opening, decoding and releasing are timed.
    const bool png = state.range(0) == 0;
    const std::string path = png ? SceneFile(IFF_PNG, ".png") : SceneFile(IFF_JFIF_JPEG, ".jpg");
    for (auto _ : state) {
        IMG img = OpenGraphFile(path.c_str());
        if (img.Valid != 1)
            state.SkipWithError("picture not decoded");
        DeleteImg(img);
    }
    std::remove(path.c_str());
    SetPixels(state);
}

} // namespace

BENCHMARK(BM_Img24To8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThresholdImage)->ArgName("gray")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Adaptive2ThresholdImage)
    ->ArgName("gray")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
// Name replaces the template spelling BM_Morphology<Img_Erode> in the report.
BENCHMARK(BM_Morphology<Img_Erode>)->Name("BM_Img_Erode")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Morphology<Img_Dilate>)->Name("BM_Img_Dilate")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllocationBordersRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGraphFile)->ArgName("jpeg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
