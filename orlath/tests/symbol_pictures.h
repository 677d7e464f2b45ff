// Pictures for the recognizer's tests: symbols drawn from module matrices or read from
// files, turned and mirrored, then prepared the way the program prepares a picture (gray,
// fixed threshold, bottom row first in a buffer of the image library's heap).
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ecc200.h"
#include "lisomat.h"

extern "C" int Recognize(lisomat::IMG picture, int left, int top, int right, int bottom,
                         int* points, char* text);

namespace orlath_test {

inline constexpr unsigned char kProgramThreshold = 123; // 10 x 12 + 3, the default setting

// A gray picture as people look at it: row 0 at the top.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    Raster() = default;
    Raster(int w, int h, unsigned char fill)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    unsigned char& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    unsigned char at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Raster DrawModules(const ecc200::MODULE_MATRIX& symbol, int moduleSize, int quietModules) {
    const int margin = quietModules * moduleSize;
    Raster r(symbol.Columns * moduleSize + 2 * margin, symbol.Rows * moduleSize + 2 * margin, 255);
    for (int row = 0; row < symbol.Rows; ++row)
        for (int col = 0; col < symbol.Columns; ++col)
            if (symbol.At(row, col) == 1)
                for (int dy = 0; dy < moduleSize; ++dy)
                    for (int dx = 0; dx < moduleSize; ++dx)
                        r.at(margin + col * moduleSize + dx, margin + row * moduleSize + dy) = 0;
    return r;
}

// Symbol matrix of text in the given size (rows x columns), or an empty matrix.
inline ecc200::MODULE_MATRIX EncodeModules(const std::string& text, int rows, int columns) {
    ecc200::ENCODE_REQUEST request;
    request.Rows = rows;
    request.Columns = columns;
    int error = 0;
    auto result = ecc200::EncodeSymbol(request, text, error);
    return result ? result->Symbol : ecc200::MODULE_MATRIX{};
}

// Turned clockwise by quarterTurns x 90 degrees.
inline Raster TurnQuarters(const Raster& in, int quarterTurns) {
    Raster r = in;
    for (int t = 0; t < ((quarterTurns % 4) + 4) % 4; ++t) {
        Raster next(r.height, r.width, 255);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                next.at(r.height - 1 - y, x) = r.at(x, y);
        r = std::move(next);
    }
    return r;
}

inline Raster MirrorLeftRight(const Raster& in) {
    Raster r = in;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            r.at(x, y) = in.at(in.width - 1 - x, y);
    return r;
}

// Turned by any angle about the centre onto a larger white canvas, each pixel the mean of
// 4 x 4 samples (gray edges, as a camera or scanner gives).
inline Raster TurnDegrees(const Raster& in, double degrees) {
    const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
    const int side = static_cast<int>(std::ceil(std::hypot(in.width, in.height))) + 4;
    Raster r(side, side, 255);
    const double cxIn = in.width / 2.0, cyIn = in.height / 2.0, cxOut = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int sum = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double u = x + (sx + 0.5) / 4 - cxOut, v = y + (sy + 0.5) / 4 - cxOut;
                    const int xi = static_cast<int>(std::floor(c * u + s * v + cxIn));
                    const int yi = static_cast<int>(std::floor(-s * u + c * v + cyIn));
                    const bool inside = xi >= 0 && yi >= 0 && xi < in.width && yi < in.height;
                    sum += inside ? in.at(xi, yi) : 255;
                }
            r.at(x, y) = static_cast<unsigned char>(sum / 16);
        }
    return r;
}

// The prepared picture handed to Recognize: a library-owned gray buffer, bottom row first,
// thresholded at level.
inline lisomat::IMG Prepare(const Raster& r, unsigned char level = kProgramThreshold) {
    const int lineBytes = (r.width + 3) / 4 * 4;
    std::vector<unsigned char> buffer(static_cast<size_t>(lineBytes) * r.height, 255);
    for (int y = 0; y < r.height; ++y)
        std::memcpy(&buffer[static_cast<size_t>(r.height - 1 - y) * lineBytes],
                    &r.pixels[static_cast<size_t>(y) * r.width], static_cast<size_t>(r.width));
    lisomat::IMG source{buffer.data(), r.width, lineBytes, r.height, 1, 1};
    lisomat::IMG prepared;
    if (lisomat::CopyIMG(source, &prepared) != 0)
        std::abort();
    lisomat::ThresholdImage(prepared, level, 0, 0, prepared.Width, prepared.Height);
    return prepared;
}

// A picture file as a raster (through the library's picture loader), or an empty one.
inline Raster LoadRaster(const std::string& path) {
    lisomat::IMG colour = lisomat::OpenGraphFile(path.c_str());
    if (colour.Valid != 1)
        return {};
    lisomat::IMG gray = lisomat::Img24To8(colour);
    lisomat::DeleteImg(colour);
    Raster r(gray.Width, gray.Height, 255);
    for (int y = 0; y < gray.Height; ++y) // the buffer holds the bottom row first
        std::memcpy(&r.at(0, y),
                    gray.Data + static_cast<size_t>(gray.Height - 1 - y) * gray.LineBytes,
                    static_cast<size_t>(gray.Width));
    lisomat::DeleteImg(gray);
    return r;
}

struct Reading {
    int code = -100;
    std::string text;
    int points[8] = {};
};

// Recognize over the whole picture, as the program calls it; the picture is given away.
inline Reading Read(lisomat::IMG prepared) {
    Reading reading;
    char text[4000];
    std::memset(text, 0, sizeof text);
    reading.code =
        Recognize(prepared, 0, 0, prepared.Width - 1, prepared.Height - 1, reading.points, text);
    reading.text = text;
    return reading;
}

inline bool ToolAvailable(const char* name) {
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs a shell command; true when it exits with 0.
inline bool RunCommand(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

} // namespace orlath_test
