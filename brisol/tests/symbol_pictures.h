// SPDX-License-Identifier: Apache-2.0
// Test symbols: hand-made data streams drawn by the Aztec library into full-range and compact
// symbols (the shapes and flags no other writer draws: full-range with 1 to 3 layers, flag
// characters, lying mode messages), and module matrices rendered into prepared pictures
// (gray, 0/255, bottom row first) the way the program hands them over.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "aztec.h"
#include "lisomat.h"

namespace brisol::testing {

using aztec::ModuleMatrix;

// Bits of a data stream, most significant first.
struct BitStream {
    std::vector<uint8_t> bits;
    BitStream& Put(unsigned value, int width) {
        for (int b = width - 1; b >= 0; --b)
            bits.push_back(static_cast<uint8_t>((value >> b) & 1u));
        return *this;
    }
    // Every byte through one binary shift from Upper mode (B/S, length, bytes).
    BitStream& PutBinary(const std::string& bytes) {
        const int n = static_cast<int>(bytes.size());
        Put(31, 5);
        if (n <= 31) {
            Put(n, 5);
        } else {
            Put(0, 5);
            Put(n - 31, 11);
        }
        for (unsigned char c : bytes)
            Put(c, 8);
        return *this;
    }
};

inline std::vector<unsigned> StuffIntoCodewords(const std::vector<uint8_t>& bits, int w) {
    return aztec::StuffCodewords(bits, w);
}

struct SymbolSpec {
    bool compact = false;
    int layers = 1;          // 1..32 full-range, 1..4 compact
    int declaredLayers = 0;  // 0: layers (a larger value writes a mode message that lies)
    bool readerInit = false; // the reader-initialisation bit of the data-codeword field
};

// Draws a symbol carrying the data bits, at least two check words. Throws when they do not
// fit.
inline ModuleMatrix DrawAztec(const BitStream& data, SymbolSpec shape) {
    aztec::Drawing drawing;
    drawing.declaredLayers = shape.declaredLayers;
    drawing.readerInitialisation = shape.readerInit;
    const aztec::EncodedSymbol s =
        aztec::DrawSymbol(data.bits, {shape.compact, shape.layers}, drawing);
    if (s.error != aztec::Error::None)
        throw std::runtime_error("data do not fit the symbol");
    return s.matrix;
}

// How a matrix is laid into a picture.
struct Placement {
    int moduleSize = 4;
    int margin = 4;       // quiet zone in modules
    int quarterTurns = 0; // clockwise on screen
    bool mirrored = false;
};

struct Rendered {
    std::vector<uint8_t> pixels; // rows bottom first, padded to 4 bytes
    int width = 0, height = 0, lineBytes = 0;
    int corners[8] = {}; // TL, TR, BR, BL of the symbol in buffer coordinates

    // A prepared picture owned by the library heap (as the program passes it).
    lisomat::IMG TakeImg() const {
        lisomat::IMG view{const_cast<uint8_t*>(pixels.data()), width, lineBytes, height, 1, 1};
        lisomat::IMG copy{};
        if (lisomat::CopyIMG(view, &copy) != 0)
            throw std::runtime_error("CopyIMG failed");
        copy.Valid = 1;
        copy.Gray = 1;
        return copy;
    }
};

inline Rendered Render(const ModuleMatrix& m, const Placement& p) {
    const int n = m.size;
    auto symbolToScreen = [&](double x, double y) { // module-edge units, symbol frame
        for (int k = 0; k < p.quarterTurns % 4; ++k)
            std::tie(x, y) = std::make_pair(n - y, x);
        if (p.mirrored)
            x = n - x;
        return std::make_pair((p.margin + x) * p.moduleSize, (p.margin + y) * p.moduleSize);
    };
    Rendered r;
    r.width = r.height = (n + 2 * p.margin) * p.moduleSize;
    r.lineBytes = (r.width + 3) / 4 * 4;
    r.pixels.assign(static_cast<size_t>(r.lineBytes) * r.height, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!m.At(x, y))
                continue;
            auto [sx0, sy0] = symbolToScreen(x, y);
            auto [sx1, sy1] = symbolToScreen(x + 1, y + 1);
            const int left = static_cast<int>(std::min(sx0, sx1));
            const int top = static_cast<int>(std::min(sy0, sy1));
            for (int yy = top; yy < top + p.moduleSize; ++yy)
                for (int xx = left; xx < left + p.moduleSize; ++xx)
                    r.pixels[static_cast<size_t>(r.height - 1 - yy) * r.lineBytes + xx] = 0;
        }
    const double frame[4][2] = {{0, 0}, {double(n), 0}, {double(n), double(n)}, {0, double(n)}};
    for (int k = 0; k < 4; ++k) {
        auto [sx, sy] = symbolToScreen(frame[k][0], frame[k][1]);
        r.corners[2 * k] = static_cast<int>(sx);
        r.corners[2 * k + 1] = r.height - static_cast<int>(sy);
    }
    return r;
}

} // namespace brisol::testing
