// SPDX-License-Identifier: Apache-2.0
#include "find_bullseye.h"

#include <algorithm>
#include <optional>

#include "aztec_geometry.h"

namespace brisol {
namespace {

using lisomat::C_POINT;
using lisomat::C_POINTd;
using lisomat::F_LINE;

// Diagonal step from a reference corner to the block's outer corner. The reference contour
// lies on the light pixels one pixel inside the dark ring at each end, so its diagonal plus
// two pixel diagonals spans 11 modules (full-range) or 7 (compact); the outer corner lies two
// module diagonals and that pixel diagonal further out.
double OuterStep(ReadingMode mode, double diagonal) {
    const double modules = mode == ReadingMode::Compact ? 7.0 : 11.0;
    return ((diagonal + 2.82842) / modules) * 2 + 1.41421;
}

bool IsDark(const lisomat::IMG& img, int x, int y) {
    return img.Data[static_cast<size_t>(y) * img.LineBytes + x] == 0;
}

// Walks from the centre in one direction and keeps the keep-th light-to-dark transition:
// the light pixel next to the dark one. Nothing when the walk reaches its limit first.
std::optional<C_POINT> WalkToTransition(const lisomat::IMG& img, C_POINT from, int dx, int dy,
                                        int lowLimit, int highLimit, int keep) {
    int found = 0;
    C_POINT p = from;
    while (true) {
        const C_POINT next{p.x + dx, p.y + dy};
        const int coordinate = dx != 0 ? next.x : next.y;
        if (coordinate < lowLimit || coordinate >= highLimit)
            return std::nullopt;
        if (!IsDark(img, p.x, p.y) && IsDark(img, next.x, next.y) && ++found == keep)
            return p;
        p = next;
    }
}

std::array<std::optional<C_POINT>, 4> FindTransitionPoints(const AZTEC_CONTEXT& context,
                                                           const lisomat::tagRECT& rect) {
    const int keep = context.mode == ReadingMode::Compact ? 2 : 3;
    const C_POINT c = context.search.centre;
    const lisomat::IMG& img = context.image;
    const int big = 1 << 30;
    return {WalkToTransition(img, c, -1, 0, rect.left + 4, big, keep),
            WalkToTransition(img, c, 1, 0, -big, rect.right - 4, keep),
            WalkToTransition(img, c, 0, -1, rect.top + 4, big, keep),
            WalkToTransition(img, c, 0, 1, -big, rect.bottom - 4, keep)};
}

// The first enclosing contour of the deepest one that holds 3 of the 4 transition points.
int FindReferenceContour(AZTEC_CONTEXT& context,
                         const std::array<std::optional<C_POINT>, 4>& points) {
    lisomat::CONTOUR& contours = *context.search.contours;
    int index = context.search.deepestIndex;
    for (int step = 0; step < context.search.deepestLevel; ++step) {
        index = contours.GetMama(index);
        if (index < 0 || index >= contours.Total)
            return -1;
        int onContour = 0;
        for (const auto& p : points)
            if (p && contours.ReturnPointInContour(*p, index))
                ++onContour;
        if (onContour >= 3)
            return index;
    }
    return -1;
}

struct ReferenceSquare {
    std::array<C_POINT, 4> corners{};  // rounded refined corners (0/1 and 2/3 opposite)
    std::array<C_POINTd, 4> refined{}; // R0..R3
    std::array<F_LINE, 4> lines{};     // L0, L1 through R0; L2, L3 through R1
};

// Refines the four distant points of the reference contour into corners and side lines. A
// refusal of the fitting leaves no usable corners and fails as a missing corner.
int FitReferenceSquare(lisomat::CONTOUR& contours, int index, ReferenceSquare& square) {
    if (contours.Return4DistantPoints(square.corners[0], index) != 0)
        return kNoDistantPoints;
    if (contours.Accuracy4RombPoints(square.corners[0], square.refined[0], square.lines[0],
                                     index) != 0)
        return kNoDistantPoints;
    for (int k = 0; k < 4; ++k)
        if (!IsPixelRange(square.refined[k]) || !IsUsable(square.lines[k]))
            return kNoDistantPoints;
    return kAztecOk;
}

C_POINTd Rounded(C_POINTd p) {
    return {static_cast<double>(lisomat::round(p.x)), static_cast<double>(lisomat::round(p.y))};
}

// Outer corners O0..O3 and the corner records of the four orientation blocks.
std::optional<std::array<CornerRecord, 4>> MakeCornerRecords(const ReferenceSquare& sq,
                                                             ReadingMode mode) {
    const auto& R = sq.refined;
    const auto& L = sq.lines;
    const double s = OuterStep(mode, Distance(R[0], R[1]));
    const F_LINE diagonal = lisomat::MakeLine(R[0], R[1]);
    if (!IsUsable(diagonal))
        return std::nullopt;
    std::array<C_POINTd, 4> O;
    O[0] = lisomat::FindPointContinue(R[0], R[1], diagonal, s);
    O[1] = lisomat::FindPointContinue(R[1], R[0], diagonal, s);
    const auto o2 =
        Cross(lisomat::MakeParallelLine(L[0], O[0]), lisomat::MakeParallelLine(L[2], O[1]));
    const auto o3 =
        Cross(lisomat::MakeParallelLine(L[1], O[0]), lisomat::MakeParallelLine(L[3], O[1]));
    if (!o2 || !o3)
        return std::nullopt;
    O[2] = *o2;
    O[3] = *o3;
    const F_LINE E[4] = {lisomat::MakeLine(O[0], O[2]), lisomat::MakeLine(O[3], O[0]),
                         lisomat::MakeLine(O[2], O[1]), lisomat::MakeLine(O[1], O[3])};
    // The two block corners besides P0 and P1: (side line, outer side) pairs per record.
    const int pairs[4][4] = {{0, 1, 1, 0}, {2, 3, 3, 2}, {0, 2, 2, 0}, {1, 3, 3, 1}};
    std::array<CornerRecord, 4> records;
    for (int k = 0; k < 4; ++k) {
        const auto p2 = Cross(L[pairs[k][0]], E[pairs[k][1]]);
        const auto p3 = Cross(L[pairs[k][2]], E[pairs[k][3]]);
        if (!p2 || !p3 || !IsPixelRange(*p2) || !IsPixelRange(*p3) || !IsPixelRange(O[k]))
            return std::nullopt;
        records[k] = {R[k], O[k], Rounded(*p2), Rounded(*p3), 0};
    }
    return records;
}

// Dark cells of each 2 x 2 orientation block.
int CountBlockCells(const lisomat::IMG& img, std::array<CornerRecord, 4>& records) {
    lisomat::GRID grid(2, 2);
    for (CornerRecord& r : records) {
        grid.CreateGrid(lisomat::FOUR_FIG_Pd{r.P0, r.P1, r.P2, r.P3});
        if (grid.RecogCells(img) != 0)
            return kOrientationCells;
        r.blackCount = grid.ReturnBlackCells(0.5);
    }
    return kAztecOk;
}

// Orders the records top-left (4), top-right (3), bottom-right (2), bottom-left (1) and checks
// that the corners in the order 1, 2, 3, 4 turn counter-clockwise in buffer coordinates.
int OrderCorners(const std::array<CornerRecord, 4>& records, const ReferenceSquare& square,
                 OrientedCorners& oriented) {
    std::array<int, 5> byCount{-1, -1, -1, -1, -1};
    for (int k = 0; k < 4; ++k) {
        const int count = records[k].blackCount;
        if (count < 1 || count > 4 || byCount[count] >= 0)
            return kOrientationCounts;
        byCount[count] = k;
    }
    C_POINT ring[4];
    for (int count = 1; count <= 4; ++count) {
        ring[count - 1] = square.corners[byCount[count]];
        oriented[4 - count] = records[byCount[count]];
    }
    if (!lisomat::DirectPoint(ring, 4, 2))
        return kOrientationDirection;
    return kAztecOk;
}

} // namespace

int FindBullseyeContours(AZTEC_CONTEXT& context, const lisomat::tagRECT& rect, int minLevel) {
    lisomat::AllocationBordersRect(context.image, rect.left, rect.top, rect.right, rect.bottom, 1);
    ContourSearch& search = context.search;
    search.contours->Find(context.image, rect, 128, 1);
    if (search.contours->Total <= 0)
        return kNoCentre;
    int count = 0;
    search.contours->ReturnMaxLevel(search.deepestLevel, search.deepestIndex, count);
    if (search.deepestLevel < minLevel || count != 1 || search.deepestIndex < 0)
        return kNoCentre;
    search.centre = search.contours->ReturnCenterContour(search.deepestIndex);
    return kAztecOk;
}

int FindOrientation(AZTEC_CONTEXT& context, const lisomat::tagRECT& rect,
                    OrientedCorners& oriented) {
    const auto transitions = FindTransitionPoints(context, rect);
    const int reference = FindReferenceContour(context, transitions);
    if (reference < 0)
        return kPointsApart;
    ReferenceSquare square;
    if (const int r = FitReferenceSquare(*context.search.contours, reference, square); r != 0)
        return r;
    auto records = MakeCornerRecords(square, context.mode);
    if (!records)
        return kOrientationCells;
    if (const int r = CountBlockCells(context.image, *records); r != 0)
        return r;
    return OrderCorners(*records, square, oriented);
}

} // namespace brisol
