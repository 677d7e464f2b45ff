// SPDX-License-Identifier: Apache-2.0
// Reading the modules through the grid and decoding them as an ECC200 symbol.
#include <memory>

#include "ecc200.h"
#include "recognition.h"

namespace orlath {
namespace {

constexpr double kDarkShare = 0.5; // a cell darker than this is a dark module
// The outline and the fourth corner are found on the border marks, the light pixels next to
// the dark modules; with pixel centres at whole coordinates the modules' edges lie half a
// pixel further in. At three pixels a module that half pixel on each side is what separates
// a cell's centre from its neighbour.
constexpr double kMarkToEdge = 0.5;

using lisomat::C_POINTd;
using lisomat::F_LINE;

// Line a-b moved by distance towards inside.
F_LINE MovedTowards(C_POINTd a, C_POINTd b, C_POINTd inside, double distance) {
    const double length = lisomat::LengthLine(a.x, a.y, b.x, b.y);
    C_POINTd normal{-(b.y - a.y) / length, (b.x - a.x) / length};
    if ((inside.x - a.x) * normal.x + (inside.y - a.y) * normal.y < 0)
        normal = {-normal.x, -normal.y};
    const C_POINTd shift{normal.x * distance, normal.y * distance};
    return lisomat::MakeLine(C_POINTd{a.x + shift.x, a.y + shift.y},
                             C_POINTd{b.x + shift.x, b.y + shift.y});
}

// The quadrilateral B, D, A, C with every side moved in by kMarkToEdge; false when two
// neighbouring sides no longer meet.
bool QuadOnModuleEdges(const RECOGNITION& r, C_POINTd (&quad)[4]) {
    const C_POINTd ring[4] = {r.cornerB, r.cornerD, r.cornerA, r.cornerC};
    const C_POINTd centre{(ring[0].x + ring[1].x + ring[2].x + ring[3].x) / 4,
                          (ring[0].y + ring[1].y + ring[2].y + ring[3].y) / 4};
    F_LINE sides[4]; // side i runs from ring[i] to ring[i + 1]
    for (int i = 0; i < 4; ++i)
        sides[i] = MovedTowards(ring[i], ring[(i + 1) % 4], centre, kMarkToEdge);
    for (int i = 0; i < 4; ++i) // corner i lies on sides i - 1 and i
        if (lisomat::Intersection(sides[(i + 3) % 4], sides[i], &quad[i].x, &quad[i].y) != 0)
            return false;
    return true;
}

// The symbol matrix from the grid, which covers every module but the top timing row and the
// right timing column. Those two are drawn as ISO/IEC 16022 lays them out (dark at even
// columns of the top row, at odd rows of the right column); the decoder does not read them.
void FillSymbol(RECOGNITION& record, const bool* cells) {
    const int columns = record.columns, rows = record.rows;
    record.symbol.assign(static_cast<size_t>(columns) * rows, 0);
    auto at = [&](int row, int column) -> unsigned char& {
        return record.symbol[static_cast<size_t>(row) * columns + column];
    };
    for (int k = 0; k < columns; ++k)
        at(0, k) = k % 2 == 0 ? 1 : 0;
    for (int j = 0; j < rows; ++j)
        at(j, columns - 1) = j % 2;
    for (int j = 1; j < rows; ++j)
        for (int k = 0; k < columns - 1; ++k)
            at(j, k) = cells[static_cast<size_t>(j - 1) * (columns - 1) + k] ? 1 : 0;
}

} // namespace

int SampleModules(RECOGNITION& record) {
    const int gridColumns = record.columns - 1, gridRows = record.rows - 1;
    lisomat::GRID grid(gridColumns, gridRows);
    C_POINTd edges[4]; // B, D, A, C
    if (!QuadOnModuleEdges(record, edges))
        return kGridFailed;
    lisomat::FOUR_FIG_Pd quad;
    quad.P1 = edges[0]; // outline runs P1 -> P3 -> P2 -> P4: B, D, A, C
    quad.P2 = edges[2];
    quad.P3 = edges[1];
    quad.P4 = edges[3];
    // Column widths along B-D and, scaled, C-A; row widths along D-A and, scaled, B-C.
    grid.CreateGrid(quad, record.widthsA, record.widthsB, record.scaledWidthsB,
                    record.scaledWidthsA, nullptr);
    if (grid.RecogCells(record.picture) != 0)
        return kGridFailed;
    const auto cells = std::make_unique<bool[]>(static_cast<size_t>(gridColumns) * gridRows);
    grid.ReturnGrid(kDarkShare, cells[0]);
    FillSymbol(record, cells.get());
    return kContinue;
}

int DecodeModules(RECOGNITION& record) {
    const auto result = std::make_unique<ecc200::DECODE_RESULT>(ecc200::DecodeSymbolMatrix(
        record.columns, record.rows, record.symbol, ecc200::CorrectBlockWithCoders));
    switch (result->Status) {
    case ecc200::kDecoded:
        record.text.assign(result->Text, static_cast<size_t>(result->Length));
        record.facts = result->Facts;
        return kDecoded;
    case ecc200::kUncorrectable:
        return kUncorrectable;
    default:
        return kDecodingFailed;
    }
}

} // namespace orlath
