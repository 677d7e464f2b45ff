// SPDX-License-Identifier: Apache-2.0
// Reading a sampled symbol: orientation marks and mode message, the data layers through the
// shared traversal, correction and character decoding.
#include <algorithm>
#include <array>
#include <cstdio>

#include "aztec.h"

namespace aztec {
namespace {

// The twelve orientation-mark modules of a ring with their values.
std::vector<std::pair<Point, int>> OrientationMarks(bool compact) {
    std::vector<std::pair<Point, int>> out;
    const int r = compact ? 5 : 7;
    const Shape shape{compact, compact ? 1 : 1};
    for (int sy : {-1, 1})
        for (int sx : {-1, 1})
            for (Point p :
                 {Point{sx * r, sy * r}, Point{sx * (r - 1), sy * r}, Point{sx * r, sy * (r - 1)}})
                out.emplace_back(p, FixedModule(shape, p));
    return out;
}

// Mismatching marks in an orientation; -1 when a mark lies outside what was sampled.
int MarkMismatches(const ModuleSampler& sample, Orientation o, bool compact) {
    int mismatches = 0;
    for (auto [p, expected] : OrientationMarks(compact)) {
        const int v = sample(o.Apply(p));
        if (v < 0)
            return -1;
        mismatches += v != expected ? 1 : 0;
    }
    return mismatches;
}

// The reader-initialisation flag (ISO/IEC 24778, 9) is the top bit of the codeword-count
// field: a count that, with the bit, exceeds what the layers hold. Cleared only then, so
// that no readable count is ever changed.
bool TakeReaderInitialisation(ModeMessage& message, int codewords) {
    const int flag = message.shape.compact ? 0x20 : 0x400;
    const int field = message.dataCodewords - 1;
    if (message.dataCodewords < codewords || (field & flag) == 0)
        return false;
    const int count = (field & ~flag) + 1;
    if (count >= codewords)
        return false;
    message.dataCodewords = count;
    return true;
}

// Bit stuffing never lets a data codeword be all zeros or all ones (7.3.1.2).
bool StuffingHolds(std::span<const unsigned> codewords, int d, int w) {
    const unsigned ones = (1u << w) - 1;
    for (int i = 0; i < d; ++i)
        if (codewords[static_cast<size_t>(i)] == 0 || codewords[static_cast<size_t>(i)] == ones)
            return false;
    return true;
}

Error ReadLayers(const ModuleSampler& sample, SymbolReading& r, Reading reading) {
    const Shape shape = r.mode.shape;
    const int w = CodewordSize(shape);
    const int total = CodewordCount(shape);
    if (w == 0)
        return Error::Layers;
    const bool readerInit = TakeReaderInitialisation(r.mode, total);
    const int d = r.mode.dataCodewords;
    if (d < 1 || d >= total)
        return Error::Layers;
    const auto& positions = DataModulePositions(shape);
    const size_t pad = positions.size() % static_cast<size_t>(w);
    std::vector<unsigned> codewords(static_cast<size_t>(total), 0);
    for (size_t k = 0; k + pad < positions.size(); ++k) {
        const int v = sample(r.orientation.Apply(positions[k + pad]));
        if (v < 0)
            return Error::Layers;
        auto& word = codewords[k / static_cast<size_t>(w)];
        word = (word << 1) | (v ? 1u : 0u);
    }
    r.corrected = CorrectCodewords(codewords, d, w);
    if (r.corrected < 0)
        return Error::Codewords;
    if (!StuffingHolds(codewords, d, w))
        return Error::StuffedWord;
    const Error e = DecodeCodewords(codewords, d, w, reading, r.data);
    r.data.facts.ReaderProgramming = readerInit;
    return e;
}

} // namespace

SymbolReading ReadModeRing(const ModuleSampler& sample, bool compact) {
    SymbolReading r;
    // Orientations by how well their marks match; more than two wrong marks is no match.
    std::vector<std::pair<int, Orientation>> tries;
    for (bool mirrored : {false, true})
        for (int turns = 0; turns < 4; ++turns) {
            const Orientation o{turns, mirrored};
            const int mismatches = MarkMismatches(sample, o, compact);
            if (mismatches >= 0 && mismatches <= 2)
                tries.emplace_back(mismatches, o);
        }
    std::stable_sort(tries.begin(), tries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    r.error = tries.empty() ? Error::Orientation : Error::ModeMessage;
    const auto ring = ModeMessagePositions(compact);
    for (const auto& [mismatches, o] : tries) {
        std::vector<uint8_t> bits;
        for (Point p : ring)
            bits.push_back(sample(o.Apply(p)) > 0 ? 1 : 0);
        if (const auto message = DecodeModeMessage(bits, compact, compact)) {
            r.error = Error::None;
            r.mode = *message;
            r.orientation = o;
            return r;
        }
    }
    return r;
}

SymbolReading ReadSymbol(const ModuleSampler& sample, bool compact, Reading reading) {
    SymbolReading r = ReadModeRing(sample, compact);
    if (r.error != Error::None)
        return r;
    if (IsRune(r.mode.shape)) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03d", r.mode.dataCodewords & 0xFF);
        r.data.bytes = digits;
        r.data.facts.Identifier = "]zC"; // ISO/IEC 24778, symbology identifier of a rune
        return r;
    }
    r.error = ReadLayers(sample, r, reading);
    if (r.error != Error::None)
        r.data = DecodedData{};
    return r;
}

SymbolReading ReadMatrix(const ModuleMatrix& matrix, Reading reading) {
    SymbolReading r;
    r.error = Error::Layers;
    if (matrix.size < SymbolSize({true, 0}) || matrix.size % 2 == 0 ||
        matrix.modules.size() != static_cast<size_t>(matrix.size) * matrix.size)
        return r;
    const int c = matrix.size / 2;
    const ModuleSampler sample = [&](Point p) -> int {
        if (std::max(std::abs(p.x), std::abs(p.y)) > c)
            return -1;
        return matrix.At(c + p.x, c + p.y);
    };
    // A full-range bullseye has a dark ring at distance 6; a compact symbol has data there.
    int darkAt6 = 0;
    for (int t = -6; t <= 6 && c >= 6; ++t)
        darkAt6 += sample({t, -6}) + sample({t, 6}) + sample({-6, t}) + sample({6, t});
    const bool compactFirst = darkAt6 < 40;
    for (bool compact : {compactFirst, !compactFirst}) {
        SymbolReading attempt = ReadSymbol(sample, compact, reading);
        if (attempt.error == Error::None && SymbolSize(attempt.mode.shape) != matrix.size) {
            attempt.error = Error::Layers;
            attempt.data = DecodedData{};
        }
        if (attempt.error == Error::None)
            return attempt;
        if (compact == compactFirst)
            r = attempt;
    }
    return r;
}

} // namespace aztec
