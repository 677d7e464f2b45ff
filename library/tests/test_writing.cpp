// SPDX-License-Identifier: Apache-2.0
// The library's writing: both symbologies read back through the library, text beyond
// ISO/IEC 8859-1 under its ECI, options passed on, and refusals with messages.
#include <gtest/gtest.h>

#include "tavlin_api/tavlin.h"

namespace {

using namespace tavlin::api;

// Writes text as a Data Matrix or Aztec symbol and checks the result from outside, either by
// drawing it and reading the picture back or by comparing codes, sizes and messages. Options
// builds the settings for a case, WriteMatrix gives the modules, and ReadBack renders them and
// hands the pixels to ReadBarcodes. A failed write is caught by an assertion before its modules
// are drawn. The last test checks the rendering step by itself, including the inputs for which it
// must return an empty picture.
WriteOptions Options(BarcodeFormat format, int form = 0, int eci = -1, bool gs1 = false,
                     std::string module = {}) {
    WriteOptions options;
    options.Format = format;
    options.Form = form;
    options.Eci = eci;
    options.Gs1 = gs1;
    options.Module = std::move(module);
    return options;
}

constexpr BarcodeFormat kDm = BarcodeFormat::DataMatrix;
constexpr BarcodeFormat kAztec = BarcodeFormat::Aztec;

// Draws 4 pixels per module with 4 quiet modules on each side. The view only points into image, so
// image has to stay alive until ReadBarcodes returns.
ReadResult ReadBack(const WriteResult& matrix) {
    const GrayImage image = RenderMatrix(matrix, 4, 4);
    return ReadBarcodes(
        ImageView{image.Pixels.data(), image.Width, image.Height, 0, PixelFormat::Gray8});
}

TEST(LibraryWriting, BothSymbologiesReadBack) {
    // Each row leaves the Eci option at -1, so the writer itself picks the designator: "Grüße"
    // fits Latin-1 and expects none, while the snowman does not and expects 26.
    const struct {
        const char* Name;
        std::string Text;
        WriteOptions Options;
        std::vector<int> Eci; // designators the reading reports
    } cases[] = {
        {"Data Matrix, Latin-1 text", "Grüße 1234", Options(kDm), {}},
        {"Aztec, Latin-1 text", "Grüße 1234", Options(kAztec), {}},
        {"Data Matrix, beyond Latin-1 under ECI 26", "Snow ☃ Ωmega", Options(kDm), {26}},
        {"Aztec, beyond Latin-1 under ECI 26", "Snow ☃ Ωmega", Options(kAztec), {26}},
        {"Aztec compact only", "12", Options(kAztec, 1), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const WriteResult matrix = WriteMatrix(c.Text, c.Options);
        ASSERT_EQ(matrix.Code, kOk) << matrix.Message;
        ASSERT_EQ(matrix.Modules.size(), static_cast<std::size_t>(matrix.Rows) * matrix.Columns);
        const ReadResult read = ReadBack(matrix);
        ASSERT_EQ(read.Code, kOk) << read.Message;
        EXPECT_EQ(read.Barcodes.at(0).Text, c.Text);
        EXPECT_EQ(read.Barcodes.at(0).Format, c.Options.Format);
        EXPECT_EQ(read.Barcodes.at(0).Eci, c.Eci);
    }
}

TEST(LibraryWriting, Gs1AndSizesReachTheWriter) {
    // Application identifier 01 followed by a 14-digit GTIN, given as plain digits without
    // parentheses.
    const WriteResult gs1 = WriteMatrix("0109501101530003", Options(kDm, 0, -1, true));
    ASSERT_EQ(gs1.Code, kOk) << gs1.Message;
    const ReadResult read = ReadBack(gs1);
    ASSERT_EQ(read.Code, kOk);
    EXPECT_TRUE(read.Barcodes.at(0).Gs1);
    EXPECT_EQ(read.Barcodes.at(0).Symbology, "]d2");

    // The text is the same for both symbols, so the difference in size can come only from Form.
    const WriteResult compact = WriteMatrix("1", Options(kAztec, 1));
    const WriteResult fullRange = WriteMatrix("1", Options(kAztec, 2));
    ASSERT_EQ(compact.Code, kOk);
    ASSERT_EQ(fullRange.Code, kOk);
    EXPECT_EQ(compact.Rows, 15);   // compact, 1 layer
    EXPECT_EQ(fullRange.Rows, 19); // full-range, 1 layer
}

TEST(LibraryWriting, RefusalsCarryMessages) {
    // The writes run while this table is built, before the loop starts. Code -1 stands for any
    // failure code. The bytes F4 90 80 80 would encode U+110000, one past the last Unicode code
    // point.
    const struct {
        const char* Name;
        WriteResult Result;
        int Code;
    } cases[] = {
        {"unknown module", WriteMatrix("x", Options(kDm, 0, -1, false, "no_such_module")),
         kNoModule},
        {"ECI without a character set", WriteMatrix("x", Options(kDm, 0, 999)), kBadArgument},
        {"text outside the ECI's set", WriteMatrix("☃", Options(kDm, 0, 3)), kBadArgument},
        {"text too long for any symbol", WriteMatrix(std::string(5000, 'x')), -1},
        {"unknown symbology", WriteMatrix("x", Options(static_cast<BarcodeFormat>(7))),
         kBadArgument},
        {"text not UTF-8", WriteMatrix("a\xF4\x90\x80\x80"), kBadArgument},
        {"text past any symbol", WriteMatrix(std::string(1 << 20, '1')), kBadArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Code == -1) {
            EXPECT_NE(c.Result.Code, kOk);
        } else {
            EXPECT_EQ(c.Result.Code, c.Code);
        }
        EXPECT_FALSE(c.Result.Message.empty());
        EXPECT_TRUE(c.Result.Modules.empty());
    }
}

TEST(LibraryWriting, RenderingSizesAndRefusals) {
    const WriteResult matrix = WriteMatrix("render");
    ASSERT_EQ(matrix.Code, kOk);
    // Two quiet modules of 3 pixels make 6 pixels on each side, hence Columns + 4 below. The
    // bottom left module then covers columns 6 to 8 and rows Height - 9 to Height - 7.
    const GrayImage image = RenderMatrix(matrix, 3, 2);
    EXPECT_EQ(image.Width, (matrix.Columns + 4) * 3);
    EXPECT_EQ(image.Height, (matrix.Rows + 4) * 3);
    EXPECT_EQ(image.Pixels.front(), 255); // quiet zone
    // The finder's solid left edge, bottom left module: dark.
    EXPECT_EQ(image.Pixels[static_cast<std::size_t>(image.Height - 7) * image.Width + 6], 0);
    EXPECT_TRUE(RenderMatrix(matrix, 0, 2).Pixels.empty());
    EXPECT_TRUE(RenderMatrix(matrix, 4, -1).Pixels.empty());
    WriteResult broken = matrix;
    // One module short of Rows * Columns; a renderer trusting the two sizes would read past the
    // end.
    broken.Modules.pop_back();
    EXPECT_TRUE(RenderMatrix(broken).Pixels.empty());
    // The largest symbols at the largest sizes are gigapixels: refused, not drawn past the end
    // of the picture.
    const WriteResult large = WriteMatrix(std::string(3000, '5'));
    ASSERT_EQ(large.Code, kOk);
    // For a symbol of 144 modules a side this asks for (144 + 200) * 100 = 34400 pixels a side,
    // over a billion in all. The next call asks for (144 + 4) * 90 = 13320 a side, about 177
    // million.
    EXPECT_TRUE(RenderMatrix(large, 100, 100).Pixels.empty());
    const GrayImage limit = RenderMatrix(large, 90, 2);
    EXPECT_LE(static_cast<long long>(limit.Width) * limit.Height, kMaxRenderedPixels);
    EXPECT_FALSE(limit.Pixels.empty());
}

} // namespace
