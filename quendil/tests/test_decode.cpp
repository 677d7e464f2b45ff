// SPDX-License-Identifier: Apache-2.0
// Decode, the clean-picture reader: upright symbols with whole-pixel modules are read at every
// size and module size 1-10; anything else is rejected with code 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "clean_reader.h"
#include "module_contract.h"
#include "reading_fixtures.h"

// Feeds drawn pictures to Decode and checks its result code and the text buffer. DecodePicture is
// the usual path: it copies a fixture picture into the image library's heap, hands that copy to
// Decode and returns the code and text. The cases start from a matrix and spoil one property at a
// time, so each failing picture separates a refusal by the reader (2) from a failure after the
// reader has accepted the grid (3 or 4). The grid dump test calls ReadCleanSymbol directly, and
// the ownership test builds its own images.
extern "C" int Decode(lisomat::IMG picture, char* text);

namespace {

using namespace reading_fixtures;

int DecodePicture(const Picture& p, std::string* text = nullptr) {
    // Preset so that a caller can tell a refused picture, which must leave the text as it was,
    // from one that wrote an empty text.
    char buffer[contract::kDecodeTextSize] = "untouched";
    const int code = Decode(ToLibraryImage(p), buffer);
    if (text != nullptr)
        *text = buffer;
    return code;
}

TEST(DecodeClean, EverySizeAtModuleSizesOneToTen) {
    int index = 0;
    for (const ecc200::SIZE_ROW& row : ecc200::ECC200_SIZES) {
        char label[16];
        // Each size gets its own text, so a stale result cannot pass. "D0" and "D29" both take two
        // codewords, because ASCII mode packs a digit pair into one.
        std::snprintf(label, sizeof label, "D%d", index++); // fits the 3 codewords of 10x10
        const std::string text = label;
        const Matrix matrix =
            EncodeMatrix(text, ecc200::kEncodeAscii, row.SymbolRows, row.SymbolColumns);
        for (int moduleSize = 1; moduleSize <= 10; ++moduleSize) {
            std::string read;
            EXPECT_EQ(DecodePicture(Draw(matrix, moduleSize, moduleSize), &read), 0)
                << row.SymbolRows << "x" << row.SymbolColumns << " module " << moduleSize;
            EXPECT_EQ(read, text);
        }
    }
}

// Nearest-neighbour scaling of a picture by a factor (non-integer factors give unequal runs).
Picture Scaled(const Picture& p, double factor) {
    // Sizes are cut down to whole pixels: 72 x 1.3 = 93.6 becomes 93. The last column then reads
    // 92 / 1.3 = 70, still inside the source. Modules of 4 pixels come out 5 or 6 wide.
    Picture out(static_cast<int>(p.width * factor), static_cast<int>(p.height * factor), 255);
    // At has no const form; the source is only read here.
    Picture& source = const_cast<Picture&>(p);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.At(x, y) = source.At(static_cast<int>(x / factor), static_cast<int>(y / factor));
    return out;
}

TEST(DecodeClean, Rejections) {
    const Matrix matrix = EncodeMatrix("reject me", ecc200::kEncodeAscii, 16, 16);
    const Picture clean = Draw(matrix, 4, 4);

    Picture gap = clean;
    // The symbol starts at pixel 4, so this hits its leftmost pixel column, in the sixth module up
    // from the bottom.
    gap.At(4, 4 + 20) = 255; // a white pixel in the left finder column

    Picture timingGap = clean;
    // Buffer row 72 - 1 - 4 = 67 is the symbol's top pixel row. Its first dark module covers x 4
    // to 7, so whitening x = 5 breaks that run of four.
    timingGap.At(4 + 1, clean.height - 1 - 4) = 255; // first timing run one pixel short

    Picture alternating(400, 4, 255); // 400 one-pixel runs along the top: more than 144 modules
    for (int x = 0; x < 400; ++x) {
        alternating.At(x, 0) = 0;
        // x % 4 walks over all four rows, which makes the left column dark. With the dark bottom
        // row this forms a complete finder, leaving the top row as the reason for refusal.
        alternating.At(0, x % 4) = 0;
        alternating.At(x, 3) = (x % 2 == 0) ? 0 : 255;
    }

    const struct {
        const char* name;
        Picture picture;
    } cases[] = {
        {"scaled by 1.3", Scaled(clean, 1.3)},
        {"turned a quarter", Draw(Turned(matrix, 1), 4, 4)},
        {"turned half", Draw(Turned(matrix, 2), 4, 4)},
        {"white gap in the finder", gap},
        {"unequal timing run", timingGap},
        {"blank", Picture(64, 64, 255)},
        {"too many timing runs", alternating},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(DecodePicture(c.picture, &text), 2) << c.name;
        EXPECT_EQ(text, "untouched") << c.name;
    }
}

TEST(DecodeClean, SizeOutsideTheTableFailsInTheDecoder) {
    // A 6 x 6 frame passes the reader's tests but is no ECC200 size.
    const Matrix frame{6, 6, {1, 0, 1, 0, 1, 0, //
                              1, 0, 0, 0, 0, 1, //
                              1, 0, 0, 0, 0, 0, //
                              1, 0, 0, 0, 0, 1, //
                              1, 0, 0, 0, 0, 0, //
                              1, 1, 1, 1, 1, 1}};
    // Code 4 and not 2 shows that the finder and both alternating edges were accepted and that the
    // size was refused later.
    EXPECT_EQ(DecodePicture(Draw(frame, 3, 3)), 4);
}

TEST(DecodeClean, DamagedDataIsCorrectedOrReportedUncorrectable) {
    Matrix matrix = EncodeMatrix("0123456789", ecc200::kEncodeAscii, 14, 14);
    // One flipped interior module stays correctable.
    Matrix oneFlip = matrix;
    // Row 5, column 5 lies in the data area, so finder and timing stay whole and only one codeword
    // is damaged.
    oneFlip.dark[5 * 14 + 5] ^= 1;
    std::string text;
    EXPECT_EQ(DecodePicture(Draw(oneFlip, 3, 3), &text), 0);
    EXPECT_EQ(text, "0123456789");
    // Every interior module flipped is beyond any correction.
    for (int r = 1; r < 13; ++r)
        for (int c = 1; c < 13; ++c)
            matrix.dark[r * 14 + c] ^= 1;
    // The 12 x 12 interior holds 18 codewords of 8 modules, so every codeword is wrong, while the
    // untouched border still gets the picture past the reader.
    EXPECT_EQ(DecodePicture(Draw(matrix, 3, 3)), 3);
}

TEST(DecodeClean, GridDumpUnderItsOption) {
    const Matrix matrix = EncodeMatrix("dm", ecc200::kEncodeAscii, 10, 10);
    const lisomat::IMG work = WorkingCopy(Draw(matrix, 2, 2));
    const std::string path =
        (std::filesystem::temp_directory_path() / "quendil_clean_grid.txt").string();
    auto grid = std::make_unique<quendil::CLEAN_GRID>();
    ASSERT_TRUE(quendil::ReadCleanSymbol(work, *grid, quendil::kCleanGridDump, path.c_str()));
    lisomat::DeleteByte(work.Data);
    std::ifstream in(path);
    std::string top, second;
    ASSERT_TRUE(std::getline(in, top) && std::getline(in, second));
    // The dump starts with the top row, here the timing edge: ten cells, 1 for dark, each followed
    // by a comma.
    EXPECT_EQ(top, "1,0,1,0,1,0,1,0,1,0,");
    EXPECT_EQ(second.substr(0, 2), "1,");
    // The right timing edge is light in the top row and dark in the second, so this line ends in
    // 1.
    EXPECT_EQ(second.substr(second.size() - 2), "1,");
    std::filesystem::remove(path);
}

TEST(DecodeOwnership, UnusablePicturesAreReleasedAndRefused) {
    char text[contract::kDecodeTextSize] = {};
    lisomat::IMG colour = ToLibraryImage(Picture(30, 30, 0));
    colour.Gray = 0;
    EXPECT_EQ(Decode(colour, text), 1);
    // This image is marked not valid and its pixels belong to the vector, so Decode must refuse it
    // without releasing them.
    std::vector<unsigned char> callerOwned(16 * 16, 0);
    EXPECT_EQ(Decode(lisomat::IMG{callerOwned.data(), 16, 16, 16, 0, 1}, text), 1);
}

} // namespace
