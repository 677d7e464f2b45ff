// SPDX-License-Identifier: Apache-2.0
// Small pictures for the library's tests: caller-owned buffers with the library's layout,
// and a guard that returns library-made buffers to the library.
#pragma once

#include <cstring>
#include <initializer_list>
#include <vector>

#include "lisomat.h"

namespace fixtures {

inline int Pad4(int n) {
    return (n + 3) / 4 * 4;
}

// A picture whose buffer belongs to the test. Padding bytes are filled with 0xAB so that a
// test can see whether an operation wrote them.
struct Picture {
    std::vector<unsigned char> bytes;
    lisomat::IMG img;

    Picture(int width, int height, bool gray, unsigned char fill = 0) {
        const int bpp = gray ? 1 : 3;
        const int lineBytes = Pad4(width * bpp);
        bytes.assign(size_t(lineBytes) * size_t(height), 0xAB);
        img = lisomat::IMG{nullptr, width, lineBytes, height, 1, uint8_t(gray ? 1 : 0)};
        img.Data = bytes.data();
        for (int y = 0; y < height; ++y)
            std::memset(Row(y), fill, size_t(width * bpp));
    }
    unsigned char* Row(int y) { return bytes.data() + size_t(y) * size_t(img.LineBytes); }
    unsigned char* At(int x, int y) { return Row(y) + x * (img.Gray ? 1 : 3); }
    unsigned char& Gray(int x, int y) { return *At(x, y); }
    void Set(int x, int y, unsigned char b, unsigned char g, unsigned char r) {
        unsigned char* p = At(x, y);
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }
    // Gray picture from rows of values (top of the list is row 0).
    static Picture FromRows(std::initializer_list<std::initializer_list<int>> rows) {
        Picture p(int(rows.begin()->size()), int(rows.size()), true);
        int y = 0;
        for (const auto& row : rows) {
            int x = 0;
            for (int v : row)
                p.Gray(x++, y) = static_cast<unsigned char>(v);
            ++y;
        }
        return p;
    }
};

// Returns a library-made picture to the library at the end of the scope.
struct Owned {
    lisomat::IMG img;
    explicit Owned(lisomat::IMG i) : img(i) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { lisomat::DeleteImg(img); }
    unsigned char* At(int x, int y) const {
        return img.Data + y * img.LineBytes + x * (img.Gray ? 1 : 3);
    }
};

// A library-made copy of a test picture, for the operations that consume their input.
inline lisomat::IMG LibraryCopy(const Picture& p) {
    lisomat::IMG copy;
    lisomat::CopyIMG(p.img, &copy);
    return copy;
}

} // namespace fixtures
