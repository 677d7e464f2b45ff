// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "tavlin/bitmap_file.h"
#include "test_support.h"

using namespace tavlin;

// Checks the bitmap writer from both ends: the name a save ends up with, the bytes on disk as
// lisomat reads them back, and the false returned when nothing can be written. Each file goes into
// a TempDir of its test.
TEST(BitmapFile, SaveNameGetsBmpOnlyWhenMissing) {
    const struct {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"result", "result.bmp"},
        {"result.bmp", "result.bmp"},
        {"RESULT.BMP", "RESULT.BMP"},
        {"result.Bmp", "result.Bmp"},
        {"result.bmp.txt", "result.bmp.txt.bmp"},
        {"bmp", "bmp.bmp"},
        {"/tmp/a.png", "/tmp/a.png.bmp"},
    };
    // The suffix counts in any letter case, but only at the very end and with its dot:
    // "result.bmp.txt" and plain "bmp" both gain ".bmp".
    for (const auto& c : cases)
        EXPECT_EQ(BitmapSaveName(c.chosen), c.saved);
}

TEST(BitmapFile, WrittenFileReadsBackThroughTheImageLibrary) {
    tavlin_test::TempDir dir;
    Picture24 picture = Picture24::Blank(5, 3); // 15 bytes a row, padded to 16
    picture.Pixel(0, 0)[2] = 200;               // bottom-left pixel red
    picture.Pixel(4, 2)[0] = 17;                // top-right pixel's blue byte
    const std::string path = (dir.Path() / "out.bmp").string();
    ASSERT_TRUE(SaveBitmapFile(path, picture));
    // 54 is the 14-byte file header plus the 40-byte info header, so this file takes 54 + 48 = 102
    // bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 54u + 16u * 3u);
    lisomat::IMG back = lisomat::OpenDF(path.c_str());
    ASSERT_EQ(back.Valid, 1);
    EXPECT_EQ(back.Width, 5);
    EXPECT_EQ(back.Height, 3);
    EXPECT_EQ(back.Data[2], 200);
    // Row 2 is the top one, and pixel 4 begins at byte 4 * 3 = 12, its blue byte.
    EXPECT_EQ(back.Data[2 * back.LineBytes + 12], 17);
    lisomat::DeleteImg(back);
}

TEST(BitmapFile, RefusesEmptyPictureAndUnwritablePath) {
    tavlin_test::TempDir dir;
    EXPECT_FALSE(SaveBitmapFile((dir.Path() / "e.bmp").string(), Picture24{}));
    // The folder "no" is never created, so the file cannot be opened.
    EXPECT_FALSE(SaveBitmapFile((dir.Path() / "no" / "e.bmp").string(), Picture24::Blank(2, 2)));
}
