// SPDX-License-Identifier: Apache-2.0
// CPU per picture of the reader over the corpus's pictures of each symbology (decoded once,
// read many times); compare with a peer's figure per picture from the bench runner.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lisomat.h"
#include "reader.h"

namespace {

namespace fs = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// A picture file as the program hands it over: 8-bit gray, top row first.
bool LoadPicture(const fs::path& file, Picture& p) {
    lisomat::IMG colour = lisomat::OpenGraphFile(file.c_str());
    if (colour.Valid != 1)
        return false;
    lisomat::IMG gray = lisomat::Img24To8(colour);
    lisomat::DeleteImg(colour);
    p = Picture{gray.Width, gray.Height, {}};
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(&p.pixels[static_cast<size_t>(y) * p.width],
                    gray.Data + static_cast<size_t>(p.height - 1 - y) * gray.LineBytes,
                    static_cast<size_t>(p.width));
    lisomat::DeleteImg(gray);
    return true;
}

// The corpus folder of one symbology and the synthetic subsets whose names start with prefix.
std::vector<Picture> LoadCorpus(const char* symbology, const char* prefix) {
    std::vector<Picture> pictures;
    const fs::path corpus = TAVLIN_CORPUS_DIR;
    std::vector<fs::path> folders{corpus / symbology};
    if (fs::is_directory(corpus / "synthetic"))
        for (const auto& entry : fs::directory_iterator(corpus / "synthetic"))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                folders.push_back(entry.path());
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::directory_iterator(folder))
            if (Picture p; entry.path().extension() == ".png" && LoadPicture(entry.path(), p))
                pictures.push_back(std::move(p));
    }
    return pictures;
}

// The pictures named one a line in the file that TESSEL_BENCH_PICTURES names (a generated
// set, say, or one slow picture to profile).
std::vector<Picture> LoadListed() {
    std::vector<Picture> pictures;
    const char* list = std::getenv("TESSEL_BENCH_PICTURES");
    if (list == nullptr)
        return pictures;
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);)
        if (Picture p; !line.empty() && LoadPicture(line, p))
            pictures.push_back(std::move(p));
    return pictures;
}

void ReadAll(benchmark::State& state, const std::vector<Picture>& pictures) {
    tessel::READ_OPTIONS options;
    size_t symbols = 0;
    for (auto _ : state)
        for (const Picture& p : pictures) {
            const tessel::GRAY_VIEW view{p.pixels.data(), p.width, p.height, p.width};
            symbols += tessel::ReadSymbols(view, options).Symbols.size();
        }
    const auto count = static_cast<double>(pictures.size());
    state.counters["pictures"] = count;
    // Seconds of CPU per picture (one iteration reads the whole set).
    state.counters["cpu_per_picture"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["symbols_per_picture"] =
        static_cast<double>(symbols) / (count * static_cast<double>(state.iterations()));
}

// Argument 0: the Data Matrix pictures; 1: the Aztec pictures.
void BM_ReadCorpusPicture(benchmark::State& state) {
    static const std::vector<Picture> sets[2] = {LoadCorpus("datamatrix", "dm-"),
                                                 LoadCorpus("aztec", "az-")};
    const std::vector<Picture>& pictures = sets[state.range(0) != 0 ? 1 : 0];
    if (pictures.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    ReadAll(state, pictures);
}
BENCHMARK(BM_ReadCorpusPicture)
    ->ArgName("datamatrix_aztec")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond);

void BM_ReadListedPictures(benchmark::State& state) {
    static const std::vector<Picture> pictures = LoadListed();
    if (pictures.empty()) {
        state.SkipWithError("TESSEL_BENCH_PICTURES names no list of pictures");
        return;
    }
    ReadAll(state, pictures);
}
BENCHMARK(BM_ReadListedPictures)->Unit(benchmark::kMillisecond);

// Pictures of 1600 x 1200 without a symbol, where a reader does all its work for nothing:
// blank, noise, a smooth shaded scene with grain (a photograph's background), a grille.
Picture MissPicture(int kind) {
    Picture p{1600, 1200, std::vector<uint8_t>(size_t{1600} * 1200, 255)};
    uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 24;
    };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            uint8_t& v = p.pixels[static_cast<size_t>(y) * p.width + x];
            if (kind == 1)
                v = static_cast<uint8_t>(next());
            else if (kind == 2)
                v = static_cast<uint8_t>(90 + 100 * x / p.width + 40 * y / p.height +
                                         static_cast<int>(next() % 16));
            else if (kind == 3)
                v = (x / 6) % 2 != 0 ? 40 : 220;
        }
    return p;
}

void BM_ReadPictureWithoutSymbol(benchmark::State& state) {
    const Picture p = MissPicture(static_cast<int>(state.range(0)));
    const tessel::GRAY_VIEW view{p.pixels.data(), p.width, p.height, p.width};
    tessel::READ_OPTIONS options;
    size_t symbols = 0;
    for (auto _ : state)
        symbols += tessel::ReadSymbols(view, options).Symbols.size();
    state.counters["symbols"] = static_cast<double>(symbols);
}
BENCHMARK(BM_ReadPictureWithoutSymbol)
    ->ArgName("blank_noise_shaded_grille")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

} // namespace
