// SPDX-License-Identifier: Apache-2.0
// Read-only questions about the traced contours, and their drawing.
#include <cmath>

#include "contour_work.h"
#include "image_layout.h"
#include "lisomat.h"

namespace lisomat {

int CONTOUR::ReturnAllContours() {
    return Total;
}

int CONTOUR::AllPoints(int i) {
    return ContourWork::HasItem(*this, i) ? Items[i].Count : 0;
}

tagRECT CONTOUR::ReturnRectContour(int i) {
    if (!ContourWork::HasItem(*this, i))
        return tagRECT{-1, -1, -1, -1};
    const CONTOUR_ITEM& item = Items[i];
    return tagRECT{item.MinX, item.MinY, item.MaxX, item.MaxY};
}

C_POINT CONTOUR::ReturnCenterContour(int i) {
    if (!ContourWork::HasItem(*this, i))
        return C_POINT{-1, -1};
    const CONTOUR_ITEM& item = Items[i];
    return C_POINT{(item.MinX + item.MaxX) / 2, (item.MinY + item.MaxY) / 2};
}

bool CONTOUR::ReturnPointInContour(C_POINT p, int i) {
    int count = 0;
    const C_POINT* points = ContourWork::PointsOf(*this, i, count);
    for (int k = 0; k < count; ++k)
        if (points[k].x == p.x && points[k].y == p.y)
            return true;
    return false;
}

int CONTOUR::GetMama(int i) {
    return ContourWork::HasItem(*this, i) ? Items[i].Mama : -1;
}

// With no contours the level and index are -1 and the count 0.
void CONTOUR::ReturnMaxLevel(int& level, int& index, int& count) {
    level = -1;
    index = -1;
    count = 0;
    for (int k = 0; k < Total; ++k) {
        if (Items[k].Level > level) {
            level = Items[k].Level;
            index = k;
            count = 1;
        } else if (Items[k].Level == level) {
            ++count;
        }
    }
}

// The points on the line's raster: the running coordinate is sampled at the pixel's centre
// and the other coordinate truncated toward zero. Compared in doubles so that a degenerate
// (not-a-number) line simply matches nothing.
int CONTOUR::PointsInLine(F_LINE line, int i) {
    if (line.Type != 1 && line.Type != 2)
        return 0;
    int count = 0;
    const C_POINT* points = ContourWork::PointsOf(*this, i, count);
    int hits = 0;
    for (int k = 0; k < count; ++k) {
        const double run = line.Type == 1 ? points[k].x : points[k].y;
        const double other = line.Type == 1 ? points[k].y : points[k].x;
        if (other == std::trunc((run + 0.5) * line.K + line.B))
            ++hits;
    }
    return hits;
}

namespace {

// Marks one contour's points in white on the first byte of each pixel (the blue byte of a
// 24-bit picture); points outside the picture are skipped.
void MarkPoints(const IMG& img, const C_POINT* points, int count) {
    if (!HoldsPixels(img))
        return;
    const int bytesPerPixel = BytesPerPixel(img);
    for (int k = 0; k < count; ++k) {
        const C_POINT p = points[k];
        if (p.x < 0 || p.y < 0 || p.x >= img.Width || p.y >= img.Height)
            continue;
        RowOf(img, p.y)[static_cast<std::ptrdiff_t>(p.x) * bytesPerPixel] = 255;
    }
}

} // namespace

int CONTOUR::DrawContour(IMG img, int i, unsigned char, unsigned char, unsigned char) {
    if (!ContourWork::HasItem(*this, i))
        return 1;
    MarkPoints(img, Items[i].Points, Items[i].Count);
    return 0;
}

int CONTOUR::DrawContours(IMG img, unsigned char, unsigned char, unsigned char) {
    for (int k = 0; k < Total; ++k)
        MarkPoints(img, Items[k].Points, Items[k].Count);
    return 0;
}

} // namespace lisomat
