// SPDX-License-Identifier: Apache-2.0
// High-level encoding (ISO/IEC 24778, 7.3.1): the shortest bit stream over the five
// character modes, found as a shortest path over encoding states. A state is the mode in
// force and, inside a binary-shift run, the run's length so far (1..31, or 32 for a run that
// needs the 11-bit length); latches, one-character shifts, Punct pairs and binary runs are
// its edges, each costing the bits it writes.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <string>

#include "aztec.h"
#include "encode_stream.h"

namespace aztec {
namespace {

enum ModeIndex : int { U = 0, L = 1, M = 2, P = 3, D = 4, kModes = 5 };
constexpr int kLongRun = 32;       // run-length state of a run past 31 bytes
constexpr int kRunStates = 33;     // 0 (no run), 1..31, 32
constexpr int kMaxRun = 31 + 2047; // the 11-bit length counts from 31
constexpr int kShiftPunct = 0, kBinaryShift = 31, kUpperShiftLower = 28, kUpperShiftDigit = 15;
constexpr int kGroupSeparator = 29;

int Bits(int mode) {
    return mode == D ? 4 : 5;
}

// The value of a byte in a mode's table (Table 3 of the standard), -1 when it has none.
int CodeIn(int mode, int c) {
    switch (mode) {
    case U:
        return c == ' ' ? 1 : (c >= 'A' && c <= 'Z') ? c - 63 : -1;
    case L:
        return c == ' ' ? 1 : (c >= 'a' && c <= 'z') ? c - 95 : -1;
    case M: {
        if (c == ' ')
            return 1;
        if (c >= 1 && c <= 13)
            return c + 1;
        if (c >= 27 && c <= 31)
            return c - 12;
        static constexpr int kHigh[] = {64, 92, 94, 95, 96, 124, 126, 127};
        for (int i = 0; i < 8; ++i)
            if (kHigh[i] == c)
                return 20 + i;
        return -1;
    }
    case P: {
        if (c == '\r')
            return 1;
        if (c >= 33 && c <= 47)
            return c - 27;
        if (c >= 58 && c <= 63)
            return c - 37;
        static constexpr int kHigh[] = {91, 93, 123, 125};
        for (int i = 0; i < 4; ++i)
            if (kHigh[i] == c)
                return 27 + i;
        return -1;
    }
    default:
        return c == ' ' ? 1 : (c >= '0' && c <= '9') ? c - 46 : c == ',' ? 12 : c == '.' ? 13 : -1;
    }
}

// The Punct pairs CR LF, ". ", ", " and ": " (values 2..5).
int PairCode(int a, int b) {
    if (a == '\r' && b == '\n')
        return 2;
    if (b != ' ')
        return -1;
    return a == '.' ? 3 : a == ',' ? 4 : a == ':' ? 5 : -1;
}

// Single latch words: the target mode and the word in the source mode's table.
struct Latch {
    int from, to, word;
};
constexpr Latch kLatches[] = {{U, L, 28}, {U, M, 29}, {U, D, 30}, {L, M, 29}, {L, D, 30},
                              {M, L, 28}, {M, U, 29}, {M, P, 30}, {P, U, 31}, {D, U, 14}};

enum class Step : uint8_t { None, Latch, Char, ShiftChar, RunByte };

// Among streams of equal length, the one with fewer words of all zeros or all ones: such
// words make bit stuffing (7.3.1.2) add bits, so they cost a fraction of a bit here.
constexpr long long kBitCost = 1 << 10;

long long UniformWords(std::initializer_list<std::pair<int, int>> words) {
    long long n = 0;
    for (auto [value, bits] : words)
        n += (value == 0 || value == (1 << bits) - 1) ? 1 : 0;
    return n;
}

struct Node {
    long long cost = LLONG_MAX;
    int prev = -1;
    Step step = Step::None;
    int8_t width = 0;      // input bytes consumed
    int16_t words[3] = {}; // the words written, each with its width in bits
    int8_t wordBits[3] = {};
    int8_t wordCount = 0;
};

class Graph {
  public:
    explicit Graph(size_t length) : nodes_((length + 1) * kModes * kRunStates) {}
    static int Id(size_t i, int mode, int run) {
        return static_cast<int>((i * kModes + mode) * kRunStates + run);
    }
    Node& At(int id) { return nodes_[static_cast<size_t>(id)]; }
    // Relaxes the edge from -> to with the words it writes.
    void Relax(int from, int to, int cost, Step step, int width,
               std::initializer_list<std::pair<int, int>> words) {
        const Node& f = At(from);
        if (f.cost == LLONG_MAX)
            return;
        const long long total = f.cost + cost * kBitCost + UniformWords(words);
        if (total >= At(to).cost)
            return;
        Node& t = At(to);
        t.cost = total;
        t.prev = from;
        t.step = step;
        t.width = static_cast<int8_t>(width);
        t.wordCount = 0;
        for (auto [value, bits] : words) {
            t.words[t.wordCount] = static_cast<int16_t>(value);
            t.wordBits[t.wordCount++] = static_cast<int8_t>(bits);
        }
    }

  private:
    std::vector<Node> nodes_;
};

// Runs end where the next character starts; latches chain (the closure over five modes).
void SettlePosition(Graph& g, size_t i) {
    for (int m = 0; m < kModes; ++m)
        for (int run = 1; run < kRunStates; ++run)
            g.Relax(Graph::Id(i, m, run), Graph::Id(i, m, 0), 0, Step::None, 0, {});
    for (int round = 0; round < kModes - 1; ++round)
        for (const Latch& l : kLatches)
            g.Relax(Graph::Id(i, l.from, 0), Graph::Id(i, l.to, 0), Bits(l.from), Step::Latch, 0,
                    {{l.word, Bits(l.from)}});
}

void CharacterEdges(Graph& g, std::span<const uint8_t> data, size_t i, bool gs1) {
    const int c = data[i];
    const int pair = i + 1 < data.size() ? PairCode(c, data[i + 1]) : -1;
    for (int m = 0; m < kModes; ++m) {
        const int from = Graph::Id(i, m, 0);
        if (gs1 && c == kGroupSeparator) { // FNC1 as FLG(0): in Punct, or through P/S
            if (m == P)
                g.Relax(from, Graph::Id(i + 1, m, 0), 8, Step::Char, 1, {{0, 5}, {0, 3}});
            else
                g.Relax(from, Graph::Id(i + 1, m, 0), Bits(m) + 8, Step::ShiftChar, 1,
                        {{kShiftPunct, Bits(m)}, {0, 5}, {0, 3}});
            continue;
        }
        if (const int code = CodeIn(m, c); code >= 0)
            g.Relax(from, Graph::Id(i + 1, m, 0), Bits(m), Step::Char, 1, {{code, Bits(m)}});
        if (m != P) { // P/S exists in every other mode
            if (const int code = CodeIn(P, c); code >= 0)
                g.Relax(from, Graph::Id(i + 1, m, 0), Bits(m) + 5, Step::ShiftChar, 1,
                        {{kShiftPunct, Bits(m)}, {code, 5}});
            if (pair >= 0)
                g.Relax(from, Graph::Id(i + 2, m, 0), Bits(m) + 5, Step::ShiftChar, 2,
                        {{kShiftPunct, Bits(m)}, {pair, 5}});
        } else if (pair >= 0) {
            g.Relax(from, Graph::Id(i + 2, m, 0), 5, Step::Char, 2, {{pair, 5}});
        }
        if (m == L || m == D) { // U/S
            if (const int code = CodeIn(U, c); code >= 0)
                g.Relax(from, Graph::Id(i + 1, m, 0), Bits(m) + 5, Step::ShiftChar, 1,
                        {{m == L ? kUpperShiftLower : kUpperShiftDigit, Bits(m)}, {code, 5}});
        }
        if (m == U || m == L || m == M) // B/S opens a run: its word, a 5-bit length, the byte
            g.Relax(from, Graph::Id(i + 1, m, 1), 18, Step::RunByte, 1, {});
        for (int run = 1; run < kRunStates; ++run) {
            const int extra = run == 31 ? 11 : 0; // the run now needs the 11-bit length
            g.Relax(Graph::Id(i, m, run), Graph::Id(i + 1, m, std::min(run + 1, kLongRun)),
                    8 + extra, Step::RunByte, 1, {});
        }
    }
}

struct BitWriter {
    std::vector<uint8_t> bits;
    void Put(unsigned value, int width) {
        for (int b = width - 1; b >= 0; --b)
            bits.push_back(static_cast<uint8_t>((value >> b) & 1u));
    }
};

// Writes B/S, the length and the bytes; runs past the longest length are split.
void PutRun(BitWriter& out, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const size_t n = std::min(bytes.size(), static_cast<size_t>(kMaxRun));
        out.Put(kBinaryShift, 5);
        if (n <= 31) {
            out.Put(static_cast<unsigned>(n), 5);
        } else {
            out.Put(0, 5);
            out.Put(static_cast<unsigned>(n - 31), 11);
        }
        for (size_t k = 0; k < n; ++k)
            out.Put(bytes[k], 8);
        bytes = bytes.subspan(n);
    }
}

// FLG(n) with the ECI designator's n digits, through P/S from Upper (7.3.1.4, 10.2).
void PutEci(BitWriter& out, int eci) {
    const std::string digits = std::to_string(eci);
    out.Put(kShiftPunct, 5);
    out.Put(0, 5);
    out.Put(static_cast<unsigned>(digits.size()), 3);
    for (char d : digits)
        out.Put(static_cast<unsigned>(d - '0' + 2), 4);
}

} // namespace

EncodedStream EncodeStream(std::span<const uint8_t> data, int eci, bool gs1) {
    BitWriter out;
    if (gs1) { // FNC1 in first position: P/S FLG(0)
        out.Put(kShiftPunct, 5);
        out.Put(0, 5);
        out.Put(0, 3);
    }
    if (eci >= 0)
        PutEci(out, eci);
    const size_t n = data.size();
    Graph g(n + 1); // one spare position for a pair edge from the last byte
    g.At(Graph::Id(0, U, 0)).cost = 0;
    for (size_t i = 0; i < n; ++i) {
        SettlePosition(g, i);
        CharacterEdges(g, data, i, gs1);
    }
    int best = Graph::Id(n, U, 0);
    for (int m = 0; m < kModes; ++m)
        for (int run = 0; run < kRunStates; ++run)
            if (g.At(Graph::Id(n, m, run)).cost < g.At(best).cost)
                best = Graph::Id(n, m, run);
    std::vector<int> path;
    for (int id = best; id >= 0 && g.At(id).prev >= 0; id = g.At(id).prev)
        path.push_back(id);
    std::reverse(path.begin(), path.end());

    size_t at = 0;
    std::vector<uint8_t> run;
    for (int id : path) {
        const Node& node = g.At(id);
        if (node.step == Step::RunByte) {
            // A node of run length 1 opens a new run.
            if (id % kRunStates == 1 && !run.empty()) {
                PutRun(out, run);
                run.clear();
            }
            run.push_back(data[at]);
        } else if (!run.empty()) {
            PutRun(out, run);
            run.clear();
        }
        for (int k = 0; k < node.wordCount; ++k)
            out.Put(static_cast<unsigned>(node.words[k]), node.wordBits[k]);
        at += static_cast<size_t>(node.width);
    }
    PutRun(out, run);
    return {std::move(out.bits), (best / kRunStates) % kModes};
}

void AvoidLongFill(std::vector<uint8_t>& bits, int finalMode, int w) {
    const size_t used = StuffCodewords(bits, w).size() * static_cast<size_t>(w);
    // Bits of the stream including stuffed ones; the rest of the last codeword is fill.
    size_t stuffed = 0;
    for (unsigned word : StuffCodewords(bits, w))
        stuffed += (word >> 1 == 0 || word >> 1 == (1u << (w - 1)) - 1) ? 1 : 0;
    const size_t fill = used - bits.size() - stuffed;
    if (fill < 10 || (finalMode != U && finalMode != L && finalMode != M))
        return;
    // D/L (Upper, Lower) or P/L (Mixed): the fill then reads as U/S or U/L.
    for (int b = 4; b >= 0; --b)
        bits.push_back(static_cast<uint8_t>((30 >> b) & 1));
}

std::vector<uint8_t> EncodeBits(std::span<const uint8_t> data, int eci, bool gs1) {
    return EncodeStream(data, eci, gs1).bits;
}

} // namespace aztec
