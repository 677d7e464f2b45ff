// SPDX-License-Identifier: Apache-2.0
// Result codes of the reading exports and the module bytes handed to the decoder.
#include "reading_result.h"

#include <algorithm>

namespace quendil {

int ResultCodeOf(int decodeStatus) {
    if (decodeStatus == 0)
        return kReadOk;
    return decodeStatus == 4 ? kReadUncorrectable : kReadDecodeFailed;
}

std::vector<uint8_t> GridModules(const int* grid, int stride, int columns, int rows,
                                 UndecidedModules undecided) {
    columns = std::clamp(columns, 0, stride);
    rows = std::clamp(rows, 0, stride); // grids are stride x stride
    const uint8_t undecidedByte = undecided == UndecidedModules::Erasure ? 255 : 0;
    std::vector<uint8_t> modules(static_cast<size_t>(columns) * rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int v = grid[r * stride + c];
            modules[static_cast<size_t>(r) * columns + c] =
                v == 1 ? 1 : (v == 0 ? 0 : undecidedByte);
        }
    return modules;
}

} // namespace quendil
