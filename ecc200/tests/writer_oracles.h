// SPDX-License-Identifier: Apache-2.0
// Symbols drawn by the Debian writers dmtxwrite and ZXingWriter, and clean symbol pictures,
// sampled into module matrices for DecodeSymbolMatrix. The writers serve only as independent
// encoders in tests.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ecc200.h"
#include "lisomat.h"

namespace writer_oracles {

inline bool Installed(const char* program) {
    return access(program, X_OK) == 0;
}

inline std::string TempBase() {
    return "/tmp/ecc200_oracle_" + std::to_string(getpid());
}

// Dark pixels of a picture, row-major.
struct BITMAP {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Dark;
    bool At(int x, int y) const { return Dark[static_cast<size_t>(y) * Width + x] != 0; }
};

// A binary PBM picture (P4).
inline std::optional<BITMAP> ReadPbm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    BITMAP b;
    in >> magic >> b.Width >> b.Height;
    in.get();
    if (!in || magic != "P4" || b.Width <= 0 || b.Height <= 0 || b.Width > 10000 ||
        b.Height > 10000)
        return std::nullopt;
    const int rowBytes = (b.Width + 7) / 8;
    std::vector<char> bits(static_cast<size_t>(rowBytes) * b.Height);
    in.read(bits.data(), static_cast<std::streamsize>(bits.size()));
    if (!in)
        return std::nullopt;
    b.Dark.resize(static_cast<size_t>(b.Width) * b.Height);
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x)
            b.Dark[static_cast<size_t>(y) * b.Width + x] =
                (bits[static_cast<size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
    return b;
}

// ZXingWriter's SVG: a viewBox and one path of unit squares "Mx,yh1v1h-1z" per dark pixel.
inline std::optional<BITMAP> ReadUnitSquareSvg(const std::string& path) {
    std::ifstream in(path);
    const std::string svg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    BITMAP b;
    const size_t box = svg.find("viewBox=\"");
    if (box == std::string::npos ||
        std::sscanf(svg.c_str() + box, "viewBox=\"0 0 %d %d\"", &b.Width, &b.Height) != 2 ||
        b.Width <= 0 || b.Height <= 0 || b.Width > 10000 || b.Height > 10000)
        return std::nullopt;
    b.Dark.assign(static_cast<size_t>(b.Width) * b.Height, 0);
    for (size_t at = svg.find('M'); at != std::string::npos; at = svg.find('M', at + 1)) {
        int x = -1, y = -1;
        if (std::sscanf(svg.c_str() + at, "M%d,%d", &x, &y) == 2 && x >= 0 && y >= 0 &&
            x < b.Width && y < b.Height)
            b.Dark[static_cast<size_t>(y) * b.Width + x] = 1;
    }
    return b;
}

// Any picture file the image library opens, dark where its blue byte is below 128; rows
// turned top first (the library keeps the bottom row first).
inline std::optional<BITMAP> ReadPictureFile(const std::string& path) {
    const lisomat::IMG picture = lisomat::OpenGraphFile(path.c_str());
    if (picture.Valid != 1 || picture.Data == nullptr)
        return std::nullopt;
    BITMAP b;
    b.Width = picture.Width;
    b.Height = picture.Height;
    b.Dark.resize(static_cast<size_t>(b.Width) * b.Height);
    const int bytesPerPixel = picture.Gray == 1 ? 1 : 3;
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x)
            b.Dark[static_cast<size_t>(b.Height - 1 - y) * b.Width + x] =
                picture.Data[static_cast<size_t>(y) * picture.LineBytes + x * bytesPerPixel] < 128;
    lisomat::DeleteByte(picture.Data);
    return b;
}

// The symbol inside the picture: its extent is the box around the dark pixels, its columns
// twice the dark runs of the top timing row, its rows twice those of the right timing column.
// Each module is read at its centre.
inline ecc200::MODULE_MATRIX SampleSymbol(const BITMAP& b) {
    int left = b.Width, right = -1, top = b.Height, bottom = -1;
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x)
            if (b.At(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {};
    int topRuns = 0, rightRuns = 0;
    for (int x = left; x <= right; ++x)
        topRuns += b.At(x, top) && (x == left || !b.At(x - 1, top));
    for (int y = top; y <= bottom; ++y)
        rightRuns += b.At(right, y) && (y == top || !b.At(right, y - 1));
    ecc200::MODULE_MATRIX symbol(2 * topRuns, 2 * rightRuns);
    const double pitchX = (right - left + 1.0) / symbol.Columns;
    const double pitchY = (bottom - top + 1.0) / symbol.Rows;
    for (int r = 0; r < symbol.Rows; ++r)
        for (int c = 0; c < symbol.Columns; ++c)
            symbol.At(r, c) = b.At(left + static_cast<int>((c + 0.5) * pitchX),
                                   top + static_cast<int>((r + 0.5) * pitchY));
    return symbol;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// dmtxwrite over the text with the given options (e.g. "-e c -G 126").
inline ecc200::MODULE_MATRIX DmtxwriteSymbol(const std::string& text, const std::string& options) {
    const std::string base = TempBase();
    if (!WriteFile(base + ".txt", text))
        return {};
    const std::string command =
        "dmtxwrite -d 4 -m 8 " + options + " -o " + base + ".pbm " + base + ".txt 2>/dev/null";
    const bool written = std::system(command.c_str()) == 0;
    const auto bitmap = written ? ReadPbm(base + ".pbm") : std::nullopt;
    std::remove((base + ".txt").c_str());
    std::remove((base + ".pbm").c_str());
    return bitmap ? SampleSymbol(*bitmap) : ecc200::MODULE_MATRIX{};
}

// ZXingWriter over the text, which is passed as one argument (no NUL bytes).
inline ecc200::MODULE_MATRIX ZXingWriterSymbol(const std::string& text) {
    const std::string base = TempBase();
    if (!WriteFile(base + ".txt", text))
        return {};
    const std::string command = "ZXingWriter -margin 0 DataMatrix \"$(cat " + base + ".txt)\" " +
                                base + ".svg >/dev/null 2>&1";
    const bool written = std::system(command.c_str()) == 0;
    const auto bitmap = written ? ReadUnitSquareSvg(base + ".svg") : std::nullopt;
    std::remove((base + ".txt").c_str());
    std::remove((base + ".svg").c_str());
    return bitmap ? SampleSymbol(*bitmap) : ecc200::MODULE_MATRIX{};
}

} // namespace writer_oracles
