// SPDX-License-Identifier: Apache-2.0
// The smallest encodation: the fewest data codewords for a message over every encodation
// scheme of ISO/IEC 16022, 5.2 (ASCII with digit pairs and upper shift, C40, TEXT, X12,
// EDIFACT, Base256), found as a shortest path. The states are (position, scheme) at the
// points where a scheme's codewords close: C40, TEXT and X12 after whole triples, EDIFACT
// after whole groups of four. Every edge costs whole codewords, so the path's length is the
// exact count, and it is never worse than the standard's look-ahead (Annex P), which picks
// one of these paths.
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "encode_schemes.h"

namespace ecc200 {
namespace {

enum Scheme { kAscii, kC40, kText, kX12, kEdifact, kSchemeCount };

constexpr int kInfinite = std::numeric_limits<int>::max() / 4;
constexpr uint8_t kFnc1 = 232;
constexpr uint8_t kUnlatch = 254;
constexpr uint8_t kUpperShift = 235;
constexpr int kEdifactUnlatch = 31;
constexpr std::array<uint8_t, kSchemeCount> kLatch{0, 230, 239, 238, 240};

enum class Edge {
    None,
    AsciiPair,
    AsciiOne,
    Latch,
    Triples,
    Unlatch,
    PairExit,
    EdifactExit,
    Base256Run
};

struct Step {
    Edge edge = Edge::None;
    int from = 0; // position the edge starts at
    int scheme = kAscii;
};

bool IsDigit(int s) {
    return s >= '0' && s <= '9';
}

int AsciiCost(int s) {
    return s >= 128 && s != kFnc1Symbol ? 2 : 1;
}

// C40 or TEXT values of one symbol; FNC1 is shift 2, value 27 (ISO/IEC 16022, 5.2.5.2).
void AppendValues(std::vector<int>& values, int s, bool text) {
    if (s == kFnc1Symbol) {
        values.push_back(1);
        values.push_back(27);
    } else {
        AppendC40TextValues(values, static_cast<uint8_t>(s), text);
    }
}

int EdifactValue(int s) {
    if (s >= 64 && s <= 94)
        return s - 64;
    return s >= 32 && s <= 63 ? s : -1;
}

struct Planner {
    std::span<const int> symbols;
    int start = 0; // codewords of the prefix
    int n = 0;
    std::vector<std::array<int, kSchemeCount>> cost;
    std::vector<std::array<Step, kSchemeCount>> step;

    void Relax(int to, int scheme, int value, Edge edge, int from, int fromScheme) {
        auto& c = cost[static_cast<size_t>(to)][static_cast<size_t>(scheme)];
        if (value < c) {
            c = value;
            step[static_cast<size_t>(to)][static_cast<size_t>(scheme)] = {edge, from, fromScheme};
        }
    }

    // Symbols i.. up to the first point where the values close a triple (end = that point)
    // and the first point where they leave a pair (pairEnd); -1 where there is none.
    void C40Spans(int i, bool text, int& end, int& endValues, int& pairEnd, int& pairValues) const {
        std::vector<int> values;
        end = pairEnd = -1;
        for (int j = i; j < n && end < 0; ++j) {
            AppendValues(values, symbols[static_cast<size_t>(j)], text);
            const int count = static_cast<int>(values.size());
            if (count % 3 == 0)
                end = j + 1, endValues = count;
            else if (count % 3 == 2 && pairEnd < 0)
                pairEnd = j + 1, pairValues = count;
        }
    }

    void FromAscii(int i) {
        const int c = cost[static_cast<size_t>(i)][kAscii];
        const int s = symbols[static_cast<size_t>(i)];
        if (i + 1 < n && IsDigit(s) && IsDigit(symbols[static_cast<size_t>(i + 1)]))
            Relax(i + 2, kAscii, c + 1, Edge::AsciiPair, i, kAscii);
        Relax(i + 1, kAscii, c + AsciiCost(s), Edge::AsciiOne, i, kAscii);
        // Base256: latch, length field of one or two codewords, then the bytes; FNC1 ends it.
        for (int j = i; j < n && j - i < kMaxDataCodewords; ++j) {
            if (symbols[static_cast<size_t>(j)] == kFnc1Symbol)
                break;
            const int length = j - i + 1;
            Relax(j + 1, kAscii, c + 1 + (length <= 249 ? 1 : 2) + length, Edge::Base256Run, i,
                  kAscii);
        }
    }

    void FromC40Family(int i, int scheme) {
        const int c = cost[static_cast<size_t>(i)][static_cast<size_t>(scheme)];
        if (scheme == kX12) {
            bool fits = i + 3 <= n;
            for (int j = i; fits && j < i + 3; ++j) {
                const int s = symbols[static_cast<size_t>(j)];
                fits = s < 256 && X12Value(static_cast<uint8_t>(s)) >= 0;
            }
            if (fits)
                Relax(i + 3, kX12, c + 2, Edge::Triples, i, kX12);
            return;
        }
        int end = -1, endValues = 0, pairEnd = -1, pairValues = 0;
        C40Spans(i, scheme == kText, end, endValues, pairEnd, pairValues);
        if (end > 0)
            Relax(end, scheme, c + endValues / 3 * 2, Edge::Triples, i, scheme);
        // A pair closed with a shift-1 value, then the unlatch.
        if (pairEnd > 0)
            Relax(pairEnd, kAscii, c + (pairValues + 1) / 3 * 2 + 1, Edge::PairExit, i, scheme);
    }

    void FromEdifact(int i) {
        const int c = cost[static_cast<size_t>(i)][kEdifact];
        // Up to three values and the unlatch value close the scheme: ceil(6 (k + 1) / 8).
        for (int k = 1; k <= 3 && i + k <= n; ++k) {
            if (k > 0 && EdifactValue(symbols[static_cast<size_t>(i + k - 1)]) < 0)
                break;
            Relax(i + k, kAscii, c + (6 * (k + 1) + 7) / 8, Edge::EdifactExit, i, kEdifact);
            if (k == 3 && i + 4 <= n && EdifactValue(symbols[static_cast<size_t>(i + 3)]) >= 0)
                Relax(i + 4, kEdifact, c + 3, Edge::Triples, i, kEdifact);
        }
    }

    void Run() {
        cost.assign(static_cast<size_t>(n) + 1, {});
        step.assign(static_cast<size_t>(n) + 1, {});
        for (auto& c : cost)
            c.fill(kInfinite);
        cost[0][kAscii] = start;
        for (int i = 0; i <= n; ++i) {
            // Unlatches and latches at the same position first: both orders reach a fixpoint
            // since a latch followed by an unlatch only costs more.
            for (int scheme = kC40; scheme < kSchemeCount; ++scheme)
                Relax(i, kAscii, cost[static_cast<size_t>(i)][static_cast<size_t>(scheme)] + 1,
                      scheme == kEdifact ? Edge::EdifactExit : Edge::Unlatch, i, scheme);
            for (int scheme = kC40; scheme < kSchemeCount; ++scheme)
                Relax(i, scheme, cost[static_cast<size_t>(i)][kAscii] + 1, Edge::Latch, i, kAscii);
            if (i == n)
                break;
            FromAscii(i);
            FromC40Family(i, kC40);
            FromC40Family(i, kText);
            FromC40Family(i, kX12);
            FromEdifact(i);
        }
    }
};

// How the data ends in a symbol of a given capacity.
enum class Ending { Plain, ImpliedUnlatch, AsciiTail, PairNoUnlatch };

struct Finish {
    int total = kInfinite;
    int scheme = kAscii;
    int from = 0; // position of the state the ending starts from
    Ending ending = Ending::Plain;
};

// ISO/IEC 16022, 5.2.5.2 and 5.2.8.2: a scheme whose codewords fill the symbol needs no
// unlatch; EDIFACT returns to ASCII by itself with one or two codewords left, so one or two
// last characters may follow in ASCII; C40 and TEXT end a last pair without unlatch when it
// fills the symbol.
Finish BestFinish(const Planner& p, int capacity) {
    Finish best;
    const auto consider = [&](int total, int scheme, int from, Ending ending) {
        if (total <= capacity && total < best.total)
            best = {total, scheme, from, ending};
    };
    const int n = p.n;
    const auto& atEnd = p.cost[static_cast<size_t>(n)];
    consider(atEnd[kAscii], kAscii, n, Ending::Plain);
    for (int scheme = kC40; scheme <= kX12; ++scheme) {
        if (atEnd[static_cast<size_t>(scheme)] == capacity)
            consider(capacity, scheme, n, Ending::ImpliedUnlatch);
    }
    if (capacity - atEnd[kEdifact] <= 2)
        consider(atEnd[kEdifact], kEdifact, n, Ending::ImpliedUnlatch);
    for (int from = std::max(0, n - 2); from < n; ++from) {
        int tail = 0;
        for (int j = from; j < n; ++j)
            tail += AsciiCost(p.symbols[static_cast<size_t>(j)]);
        const int c = p.cost[static_cast<size_t>(from)][kEdifact];
        if (c < kInfinite && capacity - c >= 1 && capacity - c <= 2)
            consider(c + tail, kEdifact, from, Ending::AsciiTail);
        // One codeword left and one character that takes one: ASCII without the unlatch.
        for (int scheme = kC40; scheme <= kX12 && from == n - 1 && tail == 1; ++scheme) {
            const int cs = p.cost[static_cast<size_t>(from)][static_cast<size_t>(scheme)];
            if (cs < kInfinite && capacity - cs == 1)
                consider(capacity, scheme, from, Ending::AsciiTail);
        }
        for (int scheme = kC40; scheme <= kText; ++scheme) {
            int end = -1, endValues = 0, pairEnd = -1, pairValues = 0;
            const int cs = p.cost[static_cast<size_t>(from)][static_cast<size_t>(scheme)];
            if (cs >= kInfinite)
                continue;
            p.C40Spans(from, scheme == kText, end, endValues, pairEnd, pairValues);
            if (pairEnd == n && cs + (pairValues + 1) / 3 * 2 == capacity)
                consider(capacity, scheme, from, Ending::PairNoUnlatch);
        }
    }
    return best;
}

struct Emitter {
    const Planner& p;
    CW_BUFFER& out;

    void Ascii(int from, int to) {
        for (int j = from; j < to; ++j) {
            const int s = p.symbols[static_cast<size_t>(j)];
            if (s == kFnc1Symbol) {
                out.Append(kFnc1);
            } else if (s >= 128) {
                out.Append(kUpperShift);
                out.Append(static_cast<uint8_t>(s - 127));
            } else {
                out.Append(static_cast<uint8_t>(s + 1));
            }
        }
    }
    void Triples(int from, int to, int scheme, bool padPair) {
        std::vector<int> values;
        for (int j = from; j < to; ++j) {
            const int s = p.symbols[static_cast<size_t>(j)];
            if (scheme == kX12)
                values.push_back(X12Value(static_cast<uint8_t>(s)));
            else
                AppendValues(values, s, scheme == kText);
        }
        if (padPair)
            values.push_back(0);
        AppendTriples(out, values, values.size());
    }
    void Edifact(int from, int to, bool unlatch) {
        std::vector<int> values;
        for (int j = from; j < to; ++j)
            values.push_back(EdifactValue(p.symbols[static_cast<size_t>(j)]));
        if (unlatch)
            values.push_back(kEdifactUnlatch);
        AppendEdifactValues(out, values);
    }
    void Base256(int from, int to) {
        const int length = to - from;
        std::vector<int> field;
        if (length <= 249) {
            field.push_back(length);
        } else {
            field.push_back(length / 250 + 249);
            field.push_back(length % 250);
        }
        for (int j = from; j < to; ++j)
            field.push_back(p.symbols[static_cast<size_t>(j)]);
        out.Append(231);
        // ISO/IEC 16022, Annex B.1: the 255-state randomising by the codeword's position.
        for (int value : field) {
            const int position = out.Length + 1;
            out.Append(static_cast<uint8_t>((value + (149 * position) % 255 + 1) % 256));
        }
    }
    void Edge(const Step& s, int to, int toScheme) {
        switch (s.edge) {
        case Edge::AsciiPair: {
            const int a = p.symbols[static_cast<size_t>(s.from)] - '0';
            const int b = p.symbols[static_cast<size_t>(s.from) + 1] - '0';
            out.Append(static_cast<uint8_t>(130 + 10 * a + b));
            break;
        }
        case Edge::AsciiOne:
            Ascii(s.from, to);
            break;
        case Edge::Latch:
            out.Append(kLatch[static_cast<size_t>(toScheme)]);
            break;
        case Edge::Triples:
            if (s.scheme == kEdifact)
                Edifact(s.from, to, false);
            else
                Triples(s.from, to, s.scheme, false);
            break;
        case Edge::Unlatch:
            out.Append(kUnlatch);
            break;
        case Edge::PairExit:
            Triples(s.from, to, s.scheme, true);
            out.Append(kUnlatch);
            break;
        case Edge::EdifactExit:
            Edifact(s.from, to, true);
            break;
        case Edge::Base256Run:
            Base256(s.from, to);
            break;
        case Edge::None:
            break;
        }
    }
};

} // namespace

std::vector<uint8_t> EciCodewords(int eci) {
    // ISO/IEC 16022, 5.2.4.4: 0..126 in one codeword, up to 16382 in two, up to 999999 in
    // three.
    if (eci < 0 || eci > kLargestEci)
        return {};
    if (eci <= 126)
        return {241, static_cast<uint8_t>(eci + 1)};
    if (eci <= 16382) {
        const int v = eci - 127;
        return {241, static_cast<uint8_t>(v / 254 + 128), static_cast<uint8_t>(v % 254 + 1)};
    }
    const int v = eci - 16383;
    return {241, static_cast<uint8_t>(v / 64516 + 192), static_cast<uint8_t>((v / 254) % 254 + 1),
            static_cast<uint8_t>(v % 254 + 1)};
}

std::optional<CW_BUFFER> EncodeSmallest(std::span<const int> symbols,
                                        std::span<const uint8_t> prefix, int dataCapacity) {
    for (int s : symbols) {
        if (s < 0 || s > kFnc1Symbol)
            return std::nullopt;
    }
    Planner p;
    p.symbols = symbols;
    p.start = static_cast<int>(prefix.size());
    p.n = static_cast<int>(symbols.size());
    p.Run();
    const Finish finish = BestFinish(p, dataCapacity);
    if (finish.total >= kInfinite)
        return std::nullopt;
    // Walk the steps back from the finishing state, then emit them forwards.
    std::vector<std::pair<Step, std::pair<int, int>>> path;
    for (int at = finish.from, scheme = finish.scheme; !(at == 0 && scheme == kAscii);) {
        const Step s = p.step[static_cast<size_t>(at)][static_cast<size_t>(scheme)];
        if (s.edge == Edge::None)
            return std::nullopt;
        path.push_back({s, {at, scheme}});
        at = s.from;
        scheme = s.scheme;
    }
    CW_BUFFER out;
    out.Codewords.reserve(static_cast<size_t>(finish.total) + 2);
    for (uint8_t c : prefix)
        out.Append(c);
    Emitter e{p, out};
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        e.Edge(it->first, it->second.first, it->second.second);
    switch (finish.ending) {
    case Ending::Plain:
    case Ending::ImpliedUnlatch:
        break;
    case Ending::AsciiTail:
        e.Ascii(finish.from, p.n);
        break;
    case Ending::PairNoUnlatch:
        e.Triples(finish.from, p.n, finish.scheme, true);
        break;
    }
    return out;
}

} // namespace ecc200
