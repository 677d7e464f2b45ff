// SPDX-License-Identifier: Apache-2.0
// Module matrix to picture and files: exact squares, quiet zone, the PNG's resolution, one
// SVG path, and no file left behind when writing fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tavlin/symbol_render.h"

using namespace tavlin;

namespace {

ModuleGrid Checker(int rows, int columns) {
    ModuleGrid grid{rows, columns, {}};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid.Modules.push_back((r + c) % 2 == 0 || r == rows - 1);
    return grid;
}

bool DarkAt(const Picture24& p, int x, int yFromTop) {
    return p.Pixel(x, p.Height - 1 - yFromTop)[0] < 128;
}

TEST(SymbolRender, ExactSquaresInsideTheQuietZone) {
    const ModuleGrid grid = Checker(3, 5);
    const Picture24 picture = RenderSymbol(grid, {3, 2, 0});
    ASSERT_EQ(picture.Width, (5 + 4) * 3);
    ASSERT_EQ(picture.Height, (3 + 4) * 3);
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const int r = y / 3 - 2, c = x / 3 - 2;
            const bool dark = r >= 0 && r < 3 && c >= 0 && c < 5 && grid.Dark(r, c);
            ASSERT_EQ(DarkAt(picture, x, y), dark) << x << "," << y;
        }
}

TEST(SymbolRender, OptionLimitsAndPhysicalSize) {
    EXPECT_EQ(CheckRenderOptions({4, 2, 0}), "");
    EXPECT_NE(CheckRenderOptions({0, 2, 0}), "");
    EXPECT_NE(CheckRenderOptions({10000, 2, 0}), "");
    EXPECT_NE(CheckRenderOptions({4, -1, 0}), "");
    EXPECT_EQ(ModulePixelsFor(0.5, 300), 6); // 5.9 pixels
    EXPECT_EQ(ModulePixelsFor(0.254, 600), 6);
    EXPECT_EQ(ModulePixelsFor(0.01, 72), 1); // never below one pixel
    EXPECT_EQ(ModulePixelsFor(0, 300), 0);
}

// The largest symbols at the largest module size and quiet zone are gigapixels: sides past
// 2^15 once overflowed the row offsets. They are refused, by every way of drawing.
TEST(SymbolRender, DrawingsBeyondTheLimitAreRefused) {
    const struct {
        int rows, columns, modulePixels, quietZone;
        bool allowed;
    } cases[] = {
        {144, 144, 100, 100, false}, // 34,400 pixels a side
        {144, 144, 100, 2, false},   // 14,800: 219 megapixels
        {144, 144, 95, 2, true},     // 14,060: 198 megapixels
        {151, 151, 8, 2, true},      // the largest Aztec symbol at the default size
        {8, 144, 100, 100, false},   // long and thin, each side alone is fine
    };
    for (const auto& c : cases) {
        const ModuleGrid grid{c.rows, c.columns,
                              std::vector<uint8_t>(size_t(c.rows) * c.columns, 1)};
        const RenderOptions options{c.modulePixels, c.quietZone, 0};
        const std::string why = CheckDrawingSize(grid, options);
        EXPECT_EQ(why.empty(), c.allowed) << c.rows << "x" << c.columns << " at " << c.modulePixels;
        if (c.allowed)
            continue;
        EXPECT_NE(why.find("megapixels"), std::string::npos) << why;
        EXPECT_TRUE(RenderSymbol(grid, options).Empty());
        EXPECT_EQ(WriteSymbolFile("/nonexistent/x.png", SymbolFileFormat::Png, grid, options), why);
    }
    EXPECT_EQ(DrawnSize(Checker(3, 5), {3, 2, 0}).Width, 27);
    EXPECT_TRUE(Picture24::Blank(1 << 30, 1).Empty()); // 3 bytes a pixel overflow a row
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SymbolRender, SvgIsOnePathOfWholeModules) {
    const std::string svg = SymbolSvg(Checker(2, 4), {4, 1, 0});
    EXPECT_NE(svg.find("viewBox=\"0 0 6 4\""), std::string::npos);
    EXPECT_NE(svg.find("width=\"24\" height=\"16\""), std::string::npos);
    EXPECT_NE(svg.find("crispEdges"), std::string::npos);
    // Row 0: modules 0 and 2; row 1 (the last) all four as one run.
    EXPECT_NE(svg.find("d=\"M1 1h1v1h-1zM3 1h1v1h-1zM1 2h4v1h-4z\""), std::string::npos);
    EXPECT_EQ(svg.find("<path", svg.find("<path") + 1), std::string::npos);
    // At 254 dpi a 10-pixel module is 1 mm.
    EXPECT_NE(SymbolSvg(Checker(2, 4), {10, 1, 254}).find("width=\"6mm\" height=\"4mm\""),
              std::string::npos);
}

TEST(SymbolRender, FilesAreWholeOrAbsent) {
    const std::string base = "/tmp/tavlin_render_" + std::to_string(getpid());
    const ModuleGrid grid = Checker(10, 10);
    for (const char* ext : {".png", ".bmp", ".svg"}) {
        const std::string path = base + ext;
        ASSERT_EQ(WriteSymbolFile(path, SymbolFormatOfName(path), grid, {4, 2, 300}), "") << ext;
        EXPECT_FALSE(ReadAll(path).empty());
        std::remove(path.c_str());
    }
    // The PNG states its resolution: pHYs in pixels per metre (300 dpi = 11811).
    ASSERT_EQ(WriteSymbolFile(base + ".png", SymbolFileFormat::Png, grid, {4, 2, 300}), "");
    const std::string png = ReadAll(base + ".png");
    const size_t phys = png.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(png[phys + 4 + i]); };
    EXPECT_EQ((byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3), 11811);
    std::remove((base + ".png").c_str());

    // A missing folder: an error and no file, no temporary either.
    const std::string missing = base + "_no_such_folder/x.png";
    EXPECT_NE(WriteSymbolFile(missing, SymbolFileFormat::Png, grid, {4, 2, 0}), "");
    EXPECT_NE(WriteSymbolFile(base + ".png", SymbolFileFormat::Png, grid, {0, 2, 0}), "");
    EXPECT_NE(access((base + ".png").c_str(), F_OK), 0);
    EXPECT_NE(WriteSymbolFile(base + ".png", SymbolFileFormat::Png, ModuleGrid{}, {4, 2, 0}), "");
    EXPECT_EQ(SymbolFormatOfName("a.SVG"), SymbolFileFormat::Svg);
    EXPECT_EQ(SymbolFormatOfName("a.gif"), SymbolFileFormat::Unknown);
}

} // namespace
