// SPDX-License-Identifier: Apache-2.0
// Recognize on symbols written by other encoders, prepared as the program prepares them.
// (The labelled corpus is read by the corpus rows of tests/test_corpus.cpp.) Skips when an
// encoder is absent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
