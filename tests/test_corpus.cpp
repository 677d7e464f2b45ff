// SPDX-License-Identifier: Apache-2.0
// The labelled pictures, read as a user reads them: one tavlin-cli batch per row (a corpus
// folder, a module, options), every reading judged by the program's own rule
// (test_support/corpus.h). A row fails when a reading has the wrong text, when fewer pictures
// than its floor are read, or when its folder is missing. The floors are the counts read when
// they were last raised: lift them as the readers learn, never lower them to pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>
#include <vector>

#include "module_contract.h"
#include "test_support/corpus.h"
#include "test_support/json.h"
#include "test_support/run_program.h"

namespace {

using test_support::Json;

struct Row {
    std::string Folder;               // below the corpus
    std::string Module;               // --module: a module's file name, or "all"
    std::vector<std::string> Options; // further recognize options
    int AtLeast;                      // pictures read with their text, at least
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    out << row.Folder << " --module " << row.Module;
    for (const std::string& option : row.Options)
        out << " " << option;
    return out;
}

// The reading's ECI marks as the module reported them, for the comparison rule.
SYMBOL_INFO EciInfo(const Json& line) {
    SYMBOL_INFO info{};
    info.Size = sizeof info;
    if (line["eci"].IsNull())
        return info;
    for (const Json& mark : line["eci"].Array()) {
        if (info.EciCount >= contract::kMaxEciMarks)
            break;
        info.Eci[info.EciCount] = static_cast<int>(mark["number"].Number());
        info.EciOffset[info.EciCount] = static_cast<int>(mark["offset"].Number());
        ++info.EciCount;
    }
    return info;
}

struct Tally {
    int Read = 0;
    std::vector<std::string> Unread;
};

Tally ReadRow(const Row& row, const std::vector<test_support::CorpusSample>& samples) {
    std::vector<std::string> argv{
        TAVLIN_BIN_DIR "/tavlin-cli", "recognize", "--json", "--jobs", "2", "--module", row.Module};
    argv.insert(argv.end(), row.Options.begin(), row.Options.end());
    for (const auto& sample : samples)
        argv.push_back(sample.Picture.string());
    const test_support::RunResult run = test_support::RunProgram(argv);
    const std::vector<std::string> lines = run.OutLines();
    EXPECT_EQ(lines.size(), samples.size()) << run.Err; // one line per picture, in order

    Tally tally;
    for (std::size_t i = 0; i < lines.size() && i < samples.size(); ++i) {
        const auto line = Json::Parse(lines[i]);
        if (!line) {
            ADD_FAILURE() << "not a JSON line: " << lines[i];
            continue;
        }
        const test_support::CorpusSample& sample = samples[i];
        EXPECT_EQ((*line)["file"].String(), sample.Picture.string());
        if ((*line)["result"].Number() != 0) {
            tally.Unread.push_back(sample.Name);
            continue;
        }
        const SYMBOL_INFO info = EciInfo(*line);
        const std::string& shown = (*line)["text"].String();
        const bool right = test_support::ShownTextMatches(sample, shown, &info);
        EXPECT_TRUE(right) << sample.Picture << " read by " << (*line)["module"].String()
                           << " as \"" << shown << "\"";
        if (right)
            ++tally.Read;
        else
            tally.Unread.push_back(sample.Name + " (wrong text)");
    }
    return tally;
}

class CorpusRow : public testing::TestWithParam<Row> {};

TEST_P(CorpusRow, ReadsAtLeastItsFloorAndNoWrongText) {
    const Row& row = GetParam();
    const auto samples = test_support::CorpusSamples(test_support::CorpusFolder(row.Folder));
    ASSERT_FALSE(samples.empty()) << "no labelled pictures in " << row.Folder;
    const Tally tally = ReadRow(row, samples);
    std::cout << row << ": " << tally.Read << " of " << samples.size() << " (floor " << row.AtLeast
              << ")\n";
    for (const std::string& name : tally.Unread)
        std::cout << "  not read: " << name << "\n";
    RecordProperty("read", tally.Read);
    RecordProperty("pictures", static_cast<int>(samples.size()));
    EXPECT_GE(tally.Read, row.AtLeast) << row;
}

const std::vector<std::string> kDefault{};
const std::vector<std::string> kTryHarder{"--try-harder"};

// clang-format off
const Row kRows[] = {
    // The program as it is run: every module, the active one first.
    {"datamatrix",               "all", kDefault, 30},
    {"aztec",                    "all", kDefault, 32},
    {"photos/datamatrix-2",      "all", kDefault, 13},
    {"photos/datamatrix-3",      "all", kDefault, 26},
    {"photos/datamatrix-4",      "all", kDefault, 21},
    {"photos/datamatrix-5",      "all", kDefault, 2},
    {"photos/aztec-2",           "all", kDefault, 16},
    {"photos/datamatrix-3",      "all", kTryHarder, 26},
    {"synthetic/dm-pure",        "all", kDefault, 6},
    {"synthetic/dm-rotate",      "all", kDefault, 6},
    {"synthetic/dm-scale",       "all", kDefault, 6},
    {"synthetic/dm-perspective", "all", kDefault, 6},
    {"synthetic/dm-lowcontrast", "all", kDefault, 6},
    {"synthetic/dm-blur-noise",  "all", kDefault, 6},
    {"synthetic/az-pure",        "all", kDefault, 6},
    {"synthetic/az-rotate",      "all", kDefault, 6},
    {"synthetic/az-compact",     "all", kDefault, 6},
    {"synthetic/az-blur-noise",  "all", kDefault, 6},
    // The photograph reader alone.
    {"datamatrix",               "tessel", kDefault, 29},
    {"aztec",                    "tessel", kDefault, 32},
    {"photos/datamatrix-2",      "tessel", kDefault, 13},
    {"photos/datamatrix-3",      "tessel", kDefault, 26},
    {"photos/datamatrix-4",      "tessel", kDefault, 21},
    {"photos/datamatrix-5",      "tessel", kDefault, 2},
    {"photos/aztec-2",           "tessel", kDefault, 16},
    {"synthetic/dm-pure",        "tessel", kDefault, 6},
    {"synthetic/dm-rotate",      "tessel", kDefault, 6},
    {"synthetic/dm-scale",       "tessel", kDefault, 6},
    {"synthetic/dm-perspective", "tessel", kDefault, 6},
    {"synthetic/dm-lowcontrast", "tessel", kDefault, 6},
    {"synthetic/dm-blur-noise",  "tessel", kDefault, 6},
    {"synthetic/az-pure",        "tessel", kDefault, 6},
    {"synthetic/az-rotate",      "tessel", kDefault, 6},
    {"synthetic/az-compact",     "tessel", kDefault, 6},
    {"synthetic/az-blur-noise",  "tessel", kDefault, 6},
    // The Data Matrix modules on the front end's prepared picture, alone and with the sweep.
    {"datamatrix",               "quendil", kDefault, 16},
    {"datamatrix",               "quendil", kTryHarder, 27},
    {"synthetic/dm-pure",        "quendil", kDefault, 5},
    {"synthetic/dm-rotate",      "quendil", kDefault, 5},
    {"synthetic/dm-scale",       "quendil", kTryHarder, 4},
    {"synthetic/dm-perspective", "quendil", kDefault, 3},
    {"synthetic/dm-lowcontrast", "quendil", kDefault, 5},
    {"synthetic/dm-blur-noise",  "quendil", kDefault, 2},
    {"datamatrix",               "orlath", kDefault, 21},
    {"datamatrix",               "orlath", kTryHarder, 29},
    {"synthetic/dm-pure",        "orlath", kDefault, 6},
    {"synthetic/dm-rotate",      "orlath", kDefault, 6},
    {"synthetic/dm-scale",       "orlath", kTryHarder, 4},
    {"synthetic/dm-perspective", "orlath", kDefault, 5},
    {"synthetic/dm-lowcontrast", "orlath", kDefault, 6},
    {"synthetic/dm-blur-noise",  "orlath", kDefault, 6},
    // The Aztec modules: full-range only, and with compact symbols.
    {"aztec",                    "brisol_1", kDefault, 6},
    {"aztec",                    "brisol_2", kDefault, 13},
    {"aztec",                    "brisol_2", kTryHarder, 20},
    {"synthetic/az-pure",        "brisol_2", kDefault, 6},
    {"synthetic/az-rotate",      "brisol_2", kDefault, 4},
    {"synthetic/az-compact",     "brisol_2", kDefault, 6},
    {"synthetic/az-blur-noise",  "brisol_2", kDefault, 6},
};
// clang-format on

std::string RowName(const testing::TestParamInfo<Row>& info) {
    std::string name = info.param.Folder + "_" + info.param.Module;
    for (const std::string& option : info.param.Options)
        name += "_" + option;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, CorpusRow, testing::ValuesIn(kRows), RowName);

} // namespace
