// SPDX-License-Identifier: Apache-2.0
// RecognizeEx of the modules that read Data Matrix, one table over all: the symbol's facts
// beside the text (GS1, AIM indicator, ECI, structured append, macros, reader programming,
// symbology identifier) and the growable record. The contract's common checks (failures,
// ownership) are in test_module_exports.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "ecc200.h"
#include "module_contract.h"
#include "test_support/corpus.h"
#include "test_support/module_library.h"
#include "test_support/pictures.h"

namespace {

using namespace std::string_literals;

// The symbol of the given size carrying exactly these data codewords (padded).
ecc200::MODULE_MATRIX SymbolOfCodewords(const std::vector<uint8_t>& data, int sizeIndex) {
    const ecc200::SIZE_ROW& row = ecc200::ECC200_SIZES[static_cast<size_t>(sizeIndex)];
    ecc200::CW_BUFFER buffer;
    for (const uint8_t c : data)
        buffer.Append(c);
    ecc200::PadCodewords(buffer, row.DataCodewords);
    EXPECT_TRUE(ecc200::AddCheckWords(buffer, row));
    buffer.Length = 0;
    ecc200::MODULE_MATRIX mapping(ecc200::MappingColumns(row), ecc200::MappingRows(row));
    ecc200::PlaceCodewords(mapping, buffer, ecc200::WRITE_ACCESSORS);
    return ecc200::BuildSymbolMatrix(mapping, row);
}

lisomat::IMG PictureOf(const ecc200::MODULE_MATRIX& symbol) {
    return test_support::Prepare(
        test_support::DrawModules(symbol.Modules, symbol.Columns, symbol.Rows, 5, 3));
}

struct Outcome {
    int code = -100;
    std::string text; // TextLength bytes when read
    SYMBOL_INFO info{};
};

class RecognizeEx : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(module.Loaded()) << module.Error();
        recognizeEx = module.Function<RecognizeExFn>(contract::kRecognizeEx);
        ASSERT_NE(recognizeEx, nullptr);
    }
    Outcome Read(lisomat::IMG picture, int32_t infoSize = sizeof(SYMBOL_INFO)) const {
        Outcome out;
        std::memset(&out.info, 0x5A, sizeof out.info);
        out.info.Size = infoSize;
        int points[8] = {};
        char text[contract::kRecognizeTextSize] = {};
        out.code = recognizeEx(picture, 0, 0, picture.Width - 1, picture.Height - 1, points, text,
                               &out.info);
        if (out.code == 0 && out.info.TextLength >= 0 &&
            out.info.TextLength < contract::kRecognizeTextSize)
            out.text.assign(text, static_cast<size_t>(out.info.TextLength));
        return out;
    }
    test_support::ModuleLibrary module{test_support::WorkingModule(GetParam())};
    RecognizeExFn recognizeEx = nullptr;
};

struct FactsCase {
    const char* name;
    std::vector<uint8_t> codewords;
    int sizeIndex;
    std::string text;
    const char* symbology;
    int gs1, aim, macro, position, count, fileId;
    std::vector<std::pair<int, int>> ecis; // designator, offset
};

const FactsCase kFacts[] = {
    {"gs1", {232, 131, 133, 232, 140, 66}, 5, "0103\x1d"s + "10A", "]d2", 1, 0, 0, 0, 0, 0, {}},
    {"aim indicator", {66, 232, 131}, 5, "A01", "]d3", 0, 1, 0, 0, 0, 0, {}},
    // Structured append 1 of 2, file 1/2; ECI 26; macro 06; "A".
    {"sequence, eci and macro",
     {233, 0x0F, 1, 2, 237, 241, 27, 66},
     5,
     "[)>\x1e"s + "06\x1d" + "A\x1e\x04",
     "]d4",
     0,
     0,
     6,
     1,
     2,
     258,
     {{26, 7}}}, // the ECI applies behind the macro header
    // Structured append 2 of 3, file 12/34; ECI 26; Base256 of length 2, "\0\xff" (randomised
    // at positions 8 to 10); ECI 3; 'A': the text holds a NUL byte.
    {"text with NUL bytes and two ECIs",
     {233, 0x1E, 12, 34, 241, 27, 231, 175, 67, 215, 241, 4, 66},
     5,
     "\0\xff"s + "A",
     "]d4",
     0,
     0,
     0,
     2,
     3,
     12 * 256 + 34,
     {{26, 0}, {3, 2}}},
};

TEST_P(RecognizeEx, ReportsTheSymbolsFacts) {
    for (const FactsCase& c : kFacts) {
        SCOPED_TRACE(c.name);
        const Outcome read = Read(PictureOf(SymbolOfCodewords(c.codewords, c.sizeIndex)));
        ASSERT_EQ(read.code, 0);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.info.Size, static_cast<int32_t>(sizeof(SYMBOL_INFO)));
        EXPECT_STREQ(read.info.Symbology, c.symbology);
        EXPECT_EQ(read.info.Gs1, c.gs1);
        EXPECT_EQ(read.info.AimIndicator, c.aim);
        EXPECT_EQ(read.info.Macro, c.macro);
        EXPECT_EQ(read.info.ReaderProgramming, 0);
        EXPECT_EQ(read.info.SequencePosition, c.position);
        EXPECT_EQ(read.info.SequenceCount, c.position > 0 ? c.count : read.info.SequenceCount);
        EXPECT_EQ(read.info.FileId, c.position > 0 ? c.fileId : read.info.FileId);
        ASSERT_EQ(read.info.EciCount, static_cast<int>(c.ecis.size()));
        for (size_t i = 0; i < c.ecis.size(); ++i) {
            EXPECT_EQ(read.info.Eci[i], c.ecis[i].first) << i;
            EXPECT_EQ(read.info.EciOffset[i], c.ecis[i].second) << i;
        }
    }
}

// An older caller's shorter record is written up to its Size and no further; no record at all
// still reads the text.
TEST_P(RecognizeEx, KeepsWithinTheCallersRecord) {
    const ecc200::MODULE_MATRIX symbol = SymbolOfCodewords({232, 66}, 5);
    const int32_t shortSize = offsetof(SYMBOL_INFO, Gs1);
    const Outcome read = Read(PictureOf(symbol), shortSize);
    ASSERT_EQ(read.code, 0);
    EXPECT_EQ(read.info.Size, shortSize);
    EXPECT_EQ(read.info.TextLength, 1);
    EXPECT_STREQ(read.info.Symbology, "]d2");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&read.info);
    for (size_t i = static_cast<size_t>(shortSize); i < sizeof read.info; ++i)
        ASSERT_EQ(bytes[i], 0x5A) << "byte " << i;

    const lisomat::IMG picture = PictureOf(symbol);
    int points[8] = {};
    char text[contract::kRecognizeTextSize] = {};
    EXPECT_EQ(
        recognizeEx(picture, 0, 0, picture.Width - 1, picture.Height - 1, points, text, nullptr),
        0);
    EXPECT_STREQ(text, "A");
}

// The corpus pictures carrying function codewords are tiny (two pixels a module): they are
// read enlarged by 2, as with the program's zoom setting, at the first threshold level that
// works; the text is judged by the program's own rule.
TEST_P(RecognizeEx, CorpusPicturesWithFunctionCodewords) {
    const auto samples = test_support::CorpusSamples(test_support::CorpusFolder("datamatrix"));
    ASSERT_FALSE(samples.empty()) << "corpus not present";
    const struct {
        const char* name;
        const char* symbology;
        int gs1, readerProgramming, eciCount;
    } expected[] = {
        {"gs1-figure-4.15.1-2-32x32", "]d2", 1, 0, 0},
        {"readerinit", "]d1", 0, 1, 0},
        {"eci-mixed", "]d4", 0, 0, 6},
        {"eci", "]d4", 0, 0, 1}, // pilcrow in ISO/IEC 8859-1, then ECI 7: Zhe
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const auto sample = std::find_if(samples.begin(), samples.end(),
                                         [&](const auto& s) { return s.Name == e.name; });
        ASSERT_NE(sample, samples.end());
        const test_support::Raster raster = test_support::LoadRaster(sample->Picture.string());
        ASSERT_GT(raster.width, 0);
        bool read = false;
        for (const unsigned char level : {123, 93, 153, 63, 183}) {
            const Outcome r = Read(test_support::Prepare(raster, level, true));
            if (r.code != 0)
                continue;
            read = true;
            EXPECT_TRUE(test_support::ReadingMatches(*sample, r.text, &r.info)) << r.text;
            EXPECT_STREQ(r.info.Symbology, e.symbology);
            EXPECT_EQ(r.info.Gs1, e.gs1);
            EXPECT_EQ(r.info.ReaderProgramming, e.readerProgramming);
            EXPECT_EQ(r.info.EciCount, e.eciCount);
            break;
        }
        EXPECT_TRUE(read);
    }
}

INSTANTIATE_TEST_SUITE_P(DataMatrixModules, RecognizeEx,
                         testing::Values("quendil", "orlath", "tessel"),
                         [](const auto& p) { return p.param; });

} // namespace
