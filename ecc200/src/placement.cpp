// SPDX-License-Identifier: Apache-2.0
// Module placement (ISO/IEC 16022, 5.8.1 and Annex F): the symbol frame, the mapping
// matrix and the one traversal that serves reading and writing through an accessor set.
#include <array>
#include <utility>

#include "ecc200.h"

namespace ecc200 {
namespace {

using Position = std::pair<int, int>;  // (row, column)
using Shape = std::array<Position, 8>; // bit 7 first

// A utah position with its wrap-around applied (columns first, then rows).
Position WrapPosition(int row, int column, int mappingRows, int mappingColumns) {
    // The column wrap comes first because it can push the row negative, which the row test below
    // then handles. For 10 columns the row shift is 4 - (14 % 8) = -2, so (2, -2) becomes (0, 8).
    if (column < 0) {
        column += mappingColumns;
        row += 4 - ((mappingColumns + 4) % 8);
    }
    // The same rule across the top edge: with 10 rows, (-2, 2) becomes (8, 0).
    if (row < 0) {
        row += mappingRows;
        column += 4 - ((mappingRows + 4) % 8);
    }
    // A column wrap pushes the row past the bottom only in the DMRE mappings of 24 rows with
    // N mod 8 = 4 (26 x 40, 26 x 48); those bits continue at the top (ISO/IEC 21471 placement).
    if (row >= mappingRows)
        row -= mappingRows;
    return {row, column};
}

// (r, c) is the lower right module and carries bit 0; the other seven lie above and to the left.
// Each module wraps on its own, so one codeword can be split between opposite edges.
Shape UtahShape(const MODULE_MATRIX& m, int r, int c) {
    const Shape raw{{{r - 2, c - 2},
                     {r - 2, c - 1},
                     {r - 1, c - 2},
                     {r - 1, c - 1},
                     {r - 1, c},
                     {r, c - 2},
                     {r, c - 1},
                     {r, c}}};
    Shape wrapped{};
    for (size_t i = 0; i < raw.size(); ++i)
        wrapped[i] = WrapPosition(raw[i].first, raw[i].second, m.Rows, m.Columns);
    return wrapped;
}

// The corner shapes are written directly against the far edges, so they need no wrapping. Any
// pattern other than 1 to 3 gives the fourth shape.
Shape CornerShape(int pattern, int M, int N) {
    switch (pattern) {
    case 1:
        return {{{M - 1, 0},
                 {M - 1, 1},
                 {M - 1, 2},
                 {0, N - 2},
                 {0, N - 1},
                 {1, N - 1},
                 {2, N - 1},
                 {3, N - 1}}};
    case 2:
        return {{{M - 3, 0},
                 {M - 2, 0},
                 {M - 1, 0},
                 {0, N - 4},
                 {0, N - 3},
                 {0, N - 2},
                 {0, N - 1},
                 {1, N - 1}}};
    case 3:
        return {{{M - 3, 0},
                 {M - 2, 0},
                 {M - 1, 0},
                 {0, N - 2},
                 {0, N - 1},
                 {1, N - 1},
                 {2, N - 1},
                 {3, N - 1}}};
    default:
        return {{{M - 1, 0},
                 {M - 1, N - 1},
                 {0, N - 3},
                 {0, N - 2},
                 {0, N - 1},
                 {1, N - 3},
                 {1, N - 2},
                 {1, N - 1}}};
    }
}

bool Inside(const MODULE_MATRIX& m, const Position& p) {
    return p.first >= 0 && p.first < m.Rows && p.second >= 0 && p.second < m.Columns;
}

// Positions outside a (degenerate) mapping read as light and are not written.
void ReadShape(const MODULE_MATRIX& m, const Shape& shape, uint8_t* codeword) {
    // The first position ends up in bit 7 after eight shifts. Modules must hold only 0 or 1, as a
    // larger value would spill into neighbouring bits.
    unsigned value = 0;
    for (const Position& p : shape)
        value = (value << 1) | (Inside(m, p) ? m.At(p.first, p.second) : 0u);
    *codeword = static_cast<uint8_t>(value);
}

// Uses the same bit order as ReadShape, so a codeword written fully inside the mapping reads back
// unchanged.
void WriteShape(MODULE_MATRIX& m, const Shape& shape, const uint8_t* codeword) {
    for (size_t i = 0; i < shape.size(); ++i) {
        if (Inside(m, shape[i]))
            m.At(shape[i].first, shape[i].second) = (*codeword >> (7 - i)) & 1u;
    }
}

// The pattern is a template argument so that each corner becomes a plain function with the
// signature the accessor table expects.
template <int Pattern> void ReadCorner(MODULE_MATRIX& m, uint8_t* cw) {
    ReadShape(m, CornerShape(Pattern, m.Rows, m.Columns), cw);
}
template <int Pattern> void WriteCorner(MODULE_MATRIX& m, uint8_t* cw) {
    WriteShape(m, CornerShape(Pattern, m.Rows, m.Columns), cw);
}
void ReadUtah(MODULE_MATRIX& m, int row, int column, uint8_t* cw) {
    ReadShape(m, UtahShape(m, row, column), cw);
}
void WriteUtah(MODULE_MATRIX& m, int row, int column, uint8_t* cw) {
    WriteShape(m, UtahShape(m, row, column), cw);
}

// The traversal's working record.
struct Traversal {
    MODULE_MATRIX& mapping;
    CW_BUFFER& buffer;
    const ACCESSOR_SET& accessors;
    // Marks only modules taken by corner shapes; UtahIfFree consults it but adds nothing to it.
    MODULE_MATRIX visited;
    int placed = 0;

    // Reading and writing both start at buffer.Length, which stays fixed during the traversal
    // while placed counts up. A missing codeword is added as 0. The pointer must be used at once,
    // since a later resize can invalidate it.
    uint8_t* NextCodeword() {
        const size_t index = static_cast<size_t>(buffer.Length) + placed++;
        if (index >= buffer.Codewords.size())
            buffer.Codewords.resize(index + 1, 0);
        return &buffer.Codewords[index];
    }
    // Marking the shape stops the sweep that follows from placing a utah there: patterns 2 and 3
    // cover (M - 2, 0), the very anchor where that sweep starts.
    void Corner(int pattern) {
        for (const Position& p : CornerShape(pattern, mapping.Rows, mapping.Columns)) {
            if (Inside(visited, p))
                visited.At(p.first, p.second) = 255;
        }
        accessors.Corners[pattern - 1](mapping, NextCodeword());
    }
    // Sweeps run past the edges, so the range tests must precede the lookup in visited.
    void UtahIfFree(int row, int column) {
        if (row < mapping.Rows && column >= 0 && row >= 0 && column < mapping.Columns &&
            visited.At(row, column) == 0)
            accessors.Utah(mapping, row, column, NextCodeword());
    }
};

// Tested at the start of each upward sweep. The second sweep of a 12 x 12 mapping starts at (12,
// 0), where row == M selects pattern 1; in a 14 x 14 mapping the same point is row M - 2 and 14 %
// 4 is 2, giving pattern 2.
void VisitCorners(Traversal& t, int row, int column) {
    const int M = t.mapping.Rows;
    const int N = t.mapping.Columns;
    if (column == 0) {
        if (row == M)
            t.Corner(1);
        else if (row == M - 2 && N % 4 != 0)
            t.Corner(2);
        else if (row == M - 2 && N % 8 == 4)
            t.Corner(3);
    } else if (column == 2 && row == M + 4 && N % 8 == 0) {
        t.Corner(4);
    }
}

} // namespace

// Table order matters: Corner(p) calls entry p - 1, in this set and in the writing one.
const ACCESSOR_SET READ_ACCESSORS{ReadUtah,
                                  {ReadCorner<1>, ReadCorner<2>, ReadCorner<3>, ReadCorner<4>}};
const ACCESSOR_SET WRITE_ACCESSORS{
    WriteUtah, {WriteCorner<1>, WriteCorner<2>, WriteCorner<3>, WriteCorner<4>}};

// Returns the number of codewords visited and advances buffer.Length by it; an empty mapping gives
// 0 and leaves the buffer alone.
int PlaceCodewords(MODULE_MATRIX& mapping, CW_BUFFER& buffer, const ACCESSOR_SET& accessors) {
    if (mapping.Rows <= 0 || mapping.Columns <= 0)
        return 0;
    Traversal t{mapping, buffer, accessors, MODULE_MATRIX(mapping.Columns, mapping.Rows)};
    const int M = mapping.Rows;
    const int N = mapping.Columns;
    int row = 4;
    int column = 0;
    // In an 8 x 8 mapping the first upward sweep places (4, 0), (2, 2), (0, 4), overshoots to (-2,
    // 6) and turns to (-1, 9). The downward sweep places (1, 7), (3, 5), (5, 3), (7, 1), and the
    // next upward one (6, 6): eight codewords for 64 modules.
    while (row < M || column < N) {
        VisitCorners(t, row, column);
        for (; column < N && row >= 0; row -= 2, column += 2)
            t.UtahIfFree(row, column);
        row += 1;
        column += 3;
        for (; column >= 0 && row < M; row += 2, column -= 2)
            t.UtahIfFree(row, column);
        row += 3;
        column += 1;
    }
    // Added only at the end, because NextCodeword already adds placed to Length.
    buffer.Length += t.placed;
    return t.placed;
}

void DrawFixedCornerPattern(MODULE_MATRIX& mapping) {
    const int M = mapping.Rows;
    const int N = mapping.Columns;
    // Only mappings with four modules left over get the pattern: 10 x 10 holds 12 codewords in 96
    // modules and leaves the lower right 2 x 2.
    if (M < 2 || N < 2 || (M * N) % 8 != 4)
        return;
    mapping.At(M - 1, N - 1) = 1;
    mapping.At(M - 2, N - 2) = 1;
    mapping.At(M - 1, N - 2) = 0;
    mapping.At(M - 2, N - 1) = 0;
}

MODULE_MATRIX ExtractMapping(const MODULE_MATRIX& symbol, const SIZE_ROW& row) {
    // A size mismatch yields an empty matrix; the module count is checked too, so the copy below
    // stays within the data.
    if (symbol.Rows != row.SymbolRows || symbol.Columns != row.SymbolColumns ||
        symbol.Modules.size() != static_cast<size_t>(symbol.Rows) * symbol.Columns)
        return {};
    MODULE_MATRIX mapping(MappingColumns(row), MappingRows(row));
    const int R = row.RegionRows;
    const int C = row.RegionColumns;
    const int regionRows = mapping.Rows / R;
    const int regionColumns = row.RegionsPerSide;
    // Each region occupies R + 2 by C + 2 modules with its frame, hence the stride and the offset
    // of 1. With 14 x 14 regions, mapping (14, 0) comes from symbol (17, 1).
    for (int p = 0; p < regionRows; ++p)
        for (int q = 0; q < regionColumns; ++q)
            for (int i = 0; i < R; ++i)
                for (int j = 0; j < C; ++j)
                    mapping.At(p * R + i, q * C + j) =
                        symbol.At(p * (R + 2) + i + 1, q * (C + 2) + j + 1);
    return mapping;
}

namespace {

// Finder (left and bottom solid), timing (top alternating from dark, right alternating from
// light at the top) of the region whose frame starts at (top, left).
void DrawRegionFrame(MODULE_MATRIX& symbol, int top, int left, int R, int C) {
    // With even R and C both loops give the shared corners the same value, so their order does not
    // matter.
    for (int l = 0; l < C + 2; ++l) {
        symbol.At(top, left + l) = (l % 2 == 0) ? 1 : 0;
        symbol.At(top + R + 1, left + l) = 1;
    }
    for (int m = 0; m < R + 2; ++m) {
        symbol.At(top + m, left) = 1;
        symbol.At(top + m, left + C + 1) = (m % 2 == 1) ? 1 : 0;
    }
}

} // namespace

// The inverse of ExtractMapping, with the same empty result on a mismatch.
MODULE_MATRIX BuildSymbolMatrix(const MODULE_MATRIX& mapping, const SIZE_ROW& row) {
    if (mapping.Rows != MappingRows(row) || mapping.Columns != MappingColumns(row) ||
        mapping.Modules.size() != static_cast<size_t>(mapping.Rows) * mapping.Columns)
        return {};
    MODULE_MATRIX symbol(row.SymbolColumns, row.SymbolRows);
    const int R = row.RegionRows;
    const int C = row.RegionColumns;
    // For a symbol that is not square, RegionsPerSide counts regions across only, in a single row.
    const int regionRows = IsSquare(row) ? row.RegionsPerSide : 1;
    for (int p = 0; p < regionRows; ++p) {
        for (int q = 0; q < row.RegionsPerSide; ++q) {
            DrawRegionFrame(symbol, p * (R + 2), q * (C + 2), R, C);
            for (int i = 0; i < R; ++i)
                for (int j = 0; j < C; ++j)
                    symbol.At(p * (R + 2) + i + 1, q * (C + 2) + j + 1) =
                        mapping.At(p * R + i, q * C + j);
        }
    }
    return symbol;
}

} // namespace ecc200
