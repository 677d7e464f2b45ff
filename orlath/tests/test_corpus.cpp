// The labelled sample pictures: how many the recognizer reads with the program's default
// preparation and with the best of a few threshold levels. A reading with the wrong text
// is a failure whatever the count.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "symbol_pictures.h"

namespace {

using namespace orlath_test;
namespace fs = std::filesystem;

const unsigned char kLevels[] = {kProgramThreshold, 63, 93, 153, 183};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// UTF-8 text as ISO-8859-1 bytes; the symbology's default character set.
std::string Latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            out += static_cast<char>(((c & 0x1F) << 6) |
                                     (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

struct Sample {
    std::string name;
    fs::path picture;
    std::vector<std::string> accepted; // decoded texts that count as right
};

std::vector<Sample> Samples(const fs::path& folder) {
    std::vector<Sample> samples;
    if (!fs::is_directory(folder))
        return samples;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".png")
            continue;
        Sample s{entry.path().stem().string(), entry.path(), {}};
        fs::path txt = entry.path(), bin = entry.path();
        txt.replace_extension(".txt");
        bin.replace_extension(".bin");
        if (fs::exists(txt)) {
            const std::string text = ReadFile(txt);
            s.accepted = {text, Latin1(text)};
        } else if (fs::exists(bin)) {
            s.accepted = {ReadFile(bin)};
        }
        samples.push_back(s);
    }
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.name < b.name; });
    return samples;
}

// The counts read when they were recorded: a drop is a regression.
struct FolderCase {
    const char* folder; // under the corpus
    int minDefault;     // pictures read at the default level, at least
    int minBest;        // pictures read at any of the levels, at least
};

class Corpus : public testing::TestWithParam<FolderCase> {};

TEST_P(Corpus, ReadsAtLeastTheRecordedCount) {
    const fs::path folder = fs::path(TAVLIN_CORPUS_DIR) / GetParam().folder;
    const std::vector<Sample> samples = Samples(folder);
    if (samples.empty())
        GTEST_SKIP() << "no corpus at " << folder;
    int readDefault = 0, readBest = 0;
    std::string readNames;
    for (const Sample& s : samples) {
        const Raster raster = LoadRaster(s.picture.string());
        if (raster.width == 0)
            continue;
        bool read = false;
        for (unsigned char level : kLevels) {
            const Reading r = Read(Prepare(raster, level));
            EXPECT_NE(r.code, -1) << s.name << " level " << int(level);
            if (r.code != 0)
                continue;
            const bool right =
                std::find(s.accepted.begin(), s.accepted.end(), r.text) != s.accepted.end();
            EXPECT_TRUE(right) << s.name << " misread at level " << int(level) << ": " << r.text;
            if (!right)
                continue;
            readDefault += level == kProgramThreshold ? 1 : 0;
            read = true;
            break;
        }
        if (read) {
            ++readBest;
            readNames += " " + s.name;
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
