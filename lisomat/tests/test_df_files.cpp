// SPDX-License-Identifier: Apache-2.0
#include <cstring>

#include <gtest/gtest.h>

#include "lisomat.h"
#include "picture_fixtures.h"
#include "temp_folder.h"

using namespace lisomat;
using fixtures::Owned;
using fixtures::Picture;
using fixtures::ReadBytes;

namespace {

// Checks SaveDF and OpenDF against the BMP layout: a 14-byte file header, a 40-byte info header,
// then rows padded to four bytes. Saved files are read back as raw bytes and decoded field by
// field, while DfFile builds headers by hand, including ones SaveDF would not write, to probe what
// OpenDF accepts. Each test that touches real files has its own TempFolder, which must outlive the
// reads.
uint32_t Le32(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// Stores the low bytes of v, lowest first, and drops the rest: 24 in two bytes becomes 0x18, 0x00.
// The vector must already reach past the last byte written.
void PutLe(std::vector<unsigned char>& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// Byte 0 follows x and byte 1 follows y, so swapped rows, columns or channels show up in a
// comparison. Pixel (2, 1) is 21, 22, 5.
Picture Colourful(int w, int h) {
    Picture p(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.Set(x, y, uint8_t(10 * x + 1), uint8_t(20 * y + 2), uint8_t(x * y + 3));
    return p;
}

// A header-only DF file of the given fields, with `rows` pixel bytes after it.
std::vector<unsigned char> DfFile(int32_t width, int32_t height, int bits, int compression,
                                  size_t rows, uint32_t offset = 54) {
    // Fields not set below, such as the file size at 2 and the image size at 34, keep the 0x5A
    // filler, so the files that open successfully also show that OpenDF does not depend on them.
    std::vector<unsigned char> f(54 + rows, 0x5A);
    f[0] = 'B';
    f[1] = 'M';
    PutLe(f, 10, offset, 4);
    PutLe(f, 14, 40, 4);
    PutLe(f, 18, uint32_t(width), 4);
    // A negative height survives the cast as two's complement: -3 is stored as FD FF FF FF.
    PutLe(f, 22, uint32_t(height), 4);
    PutLe(f, 26, 1, 2);
    PutLe(f, 28, uint32_t(bits), 2);
    PutLe(f, 30, uint32_t(compression), 4);
    return f;
}

} // namespace

TEST(SaveDF, HeaderFieldsAndRowsOfAColourPicture) {
    fixtures::TempFolder dir("lisomat_df");
    Picture p = Colourful(3, 2);
    const std::string file = dir.File("small.bmp");
    ASSERT_EQ(SaveDF(file.c_str(), p.img), 0);
    const std::vector<unsigned char> b = ReadBytes(file);
    // Three pixels take 9 bytes, padded to 12; two rows make 24, and 54 header bytes bring the
    // file to 78.
    ASSERT_EQ(b.size(), 78u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 2), 78u);
    EXPECT_EQ(Le32(b, 10), 54u);
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(Le32(b, 18), 3u);
    EXPECT_EQ(Le32(b, 22), 2u);
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 24);
    EXPECT_EQ(Le32(b, 30), 0u);
    EXPECT_EQ(Le32(b, 34), 24u);
    for (int y = 0; y < 2; ++y) {
        // Row y of memory is compared with row y of the file, so saving must not flip the picture.
        EXPECT_EQ(0, std::memcmp(&b[54 + 12 * size_t(y)], p.Row(y), 9)) << y;
        for (int pad = 9; pad < 12; ++pad)
            EXPECT_EQ(b[54 + 12 * size_t(y) + size_t(pad)], 0);
    }
}

TEST(SaveDF, GrayPicturesAreWrittenAsThreeEqualBytes) {
    fixtures::TempFolder dir("lisomat_df");
    Picture g = Picture::FromRows({{0, 100, 255, 7, 9}});
    const std::string file = dir.File("gray.bmp");
    ASSERT_EQ(SaveDF(file.c_str(), g.img), 0);
    const std::vector<unsigned char> b = ReadBytes(file);
    // Five gray pixels become 15 bytes, padded to 16.
    ASSERT_EQ(b.size(), 54u + 16u);
    EXPECT_EQ(b[28], 24);
    for (int x = 0; x < 5; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(b[54 + 3 * size_t(x) + size_t(c)], g.Gray(x, 0));
}

TEST(SaveDF, RefusesUncreatableFilesAndInvalidPictures) {
    Picture p = Colourful(2, 2);
    EXPECT_EQ(SaveDF("/nonexistent-folder/x.bmp", p.img), 1);
    fixtures::TempFolder dir("lisomat_df");
    IMG invalid = p.img;
    invalid.Valid = 0;
    EXPECT_EQ(SaveDF(dir.File("never.bmp").c_str(), invalid), 1);
}

TEST(OpenDF, ReadsBackWhatSaveDFWrote) {
    fixtures::TempFolder dir("lisomat_df");
    Picture p = Colourful(5, 4);
    const std::string file = dir.File("round.bmp");
    ASSERT_EQ(SaveDF(file.c_str(), p.img), 0);
    Owned back(OpenDF(file.c_str()));
    ASSERT_EQ(back.img.Valid, 1);
    EXPECT_EQ(back.img.Gray, 0);
    EXPECT_EQ(back.img.Width, 5);
    EXPECT_EQ(back.img.Height, 4);
    // 5 * 3 = 15 rounds up to 16; the row comparisons below stop at 15 to leave the padding byte
    // out.
    EXPECT_EQ(back.img.LineBytes, 16);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(0, std::memcmp(back.At(0, y), p.Row(y), 15)) << y;

    // The decoder of general picture files agrees on the rows (file order = row order).
    Owned decoded(OpenGraphFile(file.c_str()));
    ASSERT_EQ(decoded.img.Valid, 1);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(0, std::memcmp(decoded.At(0, y), p.Row(y), 15)) << y;
}

TEST(OpenDF, RefusesFilesOutsideTheSubset) {
    fixtures::TempFolder dir("lisomat_df");
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // From run_length to negative_width each entry spoils one field of an otherwise acceptable 2 x
    // 2 file. The huge ones would need about 30 GB of pixels, and the top-down variant shows that
    // the size limit also holds for a negative height.
    std::vector<Case> cases = {
        {"eight_bit", DfFile(2, 2, 8, 0, 8)},
        {"run_length", DfFile(2, 2, 24, 1, 16)},
        {"zero_width", DfFile(0, 2, 24, 0, 16)},
        {"zero_height", DfFile(2, 0, 24, 0, 16)},
        {"zero_offset", DfFile(2, 2, 24, 0, 16, 0)},
        {"negative_width", DfFile(-2, 2, 24, 0, 16)},
        {"huge", DfFile(100000, 100000, 24, 0, 16)},
        {"huge_top_down", DfFile(100000, -100000, 24, 0, 16)},
        {"empty", {}},
    };
    std::vector<unsigned char> wrongMagic = DfFile(2, 2, 24, 0, 16);
    wrongMagic[1] = 'A';
    cases.push_back({"wrong_magic", wrongMagic});
    std::vector<unsigned char> cut = DfFile(2, 2, 24, 0, 0);
    cut.resize(30); // ends inside the bits-per-pixel field
    cases.push_back({"ends_in_header", cut});
    for (const Case& c : cases) {
        IMG img = OpenDF(dir.Write(c.name, c.bytes).c_str());
        EXPECT_EQ(img.Valid, 0) << c.name;
        // A null Data means a refusal leaves no pixel buffer to release, so the plain IMG needs no
        // Owned around it.
        EXPECT_EQ(img.Data, nullptr) << c.name;
    }
    EXPECT_EQ(OpenDF("").Valid, 0);
    EXPECT_EQ(OpenDF(dir.File("missing.bmp").c_str()).Valid, 0);
}

TEST(OpenDF, TopDownRowsAreStoredBottomRowFirst) {
    fixtures::TempFolder dir("lisomat_df");
    // A negative height marks top-down rows in BMP. One pixel pads to 4 bytes, so three rows take
    // 12.
    std::vector<unsigned char> f = DfFile(1, -3, 24, 0, 12);
    for (int row = 0; row < 3; ++row)
        f[54 + 4 * size_t(row)] = static_cast<unsigned char>(10 + row); // file row 0 is the top
    Owned img(OpenDF(dir.Write("top_down.bmp", f).c_str()));
    ASSERT_EQ(img.img.Valid, 1);
    EXPECT_EQ(img.img.Height, 3);
    // The file rows hold 10, 11, 12 from the top; the last one, 12, must land in row 0, and the
    // reported height turns positive.
    EXPECT_EQ(img.At(0, 0)[0], 12);
    EXPECT_EQ(img.At(0, 2)[0], 10);
}

TEST(OpenDF, ShortFilesAndRowOffsetsAreHonoured) {
    fixtures::TempFolder dir("lisomat_df");
    std::vector<unsigned char> shortFile = DfFile(1, 3, 24, 0, 4); // one row of three
    Owned partial(OpenDF(dir.Write("short.bmp", shortFile).c_str()));
    // Missing pixel data is tolerated, whereas a file that ends within the header is refused.
    ASSERT_EQ(partial.img.Valid, 1);
    EXPECT_EQ(partial.At(0, 0)[0], 0x5A);
    EXPECT_EQ(partial.At(0, 1)[0], 0); // rows missing from the file stay black
    EXPECT_EQ(partial.At(0, 2)[2], 0);

    // Offset 58 is 54 plus a 4-byte gap, and the other 4 bytes are the padded row. A reader that
    // ignored the offset would return the 0x5A filler.
    std::vector<unsigned char> gap = DfFile(1, 1, 24, 0, 8, 58); // rows start after 4 bytes
    gap[58] = 1;
    gap[59] = 2;
    gap[60] = 3;
    Owned shifted(OpenDF(dir.Write("gap.bmp", gap).c_str()));
    ASSERT_EQ(shifted.img.Valid, 1);
    EXPECT_EQ(shifted.At(0, 0)[0], 1);
    EXPECT_EQ(shifted.At(0, 0)[2], 3);
}
