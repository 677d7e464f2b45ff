// CPU per picture of the reader over the corpus's Data Matrix pictures (decoded once, read
// many times); compare with a peer's figure per picture from the bench runner.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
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

std::vector<Picture> LoadCorpus() {
    std::vector<Picture> pictures;
    const fs::path corpus = TAVLIN_CORPUS_DIR;
    std::vector<fs::path> folders{corpus / "datamatrix"};
    if (fs::is_directory(corpus / "synthetic"))
        for (const auto& entry : fs::directory_iterator(corpus / "synthetic"))
            if (entry.path().filename().string().rfind("dm-", 0) == 0)
                folders.push_back(entry.path());
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".png")
                continue;
            lisomat::IMG colour = lisomat::OpenGraphFile(entry.path().c_str());
            if (colour.Valid != 1)
                continue;
            lisomat::IMG gray = lisomat::Img24To8(colour);
            lisomat::DeleteImg(colour);
            Picture p{gray.Width, gray.Height, {}};
            p.pixels.resize(static_cast<size_t>(p.width) * p.height);
            for (int y = 0; y < p.height; ++y)
                std::memcpy(&p.pixels[static_cast<size_t>(y) * p.width],
                            gray.Data + static_cast<size_t>(p.height - 1 - y) * gray.LineBytes,
                            static_cast<size_t>(p.width));
            lisomat::DeleteImg(gray);
            pictures.push_back(std::move(p));
        }
    }
    return pictures;
}

void BM_ReadCorpusPicture(benchmark::State& state) {
    static const std::vector<Picture> pictures = LoadCorpus();
    if (pictures.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    tessel::READ_OPTIONS options;
    size_t next = 0, symbols = 0;
    for (auto _ : state) {
        const Picture& p = pictures[next++ % pictures.size()];
        const tessel::GRAY_VIEW view{p.pixels.data(), p.width, p.height, p.width};
        symbols += tessel::ReadSymbols(view, options).Symbols.size();
    }
    state.counters["pictures"] = static_cast<double>(pictures.size());
    state.counters["symbols_per_picture"] =
        static_cast<double>(symbols) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadCorpusPicture)->Unit(benchmark::kMillisecond);

} // namespace
