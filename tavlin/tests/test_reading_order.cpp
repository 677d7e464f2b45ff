// SPDX-License-Identifier: Apache-2.0
// The one order in which the command line, the library, Python and the window list symbols.
#include <gtest/gtest.h>

#include <algorithm>

#include "tavlin/reading_order.h"

using namespace tavlin;

namespace {

// A square symbol of side size with its top left corner at (x, y).
SymbolCorners Square(int x, int y, int size = 40) {
    return {x, y, x + size, y, x + size, y + size, x, y + size};
}

// A symbol turned by 180 degrees: corners start at its bottom right, as a module reports the
// symbol's own top left.
SymbolCorners Upside(int x, int y, int size = 40) {
    return {x + size, y + size, x, y + size, x, y, x + size, y};
}

} // namespace

TEST(ReadingOrder, RowsTopToBottomThenLeftToRightByCentres) {
    const struct {
        const char* name;
        std::vector<SymbolCorners> symbols;
        std::vector<std::size_t> expected;
    } cases[] = {
        {"nothing", {}, {}},
        {"one row read left to right",
         {Square(300, 10), Square(10, 10), Square(150, 10)},
         {1, 2, 0}},
        {"a symbol lower on the page comes after a whole row, however far left",
         {Square(400, 10), Square(5, 200), Square(200, 12)},
         {2, 0, 1}},
        {"a row printed askew stays one row",
         {Square(300, 30), Square(10, 10), Square(150, 20)},
         {1, 2, 0}},
        {"a small symbol beside a large one is in its row (by centre, not top edge)",
         {Square(100, 10, 120), Square(10, 60, 20)},
         {1, 0}},
        {"corners of a turned symbol count by centre too",
         {Upside(200, 10), Square(10, 10), Upside(10, 200)},
         {1, 0, 2}},
        {"two rows of two",
         {Square(200, 200), Square(10, 200), Square(200, 10), Square(10, 10)},
         {3, 2, 1, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadingOrder(c.symbols), c.expected) << c.name;
}

// Whatever order the module found them in, the same symbols come out the same.
TEST(ReadingOrder, DoesNotDependOnTheInputOrder) {
    std::vector<SymbolCorners> symbols = {Square(10, 10),  Square(200, 15),  Square(400, 5),
                                          Square(10, 200), Square(200, 210), Square(10, 200, 30)};
    std::vector<SymbolCorners> first;
    for (const std::size_t i : ReadingOrder(symbols))
        first.push_back(symbols[i]);
    std::reverse(symbols.begin(), symbols.end());
    std::vector<SymbolCorners> again;
    for (const std::size_t i : ReadingOrder(symbols))
        again.push_back(symbols[i]);
    EXPECT_EQ(first, again);
}
