// SPDX-License-Identifier: Apache-2.0
// Drawing primitives on 24-bit pictures: points, rectangles and straight lines.
// Pixels outside the picture are skipped, and gray pictures are left alone.
#include <algorithm>
#include <cmath>

#include "image_layout.h"
#include "lisomat.h"

namespace lisomat {

namespace {

struct Colour {
    unsigned char c0, c1, c2;
};

bool Drawable(const IMG& img) {
    return img.Gray != 1 && HoldsPixels(img, 3);
}

void PutPixel(const IMG& img, int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= img.Width || y >= img.Height)
        return;
    unsigned char* p = RowOf(img, y) + 3 * std::ptrdiff_t(x);
    p[0] = c.c0;
    p[1] = c.c1;
    p[2] = c.c2;
}

// The drawing rounding: a value exactly half-way rounds down (2.5 gives 2), unlike round.
// Gives false for values that cannot land on 0 .. limit - 1.
bool DrawingRound(double v, int limit, int* result) {
    if (!(v > -1.0 && v < double(limit)))
        return false;
    int t = static_cast<int>(v);
    *result = v > t + 0.5 ? t + 1 : t;
    return *result < limit;
}

// Walks the running coordinate from lo (included) to hi (excluded) and plots the other one.
void PlotAlong(const IMG& img, const F_LINE& line, int lo, int hi, Colour c) {
    const bool alongX = line.Type == 1;
    const int crossLimit = alongX ? img.Height : img.Width;
    for (int run = lo; run < hi; ++run) {
        int cross;
        if (!DrawingRound(line.K * run + line.B, crossLimit, &cross))
            continue;
        if (alongX)
            PutPixel(img, run, cross, c);
        else
            PutPixel(img, cross, run, c);
    }
}

} // namespace

void DrawPoint(IMG img, int x, int y, unsigned char c0, unsigned char c1, unsigned char c2) {
    if (Drawable(img))
        PutPixel(img, x, y, Colour{c0, c1, c2});
}

int DrawRect(IMG img, int x1, int y1, int x2, int y2, unsigned char c0, unsigned char c1,
             unsigned char c2) {
    if (!Drawable(img))
        return 0;
    const Colour c{c0, c1, c2};
    if (x1 < x2) {
        for (int x = std::max(x1, 0); x < std::min(x2, img.Width); ++x) {
            PutPixel(img, x, y1, c);
            PutPixel(img, x, y2 - 1, c);
        }
    }
    if (y1 < y2) {
        for (int y = std::max(y1, 0); y < std::min(y2, img.Height); ++y) {
            PutPixel(img, x1, y, c);
            PutPixel(img, x2 - 1, y, c);
        }
    }
    return 0;
}

void DrawFillRect(IMG img, int x1, int y1, int x2, int y2, unsigned char c0, unsigned char c1,
                  unsigned char c2) {
    if (!Drawable(img) || y1 > y2 || x1 > x2)
        return;
    const Colour c{c0, c1, c2};
    const int right = std::min(x2, img.Width - 1), bottom = std::min(y2, img.Height - 1);
    for (int y = std::max(y1, 0); y <= bottom; ++y)
        for (int x = std::max(x1, 0); x <= right; ++x)
            PutPixel(img, x, y, c);
}

// The end point with the larger running coordinate is not drawn, and the last column
// (nearly horizontal lines) or row (nearly vertical ones) is never reached.
int DrawLine(IMG img, int x1, int y1, int x2, int y2, unsigned char c0, unsigned char c1,
             unsigned char c2) {
    if (!Drawable(img))
        return 0;
    const F_LINE line = MakeLine(C_POINT{x1, y1}, C_POINT{x2, y2});
    int lo, hi;
    if (line.Type == 1) {
        lo = std::max(std::min(x1, x2), 0);
        hi = std::min(std::max(x1, x2), img.Width - 1);
    } else {
        lo = std::max(std::min(y1, y2), 0);
        hi = std::min(std::max(y1, y2), img.Height - 1);
    }
    PlotAlong(img, line, lo, hi, Colour{c0, c1, c2});
    return 0;
}

int DrawLine(IMG img, F_LINE line, unsigned char c0, unsigned char c1, unsigned char c2) {
    if (!Drawable(img) || (line.Type != 1 && line.Type != 2))
        return 0;
    PlotAlong(img, line, 0, line.Type == 1 ? img.Width : img.Height, Colour{c0, c1, c2});
    return 0;
}

} // namespace lisomat
