// SPDX-License-Identifier: Apache-2.0
// Pictures as the program holds them.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "lisomat.h"

namespace tavlin {

// A 24-bit picture owned by the program: blue, green, red bytes, bottom row first, rows
// padded to a multiple of 4 bytes. What the picture controls show and what is saved.
struct Picture24 {
    int Width = 0;
    int Height = 0;
    int LineBytes = 0;
    std::vector<unsigned char> Bits;

    bool Empty() const { return Width <= 0 || Height <= 0 || Bits.empty(); }

    // Blank (white) picture of the given size; empty when a side is not positive or the rows
    // would not fit an int's worth of bytes per row.
    static Picture24 Blank(int width, int height);

    // Copy of a 24-bit IMG (Gray = 0) or a gray one (each level becomes three equal bytes).
    static Picture24 FromImg(const lisomat::IMG& img);

    // Copy of a picture file decoded by the image library.
    static Picture24 FromBitmap(const lisomat::BITMAP_PICTURE& bitmap);

    // A record describing this picture's pixels (valid while the picture lives).
    lisomat::IMG View();

    // Offsets in ptrdiff_t: rows times row bytes pass 2^31 in pictures of a few gigabytes.
    unsigned char* Pixel(int x, int y) { return Bits.data() + Offset(x, y); }
    const unsigned char* Pixel(int x, int y) const { return Bits.data() + Offset(x, y); }

  private:
    std::ptrdiff_t Offset(int x, int y) const {
        return static_cast<std::ptrdiff_t>(y) * LineBytes + std::ptrdiff_t{3} * x;
    }
};

constexpr int Pad4(int n) {
    return n % 4 == 0 ? n : n + 4 - n % 4;
}

// Owns an IMG whose pixels come from the image library's heap and releases them through
// DeleteByte exactly once. Consuming operations take the pixels over through Release.
class LibraryImage {
  public:
    LibraryImage() = default;
    explicit LibraryImage(lisomat::IMG img) : image(img) {}
    LibraryImage(const LibraryImage&) = delete;
    LibraryImage& operator=(const LibraryImage&) = delete;
    LibraryImage(LibraryImage&& other) noexcept : image(std::exchange(other.image, {})) {}
    LibraryImage& operator=(LibraryImage&& other) noexcept {
        if (this != &other) {
            Reset();
            image = std::exchange(other.image, {});
        }
        return *this;
    }
    ~LibraryImage() { Reset(); }

    const lisomat::IMG& Get() const { return image; }
    lisomat::IMG& Get() { return image; }
    bool HasPixels() const { return image.Data != nullptr; }

    lisomat::IMG Release() { return std::exchange(image, {}); }
    void Reset(lisomat::IMG next = {}) {
        if (image.Data != nullptr)
            lisomat::DeleteByte(image.Data);
        image = next;
    }

  private:
    lisomat::IMG image;
};

} // namespace tavlin
