// SPDX-License-Identifier: Apache-2.0
// What both reading exports share: their result codes, the mapping of the decoder's status to
// them, and the conversion of a sampled grid into the decoder's module bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace quendil {

enum ReadResult : int {
    kReadOk = 0,
    kReadBadImage = 1, // no working image
    kReadNotFound = 2, // no symbol found (search) or the picture rejected (clean reader)
    kReadUncorrectable = 3,
    kReadDecodeFailed = 4,
};

// How an undecided module (-1) enters the decoder.
enum class UndecidedModules {
    Light,   // read as a light module
    Erasure, // marked, so that the Reed-Solomon step treats its codeword as an erasure
};

// Decoder status 0 -> 0, 4 (uncorrectable block) -> 3, anything else -> 4.
int ResultCodeOf(int decodeStatus);

// Row-major module bytes (1 dark, 0 light, 255 undecided under Erasure) of the first `rows`
// rows and `columns` columns of a grid stored `stride` values per row.
std::vector<uint8_t> GridModules(const int* grid, int stride, int columns, int rows,
                                 UndecidedModules undecided = UndecidedModules::Erasure);

} // namespace quendil
