// SPDX-License-Identifier: Apache-2.0
// Pictures of symbols for the reading tests: drawn from the encoder's symbol matrix, turned
// or mirrored as a whole matrix, in the prepared-picture form the program hands over (8-bit,
// 0 black / 255 white, bottom row first, rows padded to 4 bytes, buffer of the image library).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ecc200.h"
#include "lisomat.h"
#include "module_contract.h"

extern "C" int Encode(const char* text, lisomat::IMG* symbol, int moduleSize, int codeIndex,
                      int modeIndex, int sizeIndex);

namespace reading_fixtures {

struct Matrix {
    int columns = 0;
    int rows = 0;
    std::vector<uint8_t> dark; // row 0 at the top

    uint8_t At(int r, int c) const { return dark[static_cast<size_t>(r) * columns + c]; }
};

inline Matrix EncodeMatrix(const std::string& text, int modeCode, int rows = 0, int columns = 0) {
    ecc200::ENCODE_REQUEST request;
    request.Rows = rows;
    request.Columns = columns;
    request.ModeCode = modeCode;
    int error = 0;
    const auto result = ecc200::EncodeSymbol(request, text, error);
    EXPECT_TRUE(result.has_value()) << "encoder error " << error << " for " << text;
    if (!result)
        return {};
    return {result->Symbol.Columns, result->Symbol.Rows, result->Symbol.Modules};
}

// Turned counter-clockwise on screen by quarter turns.
inline Matrix Turned(const Matrix& m, int quarterTurns) {
    Matrix out = m;
    for (int q = 0; q < ((quarterTurns % 4) + 4) % 4; ++q) {
        Matrix t{out.rows, out.columns, std::vector<uint8_t>(out.dark.size())};
        for (int r = 0; r < out.rows; ++r)
            for (int c = 0; c < out.columns; ++c)
                t.dark[static_cast<size_t>(out.columns - 1 - c) * t.columns + r] = out.At(r, c);
        out = t;
    }
    return out;
}

inline Matrix Mirrored(const Matrix& m) {
    Matrix out{m.columns, m.rows, std::vector<uint8_t>(m.dark.size())};
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.columns; ++c)
            out.dark[static_cast<size_t>(r) * m.columns + c] = m.At(r, m.columns - 1 - c);
    return out;
}

// A gray picture in a plain vector, bottom row first.
struct Picture {
    int width = 0;
    int height = 0;
    int lineBytes = 0;
    std::vector<unsigned char> pixels;

    Picture(int w, int h, unsigned char fill)
        : width(w), height(h), lineBytes((w + 3) / 4 * 4),
          pixels(static_cast<size_t>(lineBytes) * h, fill) {}
    unsigned char& At(int x, int y) { return pixels[static_cast<size_t>(y) * lineBytes + x]; }
};

// The matrix drawn with `moduleSize` pixels per module and `quiet` pixels of margin; screen row
// 0 (the matrix's top) is the last buffer row.
inline Picture Draw(const Matrix& m, int moduleSize, int quiet) {
    Picture p(m.columns * moduleSize + 2 * quiet, m.rows * moduleSize + 2 * quiet, 255);
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.columns; ++c) {
            if (!m.At(r, c))
                continue;
            for (int dy = 0; dy < moduleSize; ++dy)
                for (int dx = 0; dx < moduleSize; ++dx)
                    p.At(quiet + c * moduleSize + dx,
                         p.height - 1 - (quiet + r * moduleSize + dy)) = 0;
        }
    return p;
}

// The symbol as the module's own Encode draws it (one module of quiet zone); an empty picture
// when Encode fails.
inline Picture EncodePicture(const std::string& text, int moduleSize, int modeIndex,
                             int sizeIndex) {
    std::vector<unsigned char> buffer(ecc200::kMaxEncodedPictureBytes);
    lisomat::IMG symbol{buffer.data(), 0, 0, 0, 0, 0};
    const int code = Encode(text.c_str(), &symbol, moduleSize, 0, modeIndex, sizeIndex);
    EXPECT_EQ(code, 0) << "Encode of " << text;
    if (code != 0)
        return Picture(0, 0, 255);
    Picture p(symbol.Width, symbol.Height, 255);
    for (int y = 0; y < p.height; ++y)
        std::copy_n(buffer.data() + static_cast<size_t>(y) * symbol.LineBytes, p.width,
                    &p.At(0, y));
    return p;
}

// The picture turned counter-clockwise on screen by quarter turns (screen row 0 is the last
// buffer row).
inline Picture TurnedPicture(const Picture& source, int quarterTurns) {
    Picture p = source;
    for (int q = 0; q < ((quarterTurns % 4) + 4) % 4; ++q) {
        Picture t(p.height, p.width, 255);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int row = p.height - 1 - y, column = x; // screen position
                const int newRow = p.width - 1 - column, newColumn = row;
                t.At(newColumn, t.height - 1 - newRow) = p.At(x, y);
            }
        p = t;
    }
    return p;
}

// A copy in the image library's own heap, as the module expects to release it.
inline lisomat::IMG ToLibraryImage(const Picture& p) {
    lisomat::IMG view{
        const_cast<unsigned char*>(p.pixels.data()), p.width, p.lineBytes, p.height, 1, 1};
    lisomat::IMG copy{};
    EXPECT_EQ(lisomat::CopyIMG(view, &copy), 0);
    copy.Valid = 1;
    copy.Gray = 1;
    return copy;
}

// The 24-bit working copy the module makes, straight from the picture (library heap).
inline lisomat::IMG WorkingCopy(const Picture& p) {
    const lisomat::IMG view{
        const_cast<unsigned char*>(p.pixels.data()), p.width, p.lineBytes, p.height, 1, 1};
    return lisomat::Img8To24(view);
}

} // namespace reading_fixtures
