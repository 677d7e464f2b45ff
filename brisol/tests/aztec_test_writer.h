// Test-only Aztec writer: builds module matrices of full-range and compact symbols from a
// data bit stream (ISO/IEC 24778 layout), so that symbols no other writer draws (full-range
// with 1 to 3 layers, flag characters) can be read back. Also renders module matrices into
// prepared pictures (gray, 0/255, bottom row first) the way the program hands them over.
#pragma once

#include "coders.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "lisomat.h"

namespace brisol::testing {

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

// Cuts bits into w-bit codewords with bit stuffing: a codeword whose first w - 1 bits are
// equal gets the opposite bit last. The final codeword is padded with ones.
inline std::vector<unsigned> StuffIntoCodewords(const std::vector<uint8_t>& bits, int w) {
    std::vector<unsigned> out;
    size_t i = 0;
    while (i < bits.size()) {
        unsigned word = 0;
        for (int b = 0; b < w - 1; ++b, ++i)
            word = (word << 1) | (i < bits.size() ? bits[i] : 1u);
        const unsigned head = word;
        if (head == 0)
            word = (word << 1) | 1u;
        else if (head == (1u << (w - 1)) - 1)
            word = word << 1;
        else
            word = (word << 1) | (i < bits.size() ? bits[i++] : 1u);
        out.push_back(word);
    }
    return out;
}

inline int FieldPolynomialFor(int w) {
    return w == 4 ? 0x13 : w == 6 ? 0x43 : w == 8 ? 0x12D : w == 10 ? 0x409 : 0x1069;
}

// Appends nroots Reed-Solomon check words over GF(2^w) to the data words.
inline std::vector<unsigned> AppendCheckWords(std::vector<unsigned> data, int w, int nroots) {
    const int n = static_cast<int>(data.size()) + nroots;
    void* codec = init_rs_int(w, FieldPolynomialFor(w), 1, 1, nroots, (1 << w) - 1 - n);
    if (codec == nullptr)
        throw std::runtime_error("no codec for these sizes");
    std::vector<unsigned> parity(nroots, 0);
    encode_rs_int(codec, data.data(), parity.data());
    free_rs_int(codec);
    data.insert(data.end(), parity.begin(), parity.end());
    return data;
}

// A square module matrix, row-major, y downwards, 1 = dark.
struct ModuleMatrix {
    int size = 0;
    std::vector<uint8_t> modules;
    uint8_t At(int x, int y) const { return modules[y * size + x]; }
    void Set(int x, int y, uint8_t v) { modules[y * size + x] = v; }
};

struct SymbolSpec {
    bool compact = false;
    int layers = 1;          // 1..11 full-range, 1..4 compact
    int declaredLayers = 0;  // 0: layers (a larger value writes a mode message that lies)
    bool readerInit = false; // the reader-initialisation bit of the data-codeword field
};

inline int OuterDistance(bool compact, int layer) {
    return compact ? 5 + 2 * layer : (layer <= 4 ? 7 + 2 * layer : 8 + 2 * layer);
}
inline bool OnReferenceLine(bool compact, int t) {
    return !compact && t % 16 == 0;
}

// Module positions (symbol frame, centre 0) in the order the data is stored from the
// innermost layer outward: per layer the sides top, right, bottom, left, each clockwise,
// the inner module of each pair before the outer one.
inline std::vector<std::pair<int, int>> DataPositions(bool compact, int layers) {
    std::vector<std::pair<int, int>> out;
    for (int layer = 1; layer <= layers; ++layer) {
        const int h = OuterDistance(compact, layer);
        for (int side = 0; side < 4; ++side) {
            for (int k = 0; k <= 2 * h - 2; ++k) {
                const int t = side < 2 ? -(h - 2) + k : (h - 2) - k;
                if (OnReferenceLine(compact, t))
                    continue;
                for (int r : {h - 1, h}) {
                    if (side == 0)
                        out.emplace_back(t, -r);
                    else if (side == 1)
                        out.emplace_back(r, t);
                    else if (side == 2)
                        out.emplace_back(t, r);
                    else
                        out.emplace_back(-r, t);
                }
            }
        }
    }
    return out;
}

inline void DrawFinder(ModuleMatrix& m, bool compact, int h) {
    auto set = [&](int x, int y, uint8_t v) { m.Set(x + h, y + h, v); };
    if (!compact) { // reference grid: dark where the coordinate along the line is even
        for (int line = 0; line <= h; line += 16)
            for (int t = -h; t <= h; ++t)
                for (int sign : {-1, 1}) {
                    set(sign * line, t, (t % 2 == 0) ? 1 : 0);
                    set(t, sign * line, (t % 2 == 0) ? 1 : 0);
                }
    }
    const int rings = compact ? 4 : 6;
    for (int y = -rings - 1; y <= rings + 1; ++y)
        for (int x = -rings - 1; x <= rings + 1; ++x)
            set(x, y, std::max(std::abs(x), std::abs(y)) % 2 == 0 ? 1 : 0);
    const int r = rings + 1; // orientation marks on the mode-message ring
    set(-r, -r, 1), set(-r + 1, -r, 1), set(-r, -r + 1, 1); // top left: 4 dark with the bullseye
    set(r, -r, 1), set(r, -r + 1, 1);                       // top right: 3
    set(r, r - 1, 1);                                       // bottom right: 2
}

inline void DrawModeMessage(ModuleMatrix& m, bool compact, int h, int layers, int dataWords) {
    std::vector<unsigned> nibbles;
    if (compact) {
        const unsigned v = ((layers - 1) << 6) | (dataWords - 1);
        nibbles = {v >> 4 & 15, v & 15};
        nibbles = AppendCheckWords(nibbles, 4, 5);
    } else {
        const unsigned v = ((layers - 1) << 11) | (dataWords - 1);
        nibbles = {v >> 12 & 15, v >> 8 & 15, v >> 4 & 15, v & 15};
        nibbles = AppendCheckWords(nibbles, 4, 6);
    }
    std::vector<uint8_t> bits;
    for (unsigned nib : nibbles)
        for (int b = 3; b >= 0; --b)
            bits.push_back(static_cast<uint8_t>(nib >> b & 1u));
    const int r = compact ? 5 : 7;
    const int half = compact ? 3 : 5;
    size_t i = 0;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k <= 2 * half; ++k) {
            const int t = side < 2 ? -half + k : half - k;
            if (!compact && t == 0)
                continue;
            const int x = side == 0 ? t : side == 1 ? r : side == 2 ? t : -r;
            const int y = side == 0 ? -r : side == 1 ? t : side == 2 ? r : t;
            m.Set(x + h, y + h, bits[i++]);
        }
}

// Draws a symbol carrying the data bits. Throws when they do not fit.
inline ModuleMatrix DrawAztec(const BitStream& data, SymbolSpec shape) {
    const int w = shape.layers <= 2 ? 6 : shape.layers <= 8 ? 8 : 10;
    const auto positions = DataPositions(shape.compact, shape.layers);
    const int capacity = static_cast<int>(positions.size());
    const int total = capacity / w;
    std::vector<unsigned> words = StuffIntoCodewords(data.bits, w);
    const int dataWords = static_cast<int>(words.size());
    if (dataWords + 2 > total)
        throw std::runtime_error("data do not fit the symbol");
    words = AppendCheckWords(words, w, total - dataWords);

    std::vector<uint8_t> reading(capacity - total * w, 0); // unused bits come first
    for (unsigned word : words)
        for (int b = w - 1; b >= 0; --b)
            reading.push_back(static_cast<uint8_t>(word >> b & 1u));

    const int h = OuterDistance(shape.compact, shape.layers);
    ModuleMatrix m{2 * h + 1, std::vector<uint8_t>((2 * h + 1) * (2 * h + 1), 0)};
    DrawFinder(m, shape.compact, h);
    const int readerInitBit = shape.readerInit ? (shape.compact ? 0x20 : 0x400) : 0;
    DrawModeMessage(m, shape.compact, h, shape.declaredLayers ? shape.declaredLayers : shape.layers,
                    ((dataWords - 1) | readerInitBit) + 1);
    for (int k = 0; k < capacity; ++k) // the stored order is the reading order reversed
        m.Set(positions[k].first + h, positions[k].second + h, reading[capacity - 1 - k]);
    return m;
}

// The module matrix of an SVG written with "-margin 0 -size 1x1" (one unit per module).
inline ModuleMatrix ReadModuleSvg(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::smatch box;
    if (!std::regex_search(text, box, std::regex(R"(viewBox="0 0 (\d+) (\d+)\")")))
        throw std::runtime_error("no viewBox in " + path);
    ModuleMatrix m;
    m.size = std::stoi(box[1]);
    m.modules.assign(m.size * m.size, 0);
    const std::regex cell(R"(M(\d+),(\d+)h1v1h-1z)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), cell);
         it != std::sregex_iterator(); ++it)
        m.Set(std::stoi((*it)[1]), std::stoi((*it)[2]), 1);
    return m;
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
