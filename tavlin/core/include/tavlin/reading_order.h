// SPDX-License-Identifier: Apache-2.0
// The order in which every front end lists the symbols of one picture.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "module_contract.h"

namespace tavlin {

using SymbolCorners = std::array<int, contract::kCornerCount>;

// Positions of the symbols (given by their four corners, origin top left) in reading order:
// rows from top to bottom and, within a row, left to right, both by the symbols' centres. A
// symbol belongs to the row of the one above it in the sort when its centre lies within that
// row's vertical reach, so symbols of one line printed a little askew stay in one row. The
// order is total and does not depend on the order of the input.
std::vector<std::size_t> ReadingOrder(std::span<const SymbolCorners> corners);

} // namespace tavlin
