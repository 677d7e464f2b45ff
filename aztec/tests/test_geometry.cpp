// SPDX-License-Identifier: Apache-2.0
// Symbol geometry: sizes and capacities from the standard's table, every module of every
// symbol given exactly one role, the reference grid, and the shared traversal.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "aztec.h"

namespace aztec {
namespace {

// Sizes and codeword capacities of ISO/IEC 24778, Table 1 (a sample of rows).
TEST(Geometry, SizesAndCapacitiesOfTheStandardsTable) {
    struct Row {
        Shape shape;
        int size, bits, w, codewords;
    };
    const Row rows[] = {
        {{true, 0}, 11, 0, 0, 0},
        {{true, 1}, 15, 104, 6, 17},
        {{true, 2}, 19, 240, 6, 40},
        {{true, 3}, 23, 408, 8, 51},
        {{true, 4}, 27, 608, 8, 76},
        {{false, 1}, 19, 128, 6, 21},
        {{false, 2}, 23, 288, 6, 48},
        {{false, 3}, 27, 480, 8, 60},
        {{false, 4}, 31, 704, 8, 88},
        {{false, 5}, 37, 960, 8, 120},
        {{false, 8}, 49, 1920, 8, 240},
        {{false, 9}, 53, 2304, 10, 230},
        {{false, 11}, 61, 3168, 10, 316},
        {{false, 12}, 67, 3648, 10, 364},
        {{false, 22}, 109, 10208, 10, 1020},
        {{false, 23}, 113, 11040, 12, 920},
        {{false, 32}, 151, 19968, 12, 1664},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(SymbolSize(r.shape), r.size) << r.shape.layers;
        EXPECT_EQ(DataModuleCount(r.shape), r.bits) << r.shape.layers;
        EXPECT_EQ(CodewordSize(r.shape), r.w) << r.shape.layers;
        EXPECT_EQ(CodewordCount(r.shape), r.codewords) << r.shape.layers;
    }
    for (Shape bad : {Shape{true, 5}, Shape{false, 0}, Shape{false, 33}, Shape{true, -1}}) {
        EXPECT_FALSE(IsValidShape(bad));
        EXPECT_EQ(SymbolSize(bad), 0);
        EXPECT_TRUE(DataModulePositions(bad).empty());
    }
}

// Every module of the square is exactly one of: fixed pattern, mode message, data.
TEST(Geometry, EveryModuleHasExactlyOneRole) {
    std::vector<Shape> shapes{{true, 0}};
    for (int l = 1; l <= kMaxCompactLayers; ++l)
        shapes.push_back({true, l});
    for (int l = 1; l <= kMaxFullRangeLayers; ++l)
        shapes.push_back({false, l});
    for (Shape shape : shapes) {
        const int r = SymbolRadius(shape);
        std::vector<int> roles(static_cast<size_t>((2 * r + 1) * (2 * r + 1)), 0);
        auto role = [&](Point p) -> int& {
            EXPECT_LE(std::max(std::abs(p.x), std::abs(p.y)), r);
            return roles[static_cast<size_t>((p.y + r) * (2 * r + 1) + p.x + r)];
        };
        for (Point p : ModeMessagePositions(shape.compact)) {
            EXPECT_EQ(FixedModule(shape, p), -1);
            ++role(p);
        }
        for (Point p : DataModulePositions(shape)) {
            EXPECT_EQ(FixedModule(shape, p), -1);
            EXPECT_FALSE(OnReferenceGrid(shape, p));
            ++role(p);
        }
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (FixedModule(shape, {x, y}) >= 0)
                    ++role({x, y});
        for (size_t i = 0; i < roles.size(); ++i)
            ASSERT_EQ(roles[i], 1)
                << (shape.compact ? "compact " : "full ") << shape.layers << " at "
                << int(i % (2 * r + 1)) - r << "," << int(i / (2 * r + 1)) - r;
    }
}

TEST(Geometry, FixedPatterns) {
    const Shape full{false, 12}, compact{true, 2};
    // Bullseye: dark centre and dark rings at even distances; full-range 6, compact 4.
    EXPECT_EQ(FixedModule(full, {0, 0}), 1);
    EXPECT_EQ(FixedModule(full, {6, -3}), 1);
    EXPECT_EQ(FixedModule(full, {5, 5}), 0);
    EXPECT_EQ(FixedModule(compact, {4, 1}), 1);
    EXPECT_EQ(FixedModule(compact, {-6, 0}), -1); // a data module, not a ring
    // Orientation marks: top left 3 dark, top right 2, bottom right 1, bottom left none.
    EXPECT_EQ(
        FixedModule(full, {-7, -7}) + FixedModule(full, {-6, -7}) + FixedModule(full, {-7, -6}), 3);
    EXPECT_EQ(FixedModule(full, {7, -7}) + FixedModule(full, {6, -7}) + FixedModule(full, {7, -6}),
              2);
    EXPECT_EQ(FixedModule(full, {7, 7}) + FixedModule(full, {6, 7}) + FixedModule(full, {7, 6}), 1);
    EXPECT_EQ(FixedModule(full, {-7, 7}) + FixedModule(full, {-6, 7}) + FixedModule(full, {-7, 6}),
              0);
    // Reference grid: lines every 16 modules to the edge, dark where the other coordinate
    // is even; none in compact symbols.
    EXPECT_TRUE(OnReferenceGrid(full, {16, 3}));
    EXPECT_TRUE(OnReferenceGrid(full, {-33, 32}));
    EXPECT_FALSE(OnReferenceGrid(full, {15, 3}));
    EXPECT_FALSE(OnReferenceGrid(full, {34, 0})); // outside the 67 x 67 symbol
    EXPECT_EQ(FixedModule(full, {16, 3}), 0);
    EXPECT_EQ(FixedModule(full, {16, 4}), 1);
    EXPECT_EQ(FixedModule(full, {0, 9}), 0);
    EXPECT_FALSE(OnReferenceGrid(compact, {0, 9}));
}

// The traversal runs from the outermost layer inward: the first codeword bit of a 1-layer
// compact symbol after the padding lies on the left side's top, outermost; the last one is
// next to the top left corner of the mode ring, one module out.
TEST(Geometry, TraversalStartsOutsideAndEndsAtTheFirstLayersStart) {
    const auto& p = DataModulePositions({true, 1});
    ASSERT_EQ(p.size(), 104u);
    EXPECT_EQ(p.back().x, -5); // innermost-first starts on the top side at -(h-2), inner
    EXPECT_EQ(p.back().y, -6);
    EXPECT_EQ(p.front().x, -7); // innermost-first ends on the left side at -h, outer
    EXPECT_EQ(p.front().y, -7);
    // Full-range layers 12 and beyond straddle the grid line at 32.
    const auto& big = DataModulePositions({false, 12});
    std::set<int> rings;
    for (size_t i = 0; i < 8 * (4 * 12 + 12); ++i)
        rings.insert(std::max(std::abs(big[i].x), std::abs(big[i].y)));
    EXPECT_EQ(rings, (std::set<int>{31, 33}));
}

TEST(Geometry, OrientationMapsTheSymbolFrame) {
    EXPECT_EQ((Orientation{1, false}.Apply({-1, -1}).x), 1); // top left turns to top right
    EXPECT_EQ((Orientation{1, false}.Apply({-1, -1}).y), -1);
    EXPECT_EQ((Orientation{0, true}.Apply({3, 2}).x), -3);
    EXPECT_EQ((Orientation{2, false}.Apply({3, 2}).y), -2);
}

} // namespace
} // namespace aztec
