// SPDX-License-Identifier: Apache-2.0
// Small drawn pictures for the shape tests: the test owns the pixels; IMG records point
// into them.
#pragma once

#include <cmath>
#include <vector>

#include "lisomat.h"

namespace drawn {

struct Picture {
    int width, height, bytesPerPixel, lineBytes;
    std::vector<unsigned char> pixels;
    lisomat::IMG img;

    // Rows are padded to a multiple of four bytes: a colour row 5 pixels wide takes 15 bytes and
    // gets 16. lineBytes must stay declared before pixels, because members are initialised in
    // declaration order and the buffer size depends on it. The fill value also covers the padding.
    Picture(int w, int h, unsigned char fill = 255, bool gray = true)
        : width(w), height(h), bytesPerPixel(gray ? 1 : 3),
          lineBytes((w * (gray ? 1 : 3) + 3) / 4 * 4),
          pixels(static_cast<size_t>(lineBytes) * h, fill) {
        img.Data = pixels.data();
        img.Width = w;
        img.LineBytes = lineBytes;
        img.Height = h;
        img.Valid = 1;
        img.Gray = gray ? 1 : 0;
    }
    // A copied img.Data would still point into the source's pixels, so copying is disabled.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Does no bounds check; Set tests the coordinates before calling it.
    unsigned char* At(int x, int y) {
        return pixels.data() + static_cast<size_t>(y) * lineBytes +
               static_cast<size_t>(x) * bytesPerPixel;
    }
    // Coordinates outside the picture are ignored, so shapes may overhang its edges.
    void Set(int x, int y, unsigned char v) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            for (int b = 0; b < bytesPerPixel; ++b)
                At(x, y)[b] = v;
    }
    // Both corners included.
    void Fill(int x0, int y0, int x1, int y1, unsigned char v) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Set(x, y, v);
    }
    // One-pixel outline of a rectangle, both corners included.
    void Ring(int x0, int y0, int x1, int y1, unsigned char v) {
        for (int x = x0; x <= x1; ++x) {
            Set(x, y0, v);
            Set(x, y1, v);
        }
        for (int y = y0; y <= y1; ++y) {
            Set(x0, y, v);
            Set(x1, y, v);
        }
    }
    // Fills the convex polygon given counter-clockwise or clockwise (pixel centres tested).
    void FillConvex(const std::vector<lisomat::C_POINTd>& corners, unsigned char v) {
        const size_t n = corners.size();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int positive = 0, negative = 0;
                for (size_t k = 0; k < n; ++k) {
                    const auto a = corners[k], b = corners[(k + 1) % n];
                    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
                    // A zero cross product counts on both sides, so pixels on an edge belong to
                    // the polygon and either winding works. For the square (0,0), (4,0), (4,4),
                    // (0,4), pixel (2,0) gives 0, 8, 16, 8: positive reaches 4 and the pixel is
                    // set.
                    positive += cross >= 0;
                    negative += cross <= 0;
                }
                if (positive == int(n) || negative == int(n))
                    Set(x, y, v);
            }
    }
    // The far corner is the last pixel, not one past it: a 4 by 3 picture gives 0, 0, 3, 2.
    lisomat::tagRECT Whole() const { return lisomat::tagRECT{0, 0, width - 1, height - 1}; }
};

} // namespace drawn
