// RecognizeEx: the symbol's facts beside the text (GS1, ECI, structured append, macros,
// reader programming, symbology identifier) and the growable record.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ecc200.h"
#include "module_contract.h"
#include "symbol_pictures.h"

extern "C" int RecognizeEx(lisomat::IMG picture, int left, int top, int right, int bottom,
                           int* points, char* text, SYMBOL_INFO* info);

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

struct Outcome {
    int code = -100;
    std::string text; // TextLength bytes when read
    SYMBOL_INFO info{};
};

Outcome ReadWithInfo(const ecc200::MODULE_MATRIX& symbol, int32_t infoSize) {
    const lisomat::IMG picture = orlath_test::Prepare(orlath_test::DrawModules(symbol, 5, 3));
    Outcome out;
    std::memset(&out.info, 0x5A, sizeof out.info);
    out.info.Size = infoSize;
    int points[8] = {};
    char text[contract::kRecognizeTextSize] = {};
    out.code =
        RecognizeEx(picture, 0, 0, picture.Width - 1, picture.Height - 1, points, text, &out.info);
    if (out.code == 0 && out.info.TextLength >= 0 &&
        out.info.TextLength < contract::kRecognizeTextSize)
        out.text.assign(text, static_cast<size_t>(out.info.TextLength));
    return out;
}

TEST(RecognizeEx, ReportsGs1AndAimIndicator) {
    Outcome read =
        ReadWithInfo(SymbolOfCodewords({232, 131, 133, 232, 140, 66}, 5), sizeof(SYMBOL_INFO));
    ASSERT_EQ(read.code, 0);
    EXPECT_EQ(read.text, "0103\x1d"s + "10A");
    EXPECT_STREQ(read.info.Symbology, "]d2");
    EXPECT_EQ(read.info.Gs1, 1);
    EXPECT_EQ(read.info.EciCount, 0);

    read = ReadWithInfo(SymbolOfCodewords({66, 232, 131}, 5), sizeof(SYMBOL_INFO));
    ASSERT_EQ(read.code, 0);
    EXPECT_EQ(read.text, "A01");
    EXPECT_STREQ(read.info.Symbology, "]d3");
    EXPECT_EQ(read.info.Gs1, 0);
    EXPECT_EQ(read.info.AimIndicator, 1);
}

TEST(RecognizeEx, ReportsSequenceEciAndMacro) {
    // Structured append 1 of 2, file 1/2; ECI 26; macro 06; "A".
    const Outcome read = ReadWithInfo(SymbolOfCodewords({233, 0x0F, 1, 2, 237, 241, 27, 66}, 5),
                                      sizeof(SYMBOL_INFO));
    ASSERT_EQ(read.code, 0);
    EXPECT_EQ(read.text, "[)>\x1e"s + "06\x1d" + "A\x1e\x04");
    EXPECT_STREQ(read.info.Symbology, "]d4");
    EXPECT_EQ(read.info.Macro, 6);
    EXPECT_EQ(read.info.SequencePosition, 1);
    EXPECT_EQ(read.info.SequenceCount, 2);
    EXPECT_EQ(read.info.FileId, 258);
    ASSERT_EQ(read.info.EciCount, 1);
    EXPECT_EQ(read.info.Eci[0], 26);
    EXPECT_EQ(read.info.EciOffset[0], 7); // behind the macro header
}

TEST(RecognizeEx, KeepsWithinTheCallersRecord) {
    const int32_t shortSize = offsetof(SYMBOL_INFO, Gs1);
    const Outcome read = ReadWithInfo(SymbolOfCodewords({232, 66}, 5), shortSize);
    ASSERT_EQ(read.code, 0);
    EXPECT_EQ(read.info.Size, shortSize);
    EXPECT_EQ(read.info.TextLength, 1);
    EXPECT_STREQ(read.info.Symbology, "]d2");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&read.info);
    for (size_t i = static_cast<size_t>(shortSize); i < sizeof read.info; ++i)
        ASSERT_EQ(bytes[i], 0x5A) << "byte " << i;
}

TEST(RecognizeEx, FailureLeavesTheRecordAlone) {
    SYMBOL_INFO info;
    std::memset(&info, 0x5A, sizeof info);
    info.Size = sizeof info;
    const SYMBOL_INFO before = info;
    const lisomat::IMG picture = orlath_test::Prepare(orlath_test::Raster(90, 90, 255));
    int points[8] = {};
    char text[contract::kRecognizeTextSize] = {};
    EXPECT_NE(RecognizeEx(picture, 0, 0, 89, 89, points, text, &info), 0);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
}

TEST(RecognizeEx, ExportedByTheModule) {
    const std::string path = std::string(TAVLIN_BIN_DIR) + "/dll/orlath.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_NE(dlsym(handle, contract::kRecognizeEx), nullptr);
    dlclose(handle);
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The corpus pictures carrying function codewords are tiny (two pixels a module): they are
// read enlarged by 2, as with the program's zoom setting.
TEST(RecognizeEx, CorpusPicturesWithFunctionCodewords) {
    const std::string folder = std::string(TAVLIN_CORPUS_DIR) + "/datamatrix/";
    if (!std::ifstream(folder + "eci.png"))
        GTEST_SKIP() << "corpus not present";
    const struct {
        const char* name;
        std::string content;
        const char* symbology;
        int gs1, readerProgramming, eciCount;
    } expected[] = {
        {"gs1-figure-4.15.1-2-32x32", FileBytes(folder + "gs1-figure-4.15.1-2-32x32.txt"), "]d2", 1,
         0, 0},
        {"readerinit", "$I", "]d1", 0, 1, 0},
        {"eci-mixed", FileBytes(folder + "eci-mixed.bin"), "]d4", 0, 0, 6},
        {"eci", "\xb6\xb6", "]d4", 0, 0, 1}, // pilcrow in ISO/IEC 8859-1, then ECI 7: Zhe
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const orlath_test::Raster small = orlath_test::LoadRaster(folder + e.name + ".png");
        ASSERT_GT(small.width, 0);
        orlath_test::Raster large(2 * small.width, 2 * small.height, 255);
        for (int y = 0; y < large.height; ++y)
            for (int x = 0; x < large.width; ++x)
                large.at(x, y) = small.at(x / 2, y / 2);
        const lisomat::IMG picture = orlath_test::Prepare(large);
        int points[8] = {};
        char text[contract::kRecognizeTextSize] = {};
        SYMBOL_INFO info{};
        info.Size = sizeof info;
        ASSERT_EQ(
            RecognizeEx(picture, 0, 0, picture.Width - 1, picture.Height - 1, points, text, &info),
            0);
        EXPECT_EQ(std::string(text, static_cast<size_t>(info.TextLength)), e.content);
        EXPECT_STREQ(info.Symbology, e.symbology);
        EXPECT_EQ(info.Gs1, e.gs1);
        EXPECT_EQ(info.ReaderProgramming, e.readerProgramming);
        EXPECT_EQ(info.EciCount, e.eciCount);
    }
}

} // namespace
