// Recognize on pictures from outside: the labelled corpus and the synthetic distortions
// (prepared as the program prepares them), and symbols written by other encoders. Records how
// many are read with the default preparation and with the best of a few threshold levels;
// asserts the clean ones by name. Skips when the corpus or the encoders are absent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "module_contract.h"
#include "test_support/corpus.h"
#include "test_support/pictures.h"
#include "test_support/run_program.h"
#include "test_support/temp_folder.h"

extern "C" int RecognizeEx(lisomat::IMG picture, int left, int top, int right, int bottom,
                           int* points, char* text, SYMBOL_INFO* info);

namespace {

namespace fs = std::filesystem;
using test_support::CorpusSample;

const unsigned char kLevels[] = {63, 93, 123, 153, 183};

// RecognizeEx on the picture file prepared at the level (enlarged by 2 with zoom); true when
// it reads the sample's content. code receives the result.
bool ReadsAs(const CorpusSample& sample, unsigned char level, bool zoom, int* code = nullptr) {
    const test_support::Raster raster = test_support::LoadRaster(sample.Picture.string());
    if (raster.width == 0)
        return false;
    const lisomat::IMG prepared = test_support::Prepare(raster, level, zoom);
    int points[8] = {};
    char text[contract::kRecognizeTextSize] = {};
    SYMBOL_INFO info{};
    info.Size = sizeof info;
    const int result =
        RecognizeEx(prepared, 0, 0, prepared.Width - 1, prepared.Height - 1, points, text, &info);
    if (code != nullptr)
        *code = result;
    return result == 0 &&
           test_support::ReadingMatches(
               sample, std::string_view(text, static_cast<size_t>(info.TextLength)), &info);
}

// A picture written by another encoder, labelled with the text it was given.
CorpusSample Written(const std::string& picture, const std::string& text) {
    return CorpusSample{picture, picture, text, std::nullopt};
}

struct Tally {
    int total = 0;
    int atDefault = 0;
    int atBestLevel = 0;
    int withZoom = 0;
    std::set<std::string> readAtDefault;
};

Tally Count(const std::vector<CorpusSample>& samples) {
    Tally t;
    for (const CorpusSample& s : samples) {
        ++t.total;
        const bool atDefault = ReadsAs(s, test_support::kProgramThreshold, false);
        bool anyLevel = atDefault;
        for (unsigned char level : kLevels)
            anyLevel = anyLevel || ReadsAs(s, level, false);
        bool zoomed = anyLevel;
        for (unsigned char level : kLevels)
            zoomed = zoomed || ReadsAs(s, level, true);
        t.atDefault += atDefault;
        t.atBestLevel += anyLevel;
        t.withZoom += zoomed;
        if (atDefault)
            t.readAtDefault.insert(s.Name);
        std::printf("  %-45s default %s, best level %s, zoom %s\n", s.Name.c_str(),
                    atDefault ? "read" : "-", anyLevel ? "read" : "-", zoomed ? "read" : "-");
    }
    return t;
}

void Record(const char* what, const Tally& t) {
    std::printf("%s: %d of %d read at level 123, %d at the best of levels 63-183, %d also with "
                "zoom 2\n",
                what, t.atDefault, t.total, t.atBestLevel, t.withZoom);
    testing::Test::RecordProperty(std::string(what) + "_total", t.total);
    testing::Test::RecordProperty(std::string(what) + "_default", t.atDefault);
    testing::Test::RecordProperty(std::string(what) + "_best_level", t.atBestLevel);
    testing::Test::RecordProperty(std::string(what) + "_zoom", t.withZoom);
}

TEST(RecognizeCorpus, LabelledDataMatrixPictures) {
    const auto samples = test_support::CorpusSamples(test_support::CorpusFolder("datamatrix"));
    if (samples.empty())
        GTEST_SKIP() << "corpus absent";
    const Tally t = Count(samples);
    Record("datamatrix", t);
    // The clean pictures: symbols with modules of several pixels and a quiet zone.
    for (const char* name :
         {"0123456789", "EDIFACT", "HelloWorld_Text_L_Kaywa",
          "HelloWorld_Text_L_Kaywa_1_error_byte", "HelloWorld_Text_L_Kaywa_2_error_byte",
          "HelloWorld_Text_L_Kaywa_3_error_byte", "HelloWorld_Text_L_Kaywa_4_error_byte",
          "abcd-26x12", "abcd-36x12", "abcd-36x16", "abcd-48x16", "abcd-52x52",
          "abcd-52x52-IDAutomation", "abcdefg", "abcdefg-64x64", "zxing_URL_L_Kayway"})
        EXPECT_TRUE(t.readAtDefault.count(name)) << name;
    // A mirrored symbol is never read.
    EXPECT_FALSE(t.readAtDefault.count("abcd-36x12-mirrored"));
}

TEST(RecognizeCorpus, SyntheticDataMatrixPictures) {
    std::vector<CorpusSample> samples;
    for (const char* subset : {"dm-pure", "dm-rotate", "dm-scale", "dm-perspective",
                               "dm-lowcontrast", "dm-blur-noise"}) {
        const auto some = test_support::CorpusSamples(
            test_support::CorpusFolder(std::string("synthetic/") + subset));
        samples.insert(samples.end(), some.begin(), some.end());
    }
    if (samples.empty())
        GTEST_SKIP() << "corpus absent";
    const Tally t = Count(samples);
    Record("synthetic", t);
    // Pure, turned and low-contrast symbols (dm-pure-s7-001 is an 8 x 18 rectangle: its
    // 8-module timing edge gives too few runs).
    for (const char* name :
         {"dm-pure-s7-000", "dm-pure-s7-002", "dm-pure-s7-003", "dm-pure-s7-004", "dm-pure-s7-005",
          "dm-rotate-s7-000", "dm-rotate-s7-001", "dm-rotate-s7-003", "dm-rotate-s7-004",
          "dm-rotate-s7-005", "dm-lowcontrast-s7-000", "dm-lowcontrast-s7-001",
          "dm-lowcontrast-s7-002", "dm-lowcontrast-s7-003", "dm-lowcontrast-s7-004"})
        EXPECT_TRUE(t.readAtDefault.count(name)) << name;
}

// Symbols written by other encoders, read after the default preparation. ZXingWriter picks the
// symbol size itself; the texts here give square symbols (an 8-row rectangle has too few
// timing runs to be found).
class OtherEncoders : public testing::Test {
  protected:
    test_support::TempFolder folder{"quendil-oracle"};
};

TEST_F(OtherEncoders, DmtxwriteEverySchemeAndSeveralSizes) {
    if (!test_support::ToolAvailable("dmtxwrite"))
        GTEST_SKIP() << "dmtxwrite not installed";
    const struct {
        const char* scheme;
        const char* size;
        const char* text;
    } cases[] = {
        {"a", "s", "Hello dmtx 2024"},
        {"c", "s", "UPPER CASE 123"},
        {"t", "s", "lower case text"},
        {"x", "s", "X12 DATA 0987"},
        {"e", "s", "EDIFACT=LINE"},
        {"8", "s", "base256 bytes"},
        {"a", "12x26", "rect"},
        {"a", "16x48", "rectangle 48"},
        {"a", "64x64", "a bigger symbol with four regions"},
        {"a", "88x88", "a symbol of sixteen regions"},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string png = folder / (std::to_string(index++) + "d.png");
        ASSERT_EQ(test_support::RunProgram(
                      {"dmtxwrite", "-d", "8", "-m", "16", "-e", c.scheme, "-s", c.size, "-o", png},
                      c.text)
                      .Status,
                  0);
        int code = -100;
        EXPECT_TRUE(ReadsAs(Written(png, c.text), test_support::kProgramThreshold, false, &code))
            << c.scheme << " " << c.size << " code " << code;
    }
}

TEST_F(OtherEncoders, ZXingWriterAtSeveralScales) {
    if (!test_support::ToolAvailable("ZXingWriter"))
        GTEST_SKIP() << "ZXingWriter not installed";
    const struct {
        int side;
        const char* text;
    } cases[] = {{200, "small one here"},
                 {400, "Oracle text 42"},
                 {700, "0123456789 digits"},
                 {600, "A longer text that needs a larger symbol of several regions"}};
    int index = 0;
    for (const auto& c : cases) {
        const std::string png = folder / (std::to_string(index++) + "z.png");
        const std::string size = std::to_string(c.side) + "x" + std::to_string(c.side);
        ASSERT_EQ(test_support::RunProgram(
                      {"ZXingWriter", "-size", size, "-margin", "20", "DataMatrix", c.text, png})
                      .Status,
                  0);
        int code = -100;
        EXPECT_TRUE(ReadsAs(Written(png, c.text), test_support::kProgramThreshold, false, &code))
            << c.side << " code " << code;
    }
}

} // namespace
