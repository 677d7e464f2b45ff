// SPDX-License-Identifier: Apache-2.0
// The run table filled by the line walks: lengths and colours of the black and non-black
// stretches met along the last walk. One table per thread, so that recognitions on separate
// threads do not disturb each other; within a thread every walk overwrites it.
#pragma once

#include <array>

namespace lisomat {

struct RunTable {
    static constexpr int kCapacity = 1280;
    int count = 0;                                     // runs recorded, 0 ... kCapacity
    std::array<int, kCapacity + 1> length{};           // numbered 1 ... kCapacity
    std::array<unsigned char, kCapacity + 1> colour{}; // 1 black, 0 not black

    // Lengths of runs first ... last (1-based, inclusive) as a contiguous list.
    int* Lengths(int first) { return &length[static_cast<size_t>(first)]; }
};

RunTable& ThreadRunTable();

} // namespace lisomat
