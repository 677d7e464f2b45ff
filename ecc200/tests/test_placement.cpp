// SPDX-License-Identifier: Apache-2.0
// Size table, symbol frame, mapping matrix and the placement traversal.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <set>

#include "ecc200.h"

using namespace ecc200;

namespace {

// Checks the geometry of the symbols from the size table outward. The arithmetic of the table
// comes first, since the later tests take their matrix sizes and codeword totals from its rows.
// PlaceCodewords is then run with different accessor sets, which count calls, write or read, so
// one traversal is tested in three ways. Last, the frame is built around a mapping and stripped
// off again.
TEST(SizeTable, RowsAreConsistent) {
    for (const SIZE_ROW& row : ALL_SIZES) {
        SCOPED_TRACE(testing::Message() << row.SymbolRows << "x" << row.SymbolColumns);
        const int mapping = MappingRows(row) * MappingColumns(row);
        // The division drops a remainder of 4 modules: a 12 x 12 symbol has a 10 x 10 mapping, and
        // 100 / 8 gives its 12 codewords.
        EXPECT_EQ(row.DataCodewords + row.CheckWords, mapping / 8);
        EXPECT_EQ(row.CheckWords % row.Blocks, 0);
        // Each region brings two border modules per direction, so 36 is 2 * (16 + 2).
        EXPECT_EQ(row.SymbolColumns, row.RegionsPerSide * (row.RegionColumns + 2));
        // RegionsPerSide counts down as well as across only in squares; the other sizes have a
        // single row of regions.
        EXPECT_EQ(row.SymbolRows, (IsSquare(row) ? row.RegionsPerSide : 1) * (row.RegionRows + 2));
        int data = 0;
        for (int b = 0; b < row.Blocks; ++b)
            data += BlockDataLength(row, b);
        EXPECT_EQ(data, row.DataCodewords);
    }
    const SIZE_ROW& largest = ECC200_SIZES[23];
    // The 1558 data codewords do not divide evenly by ten blocks: 8 * 156 + 2 * 155 = 1558, and
    // the longer blocks come first.
    EXPECT_EQ(BlockDataLength(largest, 7), 156);
    EXPECT_EQ(BlockDataLength(largest, 8), 155);
}

TEST(SizeTable, FindSizeIndex) {
    EXPECT_EQ(FindSizeIndex(10, 10), 0);
    EXPECT_EQ(FindSizeIndex(144, 144), 23);
    EXPECT_EQ(FindSizeIndex(8, 18), 24);
    EXPECT_EQ(FindSizeIndex(16, 48), 29);
    EXPECT_EQ(FindSizeIndex(18, 8), -1); // rows and columns are not interchangeable
    EXPECT_EQ(FindSizeIndex(28, 28), -1);
    EXPECT_EQ(FindSizeIndex(0, 0), -1);
    // The DMRE sizes only when asked for, numbered after the 30.
    EXPECT_EQ(FindSizeIndex(8, 48), -1);
    EXPECT_EQ(FindSizeIndex(8, 48, SizeSet::Iso16022), -1);
    EXPECT_EQ(FindSizeIndex(8, 48, SizeSet::WithDmre), 30);
    EXPECT_EQ(FindSizeIndex(26, 64, SizeSet::WithDmre), 47);
    EXPECT_EQ(FindSizeIndex(8, 18, SizeSet::WithDmre), 24);
    EXPECT_EQ(FindSizeIndex(48, 8, SizeSet::WithDmre), -1);
    // Also shows that no two rows share a size, since the search would return the same index for
    // both.
    for (int i = 0; i < kAllSizeCount; ++i)
        EXPECT_EQ(FindSizeIndex(ALL_SIZES[static_cast<size_t>(i)].SymbolRows,
                                ALL_SIZES[static_cast<size_t>(i)].SymbolColumns, SizeSet::WithDmre),
                  i);
}

// Counts which operations the traversal calls, per size.
std::array<int, 5> gCalls;
// Leaves matrix and buffer alone, so the counts depend only on the path of the traversal. Slot 0
// counts these calls, slots 1 to 4 the corner patterns.
void CountUtah(MODULE_MATRIX&, int, int, uint8_t*) {
    ++gCalls[0];
}
// The template argument gives each corner its own function, as the accessor set has no parameter
// that names the corner.
template <int P> void CountCorner(MODULE_MATRIX&, uint8_t*) {
    ++gCalls[P];
}
const ACCESSOR_SET kCounting{CountUtah,
                             {CountCorner<1>, CountCorner<2>, CountCorner<3>, CountCorner<4>}};

TEST(Placement, CornerPatternsBySize) {
    // Each size uses at most one corner pattern; a size missing from this map has to use none.
    const std::map<std::pair<int, int>, int> expectedCorner{
        {{14, 14}, 1},   {{22, 22}, 1},   {{32, 32}, 1}, {{40, 40}, 1}, {{48, 48}, 1},
        {{120, 120}, 1}, {{144, 144}, 1}, {{16, 16}, 2}, {{24, 24}, 2}, {{8, 32}, 3},
        {{16, 48}, 3},   {{8, 18}, 4},    {{16, 36}, 4}};
    for (const SIZE_ROW& row : ECC200_SIZES) {
        SCOPED_TRACE(testing::Message() << row.SymbolRows << "x" << row.SymbolColumns);
        // The counters are global, so they must be cleared before each size.
        gCalls = {};
        MODULE_MATRIX mapping(MappingColumns(row), MappingRows(row));
        CW_BUFFER buffer;
        const int placed = PlaceCodewords(mapping, buffer, kCounting);
        EXPECT_EQ(placed, row.DataCodewords + row.CheckWords);
        // The traversal itself advances Length, even when the accessors store nothing.
        EXPECT_EQ(buffer.Length, placed);
        const auto it = expectedCorner.find({row.SymbolRows, row.SymbolColumns});
        for (int p = 1; p <= 4; ++p)
            EXPECT_EQ(gCalls[p], it != expectedCorner.end() && it->second == p ? 1 : 0) << p;
    }
}

// Every mapping module belongs to exactly one codeword bit, except the lower-right 2 x 2 of
// the sizes whose module count leaves 4 over; codewords survive a write and a read.
TEST(Placement, WriteThenReadRoundTripsAndCoversEveryModule) {
    std::mt19937 random(7);
    for (const SIZE_ROW& row : ALL_SIZES) {
        SCOPED_TRACE(testing::Message() << row.SymbolRows << "x" << row.SymbolColumns);
        const int total = row.DataCodewords + row.CheckWords;
        CW_BUFFER written;
        for (int i = 0; i < total; ++i)
            written.Append(static_cast<uint8_t>(random()));
        // Length doubles as the traversal's cursor. Append has moved it to the end, and it must
        // return to 0 for placement to begin with the first codeword.
        written.Length = 0;
        MODULE_MATRIX mapping(MappingColumns(row), MappingRows(row));
        PlaceCodewords(mapping, written, WRITE_ACCESSORS);

        CW_BUFFER read;
        PlaceCodewords(mapping, read, READ_ACCESSORS);
        ASSERT_EQ(read.Length, total);
        EXPECT_EQ(read.Codewords, written.Codewords);

        // All-ones codewords darken every assigned module and nothing else.
        CW_BUFFER ones;
        // Filling Codewords directly leaves Length at 0, so no reset is needed here.
        ones.Codewords.assign(static_cast<size_t>(total), 255);
        MODULE_MATRIX lit(mapping.Columns, mapping.Rows);
        PlaceCodewords(lit, ones, WRITE_ACCESSORS);
        int light = 0;
        for (uint8_t m : lit.Modules)
            light += m == 0;
        const bool leftover = (mapping.Rows * mapping.Columns) % 8 == 4;
        EXPECT_EQ(light, leftover ? 4 : 0);
        if (leftover) {
            const int M = mapping.Rows, N = mapping.Columns;
            // The four light modules must be exactly this corner; the count alone would also
            // accept gaps elsewhere.
            EXPECT_EQ(lit.At(M - 1, N - 1) + lit.At(M - 2, N - 2) + lit.At(M - 1, N - 2) +
                          lit.At(M - 2, N - 1),
                      0);
        }
    }
}

TEST(Placement, FixedCornerPatternOnlyWhereFourModulesAreLeft) {
    std::set<int> withPattern;
    for (int i = 0; i < kSizeCount; ++i) {
        const SIZE_ROW& row = ECC200_SIZES[static_cast<size_t>(i)];
        // The mapping starts out light, so any dark module found below was drawn by the corner
        // pattern.
        MODULE_MATRIX mapping(MappingColumns(row), MappingRows(row));
        DrawFixedCornerPattern(mapping);
        int dark = 0;
        for (uint8_t m : mapping.Modules)
            dark += m;
        if (dark == 0)
            continue;
        withPattern.insert(row.SymbolRows);
        const int M = mapping.Rows, N = mapping.Columns;
        EXPECT_EQ(mapping.At(M - 1, N - 1), 1);
        EXPECT_EQ(mapping.At(M - 2, N - 2), 1);
        // Two of the four spare modules are dark, those on the diagonal checked above; the other
        // two stay light.
        EXPECT_EQ(dark, 2);
    }
    EXPECT_EQ(withPattern, (std::set<int>{12, 16, 20, 24}));
}

TEST(SymbolFrame, FinderAndTimingOfEveryRegion) {
    const SIZE_ROW& row = ECC200_SIZES[static_cast<size_t>(FindSizeIndex(36, 36))]; // 2 x 2 regions
    MODULE_MATRIX mapping(MappingColumns(row), MappingRows(row));
    // With an empty mapping, any dark module has to come from the frame.
    const MODULE_MATRIX symbol = BuildSymbolMatrix(mapping, row);
    ASSERT_EQ(symbol.Rows, 36);
    const int side = row.RegionRows + 2; // 18
    for (int k = 0; k < 36; ++k) {
        // The position within a region, 0 to 17. The edges agree where they meet: at row 0, column
        // 35 the timing row has f = 17 and the timing column f = 0, and both expect light.
        const int f = k % side;
        EXPECT_EQ(symbol.At(k, 0), 1);                     // solid finder column
        EXPECT_EQ(symbol.At(35, k), 1);                    // solid finder row
        EXPECT_EQ(symbol.At(0, k), f % 2 == 0 ? 1 : 0);    // timing row, dark first
        EXPECT_EQ(symbol.At(k, 35), f % 2 == 1 ? 1 : 0);   // timing column, light first
        EXPECT_EQ(symbol.At(side - 1, k), 1);              // inner finder row
        EXPECT_EQ(symbol.At(side, k), f % 2 == 0 ? 1 : 0); // inner timing row
    }
    // Interior is the (empty) mapping.
    EXPECT_EQ(symbol.At(1, 1), 0);
    EXPECT_EQ(symbol.At(side + 1, side + 1), 0);
}

TEST(SymbolFrame, ExtractReadsInteriorsOnly) {
    std::mt19937 random(3);
    for (const SIZE_ROW& row : ALL_SIZES) {
        MODULE_MATRIX mapping(MappingColumns(row), MappingRows(row));
        // Random modules make a shifted or swapped region show up, which an empty mapping would
        // hide.
        for (uint8_t& m : mapping.Modules)
            m = random() & 1;
        MODULE_MATRIX symbol = BuildSymbolMatrix(mapping, row);
        // Damage the outer frame: the mapping must not change.
        for (int k = 0; k < symbol.Columns; ++k)
            symbol.At(0, k) ^= 1;
        for (int k = 0; k < symbol.Rows; ++k)
            symbol.At(k, 0) ^= 1;
        EXPECT_EQ(ExtractMapping(symbol, row).Modules, mapping.Modules)
            << row.SymbolRows << "x" << row.SymbolColumns;
    }
    // A matrix of another size is refused, not read past its end.
    EXPECT_EQ(ExtractMapping(MODULE_MATRIX(10, 10), ECC200_SIZES[1]).Rows, 0);
    // Row 1 is the 12 x 12 symbol, which needs a 10 x 10 mapping; a matrix with 0 rows signals the
    // refusal.
    EXPECT_EQ(BuildSymbolMatrix(MODULE_MATRIX(8, 8), ECC200_SIZES[1]).Rows, 0);
}

} // namespace
