// SPDX-License-Identifier: Apache-2.0
// Border marking for contour tracing, the difference mask of two pictures and the centroid
// of white pixels. Only 255 counts as white and marks are 128, so no mark ever spreads and
// the order of the scans does not matter.
#include <algorithm>
#include <new>
#include <vector>

#include "image_layout.h"
#include "lisomat.h"

namespace lisomat {

namespace {

constexpr unsigned char kWhite = 255;
constexpr unsigned char kBorder = 128;

// The four neighbours of one pixel (byte 0 of 24-bit pixels); those outside the picture
// are null.
struct Neighbours {
    unsigned char* left;
    unsigned char* right;
    unsigned char* up;
    unsigned char* down;

    bool AnyWhite() const {
        return IsWhite(left) || IsWhite(right) || IsWhite(up) || IsWhite(down);
    }
    void MarkWhite() const {
        for (unsigned char* p : {left, right, up, down})
            if (IsWhite(p))
                *p = kBorder;
    }
    static bool IsWhite(const unsigned char* p) { return p != nullptr && *p == kWhite; }
};

// Walks the rows of a rectangle with pointers to the rows above and below.
template <typename Visit> void ScanRect(const IMG& img, const PixelRect& r, Visit visit) {
    const std::ptrdiff_t step = BytesPerPixel(img);
    for (int y = r.y0; y < r.y1; ++y) {
        unsigned char* row = RowOf(img, y);
        unsigned char* up = y > 0 ? RowOf(img, y - 1) : nullptr;
        unsigned char* down = y + 1 < img.Height ? RowOf(img, y + 1) : nullptr;
        for (int x = r.x0; x < r.x1; ++x) {
            const std::ptrdiff_t at = x * step;
            unsigned char* pixel = row + at;
            if (*pixel == kWhite)
                continue; // the common case on both scans
            const Neighbours n{x > 0 ? pixel - step : nullptr,
                               x + 1 < img.Width ? pixel + step : nullptr, up ? up + at : nullptr,
                               down ? down + at : nullptr};
            visit(pixel, n);
        }
    }
}

// Gray pictures: whole rows over byte masks, which the compiler turns into vector code. A
// mask holds 1 where a pixel has the tested value (outer border: black inside the rectangle;
// inner border: white anywhere), at index x + 1 with a 0 on either side. Marks never make or
// remove a 0 or a 255, so masks of rows already marked equal those of the original rows.
class GrayBorderMarker {
  public:
    GrayBorderMarker(const IMG& img, const PixelRect& r, bool outer)
        : img_(img), r_(r), outer_(outer), prev_(size_t(img.Width) + 2), cur_(prev_.size()),
          next_(prev_.size()) {}

    void Run() {
        const int yStart = outer_ ? std::max(0, r_.y0 - 1) : r_.y0;
        const int yEnd = outer_ ? std::min(img_.Height, r_.y1 + 1) : r_.y1;
        const int xStart = outer_ ? std::max(0, r_.x0 - 1) : r_.x0;
        const int xEnd = outer_ ? std::min(img_.Width, r_.x1 + 1) : r_.x1;
        Fill(prev_, yStart - 1);
        Fill(cur_, yStart);
        for (int y = yStart; y < yEnd; ++y) {
            Fill(next_, y + 1);
            MarkRow(RowOf(img_, y), xStart, xEnd);
            prev_.swap(cur_);
            cur_.swap(next_);
        }
    }

  private:
    void Fill(std::vector<unsigned char>& mask, int y) const {
        std::fill(mask.begin(), mask.end(), 0);
        if (y < 0 || y >= img_.Height || (outer_ && (y < r_.y0 || y >= r_.y1)))
            return;
        const unsigned char* row = RowOf(img_, y);
        const int from = outer_ ? r_.x0 : 0, to = outer_ ? r_.x1 : img_.Width;
        const unsigned char wanted = outer_ ? 0 : kWhite;
        for (int x = from; x < to; ++x)
            mask[size_t(x) + 1] = row[x] == wanted;
    }

    void MarkRow(unsigned char* row, int xStart, int xEnd) const {
        const unsigned char* up = prev_.data() + 1;
        const unsigned char* here = cur_.data() + 1;
        const unsigned char* down = next_.data() + 1;
        const unsigned char target = outer_ ? kWhite : 0;
        for (int x = xStart; x < xEnd; ++x) {
            const bool touches = (up[x] | down[x] | here[x - 1] | here[x + 1]) != 0;
            row[x] = row[x] == target && touches ? kBorder : row[x];
        }
    }

    const IMG& img_;
    PixelRect r_;
    bool outer_;
    std::vector<unsigned char> prev_, cur_, next_;
};

} // namespace

void AllocationBorders(IMG img) {
    if (!HoldsPixels(img))
        return;
    const bool gray = img.Gray == 1;
    ScanRect(img, PixelRect{0, 0, img.Width, img.Height},
             [gray](unsigned char* pixel, const Neighbours& n) {
                 if (!n.AnyWhite())
                     return;
                 pixel[0] = kBorder;
                 if (!gray)
                     pixel[1] = pixel[2] = 0;
             });
}

void AllocationBordersRect(IMG img, int x0, int y0, int x1, int y1, int mode) {
    if (!HoldsPixels(img))
        return;
    const bool outer = (mode & 1) != 0;
    const PixelRect r = ClipRect(img, x0, y0, x1, y1);
    if (img.Gray == 1 && !r.Empty()) {
        try {
            GrayBorderMarker(img, r, outer).Run();
            return;
        } catch (const std::bad_alloc&) {
            // no room for the masks: the pixel-by-pixel scan below needs none
        }
    }
    ScanRect(img, r, [outer](unsigned char* pixel, const Neighbours& n) {
        if (*pixel != 0)
            return; // only black pixels have borders here
        if (outer)
            n.MarkWhite();
        else if (n.AnyWhite())
            *pixel = kBorder;
    });
}

// Status 1 also covers records without a buffer large enough for their rows.
int AllocationUnknownPixels(IMG a, IMG b, int mode) {
    if (a.Width <= 0 || a.Height <= 0 || b.Width <= 0 || b.Height <= 0)
        return 1;
    if (a.Gray == 1 || b.Gray == 1)
        return 2;
    if (a.Width != b.Width || a.Height != b.Height)
        return 3;
    if (!HoldsPixels(a, 3) || !HoldsPixels(b, 3))
        return 1;
    const bool markDifferent = (mode & 1) != 0;
    for (int y = 0; y < a.Height; ++y) {
        unsigned char* pa = RowOf(a, y);
        const unsigned char* pb = RowOf(b, y);
        for (int x = 0; x < a.Width; ++x, pa += 3, pb += 3) {
            const bool same = pa[0] == pb[0] && pa[1] == pb[1] && pa[2] == pb[2];
            if (same)
                pa[0] = pa[1] = pa[2] = 0;
            else if (markDifferent)
                pa[0] = pa[1] = pa[2] = kWhite;
        }
    }
    return 0;
}

C_POINTd CentreWeights(IMG img) {
    double sumX = 0, sumY = 0, count = 0;
    if (HoldsPixels(img, 3)) {
        for (int y = 0; y < img.Height; ++y) {
            const unsigned char* row = RowOf(img, y);
            for (int x = 0; x < img.Width; ++x) {
                if (row[3 * std::ptrdiff_t(x)] != kWhite)
                    continue;
                sumX += x;
                sumY += y;
                count += 1;
            }
        }
    }
    return C_POINTd{sumX / count, sumY / count};
}

} // namespace lisomat
