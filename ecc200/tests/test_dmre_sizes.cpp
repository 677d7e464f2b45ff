// SPDX-License-Identifier: Apache-2.0
// The rectangular extensions (ISO/IEC 21471): asked for explicitly, corrected like the 30
// sizes, and read by an independent reader where it knows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "ecc200.h"
#include "writer_oracles.h"

using namespace ecc200;

namespace {

std::string RandomLetters(std::mt19937& random, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += static_cast<char>('A' + random() % 26);
    return text;
}

std::string TextOf(const DECODE_RESULT& decoded) {
    return {decoded.Text, static_cast<size_t>(decoded.Length)};
}

TEST(DmreSizes, OnlyWhenAskedFor) {
    int error = 0;
    EXPECT_FALSE(EncodeSymbol({48, 8, kEncodeAscii}, "DMRE", error));
    EXPECT_EQ(error, kEncodeBadSize);
    const auto encoded = EncodeSymbol({48, 8, kEncodeAscii, SizeSet::WithDmre}, "DMRE", error);
    ASSERT_TRUE(encoded) << error;
    const MODULE_MATRIX& symbol = encoded->Symbol;
    ASSERT_EQ(symbol.Rows, 8);
    ASSERT_EQ(symbol.Columns, 48);
    // The readers of the 30 sizes see a grid of no known size.
    EXPECT_EQ(DecodeSymbolMatrix(48, 8, symbol.Modules).Status, kUnknownSize);
    const DECODE_RESULT decoded =
        DecodeSymbolMatrix(48, 8, symbol.Modules, nullptr, SizeSet::WithDmre);
    ASSERT_EQ(decoded.Status, kDecoded);
    EXPECT_EQ(TextOf(decoded), "DMRE");

    // The automatic choice stays within the 30 sizes even when the extensions are allowed.
    for (size_t length : {1, 20, 40, 100, 300}) {
        const std::string text(length, 'x');
        const auto chosen = EncodeSymbol({0, 0, kEncodeAscii, SizeSet::WithDmre}, text, error);
        ASSERT_TRUE(chosen);
        EXPECT_GE(FindSizeIndex(chosen->Symbol.Rows, chosen->Symbol.Columns), 0) << length;
    }
}

// The symbol of the text in the row's size with half its check words' worth of codewords
// damaged: as many errors as the check words repair.
MODULE_MATRIX DamagedSymbol(const SIZE_ROW& row, const std::string& text, std::mt19937& random) {
    int error = 0;
    const auto encoded = EncodeSymbol(
        {row.SymbolColumns, row.SymbolRows, kEncodeAscii, SizeSet::WithDmre}, text, error);
    if (!encoded)
        return {};
    CW_BUFFER codewords;
    MODULE_MATRIX mapping = encoded->Mapping;
    PlaceCodewords(mapping, codewords, READ_ACCESSORS);
    const int total = row.DataCodewords + row.CheckWords;
    std::set<int> damaged;
    while (static_cast<int>(damaged.size()) < row.CheckWords / 2)
        damaged.insert(static_cast<int>(random() % static_cast<unsigned>(total)));
    for (int i : damaged)
        codewords.Codewords[static_cast<size_t>(i)] ^= static_cast<uint8_t>(1 + random() % 255);
    codewords.Length = 0;
    PlaceCodewords(mapping, codewords, WRITE_ACCESSORS);
    return BuildSymbolMatrix(mapping, row);
}

// Half the check words of every DMRE size repaired: the placement loses no bit (26 x 40 and
// 26 x 48 wrap rows past the bottom) and the odd check-word counts (15, 27, 41) work.
TEST(DmreSizes, CorrectsHalfTheCheckWordsOfEverySize) {
    std::mt19937 random(41);
    for (const SIZE_ROW& row : DMRE_SIZES) {
        SCOPED_TRACE(testing::Message() << row.SymbolRows << "x" << row.SymbolColumns);
        const std::string text = RandomLetters(random, static_cast<size_t>(row.DataCodewords));
        const MODULE_MATRIX symbol = DamagedSymbol(row, text, random);
        ASSERT_EQ(symbol.Rows, row.SymbolRows);
        const DECODE_RESULT decoded = DecodeSymbolMatrix(
            symbol.Columns, symbol.Rows, symbol.Modules, nullptr, SizeSet::WithDmre);
        ASSERT_EQ(decoded.Status, kDecoded);
        EXPECT_EQ(decoded.Corrected, row.CheckWords / 2);
        EXPECT_EQ(TextOf(decoded), text);
    }
}

// A gray PGM (P5) of the symbol: 4 pixels a module, 2 modules of quiet zone.
bool WritePgm(const std::string& path, const MODULE_MATRIX& symbol) {
    constexpr int kModule = 4, kQuiet = 2;
    const int width = (symbol.Columns + 2 * kQuiet) * kModule;
    const int height = (symbol.Rows + 2 * kQuiet) * kModule;
    std::string pixels(static_cast<size_t>(width) * height, '\xff');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int r = y / kModule - kQuiet, c = x / kModule - kQuiet;
            if (r >= 0 && c >= 0 && r < symbol.Rows && c < symbol.Columns && symbol.At(r, c))
                pixels[static_cast<size_t>(y) * width + x] = 0;
        }
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n" << pixels;
    return static_cast<bool>(out);
}

std::string RunAndCapture(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[256];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            output.append(chunk, n);
        pclose(pipe);
    }
    return output;
}

// ZXingReader reads every extension from a clean picture. Each symbol carries as many
// damaged codewords as its check words repair, so a single module placed elsewhere than the
// independent reader expects makes it fail.
TEST(DmreSizes, IndependentReaderReadsTheSizesItKnows) {
    if (!writer_oracles::Installed("/usr/bin/ZXingReader"))
        GTEST_SKIP() << "ZXingReader not installed";
    const std::string path = writer_oracles::TempBase() + "_dmre.pgm";
    std::mt19937 random(43);
    for (const SIZE_ROW& row : DMRE_SIZES) {
        SCOPED_TRACE(testing::Message() << row.SymbolRows << "x" << row.SymbolColumns);
        const std::string text = RandomLetters(random, static_cast<size_t>(row.DataCodewords));
        ASSERT_TRUE(WritePgm(path, DamagedSymbol(row, text, random)));
        EXPECT_EQ(RunAndCapture("ZXingReader -format DataMatrix -bytes " + path + " 2>/dev/null"),
                  text);
    }
    std::remove(path.c_str());
}

} // namespace
