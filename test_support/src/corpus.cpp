// SPDX-License-Identifier: Apache-2.0
#include "test_support/corpus.h"

#include <algorithm>

#include "tavlin/reading_output.h"
#include "test_support/temp_folder.h"

namespace fs = std::filesystem;

namespace test_support {

fs::path CorpusFolder(std::string_view name) {
    return fs::path(TAVLIN_CORPUS_DIR) / name;
}

std::optional<CorpusSample> SampleOf(const fs::path& picture) {
    CorpusSample sample{picture.stem().string(), picture, {}, {}};
    fs::path txt = picture, bin = picture;
    txt.replace_extension(".txt");
    bin.replace_extension(".bin");
    if (fs::exists(txt))
        sample.Text = ReadFile(txt);
    else if (fs::exists(bin))
        sample.Bytes = ReadFile(bin);
    else
        return std::nullopt;
    return sample;
}

std::vector<CorpusSample> CorpusSamples(const fs::path& folder) {
    std::vector<CorpusSample> samples;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".png")
            if (auto sample = SampleOf(entry.path()))
                samples.push_back(std::move(*sample));
    std::sort(samples.begin(), samples.end(),
              [](const CorpusSample& a, const CorpusSample& b) { return a.Name < b.Name; });
    return samples;
}

bool ReadingMatches(const CorpusSample& sample, std::string_view bytes, const SYMBOL_INFO* info) {
    if (sample.Bytes)
        return bytes == *sample.Bytes;
    return sample.Text && tavlin::DisplayText(bytes, info) == *sample.Text;
}

} // namespace test_support

namespace test_support {

bool ShownTextMatches(const CorpusSample& sample, std::string_view shown, const SYMBOL_INFO* info) {
    if (sample.Bytes)
        return shown == tavlin::DisplayText(*sample.Bytes, info);
    return sample.Text && shown == *sample.Text;
}

} // namespace test_support
