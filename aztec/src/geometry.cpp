// SPDX-License-Identifier: Apache-2.0
// Symbol geometry (ISO/IEC 24778, 5.2 and 7.1): sizes, the fixed patterns, the mode-message
// ring and the one traversal of the data layers that readers and writers share.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>

#include "aztec.h"

namespace aztec {
namespace {

// Full-range symbols are laid out as if there were no reference grid ("base" coordinates:
// no centre row or column, the centre falls between modules) and then spread apart by one
// module every 15, where a grid line goes. Base distance b >= 1 from the centre lands at
// b + (b - 1) / 15 modules from the centre module.
int SpreadFullRange(int b) {
    return b + (b - 1) / 15;
}

int Chebyshev(Point p) {
    return std::max(std::abs(p.x), std::abs(p.y));
}

// Radius of the mode-message ring.
int ModeRingRadius(bool compact) {
    return compact ? 5 : 7;
}

// Base distance of the outer modules of a layer: the bullseye and mode ring take 7 (compact
// 5) and every layer two more.
int LayerOuterBase(bool compact, int layer) {
    return (compact ? 5 : 7) + 2 * layer;
}

Point OnSide(int side, int along, int across) {
    switch (side) {
    case 0:
        return {along, -across}; // top, left to right
    case 1:
        return {across, along}; // right, downwards
    case 2:
        return {-along, across}; // bottom, right to left
    default:
        return {-across, -along}; // left, upwards
    }
}

// Innermost first: per layer the sides top, right, bottom, left, each running clockwise from
// two modules short of its start corner to its end corner, inner module before outer.
std::vector<Point> InnermostFirst(Shape shape) {
    std::vector<Point> out;
    for (int layer = 1; layer <= shape.layers; ++layer) {
        const int outer = LayerOuterBase(shape.compact, layer);
        for (int side = 0; side < 4; ++side)
            for (int t = -(outer - 2); t <= outer; ++t) {
                if (!shape.compact && t == 0)
                    continue; // no base coordinate 0: the centre line is grid
                for (int across : {outer - 1, outer}) {
                    if (shape.compact) {
                        out.push_back(OnSide(side, t, across));
                    } else {
                        const int along = t < 0 ? -SpreadFullRange(-t) : SpreadFullRange(t);
                        out.push_back(OnSide(side, along, SpreadFullRange(across)));
                    }
                }
            }
    }
    return out;
}

std::vector<Point> StreamOrder(Shape shape) {
    std::vector<Point> p = InnermostFirst(shape);
    std::reverse(p.begin(), p.end());
    return p;
}

std::vector<Point> ModeRing(bool compact) {
    std::vector<Point> out;
    const int r = ModeRingRadius(compact);
    const int half = compact ? 3 : 5;
    for (int side = 0; side < 4; ++side)
        for (int t = -half; t <= half; ++t)
            if (compact || t != 0) // the full-range centre module is on the grid
                out.push_back(OnSide(side, t, r));
    return out;
}

// Orientation marks (7.1.3): three modules at each corner of the mode ring; dark ones top
// left 3, top right 2, bottom right 1, bottom left none.
int OrientationMark(bool compact, Point p) {
    const int r = ModeRingRadius(compact);
    if (Chebyshev(p) != r || std::abs(p.x) < r - 1 || std::abs(p.y) < r - 1)
        return -1;
    const bool left = p.x < 0, top = p.y < 0;
    if (top && left)
        return 1;
    if (top) // top right: the corner and the module below it
        return p.x == r ? 1 : 0;
    if (!left) // bottom right: only the module above the corner
        return (p.x == r && p.y == r - 1) ? 1 : 0;
    return 0;
}

} // namespace

bool IsValidShape(Shape shape) {
    if (shape.compact)
        return shape.layers >= 0 && shape.layers <= kMaxCompactLayers;
    return shape.layers >= 1 && shape.layers <= kMaxFullRangeLayers;
}

int SymbolRadius(Shape shape) {
    if (!IsValidShape(shape))
        return 0;
    const int outer = LayerOuterBase(shape.compact, shape.layers);
    return shape.compact ? outer : SpreadFullRange(outer);
}

int SymbolSize(Shape shape) {
    return IsValidShape(shape) ? 2 * SymbolRadius(shape) + 1 : 0;
}

int DataModuleCount(Shape shape) {
    if (!IsValidShape(shape))
        return 0;
    // A layer's side holds 4L + 12 (compact 4L + 9) module pairs.
    int count = 0;
    for (int l = 1; l <= shape.layers; ++l)
        count += 8 * (4 * l + (shape.compact ? 9 : 12));
    return count;
}

int CodewordSize(Shape shape) {
    if (!IsValidShape(shape) || shape.layers == 0)
        return 0;
    if (shape.layers <= 2)
        return 6;
    if (shape.layers <= 8)
        return 8;
    return shape.layers <= 22 ? 10 : 12;
}

int CodewordCount(Shape shape) {
    const int w = CodewordSize(shape);
    return w == 0 ? 0 : DataModuleCount(shape) / w;
}

// Each shape's table is made when the shape is first asked for: a reading needs one or two of
// the 36, and all of them together fill about 2 MB, which a process reading one picture would
// otherwise fault in page by page.
const std::vector<Point>& DataModulePositions(Shape shape) {
    static const std::vector<Point> none;
    if (!IsValidShape(shape) || shape.layers == 0)
        return none;
    static std::array<std::once_flag, kMaxCompactLayers + 1> compactMade;
    static std::array<std::vector<Point>, kMaxCompactLayers + 1> compact;
    static std::array<std::once_flag, kMaxFullRangeLayers + 1> fullRangeMade;
    static std::array<std::vector<Point>, kMaxFullRangeLayers + 1> fullRange;
    const auto layer = static_cast<std::size_t>(shape.layers);
    std::vector<Point>& table = shape.compact ? compact[layer] : fullRange[layer];
    std::call_once(shape.compact ? compactMade[layer] : fullRangeMade[layer],
                   [&] { table = StreamOrder(shape); });
    return table;
}

std::span<const Point> ModeMessagePositions(bool compact) {
    static const std::vector<Point> compactRing = ModeRing(true);
    static const std::vector<Point> fullRing = ModeRing(false);
    return compact ? compactRing : fullRing;
}

bool OnReferenceGrid(Shape shape, Point p) {
    if (shape.compact || !IsValidShape(shape) || Chebyshev(p) > SymbolRadius(shape))
        return false;
    return p.x % 16 == 0 || p.y % 16 == 0;
}

int FixedModule(Shape shape, Point p) {
    const int d = Chebyshev(p);
    const int r = ModeRingRadius(shape.compact);
    if (d < r) // bullseye: dark rings at even distances
        return d % 2 == 0 ? 1 : 0;
    if (d == r) {
        if (const int mark = OrientationMark(shape.compact, p); mark >= 0)
            return mark;
    }
    // The grid alternates along its lines, dark where the other coordinate is even (7.1.4).
    if (OnReferenceGrid(shape, p))
        return (p.x + p.y) % 2 == 0 ? 1 : 0;
    return -1;
}

Point Orientation::Apply(Point p) const {
    if (mirrored)
        p.x = -p.x;
    for (int k = 0; k < (quarterTurns % 4 + 4) % 4; ++k)
        p = {-p.y, p.x}; // a clockwise quarter turn in y-down coordinates
    return p;
}

} // namespace aztec
