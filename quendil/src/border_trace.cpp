// SPDX-License-Identifier: Apache-2.0
// Border marking and border tracing on the 24-bit working image, with the eight extreme
// points of each traced border.
#include <cstdint>

#include "code_search.h"

namespace quendil {

namespace {

// Recolours dark pixels that touch white, then walks the resulting borders one at a time. Byte 0
// of a pixel carries the state between the two steps, so MarkBorders has to finish the whole
// picture before TraceBorder looks for kBorderMark neighbours. A trace turns the pixels it visits
// into kTracedMark, which keeps it from visiting them twice, and leaves its extreme points and
// pixel count in the search record for ClassifyFinder.
bool WhiteAt(const IMG& img, int x, int y) {
    return PixelAt(img, x, y)[0] == kWhite;
}

bool HasWhiteNeighbour(const IMG& img, int x, int y) {
    // The range tests come first so that no pixel outside the picture is read. The picture's edge
    // does not count as white.
    return (x > 0 && WhiteAt(img, x - 1, y)) || (x + 1 < img.Width && WhiteAt(img, x + 1, y)) ||
           (y > 0 && WhiteAt(img, x, y - 1)) || (y + 1 < img.Height && WhiteAt(img, x, y + 1));
}

int64_t SquaredDistance(int x, int y, int64_t cx, int64_t cy) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy);
}

// Offers a traced pixel to the eight extreme points; each is replaced only by a strictly
// better pixel.
void OfferExtremes(CODE_SEARCH& s, const IMG& img, int x, int y) {
    auto take = [&](int i) {
        s.PointX[i] = x;
        s.PointY[i] = y;
    };
    if (x < s.PointX[0])
        take(0);
    if (x > s.PointX[1])
        take(1);
    if (y < s.PointY[2])
        take(2);
    if (y > s.PointY[3])
        take(3);
    const int64_t w = img.Width, h = img.Height;
    // The far corners lie at w and h, one past the last pixel.
    const int64_t cornerX[4] = {0, 0, w, w};
    const int64_t cornerY[4] = {0, h, 0, h};
    for (int k = 0; k < 4; ++k) {
        const int i = 4 + k;
        if (SquaredDistance(x, y, cornerX[k], cornerY[k]) <
            SquaredDistance(s.PointX[i], s.PointY[i], cornerX[k], cornerY[k]))
            take(i);
    }
}

constexpr int kNeighbourDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kNeighbourDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

} // namespace

void MarkBorders(IMG work) {
    for (int y = 0; y < work.Height; ++y) {
        for (int x = 0; x < work.Width; ++x) {
            unsigned char* p = PixelAt(work, x, y);
            // Marking in place is sound because a mark is not white, so it cannot change the test
            // of a later neighbour.
            if (p[0] != kWhite && HasWhiteNeighbour(work, x, y)) {
                p[0] = kBorderMark;
                p[1] = 0;
                p[2] = 0;
            }
        }
    }
}

void TraceBorder(CODE_SEARCH& s, int x, int y) {
    const IMG& img = s.Work;
    PixelAt(img, x, y)[0] = kTracedMark;
    // All eight points start on the first pixel, which PixelCount leaves out. A lone pixel keeps
    // them equal, and FindDiagonal then rejects it.
    for (int i = 0; i < kExtremeCount; ++i) {
        s.PointX[i] = x;
        s.PointY[i] = y;
    }
    s.PixelCount = 0;
    s.StackCount = 0;
    for (;;) {
        int nextX = -1, nextY = -1;
        bool branch = false;
        for (int k = 0; k < 8; ++k) {
            const int nx = x + kNeighbourDx[k], ny = y + kNeighbourDy[k];
            if (!Inside(img, nx, ny) || PixelAt(img, nx, ny)[0] != kBorderMark)
                continue;
            if (nextX < 0) {
                nextX = nx;
                nextY = ny;
            } else {
                branch = true;
                break;
            }
        }
        if (nextX >= 0) {
            // A pixel with a second marked neighbour is kept for a later return. Once 100 are
            // held, further ones are not pushed.
            if (branch && s.StackCount < kBranchStackSize) {
                s.StackX[s.StackCount] = x;
                s.StackY[s.StackCount] = y;
                ++s.StackCount;
            }
            x = nextX;
            y = nextY;
            PixelAt(img, x, y)[0] = kTracedMark;
            ++s.PixelCount;
            OfferExtremes(s, img, x, y);
        } else if (s.StackCount > 0) {
            // The popped pixel goes through the neighbour search again, and is pushed again if two
            // or more marked neighbours remain.
            --s.StackCount;
            x = s.StackX[s.StackCount];
            y = s.StackY[s.StackCount];
        } else {
            return;
        }
    }
}

} // namespace quendil
