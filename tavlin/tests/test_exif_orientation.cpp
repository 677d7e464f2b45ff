// SPDX-License-Identifier: Apache-2.0
// JPEG pictures turned by their EXIF orientation: the tag found in either byte order, and
// every orientation turning the picture the way the camera was held.
#include <gtest/gtest.h>

#include <vector>

#include "tavlin/exif_orientation.h"
#include "test_support.h"

using namespace tavlin;

namespace {

// Byte by byte: GCC 12 misjudges the bounds of a vector growing by a list insert.
void Append(std::vector<uint8_t>& v, std::initializer_list<uint8_t> bytes) {
    for (const uint8_t b : bytes)
        v.push_back(b);
}

// SOI, an APP1 Exif segment whose IFD0 holds the orientation, then the start of scan.
std::vector<uint8_t> JpegHead(int orientation, bool littleEndian) {
    const auto u16 = [&](std::vector<uint8_t>& v, unsigned x) {
        if (littleEndian)
            Append(v, {uint8_t(x), uint8_t(x >> 8)});
        else
            Append(v, {uint8_t(x >> 8), uint8_t(x)});
    };
    std::vector<uint8_t> tiff;
    tiff.insert(tiff.end(), littleEndian ? std::initializer_list<uint8_t>{'I', 'I'}
                                         : std::initializer_list<uint8_t>{'M', 'M'});
    u16(tiff, 42);
    u16(tiff, 0); // IFD0 at offset 8 (high half first in big-endian)
    u16(tiff, 8);
    if (littleEndian) { // the 32-bit offset as two little-endian halves: 8, 0
        tiff[4] = 8;
        tiff[5] = tiff[6] = tiff[7] = 0;
    }
    u16(tiff, 2);                                                   // entries
    u16(tiff, 0x0100), u16(tiff, 3), tiff.insert(tiff.end(), 8, 0); // width, ignored
    u16(tiff, 0x0112), u16(tiff, 3);
    tiff.insert(tiff.end(), littleEndian ? std::initializer_list<uint8_t>{1, 0, 0, 0}
                                         : std::initializer_list<uint8_t>{0, 0, 0, 1});
    u16(tiff, unsigned(orientation)), u16(tiff, 0);
    std::vector<uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0}; // an APP0 first
    const size_t length = 2 + 6 + tiff.size();
    Append(jpeg, {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)});
    Append(jpeg, {'E', 'x', 'i', 'f', 0, 0});
    jpeg.insert(jpeg.end(), tiff.begin(), tiff.end());
    Append(jpeg, {0xFF, 0xDA, 0, 2});
    return jpeg;
}

TEST(ExifOrientation, TagReadInBothByteOrdersAndNothingElseBelieved) {
    for (int o = 1; o <= 8; ++o) {
        EXPECT_EQ(ExifOrientation(JpegHead(o, true)), o);
        EXPECT_EQ(ExifOrientation(JpegHead(o, false)), o);
    }
    EXPECT_EQ(ExifOrientation(JpegHead(9, true)), 1);
    std::vector<uint8_t> cut = JpegHead(6, true);
    cut.resize(30);
    EXPECT_EQ(ExifOrientation(cut), 1);
    const std::vector<uint8_t> png{0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    EXPECT_EQ(ExifOrientation(png), 1);
    EXPECT_EQ(ExifOrientation({}), 1);
}

// Files: a JPEG head is read as far as its orientation; anything else is not read further.
TEST(ExifOrientation, FilesGiveTheirJpegOrientationAndOthersTheStoredOne) {
    const tavlin_test::TempDir dir;
    const auto file = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dir.Path() / name).string();
        tavlin_test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    };
    EXPECT_EQ(ExifOrientationOfFile(file("big.jpg", JpegHead(6, false))), 6);
    EXPECT_EQ(ExifOrientationOfFile(file("little.jpg", JpegHead(8, true))), 8);
    EXPECT_EQ(ExifOrientationOfFile(file("soi.jpg", {0xFF, 0xD8})), 1);
    EXPECT_EQ(ExifOrientationOfFile(file("one.jpg", {0xFF})), 1);
    EXPECT_EQ(ExifOrientationOfFile(file("p.png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10})), 1);
    EXPECT_EQ(ExifOrientationOfFile((dir.Path() / "missing.jpg").string()), 1);
}

// Where the stored picture's top left pixel (of a 3 x 2 picture) shows after turning.
TEST(ExifOrientation, EveryOrientationTurnsThePicture) {
    Picture24 stored = Picture24::Blank(3, 2);
    stored.Pixel(0, 1)[0] = 7; // top left (the picture holds its bottom row first)
    struct Case {
        int orientation, width, x, y;
    } cases[] = {{1, 3, 0, 0}, {2, 3, 2, 0}, {3, 3, 2, 1}, {4, 3, 0, 1},
                 {5, 2, 0, 0}, {6, 2, 1, 0}, {7, 2, 1, 2}, {8, 2, 0, 2}};
    for (const Case& c : cases) {
        const Picture24 shown = Oriented(stored, c.orientation);
        ASSERT_EQ(shown.Width, c.width) << c.orientation;
        EXPECT_EQ(shown.Pixel(c.x, shown.Height - 1 - c.y)[0], 7) << c.orientation;
    }
}

} // namespace
