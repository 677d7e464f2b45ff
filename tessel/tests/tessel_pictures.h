// SPDX-License-Identifier: Apache-2.0
// Test support: gray pictures (loaded, drawn from module matrices, distorted) and the
// RecognizeAll export called on them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ecc200.h"
#include "lisomat.h"
#include "module_contract.h"

MODULE_EXPORT int RecognizeAll(const GRAY_PICTURE* picture, int left, int top, int right,
                               int bottom, const RECOGNIZE_OPTIONS* options, SYMBOL_RESULT* results,
                               int capacity);

namespace tessel_test {

struct Gray {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // top row first

    Gray() = default;
    Gray(int w, int h, uint8_t level) : width(w), height(h), pixels(size_t(w) * h, level) {}
    uint8_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    GRAY_PICTURE View() const { return {pixels.data(), width, height, width}; }
};

// A picture file through the image library, or an empty picture.
inline Gray LoadGray(const std::string& path) {
    lisomat::IMG colour = lisomat::OpenGraphFile(path.c_str());
    if (colour.Valid != 1)
        return {};
    lisomat::IMG gray = lisomat::Img24To8(colour);
    lisomat::DeleteImg(colour);
    Gray g(gray.Width, gray.Height, 255);
    for (int y = 0; y < gray.Height; ++y) // the library holds the bottom row first
        std::memcpy(&g.at(0, y), gray.Data + size_t(gray.Height - 1 - y) * gray.LineBytes,
                    size_t(gray.Width));
    lisomat::DeleteImg(gray);
    return g;
}

struct Read {
    int code = 0; // RecognizeAll's answer
    std::vector<std::string> texts;
    std::vector<std::array<int, 8>> corners;
    std::vector<std::vector<std::pair<int, int>>> ecis; // designator, byte offset
    std::vector<SYMBOL_INFO> infos;
};

inline Read ReadAll(const Gray& picture, int tryHarder = 0, int capacity = 8) {
    std::vector<SYMBOL_RESULT> results(static_cast<size_t>(capacity));
    for (SYMBOL_RESULT& r : results) {
        r.Size = sizeof r;
        r.Info.Size = sizeof r.Info;
    }
    RECOGNIZE_OPTIONS options{sizeof options, 0, tryHarder, 0};
    const GRAY_PICTURE view = picture.View();
    Read read;
    read.code = RecognizeAll(&view, 0, 0, picture.width, picture.height, &options, results.data(),
                             capacity);
    for (int i = 0; i < read.code; ++i) {
        read.texts.emplace_back(results[i].Text, size_t(results[i].TextLength));
        std::array<int, 8> c;
        std::copy(std::begin(results[i].Points), std::end(results[i].Points), c.begin());
        read.corners.push_back(c);
        std::vector<std::pair<int, int>> marks;
        for (int k = 0; k < std::min(results[i].Info.EciCount, contract::kMaxEciMarks); ++k)
            marks.emplace_back(results[i].Info.Eci[k], results[i].Info.EciOffset[k]);
        read.ecis.push_back(marks);
        read.infos.push_back(results[i].Info);
    }
    return read;
}

} // namespace tessel_test

namespace tessel_test {

struct Pt {
    double x = 0, y = 0;
};

// The projective map of the unit square onto a quadrilateral and back (for drawing).
struct Projective {
    double m[9] = {};

    static Projective SquareTo(const std::array<Pt, 4>& q) {
        const double dx1 = q[1].x - q[2].x, dx2 = q[3].x - q[2].x;
        const double dy1 = q[1].y - q[2].y, dy2 = q[3].y - q[2].y;
        const double sx = q[0].x - q[1].x + q[2].x - q[3].x;
        const double sy = q[0].y - q[1].y + q[2].y - q[3].y;
        const double det = dx1 * dy2 - dx2 * dy1;
        const double g = (sx * dy2 - dx2 * sy) / det, h = (dx1 * sy - sx * dy1) / det;
        return {{q[1].x - q[0].x + g * q[1].x, q[3].x - q[0].x + h * q[3].x, q[0].x,
                 q[1].y - q[0].y + g * q[1].y, q[3].y - q[0].y + h * q[3].y, q[0].y, g, h, 1}};
    }
    Projective Inverse() const {
        const double* a = m;
        Projective r;
        r.m[0] = a[4] * a[8] - a[5] * a[7];
        r.m[1] = a[2] * a[7] - a[1] * a[8];
        r.m[2] = a[1] * a[5] - a[2] * a[4];
        r.m[3] = a[5] * a[6] - a[3] * a[8];
        r.m[4] = a[0] * a[8] - a[2] * a[6];
        r.m[5] = a[2] * a[3] - a[0] * a[5];
        r.m[6] = a[3] * a[7] - a[4] * a[6];
        r.m[7] = a[1] * a[6] - a[0] * a[7];
        r.m[8] = a[0] * a[4] - a[1] * a[3];
        return r;
    }
    Pt Map(double x, double y) const {
        const double w = m[6] * x + m[7] * y + m[8];
        return {(m[0] * x + m[1] * y + m[2]) / w, (m[3] * x + m[4] * y + m[5]) / w};
    }
};

// A module matrix (row 0 on top, 1 dark) to draw.
struct Modules {
    int rows = 0, columns = 0;
    std::vector<uint8_t> dark;
    bool at(int r, int c) const { return dark[size_t(r) * columns + c] != 0; }
};

// A Data Matrix symbol (DMRE sizes allowed) of the text, the smallest that holds it or of the
// given rows and columns; empty, with a test failure, when it cannot be written.
inline Modules EncodeDataMatrix(const std::string& text, int rows = 0, int columns = 0) {
    ecc200::ENCODE_REQUEST request;
    request.Rows = rows;
    request.Columns = columns;
    request.Sizes = ecc200::SizeSet::WithDmre;
    int error = 0;
    const auto result = ecc200::EncodeSymbol(request, text, error);
    EXPECT_TRUE(result.has_value()) << text;
    Modules m;
    if (!result)
        return m;
    m.rows = result->Symbol.Rows;
    m.columns = result->Symbol.Columns;
    m.dark = result->Symbol.Modules;
    return m;
}

// Where and how one symbol lands in the picture.
struct Placement {
    double centreX = 0, centreY = 0;
    double modulePx = 4;
    double angle = 0;       // degrees, clockwise on the screen
    double perspective = 0; // the top side shrunk by this share, as seen from below
    bool mirrored = false;
    double dotShare = 0; // dark modules drawn as round dots this share of a module across
};

// Draws the symbol (dark level 0, on the picture as it is) and returns its corners as read:
// top left, top right, bottom right, bottom left of the symbol's own reading.
inline std::array<Pt, 4> Draw(Gray& picture, const Modules& symbol, const Placement& at,
                              uint8_t dark = 0) {
    const double w = symbol.columns * at.modulePx / 2, h = symbol.rows * at.modulePx / 2;
    const double shrink = 1 - at.perspective;
    std::array<Pt, 4> q{Pt{-w * shrink, -h}, Pt{w * shrink, -h}, Pt{w, h}, Pt{-w, h}};
    const double a = at.angle * 3.14159265358979 / 180;
    for (Pt& p : q)
        p = {at.centreX + p.x * std::cos(a) - p.y * std::sin(a),
             at.centreY + p.x * std::sin(a) + p.y * std::cos(a)};
    const Projective back = Projective::SquareTo(q).Inverse();
    // Four samples per pixel give the edges their gray shades.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            int covered = 0, inside = 0;
            for (const double sy : {0.25, 0.75})
                for (const double sx : {0.25, 0.75}) {
                    const Pt uv = back.Map(x + sx, y + sy);
                    if (uv.x < 0 || uv.y < 0 || uv.x >= 1 || uv.y >= 1)
                        continue;
                    ++inside;
                    int c = int(uv.x * symbol.columns);
                    const int r = int(uv.y * symbol.rows);
                    const double du = uv.x * symbol.columns - c - 0.5;
                    const double dv = uv.y * symbol.rows - r - 0.5;
                    if (at.mirrored)
                        c = symbol.columns - 1 - c;
                    const bool inDot =
                        at.dotShare <= 0 || 4 * (du * du + dv * dv) <= at.dotShare * at.dotShare;
                    covered += symbol.at(r, c) && inDot;
                }
            if (inside > 0)
                picture.at(x, y) = uint8_t((picture.at(x, y) * (4 - covered) + dark * covered) / 4);
        }
    if (at.mirrored)
        return {q[1], q[0], q[3], q[2]};
    return q;
}

// Phone-like damage: box blur of the given radius, noise of the given amplitude, the levels
// squeezed into [low, high], light falling off to the right by gradient, and inversion.
struct Damage {
    int blur = 0;
    int noise = 0;
    int low = 0, high = 255;
    double gradient = 0;
    bool invert = false;
    unsigned seed = 1;
};

inline void Apply(Gray& g, const Damage& d) {
    for (int pass = 0; pass < 2 && d.blur > 0; ++pass) {
        Gray copy = g;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                int sum = 0, n = 0;
                for (int dy = -d.blur; dy <= d.blur; ++dy)
                    for (int dx = -d.blur; dx <= d.blur; ++dx) {
                        const int xx = std::clamp(x + dx, 0, g.width - 1);
                        const int yy = std::clamp(y + dy, 0, g.height - 1);
                        sum += copy.at(xx, yy);
                        ++n;
                    }
                g.at(x, y) = uint8_t(sum / n);
            }
    }
    std::mt19937 random(d.seed);
    std::uniform_int_distribution<int> spread(-d.noise, d.noise);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            double v = d.low + (d.high - d.low) * g.at(x, y) / 255.0;
            v *= 1 - d.gradient * x / g.width;
            if (d.noise > 0)
                v += spread(random);
            v = std::clamp(v, 0.0, 255.0);
            g.at(x, y) = uint8_t(d.invert ? 255 - v : v);
        }
}

// Each reported corner within tolerance pixels of where the symbol was drawn, on both axes.
inline void ExpectCorners(const std::array<int, 8>& got, const std::array<Pt, 4>& want,
                          double tolerance, const char* name) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[2 * i], want[i].x, tolerance) << name << " corner " << i;
        EXPECT_NEAR(got[2 * i + 1], want[i].y, tolerance) << name << " corner " << i;
    }
}

} // namespace tessel_test
