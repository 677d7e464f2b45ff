// SPDX-License-Identifier: Apache-2.0
// The clean-picture reader (see clean_reader.h).
#include "clean_reader.h"

#include <cstdio>

namespace quendil {

namespace {

// Turns an upright symbol into a grid of ones and zeros. ReadCleanSymbol finds the box of the
// black pixels, checks the two solid legs on its left and bottom, and counts modules on the two
// edges opposite. The later steps all work inside that box, and the caller's grid is written only
// once every check has passed.
struct BOX {
    int x0, y0, x1, y1;
};

int ByteAt(const lisomat::IMG& img, int x, int y) {
    return img.Data[static_cast<long>(y) * img.LineBytes + 3L * x];
}

bool BlackBoundingBox(const lisomat::IMG& img, BOX* box) {
    bool any = false;
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
            if (ByteAt(img, x, y) != 0)
                continue;
            if (!any) {
                *box = {x, y, x, y};
                any = true;
            }
            box->x0 = x < box->x0 ? x : box->x0;
            box->x1 = x > box->x1 ? x : box->x1;
            box->y0 = y < box->y0 ? y : box->y0;
            box->y1 = y > box->y1 ? y : box->y1;
        }
    return any;
}

// The solid L: the left column and the bottom row (row y0, the picture's lower edge).
bool FinderIsSolid(const lisomat::IMG& img, const BOX& box) {
    // Only pure white breaks a leg; a value between 0 and 255 passes.
    for (int y = box.y0; y <= box.y1; ++y)
        if (ByteAt(img, box.x0, y) == 255)
            return false;
    for (int x = box.x0; x <= box.x1; ++x)
        if (ByteAt(img, x, box.y0) == 255)
            return false;
    return true;
}

// Alternating runs along one edge, starting black; the module count, or 0 when the runs are
// not an even number of equal lengths or more than the grid takes.
int CountEqualRuns(const lisomat::IMG& img, int fixed, int from, int to, bool alongRow) {
    int runs[kCleanGridSide] = {};
    int count = 1;
    int expected = 0;
    for (int t = from; t <= to; ++t) {
        const int v = alongRow ? ByteAt(img, t, fixed) : ByteAt(img, fixed, t);
        // In-between values are skipped: they neither lengthen a run nor end one.
        if (v != 0 && v != 255)
            continue;
        if (v != expected) {
            // Checked before the increment, so that runs[count - 1] stays inside the array.
            if (count == kCleanGridSide)
                return 0;
            ++count;
            expected = v;
        }
        ++runs[count - 1];
    }
    // An edge that starts black and alternates must end white, hence the even count. Runs of 5, 5,
    // 5, 5 give 4, while 5, 5, 5 and 5, 4 both give 0. A white start leaves runs[0] at 0 and fails
    // the comparison below.
    if (count % 2 != 0)
        return 0;
    for (int i = 1; i < count; ++i)
        if (runs[i] != runs[0])
            return 0;
    return count;
}

void WriteGrid(const CLEAN_GRID& grid, const char* path) {
    if (path == nullptr || *path == '\0')
        return;
    std::FILE* f = std::fopen(path, "w");
    if (f == nullptr)
        return;
    for (int r = 0; r < grid.Rows; ++r) {
        for (int c = 0; c < grid.Columns; ++c)
            std::fprintf(f, "%d,", grid.Cells[r * kCleanGridSide + c]);
        std::fprintf(f, "\n");
    }
    std::fclose(f);
}

} // namespace

bool ReadCleanSymbol(const lisomat::IMG& work, CLEAN_GRID& grid, int options,
                     const char* gridDumpName) {
    BOX box{};
    if (work.Data == nullptr || !BlackBoundingBox(work, &box) || !FinderIsSolid(work, box))
        return false;
    // Columns are counted along the top row and rows up the right column. Both walks start at the
    // far end of a solid leg, where white has already been ruled out.
    const int columns = CountEqualRuns(work, box.y1, box.x0, box.x1, true);
    const int rows = CountEqualRuns(work, box.x1, box.y0, box.y1, false);
    if (columns == 0 || rows == 0)
        return false;
    // With equal runs and no skipped pixels the division is exact: a box 60 wide with 12 columns
    // gives 5.
    const int w = (box.x1 - box.x0 + 1) / columns;
    const int h = (box.y1 - box.y0 + 1) / rows;
    // Box row 0 is the bottom of the symbol, so the order is flipped: with 10 rows, r = 0 fills
    // grid row 9. The pixel sampled is the module's lowest x and y.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid.Cells[(rows - 1 - r) * kCleanGridSide + c] =
                ByteAt(work, box.x0 + c * w, box.y0 + r * h) == 0 ? 1 : 0;
    grid.Columns = columns;
    grid.Rows = rows;
    if (options & kCleanGridDump)
        WriteGrid(grid, gridDumpName);
    return true;
}

} // namespace quendil
