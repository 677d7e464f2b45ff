// SPDX-License-Identifier: Apache-2.0
// quendil's writing exports: the choice lists, Encode's result codes and picture, and
// symbols read back by two independent Data Matrix readers (skipped when not installed).
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ecc200.h"
#include "module_contract.h"

extern "C" {
// Checks the exports that list the choices and the one that draws a symbol, then has outside
// programs read the drawn symbols. Encode's pixels are compared with the matrix from
// ecc200::EncodeSymbol for the same request. For the outside check, ExpectReadersAgree encodes a
// text, SavePgm writes it as a file with a wider margin, and Run collects what each installed
// reader prints. Size indices count from 1 into ECC200_SIZES, so table lookups subtract 1, and
// index 0 leaves the size to the encoder. Random texts come from fixed seeds and are tried with
// Encode before the readers see them.
int Encode(const char* text, lisomat::IMG* symbol, int moduleSize, int codeIndex, int modeIndex,
           int sizeIndex);
// Writes three numbers: codes, modes and sizes. The automatic entry 0 is not among the 30 sizes,
// so valid size indices run up to and including 30.
void TestEncode(int* counts);
void QueryCode(int index, char* name);
void QueryMode(int index, char* name);
// Writes rows to size[0] and columns to size[1]. For index 0 and for an index past the end only
// size[0] is written.
void QuerySize(int index, int* size);
}

namespace {

std::string Name(void (*query)(int, char*), int index) {
    char name[contract::kMessageSize];
    // Filled with x so that an expected empty name proves the query wrote a terminator at the
    // start.
    std::fill(std::begin(name), std::end(name), 'x');
    query(index, name);
    return name;
}

TEST(EncodeLists, CountsNamesAndSizes) {
    int counts[3] = {};
    TestEncode(counts);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 6);
    EXPECT_EQ(counts[2], 30);
    EXPECT_EQ(Name(QueryCode, 0), "DataMatrix");
    EXPECT_EQ(Name(QueryCode, 1), "");
    const char* modes[] = {"ASCII", "C40", "TEXT", "X12", "EDIFACT", "B256"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Name(QueryMode, i), modes[i]);
    EXPECT_EQ(Name(QueryMode, 6), "");
    EXPECT_EQ(Name(QueryMode, -1), "");

    // The 77 is the caller's preset and must survive in size[1] for index 0, which reports -1, and
    // for index 31, which reports 0. Index 24 is the last square and 25 the first rectangle.
    const std::array<std::array<int, 3>, 6> sizes{{{0, -1, 77}, // {index, size[0], size[1]}
                                                   {1, 10, 10},
                                                   {24, 144, 144},
                                                   {25, 8, 18},
                                                   {30, 16, 48},
                                                   {31, 0, 77}}};
    for (const auto& [index, rows, columns] : sizes) {
        int size[2] = {77, 77};
        QuerySize(index, size);
        EXPECT_EQ(size[0], rows) << index;
        EXPECT_EQ(size[1], columns) << index;
    }
}

// An output image together with the buffer it draws into. A copy would keep Data pointing into the
// source object's buffer, so use each object in place.
struct Picture {
    // 0x5A is neither the dark value 0 nor the light value 255, so a single drawn pixel shows up
    // in Untouched. The size is the largest picture Encode may draw.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(ecc200::kMaxEncodedPictureBytes, 0x5A);
    lisomat::IMG img{};
    Picture() { img.Data = buffer.data(); }
    bool Untouched() const {
        return img.Width == 0 &&
               std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0x5A; });
    }
};

TEST(Encode, ResultCodesLeaveTheBufferAlone) {
    struct Case {
        const char* text;
        int moduleSize, codeIndex, modeIndex, sizeIndex, result;
    };
    // The refusals are: an unknown code (1), a module size below 1 or too large a picture (-1), a
    // character outside the scheme (1001), an unknown size (1002) and a text too long for the
    // chosen size (1003). In the last row 11 x 146 = 1606 pixels a side is too much, while 10 x
    // 146 = 1460 is accepted below.
    const Case cases[] = {
        {"A", 2, 1, 0, 0, 1},          {"A", 0, 0, 0, 0, -1},     {"A", -3, 0, 0, 0, -1},
        {"A", 2, 0, 0, 31, 1002},      {"abc", 2, 0, 3, 0, 1001}, // X12
        {"abc", 2, 0, 4, 0, 1001},                                // EDIFACT
        {"ABCDEF", 2, 0, 0, 25, 1003},                            // 6 codewords into 8 x 18
        {"A", 11, 0, 0, 24, -1}, // larger than the program's picture buffer
    };
    for (const Case& c : cases) {
        // A new object for each case, so a write by one call cannot be blamed on another.
        Picture picture;
        EXPECT_EQ(Encode(c.text, &picture.img, c.moduleSize, c.codeIndex, c.modeIndex, c.sizeIndex),
                  c.result)
            << c.text << " size " << c.sizeIndex;
        EXPECT_TRUE(picture.Untouched());
    }
    Picture picture;
    // 3200 digits make 1600 codewords, more than the 1558 of the largest symbol, so no automatic
    // size fits. 3116 digits make exactly 1558.
    EXPECT_EQ(Encode(std::string(3200, '1').c_str(), &picture.img, 1, 0, 0, 0), 1004);
    EXPECT_EQ(Encode(std::string(3116, '1').c_str(), &picture.img, 10, 0, 0, 0), 0);
    // Ten pixels for each of 144 modules plus one light module on both sides.
    EXPECT_EQ(picture.img.Width, 1460);
}

// The picture holds the symbol matrix upright in a bottom-up bitmap, s pixels per module,
// one light module around it, rows padded with light bytes.
TEST(Encode, DrawsTheSymbolMatrix) {
    // Size index 4 is 16 x 16 and 27 is 12 x 26. The "Hello" case is the one that exercises row
    // padding: its rows are 18 pixels wide and 20 bytes long, while 24 and 84 pixels need no
    // padding.
    for (auto [text, s, modeIndex, sizeIndex] :
         {std::tuple{"123456", 2, 0, 0}, std::tuple{"Hello", 1, 1, 4},
          std::tuple{"AB", 3, 5, 27}}) {
        Picture picture;
        ASSERT_EQ(Encode(text, &picture.img, s, 0, modeIndex, sizeIndex), 0);
        int error = 0;
        const int modes[] = {1, 4, 5, 6, 7, 8};
        // Zero rows and columns ask the encoder to choose the size, matching size index 0 in
        // Encode.
        ecc200::ENCODE_REQUEST request{0, 0, modes[modeIndex]};
        if (sizeIndex > 0) {
            request.Rows = ecc200::ECC200_SIZES[static_cast<size_t>(sizeIndex - 1)].SymbolRows;
            request.Columns =
                ecc200::ECC200_SIZES[static_cast<size_t>(sizeIndex - 1)].SymbolColumns;
        }
        const auto expected = ecc200::EncodeSymbol(request, text, error);
        ASSERT_TRUE(expected);
        const int R = expected->Symbol.Rows, C = expected->Symbol.Columns;
        const lisomat::IMG& img = picture.img;
        ASSERT_EQ(img.Width, s * (C + 2));
        ASSERT_EQ(img.Height, s * (R + 2));
        ASSERT_EQ(img.LineBytes, (img.Width + 3) / 4 * 4);
        for (int y = 0; y < img.Height; ++y) {
            for (int x = 0; x < img.LineBytes; ++x) {
                // With R = 10 and s = 2, y 0 and 1 give row 10, the light band below the symbol. y
                // 2 gives row 9, its bottom row, and y 22 and 23 give row -1, the band above.
                const int row = R - y / s; // symbol row from the top, R + 1 .. 0 the quiet zone
                const int column = x / s - 1;
                const bool inside =
                    x < img.Width && row >= 0 && row < R && column >= 0 && column < C;
                // Padding bytes beyond Width count as outside and must be light as well.
                const int want = inside && expected->Symbol.At(row, column) ? 0 : 255;
                ASSERT_EQ(img.Data[static_cast<size_t>(y) * img.LineBytes + x], want)
                    << x << "," << y;
            }
        }
    }
    Picture example;
    ASSERT_EQ(Encode("123456", &example.img, 2, 0, 0, 0), 0);
    // Three codewords fit 10 x 10, so the width is 2 x 12 = 24, already a multiple of 4.
    EXPECT_EQ(example.img.LineBytes, 24);
}

// --- read back by other readers ----------------------------------------------------------

constexpr int kExtraQuiet = 4; // modules of light margin added around the picture on saving

// Writes a binary PGM. Together with the module Encode draws itself, the symbol gets five light
// modules on each side.
void SavePgm(const lisomat::IMG& img, int s, const std::string& path) {
    const int margin = kExtraQuiet * s;
    const int width = img.Width + 2 * margin, height = img.Height + 2 * margin;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 255);
    for (int y = 0; y < img.Height; ++y) // the file holds the top row first
        for (int x = 0; x < img.Width; ++x)
            pixels[static_cast<size_t>(y + margin) * width + x + margin] =
                img.Data[static_cast<size_t>(img.Height - 1 - y) * img.LineBytes + x];
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()),
              static_cast<std::streamsize>(pixels.size()));
}

std::string Run(const std::string& command) {
    // pclose runs on leaving the function, and unique_ptr does not call it for a null pipe, in
    // which case the result is empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char chunk[4096];
    size_t n = 0;
    while (pipe && (n = fread(chunk, 1, sizeof chunk, pipe.get())) > 0)
        output.append(chunk, n);
    return output;
}

// Looks for the programs when an object is made, so a test can skip when both are absent or go on
// with the one present.
struct Readers {
    bool zxing = access("/usr/bin/ZXingReader", X_OK) == 0;
    bool dmtx = access("/usr/bin/dmtxread", X_OK) == 0;
};

// Turns a mode index, in the order QueryMode lists them, into the encoder's mode code. Keep both
// orders the same.
const int kModeCodes[] = {1, 4, 5, 6, 7, 8};

// Encodes, saves and has both readers read the symbol back; skips the readers' known faults.
void ExpectReadersAgree(const Readers& readers, const std::string& text, int modeIndex,
                        int sizeIndex, int s = 3) {
    Picture picture;
    ASSERT_EQ(Encode(text.c_str(), &picture.img, s, 0, modeIndex, sizeIndex), 0);
    // The process id keeps test processes running side by side from overwriting each other's file.
    const std::string path = "/tmp/quendil_encode_" + std::to_string(getpid()) + ".pgm";
    SavePgm(picture.img, s, path);
    // Encoded again just to see the codewords. In modes 1 to 3 the first one is the latch, so 254,
    // the unlatch, in second place means the scheme was left before it carried anything.
    const auto codewords = ecc200::EncodeText(text, kModeCodes[modeIndex]);
    // dmtxread misreads a latch followed at once by an unlatch; the Debian ZXingReader reads
    // no 144 x 144 symbol.
    const bool unlatchAtOnce =
        modeIndex >= 1 && modeIndex <= 3 && codewords->Length > 1 && codewords->Codewords[1] == 254;
    // 144 modules plus the light one on each side.
    const bool largest = picture.img.Width == s * 146;
    if (readers.dmtx && !unlatchAtOnce) {
        EXPECT_EQ(Run("dmtxread " + path), text) << "dmtxread";
    }
    if (readers.zxing && !largest) {
        EXPECT_EQ(Run("ZXingReader -bytes -format DataMatrix " + path), text) << "ZXingReader";
    }
    std::remove(path.c_str());
}

// Characters to draw from for a mode. X12 and EDIFACT get just what they can hold; the others
// share a mix of cases, digits, control characters and bytes above 127 that forces shifts. Zero is
// left out because Encode takes a C string.
std::string Alphabet(int modeIndex) {
    switch (modeIndex) {
    case 3:
        return "\r*> 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    case 4:
        return " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^";
    default:
        return "Az 09!~{\x7f\x01\x80\xc1\xe9\xff\t";
    }
}

// Uses the generator's raw output with a remainder: the standard fixes that sequence, while the
// library distributions may differ between implementations. The generator is passed by reference,
// so successive calls give different texts.
std::string RandomText(std::mt19937& random, int modeIndex, size_t length) {
    const std::string alphabet = Alphabet(modeIndex);
    std::string text;
    while (text.size() < length)
        text += alphabet[random() % alphabet.size()];
    return text;
}

TEST(EncodeInterop, EverySizeReadByOtherReaders) {
    const Readers readers;
    if (!readers.zxing && !readers.dmtx)
        GTEST_SKIP() << "no Data Matrix reader installed";
    std::mt19937 random(41);
    for (int sizeIndex = 1; sizeIndex <= 30; ++sizeIndex) {
        const ecc200::SIZE_ROW& row = ecc200::ECC200_SIZES[static_cast<size_t>(sizeIndex - 1)];
        // Two modes three apart for each size: size 1 takes 1 and 4, size 24 takes 0 and 3. Over
        // 30 sizes every mode comes up ten times.
        for (int modeIndex : {sizeIndex % 6, (sizeIndex + 3) % 6}) {
            SCOPED_TRACE(testing::Message() << "size " << sizeIndex << " mode " << modeIndex);
            // Half the capacity in characters, shortened until it fits.
            std::string text =
                RandomText(random, modeIndex, static_cast<size_t>(row.DataCodewords / 2 + 1));
            Picture probe;
            // Some characters cost more than one codeword, so even half the capacity can be too
            // long; one character is dropped per failed try.
            while (!text.empty() &&
                   Encode(text.c_str(), &probe.img, 1, 0, modeIndex, sizeIndex) != 0)
                text.pop_back();
            ExpectReadersAgree(readers, text, modeIndex, sizeIndex, sizeIndex == 24 ? 2 : 3);
        }
    }
}

// Every way a scheme can end: left-over values of C40/TEXT/X12, and EDIFACT's 0 to 3
// left-over characters against each room left in the symbol.
TEST(EncodeInterop, EveryEndingReadByOtherReaders) {
    const Readers readers;
    if (!readers.zxing && !readers.dmtx)
        GTEST_SKIP() << "no Data Matrix reader installed";
    std::mt19937 random(43);
    for (int sizeIndex : {1, 2, 3, 4, 25, 26}) {
        const int capacity = ecc200::ECC200_SIZES[static_cast<size_t>(sizeIndex - 1)].DataCodewords;
        // EDIFACT packs four characters into three codewords, so capacity 8 gives at most 8 x 4 /
        // 3 = 10 characters. Multiplying first keeps the fraction until the end.
        for (size_t length = 0; length <= static_cast<size_t>(capacity) * 4 / 3; ++length) {
            const std::string text = RandomText(random, 4, length);
            Picture probe;
            // The latch needs room too, so the longest texts may not fit; those are passed over.
            if (Encode(text.c_str(), &probe.img, 1, 0, 4, sizeIndex) != 0)
                continue;
            SCOPED_TRACE(testing::Message() << "EDIFACT size " << sizeIndex << " text " << text);
            ExpectReadersAgree(readers, text, 4, sizeIndex);
        }
    }
    for (int modeIndex : {1, 2, 3}) {
        // Three values fill two codewords. "ABC" leaves none over, "A" and "ABCD" leave one, "AB"
        // leaves two; characters that need a shift move the ending further.
        for (const char* text :
             {"", "A", "AB", "ABC", "ABCD", "AAa", "aaA", "A\xc1", "9\xc1\xe9", "AB*"}) {
            Picture probe;
            // X12 has no lower case and no bytes above 127, so it drops those texts here.
            if (Encode(text, &probe.img, 1, 0, modeIndex, 0) != 0)
                continue;
            SCOPED_TRACE(testing::Message() << "mode " << modeIndex << " text " << text);
            ExpectReadersAgree(readers, text, modeIndex, 0);
        }
    }
}

} // namespace
