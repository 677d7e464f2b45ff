// SPDX-License-Identifier: Apache-2.0
// The ECC200 size table's lookups and derived figures.
#include "ecc200.h"

namespace ecc200 {

int FindSizeIndex(int rows, int columns) {
    for (int i = 0; i < kSizeCount; ++i) {
        if (ECC200_SIZES[i].SymbolRows == rows && ECC200_SIZES[i].SymbolColumns == columns)
            return i;
    }
    return -1;
}

int FindSizeIndex(int rows, int columns, SizeSet sizes) {
    const int index = FindSizeIndex(rows, columns);
    if (index >= 0 || sizes != SizeSet::WithDmre)
        return index;
    for (int i = 0; i < kDmreSizeCount; ++i) {
        if (DMRE_SIZES[i].SymbolRows == rows && DMRE_SIZES[i].SymbolColumns == columns)
            return kSizeCount + i;
    }
    return -1;
}

bool IsSquare(const SIZE_ROW& row) {
    return row.SymbolRows == row.SymbolColumns;
}

int MappingRows(const SIZE_ROW& row) {
    return IsSquare(row) ? row.RegionRows * row.RegionsPerSide : row.RegionRows;
}

int MappingColumns(const SIZE_ROW& row) {
    return row.RegionColumns * row.RegionsPerSide;
}

int BlockDataLength(const SIZE_ROW& row, int block) {
    // Codewords block, block + B, ... below the data count; only the 144 x 144 symbol's
    // blocks differ in length (156 for blocks 0-7, 155 for 8-9).
    return (row.DataCodewords - block + row.Blocks - 1) / row.Blocks;
}

int BlockCheckLength(const SIZE_ROW& row) {
    return row.CheckWords / row.Blocks;
}

void CW_BUFFER::Append(uint8_t codeword) {
    if (static_cast<size_t>(Length) >= Codewords.size())
        Codewords.resize(static_cast<size_t>(Length) + 1);
    Codewords[static_cast<size_t>(Length)] = codeword;
    ++Length;
}

} // namespace ecc200
