// SPDX-License-Identifier: Apache-2.0
// Time of one recognition: a 1-megapixel picture of an 11-layer symbol, and the labelled
// Aztec pictures (prepared with threshold 123), each read by the two-pass module.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "../tests/symbol_pictures.h"
#include "recognize_aztec.h"

namespace {

using namespace brisol;

// Times whole recognitions over pictures prepared before the timed loop, one benchmark on a drawn
// symbol and one on a folder of PNG files. A picture owns its pixels, with rows lineBytes apart.
// Recognize copies them into a scratch buffer shared by the iterations, so the copy and the
// creation of a context are part of the measured time.
struct Picture {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0, lineBytes = 0;
};

// Returns the recognition's result code, 0 when the symbol was read. A new context per call keeps
// results of one picture out of the next.
int Recognize(const Picture& p, std::vector<uint8_t>& scratch) {
    scratch = p.pixels; // the recogniser marks borders in place
    auto context = std::make_unique<AZTEC_CONTEXT>();
    // The image only points into scratch, so its address is taken after the copy, which may
    // reallocate the buffer. The rectangle below has inclusive corners, hence width - 1 and height
    // - 1.
    context->image = lisomat::IMG{scratch.data(), p.width, p.lineBytes, p.height, 1, 1};
    return RunRecognition(*context, {0, 0, p.width - 1, p.height - 1}, true);
}

Picture ElevenLayerPicture() {
    testing::BitStream s;
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += static_cast<char>('A' + i % 26);
    s.PutBinary(text);
    const testing::Rendered r = testing::Render(testing::DrawAztec(s, {false, 11}), {15, 3, 1});
    return {r.pixels, r.width, r.height, r.lineBytes}; // 1005 x 1005
}

void BM_Recognize11LayersOneMegapixel(benchmark::State& state) {
    const Picture picture = ElevenLayerPicture();
    std::vector<uint8_t> scratch;
    // A nonzero result marks the run as failed, so the time of an unsuccessful reading is not
    // taken for a valid figure.
    for (auto _ : state)
        if (Recognize(picture, scratch) != 0)
            state.SkipWithError("the symbol was not read");
    state.SetLabel(std::to_string(picture.width) + "x" + std::to_string(picture.height));
}
BENCHMARK(BM_Recognize11LayersOneMegapixel)->Unit(benchmark::kMillisecond);

// A missing folder gives an empty list, and files that cannot be opened or converted are left out.
std::vector<Picture> CorpusPictures() {
    std::vector<Picture> out;
    const std::filesystem::path folder = std::filesystem::path(TAVLIN_CORPUS_DIR) / "aztec";
    if (!std::filesystem::is_directory(folder))
        return out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".png")
            continue;
        lisomat::IMG colour = lisomat::OpenGraphFile(entry.path().c_str());
        if (colour.Data == nullptr)
            continue;
        lisomat::IMG gray = lisomat::Img24To8(colour);
        // Released before gray is checked, so the early continue does not leak the colour image.
        lisomat::DeleteImg(colour);
        if (gray.Data == nullptr)
            continue;
        lisomat::ThresholdImage(gray, 123, 0, 0, gray.Width, gray.Height);
        // The pixels are copied, whole rows of LineBytes included, because gray is deleted right
        // after.
        out.push_back(
            {std::vector<uint8_t>(gray.Data,
                                  gray.Data + static_cast<size_t>(gray.LineBytes) * gray.Height),
             gray.Width, gray.Height, gray.LineBytes});
        lisomat::DeleteImg(gray);
    }
    return out;
}

void BM_RecognizeAztecCorpus(benchmark::State& state) {
    const std::vector<Picture> pictures = CorpusPictures();
    // Without this check an empty corpus would time an empty loop.
    if (pictures.empty()) {
        state.SkipWithError("corpus not found");
        return;
    }
    std::vector<uint8_t> scratch;
    // One iteration covers the whole folder, so divide by the count in the label for a time per
    // picture. Result codes are not checked: unread pictures count too.
    for (auto _ : state)
        for (const Picture& p : pictures)
            benchmark::DoNotOptimize(Recognize(p, scratch));
    state.SetLabel(std::to_string(pictures.size()) + " pictures per iteration");
}
BENCHMARK(BM_RecognizeAztecCorpus)->Unit(benchmark::kMillisecond);

} // namespace
