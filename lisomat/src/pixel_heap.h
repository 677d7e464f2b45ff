// SPDX-License-Identifier: Apache-2.0
// The library's own heap for pixel buffers. Every buffer handed out by an operation comes
// from AllocPixels and goes back through FreePixels (DeleteByte, DeleteImg, consuming ops).
#pragma once

#include <cstddef>
#include <cstdlib>

namespace lisomat {

// Returns nullptr for a zero or negative size, or when the allocation fails.
inline unsigned char* AllocPixels(std::ptrdiff_t bytes) {
    if (bytes <= 0)
        return nullptr;
    return static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
}

inline void FreePixels(unsigned char* p) {
    std::free(p);
}

// Row length padded to a multiple of 4 bytes.
constexpr int Pad4(int n) {
    return n % 4 == 0 ? n : n + 4 - n % 4;
}

} // namespace lisomat
