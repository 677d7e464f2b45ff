// SPDX-License-Identifier: Apache-2.0
// Recognize on symbols drawn from the encoder's matrices: every size and scheme, module sizes
// 4-10 and four quarter turns, with the corners in the order upper-left, upper-right,
// lower-right, lower-left of the symbol itself; mirrored symbols, garbage pictures and the
// ownership of the picture buffer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "module_contract.h"
#include "reading_fixtures.h"

extern "C" int Recognize(lisomat::IMG picture, int left, int top, int right, int bottom,
                         int* points, char* text);

namespace {

using namespace reading_fixtures;

struct Outcome {
    int code = -100;
    std::string text;
    int points[8] = {};
};

Outcome RecognizePicture(const Picture& p) {
    Outcome out;
    char text[contract::kRecognizeTextSize] = {};
    out.code = Recognize(ToLibraryImage(p), 0, 0, p.width - 1, p.height - 1, out.points, text);
    out.text = text;
    return out;
}

const int kModes[6] = {ecc200::kEncodeAscii, ecc200::kEncodeC40,     ecc200::kEncodeText,
                       ecc200::kEncodeX12,   ecc200::kEncodeEdifact, ecc200::kEncodeBase256};

std::string CharactersOf(int mode) {
    std::string chars;
    auto range = [&](int from, int to) {
        for (int c = from; c <= to; ++c)
            chars += static_cast<char>(c);
    };
    switch (mode) {
    case ecc200::kEncodeC40:
    case ecc200::kEncodeX12:
        return "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    case ecc200::kEncodeText:
        return "abcdefghijklmnopqrstuvwxyz0123456789 ";
    case ecc200::kEncodeEdifact:
        range(32, 94);
        return chars;
    case ecc200::kEncodeBase256:
        range(1, 255);
        return chars;
    default:
        range(32, 126);
        return chars;
    }
}

// A random text of the scheme's characters that nearly fills the symbol.
std::string FillingText(const ecc200::SIZE_ROW& row, int mode, unsigned seed, Matrix* matrix) {
    std::mt19937 random(seed);
    const std::string chars = CharactersOf(mode);
    for (int length = row.DataCodewords * 2; length > 0; length = length * 9 / 10) {
        std::string text;
        for (int i = 0; i < length; ++i)
            text += chars[random() % chars.size()];
        ecc200::ENCODE_REQUEST request{row.SymbolColumns, row.SymbolRows, mode};
        int error = 0;
        if (auto result = ecc200::EncodeSymbol(request, text, error)) {
            *matrix = {result->Symbol.Columns, result->Symbol.Rows, result->Symbol.Modules};
            return text;
        }
    }
    ADD_FAILURE() << "no text fits " << row.SymbolRows << "x" << row.SymbolColumns;
    return {};
}

// The symbol's own corner i (upper-left, upper-right, lower-right, lower-left) after
// `quarterTurns` counter-clockwise turns, in buffer coordinates (bottom row first).
void ExpectCorners(const Outcome& o, const Picture& p, int quiet, int quarterTurns) {
    const int left = quiet, right = p.width - 1 - quiet, bottom = quiet, top = p.height - 1 - quiet;
    const int screen[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int i = 0; i < 4; ++i) {
        const int* expected = screen[(i + 3 * quarterTurns) % 4];
        EXPECT_NEAR(o.points[2 * i], expected[0], 2) << "corner " << i;
        EXPECT_NEAR(o.points[2 * i + 1], expected[1], 2) << "corner " << i;
    }
}

// Every size but the two 8-row rectangles (an 8-module timing edge has too few runs for the
// timing test), as Encode draws them, each scheme in turn, module sizes 7-10 in turn, four
// quarter turns.
TEST(RecognizeSymbols, EverySizeAndTurn) {
    for (int sizeIndex = 1; sizeIndex <= ecc200::kSizeCount; ++sizeIndex) {
        const ecc200::SIZE_ROW& row = ecc200::ECC200_SIZES[sizeIndex - 1];
        if (row.SymbolRows == 8)
            continue;
        const int modeIndex = sizeIndex % 6;
        const int moduleSize = 7 + sizeIndex % 4;
        Matrix unused;
        const std::string text = FillingText(row, kModes[modeIndex], 50 + sizeIndex, &unused);
        const Picture upright = EncodePicture(text, moduleSize, modeIndex, sizeIndex);
        for (int turn = 0; turn < 4; ++turn) {
            SCOPED_TRACE(testing::Message()
                         << row.SymbolRows << "x" << row.SymbolColumns << " mode " << modeIndex
                         << " module " << moduleSize << " turn " << turn);
            const Picture p = TurnedPicture(upright, turn);
            const Outcome o = RecognizePicture(p);
            ASSERT_EQ(o.code, 0);
            EXPECT_EQ(o.text, text);
            ExpectCorners(o, p, moduleSize, turn);
        }
    }
}

// Every scheme at every module size 4-10 and turn, on a square and a rectangle.
TEST(RecognizeSymbols, EverySchemeAndModuleSize) {
    const ecc200::SIZE_ROW rows[2] = {ecc200::ECC200_SIZES[7], ecc200::ECC200_SIZES[29]};
    for (const ecc200::SIZE_ROW& row : rows)
        for (int mode : kModes) {
            Matrix matrix;
            const std::string text = FillingText(row, mode, 100 + mode, &matrix);
            for (int moduleSize = 4; moduleSize <= 10; ++moduleSize)
                for (int turn = 0; turn < 4; ++turn) {
                    SCOPED_TRACE(testing::Message()
                                 << row.SymbolRows << "x" << row.SymbolColumns << " mode " << mode
                                 << " module " << moduleSize << " turn " << turn);
                    const Picture p = Draw(Turned(matrix, turn), moduleSize, 3 * moduleSize);
                    const Outcome o = RecognizePicture(p);
                    ASSERT_EQ(o.code, 0);
                    EXPECT_EQ(o.text, text);
                }
        }
}

// Two limits of the finder test, on symbols of few modules.
// The straightness test looks for the traced border up to 6 pixels off a side. With modules
// of 6 pixels or less the light timing modules of the top edge and the dark module below one
// of them lie within that reach, so the timing edge counts as straight, four sides look
// straight and the finder is not taken; from 7 pixels on it is.
// When the upper-left module is joined to the rest of the border only through the finder, the
// upper side of the traced border is that module's top edge alone: a third straight side that
// is discarded only when the legs are at least 20 times as long, which a 12 x 12 symbol is not.
TEST(RecognizeSymbols, FinderLimitsOnSmallSymbols) {
    const Matrix reach = EncodeMatrix("pryp", ecc200::kEncodeText, 12, 12);
    EXPECT_EQ(RecognizePicture(Draw(reach, 6, 18)).code, 2);
    const Outcome o = RecognizePicture(Draw(reach, 7, 21));
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.text, "pryp");

    const Matrix corner = EncodeMatrix("4pmw", ecc200::kEncodeText, 12, 12);
    EXPECT_EQ(RecognizePicture(Draw(corner, 9, 9)).code, 2);
    EXPECT_EQ(RecognizePicture(Draw(Turned(corner, 1), 9, 9)).code, 0);
}

TEST(RecognizeSymbols, MirroredSymbolIsNotDecoded) {
    const Matrix squareMatrix = EncodeMatrix("MIRROR 42", ecc200::kEncodeAscii, 18, 18);
    const Matrix rectangleMatrix = EncodeMatrix("MIRROR 42", ecc200::kEncodeAscii, 16, 36);
    for (const Matrix* m : {&squareMatrix, &rectangleMatrix})
        for (int turn = 0; turn < 4; ++turn) {
            const Outcome o = RecognizePicture(Draw(Turned(Mirrored(*m), turn), 8, 16));
            EXPECT_TRUE(o.code == 3 || o.code == 4) << "turn " << turn << " code " << o.code;
        }
}

TEST(RecognizeSymbols, SymbolAwayFromThePictureCentreAndAmongClutter) {
    const Matrix matrix = EncodeMatrix("clutter", ecc200::kEncodeAscii, 14, 14);
    const Picture symbol = Draw(matrix, 8, 0);
    Picture p(400, 300, 255);
    // A plain dark square (four straight sides) and a bar (two straight sides) come first in
    // raster order and must be passed over.
    for (int y = 10; y < 60; ++y)
        for (int x = 10; x < 60; ++x)
            p.At(x, y) = 0;
    for (int y = 20; y < 30; ++y)
        for (int x = 100; x < 300; ++x)
            p.At(x, y) = 0;
    for (int y = 0; y < symbol.height; ++y)
        for (int x = 0; x < symbol.width; ++x)
            p.At(250 + x, 120 + y) = symbol.pixels[static_cast<size_t>(y) * symbol.lineBytes + x];
    const Outcome o = RecognizePicture(p);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.text, "clutter");
    EXPECT_NEAR(o.points[6], 250, 2); // C, the L corner, at the symbol's lower left
    EXPECT_NEAR(o.points[7], 120, 2);
}

struct GarbageCase {
    const char* name;
    Picture picture;
};

Picture Noise(int w, int h) {
    Picture p(w, h, 255);
    std::mt19937 random(5);
    for (auto& v : p.pixels)
        v = (random() & 1) ? 255 : 0;
    return p;
}

TEST(RecognizeGarbage, ReturnsACodeAndLeavesTheBuffersAlone) {
    std::vector<GarbageCase> cases;
    cases.push_back({"noise", Noise(640, 480)});
    cases.push_back({"all black", Picture(300, 200, 0)});
    cases.push_back({"all white", Picture(300, 200, 255)});
    cases.push_back({"one white pixel", Picture(1, 1, 255)});
    cases.push_back({"one black pixel", Picture(1, 1, 0)});
    cases.push_back({"huge blank", Picture(4000, 3000, 255)});
    cases.push_back({"gray, not binarised", Picture(100, 100, 128)});
    for (const GarbageCase& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        int points[8] = {7, 7, 7, 7, 7, 7, 7, 7};
        char text[contract::kRecognizeTextSize] = "untouched";
        const int code = Recognize(ToLibraryImage(c.picture), 0, 0, c.picture.width - 1,
                                   c.picture.height - 1, points, text);
        EXPECT_NE(code, 0) << c.name;
        EXPECT_GT(code, 0) << c.name;
        EXPECT_STREQ(text, "untouched") << c.name;
        for (int v : points)
            EXPECT_EQ(v, 7) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
    }
}

// A picture the module cannot use is still released (the sanitizer build checks the release
// happens exactly once); one marked not valid stays the caller's.
TEST(RecognizeOwnership, UnusablePictures) {
    int points[8] = {};
    char text[contract::kRecognizeTextSize] = {};
    lisomat::IMG colour = ToLibraryImage(Picture(30, 30, 255));
    colour.Gray = 0;
    EXPECT_EQ(Recognize(colour, 0, 0, 29, 29, points, text), 1);

    lisomat::IMG empty = ToLibraryImage(Picture(30, 30, 255));
    empty.Width = 0;
    EXPECT_EQ(Recognize(empty, 0, 0, 0, 0, points, text), 1);

    std::vector<unsigned char> callerOwned(32 * 32, 255);
    const lisomat::IMG notValid{callerOwned.data(), 32, 32, 32, 0, 1};
    EXPECT_EQ(Recognize(notValid, 0, 0, 31, 31, points, text), 1);
    EXPECT_EQ(callerOwned[0], 255);
}

} // namespace
