// SPDX-License-Identifier: Apache-2.0
// What the recognizer refuses, with which code, and that a refusal leaves the caller's
// buffers alone, releases the picture and never reads outside it.
#include <gtest/gtest.h>

#include <malloc.h>

#include <random>
#include <string>

#include "recognition.h"
#include "symbol_pictures.h"

namespace {

using namespace orlath_test;

Raster WithBlackRect(int width, int height, int x0, int y0, int w, int h) {
    Raster r(width, height, 255);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            r.at(x, y) = 0;
    return r;
}

// A symbol-like frame of any size: solid left column and bottom row, alternating top row
// and right column, random inside. Lets the module counts go where no ECC200 size is.
Raster DrawFrame(int rows, int columns, int moduleSize, unsigned seed) {
    ecc200::MODULE_MATRIX m(columns, rows);
    std::mt19937 random(seed);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col) {
            uint8_t dark = static_cast<uint8_t>(random() & 1);
            if (col == 0 || row == rows - 1)
                dark = 1;
            else if (row == 0)
                dark = col % 2 == 0;
            else if (col == columns - 1)
                dark = row % 2;
            m.At(row, col) = dark;
        }
    return DrawModules(m, moduleSize, 2);
}

struct RefusalCase {
    const char* name;
    Raster picture;
    int code;
};

std::vector<RefusalCase> RefusalCases() {
    std::vector<RefusalCase> cases;
    cases.push_back({"EmptyPicture", Raster(60, 60, 255), orlath::kNoContour});
    // Outer border of a w x h block has 2(w + h) points; cutting a corner pixel takes 1.
    cases.push_back({"Border80Points", WithBlackRect(80, 80, 30, 30, 20, 20), orlath::kNoContour});
    Raster cut79 = WithBlackRect(80, 80, 30, 30, 20, 20);
    cut79.at(30, 30) = 255;
    cases.push_back({"Border79Points", cut79, orlath::kNoContour});
    // The bounding box of the border is the block plus one pixel all round.
    cases.push_back({"Box19Wide", WithBlackRect(60, 140, 20, 20, 17, 98), orlath::kAreaTooSmall});
    cases.push_back({"Box19High", WithBlackRect(140, 60, 20, 20, 98, 17), orlath::kAreaTooSmall});
    // Wide enough, but every corner lies close to the long diagonal.
    cases.push_back({"Bar21x302", WithBlackRect(60, 360, 20, 20, 19, 300), orlath::kTooElongated});
    Raster stroke(260, 260, 255);
    for (int i = 0; i < 200; ++i)
        for (int t = 0; t < 4; ++t)
            stroke.at(30 + i + t, 30 + i) = 0;
    cases.push_back({"DiagonalStroke", stroke, orlath::kTooElongated});
    cases.push_back(
        {"PlainDarkSquare", WithBlackRect(160, 160, 30, 30, 100, 100), orlath::kNoCorner});
    cases.push_back({"Frame146Modules", DrawFrame(146, 146, 3, 7), orlath::kBadModuleCount});
    cases.push_back({"Frame14x12NotASize", DrawFrame(14, 12, 6, 8), orlath::kBadModuleCount});
    return cases;
}

TEST(Refusals, EachFailureHasItsCode) {
    for (const RefusalCase& c : RefusalCases()) {
        const Reading r = Read(Prepare(c.picture));
        EXPECT_EQ(r.code, c.code) << c.name;
    }
}

TEST(Refusals, Border81PointsIsExamined) {
    Raster cut81 = WithBlackRect(80, 80, 30, 30, 21, 20);
    cut81.at(30, 30) = 255;
    const Reading r = Read(Prepare(cut81));
    EXPECT_NE(r.code, orlath::kNoContour);
    EXPECT_NE(r.code, 0);
}

TEST(Refusals, MirroredSymbolIsNotRead) {
    for (const auto& [rows, columns] : {std::pair{16, 16}, std::pair{32, 32}, std::pair{12, 26}}) {
        const ecc200::MODULE_MATRIX symbol = EncodeModules("mirror image", rows, columns);
        const Raster mirrored = MirrorLeftRight(DrawModules(symbol, 5, 2));
        for (int turns = 0; turns < 4; ++turns) {
            const Reading r = Read(Prepare(TurnQuarters(mirrored, turns)));
            EXPECT_NE(r.code, 0) << rows << "x" << columns << " turned " << 90 * turns;
            EXPECT_NE(r.code, orlath::kInternalError);
        }
    }
}

TEST(Refusals, DamagedDataIsUncorrectable) {
    const ecc200::MODULE_MATRIX symbol = EncodeModules("damaged beyond repair", 22, 22);
    Raster picture = DrawModules(symbol, 5, 2);
    // Invert a band of data modules across the whole interior: far more than 10 codewords.
    for (int y = 10 + 5 * 4; y < 10 + 5 * 12; ++y)
        for (int x = 10 + 5; x < 10 + 5 * 21; ++x)
            picture.at(x, y) = static_cast<unsigned char>(255 - picture.at(x, y));
    const Reading r = Read(Prepare(picture));
    EXPECT_EQ(r.code, orlath::kUncorrectable);
}

TEST(Refusals, FailureLeavesCornersAndTextUntouched) {
    char text[4000];
    std::memset(text, '#', sizeof text);
    int points[8] = {-7, -7, -7, -7, -7, -7, -7, -7};
    lisomat::IMG picture = Prepare(WithBlackRect(160, 160, 30, 30, 100, 100));
    EXPECT_NE(Recognize(picture, 0, 0, picture.Width - 1, picture.Height - 1, points, text), 0);
    for (int p : points)
        EXPECT_EQ(p, -7);
    for (char ch : text)
        ASSERT_EQ(ch, '#');
}

// Noise, patterns and degenerate sizes: a clean refusal every time.
TEST(Refusals, GarbagePicturesAreRefused) {
    std::vector<Raster> garbage;
    std::mt19937 random(11);
    for (int density : {10, 50, 90}) {
        Raster noise(300, 200, 255);
        for (unsigned char& p : noise.pixels)
            p = static_cast<int>(random() % 100) < density ? 0 : 255;
        garbage.push_back(noise);
    }
    garbage.push_back(Raster(200, 150, 0)); // all black
    Raster checker(256, 256, 255), stripes(256, 256, 255);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            checker.at(x, y) = ((x / 4 + y / 4) % 2) ? 0 : 255;
            stripes.at(x, y) = (x / 3) % 2 ? 0 : 255;
        }
    garbage.push_back(checker);
    garbage.push_back(stripes);
    for (int side : {1, 2, 3, 5})
        garbage.push_back(Raster(side, side, 0));
    for (size_t i = 0; i < garbage.size(); ++i) {
        const Reading r = Read(Prepare(garbage[i]));
        EXPECT_GT(r.code, 0) << "picture " << i;
    }
}

TEST(Refusals, UnusablePicturesAndRectangles) {
    const ecc200::MODULE_MATRIX symbol = EncodeModules("rect", 12, 12);
    const Raster upright = DrawModules(symbol, 5, 2);
    char text[4000] = {};
    int points[8] = {};
    // A rectangle reaching outside the picture is cut to it; one wholly outside finds nothing.
    lisomat::IMG picture = Prepare(upright);
    EXPECT_EQ(Recognize(picture, -50, -50, 5000, 5000, points, text), 0);
    EXPECT_STREQ(text, "rect");
    picture = Prepare(upright);
    EXPECT_EQ(Recognize(picture, 900, 900, 1000, 1000, points, text), orlath::kNoContour);
    picture = Prepare(upright);
    EXPECT_EQ(Recognize(picture, 50, 50, 10, 10, points, text), orlath::kNoContour);
    // A colour picture is not what the module takes.
    picture = Prepare(upright);
    picture.Gray = 0;
    EXPECT_EQ(Recognize(picture, 0, 0, picture.Width - 1, picture.Height - 1, points, text),
              orlath::kNoContour);
    // An invalid record holds nothing to read or release.
    const lisomat::IMG empty{};
    EXPECT_EQ(Recognize(empty, 0, 0, 10, 10, points, text), orlath::kNoContour);
}

#if !defined(__SANITIZE_ADDRESS__)
// The picture belongs to the call: its buffer is gone afterwards, whatever the result: the
// bytes in use drop by at least its size.
size_t BytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST(PictureOwnership, ReleasedOnSuccessAndOnFailure) {
    const ecc200::MODULE_MATRIX symbol = EncodeModules("owned", 14, 14);
    Raster success(1400, 1400, 255);
    const Raster drawn = DrawModules(symbol, 10, 0);
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            success.at(600 + x, 600 + y) = drawn.at(x, y);
    const Raster failure(1400, 1400, 255);
    const Raster* pictures[] = {&success, &failure};
    for (const Raster* r : pictures) {
        lisomat::IMG picture = Prepare(*r);
        const size_t inUseBefore = BytesInUse();
        const Reading reading = Read(picture);
        EXPECT_EQ(reading.code, r == &success ? 0 : orlath::kNoContour);
        EXPECT_GE(inUseBefore - BytesInUse(),
                  static_cast<size_t>(picture.LineBytes) * picture.Height);
    }
}
#endif

// The two finder legs: the two straight sides with the least spread, which must share a
// distant point; ties drop the lower side number first.
TEST(FinderLegs, PickCornerSides) {
    struct Case {
        const char* name;
        bool straight[4];
        double spread[4];
        bool found;
        int first, second;
    };
    const Case cases[] = {
        {"TwoAdjacent", {true, true, false, false}, {1, 1, 0, 0}, true, 0, 1},
        {"CornerAtP3", {false, true, false, true}, {0, 1, 0, 1}, true, 1, 3},
        {"OppositeSides03", {true, false, false, true}, {1, 0, 0, 1}, false, 0, 0},
        {"OppositeSides12", {false, true, true, false}, {0, 1, 1, 0}, false, 0, 0},
        {"OnlyOneStraight", {false, false, true, false}, {0, 0, 1, 0}, false, 0, 0},
        {"FourDropsTheUneven", {true, true, true, true}, {1, 2, 9, 9}, true, 0, 1},
        {"FourEqualDropsLowFirst", {true, true, true, true}, {3, 3, 3, 3}, true, 2, 3},
        {"ThreeLeaveOpposite", {true, false, true, true}, {1, 0, 2, 1}, false, 0, 0},
        {"ThreeLeaveCorner", {true, true, true, false}, {1, 5, 1, 0}, true, 0, 2},
    };
    for (const Case& c : cases) {
        orlath::SideFit sides[4];
        for (int s = 0; s < 4; ++s) {
            sides[s].straight = c.straight[s];
            sides[s].spread = c.spread[s];
        }
        int first = -1, second = -1;
        EXPECT_EQ(orlath::PickCornerSides(sides, first, second), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(first, c.first) << c.name;
            EXPECT_EQ(second, c.second) << c.name;
        }
    }
}

} // namespace
