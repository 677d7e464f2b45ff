// SPDX-License-Identifier: Apache-2.0
// DecodeSymbolMatrix: error correction through the symbol, erasures of undecided modules,
// the block-corrector parameter, hostile matrices and symbols written by another encoder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ecc200.h"

using namespace ecc200;

namespace {

// Takes symbols through DecodeSymbolMatrix and checks status, text and the number of corrections.
// The correction tests encode a text, read the codewords back out of the mapping matrix, damage
// chosen ones, write them into a copy and rebuild the symbol, so damage is counted in codewords
// and not in modules. Others swap the block corrector, pass input that must be refused, or feed
// random modules. The last test has dmtxwrite draw the symbols and samples its pictures back to
// modules, which checks the decoder without relying on this library's encoder.
ENCODE_RESULT Encoded(const std::string& text, int rows, int columns, int mode = kEncodeAscii) {
    int error = 0;
    auto result = EncodeSymbol({columns, rows, mode}, text, error);
    EXPECT_TRUE(result) << error;
    return result ? std::move(*result) : ENCODE_RESULT{};
}

// The same placement walk serves both directions: READ_ACCESSORS fill the buffer from the modules,
// WRITE_ACCESSORS set the modules from the buffer. The result is in symbol order, data codewords
// first and check words after them, with the blocks interleaved.
std::vector<uint8_t> ReadCodewords(MODULE_MATRIX mapping) {
    CW_BUFFER buffer;
    PlaceCodewords(mapping, buffer, READ_ACCESSORS);
    return {buffer.Held().begin(), buffer.Held().end()};
}

MODULE_MATRIX WithCodewords(const MODULE_MATRIX& mapping, const std::vector<uint8_t>& codewords,
                            const SIZE_ROW& row) {
    MODULE_MATRIX changed = mapping;
    CW_BUFFER buffer;
    buffer.Codewords = codewords;
    PlaceCodewords(changed, buffer, WRITE_ACCESSORS);
    return BuildSymbolMatrix(changed, row);
}

// Interleaved index of block b's j-th codeword.
size_t IndexInSymbol(const SIZE_ROW& row, int b, int j) {
    // In 144 x 144 (1558 data codewords, 10 blocks) j = 155 of block 0 is data at 0 + 10 * 155 =
    // 1550. Block 9 has only 155 data codewords, so its j = 155 is its first check word, at 1558 +
    // 9 = 1567.
    const int data = BlockDataLength(row, b);
    return static_cast<size_t>(j < data ? b + row.Blocks * j
                                        : row.DataCodewords + b + row.Blocks * (j - data));
}

DECODE_RESULT Decode(const MODULE_MATRIX& symbol, BlockCorrector corrector = CorrectBlockOwnCodec) {
    return DecodeSymbolMatrix(symbol.Columns, symbol.Rows, symbol.Modules, corrector);
}

TEST(DecodeSymbolMatrix, CorrectsHalfTheCheckWordsOfEveryBlockIn144x144) {
    // The largest of the 30 sizes, and the one whose blocks differ in length. The 1500 letters
    // take one ASCII codeword each and so fit its 1558.
    const SIZE_ROW& row = ECC200_SIZES[23];
    std::mt19937 random(31);
    std::string text;
    for (int i = 0; i < 1500; ++i)
        text += static_cast<char>('A' + random() % 26);
    const ENCODE_RESULT encoded = Encoded(text, 144, 144);
    std::vector<uint8_t> codewords = ReadCodewords(encoded.Mapping);
    // 62 check words a block repair 31 errors, so j runs from 155 down to 125 and the symbol
    // carries 310 errors.
    const int t = BlockCheckLength(row) / 2;
    for (int b = 0; b < row.Blocks; ++b) // the last data codewords (j = 155) included
        for (int j = 155; j > 155 - t; --j)
            codewords[IndexInSymbol(row, b, j)] ^= static_cast<uint8_t>(1 + random() % 255);
    DECODE_RESULT decoded = Decode(WithCodewords(encoded.Mapping, codewords, row));
    ASSERT_EQ(decoded.Status, kDecoded);
    EXPECT_EQ(decoded.Corrected, t * row.Blocks);
    EXPECT_EQ(std::string(decoded.Text, static_cast<size_t>(decoded.Length)), text);

    // j = 3 lies outside the damaged range 125..155, so this adds a 32nd error to block 9 and does
    // not merely alter an existing one.
    codewords[IndexInSymbol(row, 9, 3)] ^= 0x55; // one error too many in the last block
    decoded = Decode(WithCodewords(encoded.Mapping, codewords, row));
    EXPECT_EQ(decoded.Status, kUncorrectable);
}

TEST(DecodeSymbolMatrix, UndecidedModulesBecomeErasures) {
    const SIZE_ROW& row = ECC200_SIZES[0]; // 5 check words: 2 errors or 5 erasures
    const ENCODE_RESULT encoded = Encoded("123456", 10, 10);
    std::vector<uint8_t> codewords = ReadCodewords(encoded.Mapping);
    // Five wrong codewords at unknown positions exceed the 2 errors that 5 check words repair. As
    // erasures they use up exactly the 5 available, leaving no room for a further error.
    for (int i : {0, 2, 3, 5, 7})
        codewords[static_cast<size_t>(i)] ^= 0xFF;
    MODULE_MATRIX symbol = WithCodewords(encoded.Mapping, codewords, row);
    EXPECT_EQ(Decode(symbol).Status, kUncorrectable);

    // Mark one module of each damaged codeword undecided: the module found by writing that
    // codeword alone into an empty mapping.
    MODULE_MATRIX mapping = ExtractMapping(symbol, row);
    for (int i : {0, 2, 3, 5, 7}) {
        std::vector<uint8_t> single(codewords.size(), 0);
        // One set bit darkens one module, which locates a module of codeword i without repeating
        // the placement rules here.
        single[static_cast<size_t>(i)] = 0x01;
        CW_BUFFER buffer;
        buffer.Codewords = single;
        MODULE_MATRIX probe(mapping.Columns, mapping.Rows);
        PlaceCodewords(probe, buffer, WRITE_ACCESSORS);
        // probe has the same dimensions as mapping, so index m means the same module in both. The
        // codeword's other seven modules keep their wrong bits; one undecided module is enough to
        // make the whole codeword an erasure.
        for (size_t m = 0; m < probe.Modules.size(); ++m)
            if (probe.Modules[m] != 0)
                mapping.Modules[m] = 0xFF;
    }
    const DECODE_RESULT decoded = Decode(BuildSymbolMatrix(mapping, row));
    ASSERT_EQ(decoded.Status, kDecoded);
    EXPECT_STREQ(decoded.Text, "123456");
}

// The correctors are plain functions without state of their own, so the count is global and must
// be reset before each use.
int gCorrectorCalls = 0;
int CountingCorrector(std::span<uint8_t> block, int nroots, std::span<const int> erasures) {
    ++gCorrectorCalls;
    return CorrectBlockOwnCodec(block, nroots, erasures);
}
// A negative result reports the block as beyond repair, which the decoder turns into
// kUncorrectable even for an undamaged symbol.
int RefusingCorrector(std::span<uint8_t>, int, std::span<const int>) {
    return -1;
}

TEST(DecodeSymbolMatrix, CorrectorIsAParameter) {
    const ENCODE_RESULT encoded = Encoded("Hello", 104, 104); // 6 blocks
    gCorrectorCalls = 0;
    EXPECT_EQ(Decode(encoded.Symbol, CountingCorrector).Status, kDecoded);
    // One call for each block, made even though nothing is damaged.
    EXPECT_EQ(gCorrectorCalls, 6);
    EXPECT_EQ(Decode(encoded.Symbol, RefusingCorrector).Status, kUncorrectable);
    // A null corrector is accepted and still decodes.
    EXPECT_EQ(Decode(encoded.Symbol, nullptr).Status, kDecoded);
}

TEST(DecodeSymbolMatrix, StatusCodes) {
    const std::vector<uint8_t> modules(28 * 28, 0);
    EXPECT_EQ(DecodeSymbolMatrix(28, 28, modules).Status, kUnknownSize);
    // 10 x 10 is a known size, but 99 modules do not fill it, so the length of the span is checked
    // as well as the dimensions.
    EXPECT_EQ(DecodeSymbolMatrix(10, 10, std::span(modules).first(99)).Status, kUnknownSize);
    // Valid check words over an unassigned codeword.
    const SIZE_ROW& row = ECC200_SIZES[0];
    CW_BUFFER buffer;
    for (uint8_t c : {242, 4, 66})
        buffer.Append(c);
    // With matching check words the correction stage passes, so the refusal must come from reading
    // 242 as data: kDataInvalid and not kUncorrectable.
    ASSERT_TRUE(AddCheckWords(buffer, row));
    // Append moved Length forward; it goes back to 0 so that the placement starts at the first
    // codeword.
    buffer.Length = 0;
    MODULE_MATRIX mapping(MappingColumns(row), MappingRows(row));
    PlaceCodewords(mapping, buffer, WRITE_ACCESSORS);
    EXPECT_EQ(Decode(BuildSymbolMatrix(mapping, row)).Status, kDataInvalid);
}

TEST(DecodeSymbolMatrix, RandomMatricesStayInBounds) {
    std::mt19937 random(37);
    for (int trial = 0; trial < 300; ++trial) {
        // 300 trials over 30 sizes give each size ten matrices.
        const SIZE_ROW& row = ECC200_SIZES[static_cast<size_t>(trial % kSizeCount)];
        std::vector<uint8_t> modules(static_cast<size_t>(row.SymbolRows) * row.SymbolColumns);
        // About one module in seven gets an arbitrary byte, so values other than 0 and 1 reach the
        // decoder too.
        for (uint8_t& m : modules)
            m = static_cast<uint8_t>(random() % 7 == 0 ? random() : random() % 2);
        const DECODE_RESULT decoded =
            DecodeSymbolMatrix(row.SymbolColumns, row.SymbolRows, modules);
        EXPECT_LT(decoded.Length, kTextFieldSize);
    }
}

// --- symbols written by dmtxwrite -------------------------------------------------------

constexpr int kModulePixels = 4;
// Passed to dmtxwrite and used again when sampling; both sides must agree, as with kModulePixels.
constexpr int kMarginPixels = 8;

// A binary PBM picture (P4): returns false when it cannot be read.
bool ReadPbm(const std::string& path, int& width, int& height, std::vector<uint8_t>& dark) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic >> width >> height;
    // Skips the single whitespace after the height. Left in, it would shift the whole raster by
    // one byte.
    in.get();
    if (!in || magic != "P4" || width <= 0 || height <= 0)
        return false;
    // Each picture row is padded to whole bytes: 56 pixels take 7 bytes, 57 take 8. The leftmost
    // pixel is the highest bit, so x = 10 is byte 1 shifted right by 5.
    const int rowBytes = (width + 7) / 8;
    std::vector<char> bits(static_cast<size_t>(rowBytes) * height);
    in.read(bits.data(), static_cast<std::streamsize>(bits.size()));
    dark.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dark[static_cast<size_t>(y) * width + x] =
                (bits[static_cast<size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
    // A raster shorter than expected sets the stream's fail state, so it is reported here.
    return static_cast<bool>(in);
}

MODULE_MATRIX SampleModules(int width, int height, const std::vector<uint8_t>& dark) {
    MODULE_MATRIX symbol((width - 2 * kMarginPixels) / kModulePixels,
                         (height - 2 * kMarginPixels) / kModulePixels);
    // A 56 pixel wide picture gives (56 - 16) / 4 = 10 modules. Module 0 covers pixels 8 to 11 and
    // is read at pixel 10, away from its edges.
    for (int i = 0; i < symbol.Rows; ++i)
        for (int j = 0; j < symbol.Columns; ++j)
            symbol.At(i, j) =
                dark[static_cast<size_t>(kMarginPixels + i * kModulePixels + 2) * width +
                     kMarginPixels + j * kModulePixels + 2];
    return symbol;
}

struct WriterCase {
    std::string text;
    char scheme; // dmtxwrite's -e letter
    // "s" and "r" let dmtxwrite pick a square or a rectangle; otherwise rows x columns.
    std::string size;
};

TEST(DecodeSymbolMatrix, ReadsSymbolsOfAnotherEncoder) {
    if (access("/usr/bin/dmtxwrite", X_OK) != 0)
        GTEST_SKIP() << "dmtxwrite not installed";
    std::string longText;
    for (int i = 0; i < 1200; ++i)
        longText += static_cast<char>('0' + (i * 7) % 10);
    const std::vector<WriterCase> cases{
        {"123456", 'a', "s"},
        {"Hello, World!", 'a', "s"},
        {"HELLO WORLD 123", 'c', "s"},
        {"hello world abc", 't', "s"},
        {"ABC*123>XYZ\r", 'x', "s"},
        {"EDIFACT DATA 1", 'e', "s"},
        {"EDIFACT DATA", 'e', "s"},
        {"ABCDE", 'e', "s"},
        {"binary \x01\x02\xff", '8', "s"},
        {"Rectangle", 'a', "r"},
        {"16x48 symbol text", 'a', "16x48"},
        {"Mixed Text 42 abc", 'b', "s"},
        {longText, 'a', "144x144"},
        {longText.substr(0, 400), 'c', "s"},
    };
    // The process id keeps test runs in parallel from overwriting each other's files.
    const std::string base = "/tmp/ecc200_dmtxwrite_" + std::to_string(getpid());
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40) + " scheme " + c.scheme);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the command runs. Going through a file also keeps characters such as '*' and '>' away
        // from the shell.
        std::ofstream(base + ".txt", std::ios::binary) << c.text;
        const std::string command = "dmtxwrite -d " + std::to_string(kModulePixels) + " -m " +
                                    std::to_string(kMarginPixels) + " -e " + c.scheme + " -s " +
                                    c.size + " -o " + base + ".pbm " + base + ".txt 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        int width = 0, height = 0;
        std::vector<uint8_t> dark;
        ASSERT_TRUE(ReadPbm(base + ".pbm", width, height, dark));
        const MODULE_MATRIX symbol = SampleModules(width, height, dark);
        const DECODE_RESULT decoded = Decode(symbol);
        ASSERT_EQ(decoded.Status, kDecoded) << symbol.Rows << "x" << symbol.Columns;
        EXPECT_EQ(std::string(decoded.Text, static_cast<size_t>(decoded.Length)), c.text);
    }
    std::remove((base + ".txt").c_str());
    std::remove((base + ".pbm").c_str());
}

} // namespace
