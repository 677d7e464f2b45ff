// SPDX-License-Identifier: Apache-2.0
// The labelled sample pictures (TAVLIN_CORPUS_DIR): each picture with its expected content,
// and the one rule by which a reading is judged, the program's own: the text the program
// shows for the decoded bytes (tavlin::DisplayText) must be the label's text, or the bytes
// the label's bytes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "module_contract.h"

namespace test_support {

struct CorpusSample {
    std::string Name;                 // file name without extension
    std::filesystem::path Picture;    // NAME.png
    std::optional<std::string> Text;  // NAME.txt: UTF-8 text as the program shows it
    std::optional<std::string> Bytes; // NAME.bin: the decoded bytes exactly
};

// A folder of the corpus (e.g. "datamatrix", "synthetic/dm-rotate").
std::filesystem::path CorpusFolder(std::string_view name);

// Every NAME.png of the folder with its NAME.txt or NAME.bin, sorted by name; pictures without
// a label are left out. Empty when the folder is absent.
std::vector<CorpusSample> CorpusSamples(const std::filesystem::path& folder);

// True when a reading (its decoded bytes and, when the module reported them, its facts) is the
// sample's content.
bool ReadingMatches(const CorpusSample& sample, std::string_view bytes, const SYMBOL_INFO* info);

// The same rule where only the shown text is at hand (the command line's output): a text label
// as it stands, a binary label as the program would show those bytes under info's ECIs.
bool ShownTextMatches(const CorpusSample& sample, std::string_view shown, const SYMBOL_INFO* info);

// The sample of a picture path (its label beside it), or nullopt when it has none.
std::optional<CorpusSample> SampleOf(const std::filesystem::path& picture);

} // namespace test_support
