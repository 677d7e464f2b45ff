// SPDX-License-Identifier: Apache-2.0
#include "test_support/pictures.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace test_support {

Raster DrawModules(std::span<const uint8_t> dark, int columns, int rows, int moduleSize,
                   int quietModules) {
    const int margin = quietModules * moduleSize;
    Raster r(columns * moduleSize + 2 * margin, rows * moduleSize + 2 * margin, 255);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col)
            if (dark[static_cast<size_t>(row) * columns + col] != 0)
                for (int dy = 0; dy < moduleSize; ++dy)
                    for (int dx = 0; dx < moduleSize; ++dx)
                        r.at(margin + col * moduleSize + dx, margin + row * moduleSize + dy) = 0;
    return r;
}

Raster TurnQuarters(const Raster& in, int quarterTurns) {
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

Raster MirrorLeftRight(const Raster& in) {
    Raster r = in;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            r.at(x, y) = in.at(in.width - 1 - x, y);
    return r;
}

Raster TurnDegrees(const Raster& in, double degrees) {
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

Raster LoadRaster(const std::string& path) {
    lisomat::IMG colour = lisomat::OpenGraphFile(path.c_str());
    if (colour.Valid != 1)
        return {};
    lisomat::IMG gray = lisomat::Img24To8(colour);
    lisomat::DeleteImg(colour);
    if (gray.Data == nullptr)
        return {};
    Raster r(gray.Width, gray.Height, 255);
    for (int y = 0; y < gray.Height; ++y) // the buffer holds the bottom row first
        std::memcpy(&r.at(0, y),
                    gray.Data + static_cast<size_t>(gray.Height - 1 - y) * gray.LineBytes,
                    static_cast<size_t>(gray.Width));
    lisomat::DeleteImg(gray);
    return r;
}

lisomat::IMG LibraryCopy(const Raster& r) {
    const int lineBytes = (r.width + 3) / 4 * 4;
    std::vector<unsigned char> buffer(static_cast<size_t>(lineBytes) * r.height, 255);
    for (int y = 0; y < r.height; ++y)
        std::memcpy(&buffer[static_cast<size_t>(r.height - 1 - y) * lineBytes],
                    &r.pixels[static_cast<size_t>(y) * r.width], static_cast<size_t>(r.width));
    const lisomat::IMG source{buffer.data(), r.width, lineBytes, r.height, 1, 1};
    lisomat::IMG copy{};
    if (lisomat::CopyIMG(source, &copy) != 0)
        throw std::runtime_error("the image library could not copy a test picture");
    copy.Valid = 1;
    copy.Gray = 1;
    return copy;
}

lisomat::IMG Prepare(const Raster& r, unsigned char level, bool zoom) {
    lisomat::IMG prepared = LibraryCopy(r);
    if (zoom) {
        lisomat::IMG larger = lisomat::IncreaseImg(prepared, 2);
        lisomat::DeleteByte(prepared.Data);
        if (larger.Data == nullptr)
            throw std::runtime_error("the image library could not enlarge a test picture");
        prepared = larger;
        prepared.Valid = 1;
    }
    lisomat::ThresholdImage(prepared, level, 0, 0, prepared.Width, prepared.Height);
    return prepared;
}

} // namespace test_support
