// Reading rate on the labelled Aztec pictures: the program's default preparation (gray,
// threshold 123) and the best of a few threshold levels, through brisol_2's RecognizeEx as
// the program calls it. The counts are recorded as test properties and printed; the floors
// only catch a reader that stopped reading. A reading with the wrong text fails whatever the
// counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "module_contract.h"
#include "test_support/corpus.h"
#include "test_support/module_library.h"
#include "test_support/pictures.h"

namespace {

using test_support::CorpusSample;

class Corpus : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(module.Loaded()) << module.Error();
        recognizeEx = module.Function<RecognizeExFn>(contract::kRecognizeEx);
        ASSERT_NE(recognizeEx, nullptr);
    }

    bool ReadAt(const test_support::Raster& raster, unsigned char level,
                const CorpusSample& s) const {
        const lisomat::IMG img = test_support::Prepare(raster, level);
        int points[8] = {};
        char text[contract::kRecognizeTextSize] = {};
        SYMBOL_INFO info{};
        info.Size = sizeof info;
        if (recognizeEx(img, 0, 0, img.Width - 1, img.Height - 1, points, text, &info) != 0)
            return false;
        const std::string bytes(text, static_cast<size_t>(info.TextLength));
        // A wrong text is worse than no reading: it fails the test whatever the counts.
        const bool right = test_support::ReadingMatches(s, bytes, &info);
        EXPECT_TRUE(right) << s.Name << " at level " << int(level) << " read as \"" << bytes
                           << "\"";
        return right;
    }

    // Reads one folder; false when it is absent.
    bool CountFolder(const std::string& name, int defaultFloor, int bestFloor) const {
        const auto samples = test_support::CorpusSamples(test_support::CorpusFolder(name));
        if (samples.empty())
            return false;
        int atDefault = 0, atBest = 0;
        for (const CorpusSample& s : samples) {
            const test_support::Raster raster = test_support::LoadRaster(s.Picture.string());
            if (raster.width == 0)
                continue;
            const bool defaultRead = ReadAt(raster, test_support::kProgramThreshold, s);
            bool bestRead = defaultRead;
            for (unsigned char level : {63, 93, 153, 183})
                bestRead = bestRead || ReadAt(raster, level, s);
            atDefault += defaultRead;
            atBest += bestRead;
            std::printf("  %-40s %s%s\n", s.Name.c_str(), defaultRead ? "read" : "-",
                        !defaultRead && bestRead ? " (other level)" : "");
        }
        std::printf("%s: %d of %zu read at threshold 123, %d at the best level\n", name.c_str(),
                    atDefault, samples.size(), atBest);
        ::testing::Test::RecordProperty(name + "_read_at_123", atDefault);
        ::testing::Test::RecordProperty(name + "_read_at_best", atBest);
        EXPECT_GE(atDefault, defaultFloor) << name;
        EXPECT_GE(atBest, bestFloor) << name;
        return true;
    }

    test_support::ModuleLibrary module{test_support::WorkingModule("brisol_2")};
    RecognizeExFn recognizeEx = nullptr;
};

// Floors a little under today's counts (13 and 13 of 32; 22 and 23 of 24).
TEST_F(Corpus, AztecPictures) {
    if (!CountFolder("aztec", 10, 10))
        GTEST_SKIP() << "corpus not found";
}

// Each subset counts on its own; only when none is present is the test skipped (a skip for
// the first absent subset would hide the others).
TEST_F(Corpus, SyntheticAztecPictures) {
    const std::pair<const char*, int> subsets[] = {
        {"az-pure", 5}, {"az-rotate", 3}, {"az-compact", 5}, {"az-blur-noise", 5}};
    int present = 0;
    for (auto [subset, floor] : subsets)
        present += CountFolder(std::string("synthetic/") + subset, floor, floor);
    if (present == 0)
        GTEST_SKIP() << "synthetic corpus not found";
}

} // namespace
