// The labelled sample pictures: how many the recognizer reads with the program's default
// preparation and with the best of a few threshold levels. A reading with the wrong text
// (judged as the program shows it, test_support/corpus.h) is a failure whatever the count.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "module_contract.h"
#include "symbol_pictures.h"
#include "test_support/corpus.h"

extern "C" int RecognizeEx(lisomat::IMG picture, int left, int top, int right, int bottom,
                           int* points, char* text, SYMBOL_INFO* info);

namespace {

using namespace orlath_test;
namespace fs = std::filesystem;

const unsigned char kLevels[] = {kProgramThreshold, 63, 93, 153, 183};

struct Reading {
    int code = -100;
    std::string bytes;
    SYMBOL_INFO info{};
};

// RecognizeEx over the whole picture, as the program calls it; the picture is given away.
Reading ReadWithInfo(lisomat::IMG prepared) {
    Reading r;
    r.info.Size = sizeof r.info;
    int points[8] = {};
    char text[contract::kRecognizeTextSize] = {};
    r.code =
        RecognizeEx(prepared, 0, 0, prepared.Width - 1, prepared.Height - 1, points, text, &r.info);
    if (r.code == 0)
        r.bytes.assign(text, static_cast<size_t>(r.info.TextLength));
    return r;
}

// The counts read when they were recorded: a drop is a regression.
struct FolderCase {
    const char* folder; // under the corpus
    int minDefault;     // pictures read at the default level, at least
    int minBest;        // pictures read at any of the levels, at least
};

class Corpus : public testing::TestWithParam<FolderCase> {};

TEST_P(Corpus, ReadsAtLeastTheRecordedCount) {
    const fs::path folder = test_support::CorpusFolder(GetParam().folder);
    const std::vector<test_support::CorpusSample> samples = test_support::CorpusSamples(folder);
    if (samples.empty())
        GTEST_SKIP() << "no corpus at " << folder;
    int readDefault = 0, readBest = 0;
    std::string readNames;
    for (const test_support::CorpusSample& s : samples) {
        const Raster raster = LoadRaster(s.Picture.string());
        if (raster.width == 0)
            continue;
        bool read = false;
        for (unsigned char level : kLevels) {
            const Reading r = ReadWithInfo(Prepare(raster, level));
            EXPECT_NE(r.code, -1) << s.Name << " level " << int(level);
            if (r.code != 0)
                continue;
            const bool right = test_support::ReadingMatches(s, r.bytes, &r.info);
            EXPECT_TRUE(right) << s.Name << " misread at level " << int(level) << ": " << r.bytes;
            if (!right)
                continue;
            readDefault += level == kProgramThreshold ? 1 : 0;
            read = true;
            break;
        }
        if (read) {
            ++readBest;
            readNames += " " + s.Name;
        }
    }
    std::cout << GetParam().folder << ": " << readDefault << " of " << samples.size()
              << " at the default level, " << readBest << " at the best level;" << readNames
              << "\n";
    RecordProperty("read_default", readDefault);
    RecordProperty("read_best", readBest);
    EXPECT_GE(readDefault, GetParam().minDefault);
    EXPECT_GE(readBest, GetParam().minBest);
}

INSTANTIATE_TEST_SUITE_P(Folders, Corpus,
                         testing::Values(FolderCase{"datamatrix", 21, 21},
                                         FolderCase{"synthetic/dm-pure", 6, 6},
                                         FolderCase{"synthetic/dm-rotate", 6, 6},
                                         FolderCase{"synthetic/dm-scale", 1, 2},
                                         FolderCase{"synthetic/dm-perspective", 5, 5},
                                         FolderCase{"synthetic/dm-blur-noise", 6, 6},
                                         FolderCase{"synthetic/dm-lowcontrast", 6, 6}),
                         [](const auto& p) {
                             std::string name = p.param.folder;
                             std::replace(name.begin(), name.end(), '/', '_');
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
