// RecognizeEx: the symbol's facts beside the text (GS1, ECI, structured append, macros,
// reader programming, symbology identifier), the growable record, and the corpus pictures
// whose symbols use function codewords.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "corpus_pictures.h"
#include "ecc200.h"
#include "module_contract.h"
#include "reading_fixtures.h"

extern "C" int RecognizeEx(lisomat::IMG picture, int left, int top, int right, int bottom,
                           int* points, char* text, SYMBOL_INFO* info);

namespace {

using namespace std::string_literals;
using reading_fixtures::Matrix;

// The symbol of the given size carrying exactly these data codewords (padded).
Matrix SymbolOfCodewords(const std::vector<uint8_t>& data, int sizeIndex) {
    const ecc200::SIZE_ROW& row = ecc200::ECC200_SIZES[static_cast<size_t>(sizeIndex)];
    ecc200::CW_BUFFER buffer;
    for (const uint8_t c : data)
        buffer.Append(c);
    ecc200::PadCodewords(buffer, row.DataCodewords);
    EXPECT_TRUE(ecc200::AddCheckWords(buffer, row));
    buffer.Length = 0;
    ecc200::MODULE_MATRIX mapping(ecc200::MappingColumns(row), ecc200::MappingRows(row));
    ecc200::PlaceCodewords(mapping, buffer, ecc200::WRITE_ACCESSORS);
    const ecc200::MODULE_MATRIX symbol = ecc200::BuildSymbolMatrix(mapping, row);
    return {symbol.Columns, symbol.Rows, symbol.Modules};
}

struct Outcome {
    int code = -100;
    std::string text; // TextLength bytes when read
    SYMBOL_INFO info{};
};

Outcome ReadWithInfo(const Matrix& symbol) {
    const lisomat::IMG picture =
        reading_fixtures::ToLibraryImage(reading_fixtures::Draw(symbol, 6, 12));
    Outcome out;
    std::memset(&out.info, 0x5A, sizeof out.info);
    out.info.Size = sizeof(SYMBOL_INFO);
    int points[8] = {};
    char text[contract::kRecognizeTextSize] = {};
    out.code =
        RecognizeEx(picture, 0, 0, picture.Width - 1, picture.Height - 1, points, text, &out.info);
    if (out.code == 0 && out.info.TextLength >= 0 &&
        out.info.TextLength < contract::kRecognizeTextSize)
        out.text.assign(text, static_cast<size_t>(out.info.TextLength));
    return out;
}

TEST(RecognizeEx, ReportsGs1) {
    const Outcome read = ReadWithInfo(SymbolOfCodewords({232, 131, 133, 232, 140, 66}, 3));
    ASSERT_EQ(read.code, 0);
    EXPECT_EQ(read.text, "0103\x1d"s + "10A");
    EXPECT_STREQ(read.info.Symbology, "]d2");
    EXPECT_EQ(read.info.Gs1, 1);
    EXPECT_EQ(read.info.AimIndicator, 0);
    EXPECT_EQ(read.info.EciCount, 0);
    EXPECT_EQ(read.info.SequencePosition, 0);
    EXPECT_EQ(read.info.Macro, 0);
    EXPECT_EQ(read.info.ReaderProgramming, 0);
}

TEST(RecognizeEx, ReportsSequenceEciAndTextWithNulBytes) {
    // Structured append 2 of 3, file 12/34; ECI 26; Base256 of length 2, "\0\xff" (randomised
    // at positions 8 to 10); ECI 3; 'A'.
    const std::vector<uint8_t> data{233, 0x1E, 12, 34, 241, 27, 231, 175, 67, 215, 241, 4, 66};
    const Outcome read = ReadWithInfo(SymbolOfCodewords(data, 4));
    ASSERT_EQ(read.code, 0);
    EXPECT_EQ(read.text, "\0\xff"s + "A");
    EXPECT_EQ(read.info.TextLength, 3);
    EXPECT_STREQ(read.info.Symbology, "]d4");
    EXPECT_EQ(read.info.SequencePosition, 2);
    EXPECT_EQ(read.info.SequenceCount, 3);
    EXPECT_EQ(read.info.FileId, 12 * 256 + 34);
    ASSERT_EQ(read.info.EciCount, 2);
    EXPECT_EQ(read.info.Eci[0], 26);
    EXPECT_EQ(read.info.EciOffset[0], 0);
    EXPECT_EQ(read.info.Eci[1], 3);
    EXPECT_EQ(read.info.EciOffset[1], 2);
}

TEST(RecognizeEx, KeepsWithinTheCallersRecordAndLeavesItAloneOnFailure) {
    const Matrix symbol = SymbolOfCodewords({236, 66}, 0);
    int points[8] = {};
    char text[contract::kRecognizeTextSize] = {};

    // A caller that knows only Size and TextLength.
    std::vector<unsigned char> record(sizeof(SYMBOL_INFO), 0x5A);
    const int32_t shortSize = offsetof(SYMBOL_INFO, Symbology);
    std::memcpy(record.data(), &shortSize, sizeof shortSize);
    lisomat::IMG picture = reading_fixtures::ToLibraryImage(reading_fixtures::Draw(symbol, 6, 12));
    ASSERT_EQ(RecognizeEx(picture, 0, 0, picture.Width - 1, picture.Height - 1, points, text,
                          reinterpret_cast<SYMBOL_INFO*>(record.data())),
              0);
    const auto* info = reinterpret_cast<const SYMBOL_INFO*>(record.data());
    EXPECT_EQ(info->Size, shortSize);
    EXPECT_EQ(info->TextLength, static_cast<int32_t>(std::strlen(text)));
    for (size_t i = static_cast<size_t>(shortSize); i < record.size(); ++i)
        ASSERT_EQ(record[i], 0x5A) << "byte " << i;

    // No record at all.
    picture = reading_fixtures::ToLibraryImage(reading_fixtures::Draw(symbol, 6, 12));
    EXPECT_EQ(
        RecognizeEx(picture, 0, 0, picture.Width - 1, picture.Height - 1, points, text, nullptr),
        0);
    EXPECT_STREQ(text, "[)>\x1e"
                       "05\x1d"
                       "A\x1e\x04");

    // Nothing found: the record stays as it was.
    SYMBOL_INFO untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    untouched.Size = sizeof untouched;
    SYMBOL_INFO blankInfo = untouched;
    picture = reading_fixtures::ToLibraryImage(reading_fixtures::Picture(80, 80, 255));
    EXPECT_NE(RecognizeEx(picture, 0, 0, 79, 79, points, text, &blankInfo), 0);
    EXPECT_EQ(std::memcmp(&blankInfo, &untouched, sizeof untouched), 0);
}

TEST(RecognizeEx, ExportedByTheModule) {
    const std::string path = std::string(TAVLIN_BIN_DIR) + "/dll/quendil.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_NE(dlsym(handle, contract::kRecognizeEx), nullptr);
    dlclose(handle);
}

// The corpus pictures carrying function codewords are tiny (two pixels a module): they are
// read enlarged, at the first threshold level that works.
TEST(RecognizeEx, CorpusPicturesWithFunctionCodewords) {
    const std::string folder = std::string(TAVLIN_CORPUS_DIR) + "/datamatrix/";
    const auto samples = corpus_pictures::SamplesIn(folder);
    if (samples.empty())
        GTEST_SKIP() << "corpus not present";
    const struct {
        const char* name;
        const char* symbology;
        int gs1, readerProgramming, eciCount;
    } expected[] = {
        {"gs1-figure-4.15.1-2-32x32", "]d2", 1, 0, 0},
        {"readerinit", "]d1", 0, 1, 0},
        {"eci-mixed", "]d4", 0, 0, 6},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const auto sample = std::find_if(samples.begin(), samples.end(),
                                         [&](const auto& s) { return s.name == e.name; });
        ASSERT_NE(sample, samples.end());
        bool read = false;
        for (const int level : {123, 93, 153, 63, 183}) {
            const lisomat::IMG picture =
                corpus_pictures::Prepare(sample->picture.string(), level, true);
            ASSERT_EQ(picture.Valid, 1);
            int points[8] = {};
            char text[contract::kRecognizeTextSize] = {};
            SYMBOL_INFO info{};
            info.Size = sizeof info;
            if (RecognizeEx(picture, 0, 0, picture.Width - 1, picture.Height - 1, points, text,
                            &info) != 0)
                continue;
            read = true;
            EXPECT_EQ(std::string(text, static_cast<size_t>(info.TextLength)), sample->accepted[0]);
            EXPECT_STREQ(info.Symbology, e.symbology);
            EXPECT_EQ(info.Gs1, e.gs1);
            EXPECT_EQ(info.ReaderProgramming, e.readerProgramming);
            EXPECT_EQ(info.EciCount, e.eciCount);
            break;
        }
        EXPECT_TRUE(read);
    }
}

} // namespace
