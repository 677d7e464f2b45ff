// SPDX-License-Identifier: Apache-2.0
// The data layers: each layer's outer boundary is estimated on the four sides, then its
// modules are sampled side by side between the reference lines into the bit buffer.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "aztec_geometry.h"
#include "symbol_geometry.h"

namespace brisol {
namespace {

using lisomat::C_POINTd;
using lisomat::F_LINE;

struct DiscCount {
    int total = 0, dark = 0, marked = 0;
    C_POINTd centroid{};
};

// Dark and border-marked pixels of the disc around p; nothing counted outside the picture.
DiscCount CountDisc(const lisomat::IMG& img, C_POINTd p, double radius) {
    DiscCount c;
    if (!InsidePicture(img, p))
        return c;
    lisomat::ReturnCountBlackPointsBr(img, p, radius, &c.total, &c.dark, &c.marked, &c.centroid);
    return c;
}

bool StraddlesEdge(const DiscCount& c, double markedNeeded) {
    return c.dark > 0.3 * c.total && c.dark < 0.7 * c.total && c.marked > markedNeeded;
}

struct EdgeFound {
    C_POINTd centroid{};
    int offset = 0;
};

// Looks for an edge near a nominal point: probes at offsets 0, +1, -1, +2, -2, ... pixels
// (nearest first, up to `limit` and `steps` each way) and takes the first disc that is
// partly dark and holds enough border-marked pixels; the boundary point is the centroid
// of those pixels. Nearest first keeps the search on the edge it was aimed at: the next
// module edge along the centre column lies one module away either side.
template <typename ProbeAt>
std::optional<EdgeFound> SearchEdge(const lisomat::IMG& img, double radius, double markedNeeded,
                                    double limit, int steps, ProbeAt probeAt) {
    for (int t = 0; t <= steps && t <= limit; ++t)
        for (int offset : {t, -t}) {
            if (t == 0 && offset < 0)
                continue;
            const DiscCount c = CountDisc(img, probeAt(offset), radius);
            if (StraddlesEdge(c, markedNeeded))
                return EdgeFound{c.centroid, offset};
        }
    return std::nullopt;
}

// Outer boundary point of side j for a layer: searched around the nominal point two
// module widths out; the width estimate follows the edge found.
C_POINTd FindBoundaryPoint(const AZTEC_CONTEXT& context, SymbolGeometry& g, int j, bool search) {
    SideGeometry& s = g.side[j];
    const C_POINTd away = g.side[(j + 2) % 4].X;
    const F_LINE& line = g.CentreLine(j);
    const C_POINTd nominal = lisomat::FindPointContinue(s.X, away, line, s.W);
    if (!search)
        return nominal;
    const auto edge =
        SearchEdge(context.image, s.ms / 2, 0.375 * s.W, s.W / 3, 20, [&](int offset) {
            return lisomat::FindPointContinue(s.X, away, line, s.W + offset);
        });
    const bool measuredBase = s.xOnEdge;
    s.xOnEdge = edge.has_value();
    if (!edge)
        return nominal;
    // From a boundary point found the same way the distance is the width itself; from the
    // mode-message ring's fitted line the offset corrects the estimate.
    s.W = measuredBase ? Distance(s.X, edge->centroid) : s.W + edge->offset;
    return edge->centroid;
}

// Places the reference line at distance 16 on every side (full-range, before layer 5).
bool AddReferenceLines(const AZTEC_CONTEXT& context, SymbolGeometry& g) {
    std::array<C_POINTd, 4> P;
    for (int j = 0; j < 4; ++j) {
        const auto p = Cross(g.CentreLine(j), g.side[j].S);
        if (!p)
            return false;
        P[j] = *p;
    }
    for (int j = 0; j < 4; ++j) {
        SideGeometry& s = g.side[j];
        const F_LINE& line = g.CentreLine(j);
        const C_POINTd away = P[(j + 2) % 4];
        // The reference line runs parallel to the outer line of layer 4: an angle sweep
        // along it cannot tell rotations apart that stay within the line's width.
        const F_LINE direction = s.S;
        const C_POINTd outerFirst =
            lisomat::FindPointContinue(P[j], away, line, lisomat::round(s.ms));
        const auto outerEdge =
            SearchEdge(context.image, s.ms / 2, 0.375 * s.ms, s.ms, 10, [&](int offset) {
                return lisomat::FindPointContinue(P[j], away, line, s.ms + offset);
            });
        const C_POINTd outer = outerEdge ? outerEdge->centroid : outerFirst;
        s.xOnEdge = outerEdge.has_value();
        const C_POINTd innerFirst =
            lisomat::FindPointContinue_(outer, away, line, lisomat::round(s.ms));
        const auto innerEdge =
            SearchEdge(context.image, s.ms / 2, 0.375 * s.ms, s.ms, 10, [&](int offset) {
                return lisomat::FindPointContinue_(innerFirst, away, line, offset);
            });
        const C_POINTd inner = innerEdge ? innerEdge->centroid : innerFirst;
        if (!IsUsable(direction) || !IsFinite(outer) || !IsFinite(inner))
            return false;
        s.R1 = s.S = lisomat::MakeParallelLine(direction, outer);
        s.R2 = lisomat::MakeParallelLine(direction, inner);
    }
    return UpdateCorners(g);
}

// A run of 2 x n modules between two cross lines, inner row first at each position.
struct Segment {
    const F_LINE* first;
    const F_LINE* second;
    int n;
};

std::vector<Segment> SideSegments(const SymbolGeometry& g, const std::array<F_LINE, 4>& outer,
                                  int j, int layer, bool compact) {
    const SideGeometry& u = g.side[(j + 3) % 4];
    const SideGeometry& next = g.side[(j + 1) % 4];
    const F_LINE& nextOuter = outer[(j + 1) % 4];
    if (compact)
        return {{&u.S, &nextOuter, 4 * layer + 9}};
    static constexpr int kFirstEdge[4] = {0, 2, 1, 3}; // V1, H1, V2, H2 by side
    static constexpr int kSecondEdge[4] = {1, 3, 0, 2};
    const F_LINE* edges[4] = {&g.V1, &g.V2, &g.H1, &g.H2};
    std::vector<Segment> out;
    if (layer >= 2 && layer <= 4)
        out.push_back({&u.S, &u.K, 2 * (layer - 1)});
    if (layer >= 6)
        out.push_back({&u.S, &u.R1, 2 * (layer - 5)});
    if (layer >= 5)
        out.push_back({&u.R2, &u.K, 8});
    out.push_back({&u.K, edges[kFirstEdge[j]], 7});
    out.push_back({edges[kSecondEdge[j]], &next.K, 7});
    if (layer <= 4) {
        out.push_back({&next.K, &nextOuter, 2 * layer});
    } else {
        out.push_back({&next.K, &next.R2, 8});
        out.push_back({&next.R1, &nextOuter, 2 * (layer - 4)});
    }
    return out;
}

// Samples one segment; its modules stay light when the cells cannot be read.
bool SampleSegment(AZTEC_CONTEXT& context, const F_LINE& inner, const F_LINE& outer,
                   const Segment& seg) {
    const int count = 2 * seg.n;
    if (context.bitCount + count > kBitBufferSize)
        return false;
    const auto p1 = Cross(outer, *seg.first);
    const auto p3 = Cross(outer, *seg.second);
    const auto p2 = Cross(inner, *seg.second);
    const auto p4 = Cross(inner, *seg.first);
    if (p1 && p2 && p3 && p4) {
        lisomat::GRID grid(seg.n, 2);
        grid.CreateGrid(lisomat::FOUR_FIG_Pd{*p1, *p2, *p3, *p4});
        if (grid.RecogCells(context.image) == 0) {
            std::unique_ptr<bool[]> cells(new bool[count]());
            grid.ReturnGrid1(0.5, cells[0]);
            for (int i = 0; i < count; ++i)
                context.bits[context.bitCount + i] = cells[i] ? 1 : 0;
        }
    }
    context.bitCount += count;
    return true;
}

bool SampleLayer(AZTEC_CONTEXT& context, const SymbolGeometry& g,
                 const std::array<F_LINE, 4>& outer, int layer) {
    const bool compact = context.mode == ReadingMode::Compact;
    for (int j = 0; j < 4; ++j)
        for (const Segment& seg : SideSegments(g, outer, j, layer, compact))
            if (seg.n > 0 && !SampleSegment(context, g.side[j].S, outer[j], seg))
                return false;
    return true;
}

// Centre-line crossings, and in layers 1 and 5 the inclination rates of the outer lines.
bool MeasureSides(SymbolGeometry& g, int layer, bool compact) {
    for (int j = 0; j < 4; ++j) {
        const auto x = Cross(g.CentreLine(j), g.side[j].S);
        if (!x)
            return false;
        g.side[j].X = *x;
    }
    for (int j = 0; j < 4; ++j) {
        SideGeometry& s = g.side[j];
        if (layer == 1 || (!compact && layer == 5)) {
            const double r = Distance(s.X, g.Z);
            s.k = r > 0 ? lisomat::FoundInclination(g.ParallelCentreLine(j), s.S) / r : 0;
        }
        if (layer == 1)
            s.W = 2 * s.ms;
    }
    return true;
}

} // namespace

// Per layer: reference lines (full-range, before layer 5), crossings and rates, boundary
// points (searched except in compact readings and the last layer of symbols under 5
// layers), new outer lines turned by the rate, sampling, and carrying the lines over.
int SampleLayers(AZTEC_CONTEXT& context, SymbolGeometry& g, int layers) {
    const bool compact = context.mode == ReadingMode::Compact;
    const int last = std::min(layers, compact ? kMaxCompactLayers : kMaxSampledLayers);
    std::fill(context.bits.begin(), context.bits.end(), 0);
    context.bitCount = 0;
    for (int layer = 1; layer <= last; ++layer) {
        if (!compact && layer == 5 && !AddReferenceLines(context, g))
            return kDataCheck;
        if (!MeasureSides(g, layer, compact))
            return kDataCheck;
        const bool search = !compact && !(layer == layers && layers < 5);
        std::array<C_POINTd, 4> boundary;
        for (int j = 0; j < 4; ++j)
            boundary[j] = FindBoundaryPoint(context, g, j, search);
        std::array<F_LINE, 4> outer;
        for (int j = 0; j < 4; ++j) {
            const double angle = Distance(boundary[j], g.Z) * g.side[j].k;
            outer[j] = lisomat::TurnLine(g.ParallelCentreLine(j), angle, boundary[j]);
            if (!IsFinite(boundary[j]) || !IsUsable(outer[j]))
                return kDataCheck;
        }
        if (!SampleLayer(context, g, outer, layer))
            return kDataCheck;
        for (int j = 0; j < 4; ++j)
            g.side[j].S = outer[j];
        if (!UpdateCorners(g))
            return kDataCheck;
    }
    for (int k = 0; k < 4; ++k) {
        if (!IsPixelRange(g.C[k]))
            return kDataCheck;
        context.points[k] = lisomat::PointDI(g.C[k]);
    }
    return kAztecOk;
}

} // namespace brisol
