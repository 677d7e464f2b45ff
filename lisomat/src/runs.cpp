// SPDX-License-Identifier: Apache-2.0
// Run-length sampling along lines: walks that record the black and non-black runs of a
// binarised picture, the accessors of the run table, the search for the first pixel of a
// value along a line, and the pixel counts of a disc.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image_layout.h"
#include "lisomat.h"
#include "rounding.h"
#include "run_table.h"

namespace lisomat {

RunTable& ThreadRunTable() {
    thread_local RunTable table;
    return table;
}

namespace {

// Coordinates beyond this cannot reach any picture; a walk between such points records
// nothing instead of stepping through billions of samples.
constexpr double kFarCoordinate = 1e8;

bool Usable(C_POINTd p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < kFarCoordinate &&
           std::fabs(p.y) < kFarCoordinate;
}

// Byte of pixel (x, y): the gray level, or the first byte of a 24-bit pixel.
unsigned char PixelValue(const IMG& img, int x, int y) {
    return RowOf(img, y)[static_cast<std::ptrdiff_t>(x) * BytesPerPixel(img)];
}

bool Inside(const IMG& img, int x, int y) {
    return x >= 0 && y >= 0 && x < img.Width && y < img.Height;
}

// One sample of a walk into the run table: index 0 opens the table, later samples extend the
// last run or open a new one. Answers 2 once the table is full.
int RecordSample(RunTable& t, const IMG& img, int index, int x, int y) {
    if (!Inside(img, x, y))
        return 0;
    const unsigned char black = PixelValue(img, x, y) == 0 ? 1 : 0;
    if (index == 0) {
        t.count = 1;
        t.length[1] = 1;
        t.colour[1] = black;
        return 1;
    }
    if (t.count == 0) {
        // The walk began outside the picture: the table opens with the first black sample.
        if (black) {
            t.count = 1;
            t.length[1] = 1;
            t.colour[1] = 1;
        }
        return 0;
    }
    const int c = t.count;
    if (t.colour[static_cast<size_t>(c)] == black) {
        ++t.length[static_cast<size_t>(c)];
        return 0;
    }
    if (c >= RunTable::kCapacity)
        return 2;
    t.count = c + 1;
    t.length[static_cast<size_t>(c) + 1] = 1;
    t.colour[static_cast<size_t>(c) + 1] = black;
    return t.count == RunTable::kCapacity ? 2 : 0;
}

} // namespace

int BlackWhite(IMG img, int index, int x, int y) {
    if (!HoldsPixels(img))
        return 0;
    return RecordSample(ThreadRunTable(), img, index, x, y);
}

// One sample per step of the running coordinate (x for type 1, y otherwise), from one step
// before a up to b inclusive. Samples outside the picture are ignored by BlackWhite, so the
// stretches of the walk that lie wholly outside the picture are skipped.
int OnBlackWhite(IMG img, C_POINTd a, C_POINTd b, F_LINE line) {
    RunTable& t = ThreadRunTable();
    t.count = 0;
    if (!Usable(a) || !Usable(b) || !HoldsPixels(img))
        return 0;
    const bool alongX = line.Type == 1;
    const double start = alongX ? a.x : a.y;
    const double end = alongX ? b.x : b.y;
    const int u = start <= end ? 1 : -1;
    const int64_t limit = alongX ? img.Width : img.Height;
    const int64_t stop = RoundHalfUp(end + u);
    auto runAt = [&](int64_t o) -> int64_t {
        const double v = start + static_cast<double>(u * o);
        return alongX ? RoundHalfUp(v) : static_cast<int64_t>(std::trunc(v));
    };
    for (int64_t o = -1;; ++o) {
        const int64_t r = runAt(o);
        if (r == stop)
            break;
        if (u > 0 ? r >= limit : r < 0)
            break; // past the picture: nothing further can be recorded
        if (u > 0 ? r < -1 : r > limit) {
            if (u > 0 ? stop <= 0 : stop >= limit - 1)
                break; // the walk ends before it reaches the picture
            const double jump = u > 0 ? std::floor(-2 - start) : std::floor(start - limit - 1);
            o = std::max(o, static_cast<int64_t>(jump));
            continue;
        }
        const int run = static_cast<int>(r);
        const int other = RoundHalfUp(line.K * run + line.B);
        const int x = alongX ? run : other;
        const int y = alongX ? other : run;
        if (RecordSample(t, img, o == -1 ? 0 : 1, x, y) == 2)
            break;
    }
    return 0;
}

int ReturnDifference(IMG img, C_POINTd a, C_POINTd b, F_LINE line, int mode) {
    OnBlackWhite(img, a, b, line);
    const RunTable& t = ThreadRunTable();
    int runs = t.count;
    if ((mode & 1) && runs > 0) {
        runs -= t.colour[1] == 0 ? 1 : 0;
        runs -= t.colour[static_cast<size_t>(t.count)] == 0 ? 1 : 0;
        runs = std::max(runs, 0); // a single non-black run holds no black run at all
    }
    return runs;
}

int* ReturnArrayBlackWhite(int mode) {
    RunTable& t = ThreadRunTable();
    const bool skipFirst = (mode & 1) && t.count >= 1 && t.colour[1] == 0;
    return t.Lengths(skipFirst ? 2 : 1);
}

int ReturnNumArray(int k) {
    if (k < 0 || k >= RunTable::kCapacity)
        return 0;
    const RunTable& t = ThreadRunTable();
    const size_t run = static_cast<size_t>(k) + 1;
    return t.colour[run] * 10000 + t.length[run];
}

// Steps of one pixel along the running coordinate from a towards b (a itself excluded) until
// the coordinate passes both ends. Only the steps that can land inside the picture are
// visited: a pixel's running coordinate rounds into 0 ... limit - 1.
C_POINTd ReturnFirstPoint(IMG img, F_LINE line, C_POINTd a, C_POINTd b, unsigned char value,
                          unsigned char otherValue) {
    const C_POINTd none{-1, -1};
    if (img.Gray != 1 || !HoldsPixels(img, 1) || (line.Type != 1 && line.Type != 2))
        return none;
    if (!Usable(a) || !Usable(b))
        return none;
    const bool alongX = line.Type == 1;
    const double from = alongX ? a.x : a.y, to = alongX ? b.x : b.y;
    const double step = from < to ? 1.0 : -1.0;
    const double limit = alongX ? img.Width : img.Height;
    const double lastStep = std::floor(std::fabs(to - from)); // from + step * n stays in range
    double first = 1, last = lastStep;
    if (step > 0) {
        first = std::max(first, std::ceil(-1 - from));
        last = std::min(last, std::floor(limit + 1 - from));
    } else {
        first = std::max(first, std::floor(from - limit - 1));
        last = std::min(last, std::ceil(from + 1));
    }
    for (double n = first; n <= last; ++n) {
        const double run = from + step * n;
        const double other = line.K * run + line.B;
        const C_POINTd p = alongX ? C_POINTd{run, other} : C_POINTd{other, run};
        const C_POINT pixel = PointDI(p);
        if (!Inside(img, pixel.x, pixel.y))
            continue;
        const unsigned char v = PixelValue(img, pixel.x, pixel.y);
        if (v == value || v == otherValue)
            return p;
    }
    return none;
}

namespace {

struct DiscCounts {
    int total = 0, black = 0, marked = 0;
    double sumX = 0, sumY = 0;
};

void CountPixel(const IMG& img, int x, int y, DiscCounts& counts) {
    const unsigned char v = PixelValue(img, x, y);
    ++counts.total;
    if (v == 0)
        ++counts.black;
    if (v == 128) {
        ++counts.marked;
        counts.sumX += x;
        counts.sumY += y;
    }
}

// Walks each row of the disc outwards from the centre column, both ways, stopping at the
// first pixel farther than r. Columns outside the picture are not read.
void CountDisc(const IMG& img, C_POINTd c, double r, DiscCounts& counts) {
    const int y0 = std::max(round(c.y - r), 0);
    const int y1 = std::min(round(c.y + r), img.Height - 1);
    const int x0 = std::max(round(c.x - r), 0);
    const int x1 = std::min(round(c.x + r), img.Width - 1);
    const int xc = round(c.x);
    for (int y = y0; y <= y1; ++y) {
        for (int x = std::min(xc, img.Width); x >= x0; --x) {
            if (LengthLine(x, y, c.x, c.y) > r)
                break;
            if (x < img.Width)
                CountPixel(img, x, y, counts);
        }
        for (int x = std::max(xc, -2) + 1; x <= x1; ++x) {
            if (LengthLine(x, y, c.x, c.y) > r)
                break;
            if (x >= 0)
                CountPixel(img, x, y, counts);
        }
    }
}

int CountDiscInto(IMG img, C_POINTd c, double r, int* total, int* black, int* marked,
                  DiscCounts& counts) {
    if (img.Gray != 1 || !HoldsPixels(img, 1) || total == nullptr || black == nullptr ||
        marked == nullptr)
        return 1;
    if (Usable(c) && std::isfinite(r))
        CountDisc(img, c, r, counts);
    *total += counts.total;
    *black += counts.black;
    *marked += counts.marked;
    return 0;
}

} // namespace

int ReturnCountBlackPoints(IMG img, C_POINTd c, double r, int* total, int* black, int* marked) {
    DiscCounts counts;
    return CountDiscInto(img, c, r, total, black, marked, counts);
}

// The centre is the mean position of the marked pixels found by this call, divided by the
// caller's running count; it is left alone when this call found none.
int ReturnCountBlackPointsBr(IMG img, C_POINTd c, double r, int* total, int* black, int* marked,
                             C_POINTd* centre) {
    DiscCounts counts;
    const int status = CountDiscInto(img, c, r, total, black, marked, counts);
    if (status == 0 && counts.marked > 0 && centre != nullptr)
        *centre = C_POINTd{counts.sumX / *marked, counts.sumY / *marked};
    return status;
}

} // namespace lisomat
