// SPDX-License-Identifier: Apache-2.0
// Block segmentation: square blocks of a gray picture, marked when their histogram has two
// well separated peaks, grouped into segments of neighbouring blocks with similar histograms.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "image_layout.h"
#include "lisomat.h"

namespace lisomat {

namespace {

// SegmentationH builds one histogram per block, optionally marks blocks through HasTwoPeaks, then
// lets GrowSegments number the connected blocks and AttachSingles optionally move lone ones. Its
// SEGMENTS result keeps a label and a mark per block in row order, so block b sits at column b %
// BlocksX and row b / BlocksX. DrawSegmentsH and ReturnRectSegmentsh read those arrays and must
// get the same block size as the segmentation, because the result does not store it.
// DeleteSegmentsh comes last and releases both arrays.
constexpr int kMaxPeaks = 20;
constexpr double kOutsideDistance = 10; // distance to a neighbour beyond the block grid
constexpr int kNeighbourDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int kNeighbourDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

// The blocks' histograms, released together.
struct BlockHistograms {
    std::vector<HISTOGRAM> h;
    // The vector frees only its own storage, so each histogram is handed to DeleteHistogram here,
    // on every way out of the owning scope.
    ~BlockHistograms() {
        for (HISTOGRAM& one : h)
            DeleteHistogram(one);
    }
};

// Two peaks of the smoothed histogram, far enough apart and each holding enough pixels.
bool HasTwoPeaks(const HISTOGRAM& hist, int block, double peakShare) {
    const int bins = hist.BinCount;
    // The end bins below read h[1] and h[bins - 2], so at least two bins are needed.
    if (bins < 2 || hist.Bins == nullptr)
        return false;
    const int32_t* h = hist.Bins;
    std::vector<double> r(static_cast<size_t>(bins));
    r[0] = h[0] + 0.5 * h[1];
    for (int i = 1; i < bins - 1; ++i)
        r[i] = 0.5 * h[i - 1] + h[i] + 0.5 * h[i + 1];
    r[bins - 1] = 0.5 * h[bins - 2] + h[bins - 1];

    std::vector<int> peaks;
    auto addPeak = [&](int i) {
        // Peaks are collected from the lowest bin upwards; once the list is full, those in higher
        // bins are ignored.
        if (static_cast<int>(peaks.size()) < kMaxPeaks)
            peaks.push_back(i);
    };
    if (r[1] < r[0])
        addPeak(0);
    // The strict test on the left and the loose one on the right make a flat top count once, at
    // its first bin.
    for (int i = 1; i < bins - 1; ++i)
        if (r[i - 1] < r[i] && r[i] >= r[i + 1])
            addPeak(i);
    if (r[bins - 2] < r[bins - 1])
        addPeak(bins - 1);
    if (peaks.size() < 2)
        return false;

    int p = peaks[0];
    for (int i : peaks)
        if (r[i] > r[p])
            p = i;
    // h[p] is the divisor of the score below.
    if (h[p] == 0)
        return false;
    int q = -1;
    double best = 0;
    for (int i : peaks) {
        if (i == p)
            continue;
        // The second peak is scored by its distance as a share of the bins, minus its height
        // relative to the main peak, so a far, low peak can beat a near, high one. With 64 bins
        // and a main peak of 100 at bin 10, a peak of 50 at bin 42 scores 0.5 - 0.5 = 0, while one
        // of 25 at bin 58 scores 0.75 - 0.25 = 0.5 and wins.
        const double v =
            static_cast<double>(std::abs(i - p)) / bins - static_cast<double>(h[i]) / h[p];
        // The q < 0 test accepts the first candidate even when its score is negative, so q is
        // always set after the loop.
        if (q < 0 || v > best) {
            q = i;
            best = v;
        }
    }
    const int d = std::abs(q - p);
    // The peaks must be at least a third of the range apart: with 64 bins, 21 passes and 20 fails.
    if (bins / 3 > d)
        return false;
    // Each window reaches a quarter of the distance to either side of its peak, so the two cannot
    // overlap and no pixel is counted twice.
    const int w = d / 4;
    double a = 0, b = 0;
    for (int k = 0; k < bins; ++k) {
        if (std::abs(k - p) <= w)
            a += h[k];
        if (std::abs(k - q) <= w)
            b += h[k];
    }
    // The share is taken of the block's area. For block 16 and peakShare 0.5 the peaks need more
    // than 128 pixels together and more than 32 each.
    const double share = peakShare * block * block;
    return a + b > share && a > share / 4 && b > share / 4;
}

// The result is relative to the pixel count of the first histogram, so swapping the arguments can
// change it when the sums differ.
double HistDistance(const HISTOGRAM& from, const HISTOGRAM& to) {
    return CompareHist(from, to, 1) / (2.0 * from.Sum);
}

// Labels every block: each unlabelled block opens a segment that grows depth-first over
// 8-neighbours whose histograms lie within joinLimit of the block grown from.
int GrowSegments(int bx, int by, const std::vector<HISTOGRAM>& h, double joinLimit,
                 int32_t* labels) {
    int segments = 0;
    std::vector<int> stack;
    for (int start = 0; start < bx * by; ++start) {
        // Labels must hold -1 on entry, as that value is what tells a free block from a taken one.
        if (labels[start] != -1)
            continue;
        const int label = segments++;
        labels[start] = label;
        stack.assign(1, start);
        while (!stack.empty()) {
            const int cur = stack.back();
            stack.pop_back();
            const int cx = cur % bx, cy = cur / bx;
            for (int k = 0; k < 8; ++k) {
                const int nx = cx + kNeighbourDx[k], ny = cy + kNeighbourDy[k];
                if (nx < 0 || ny < 0 || nx >= bx || ny >= by)
                    continue;
                const int nb = ny * bx + nx;
                // The comparison is with the block just popped, not with the segment's opener, so
                // histograms may drift across a segment by more than joinLimit in total. The
                // negated form also keeps a NaN distance from joining.
                if (labels[nb] != -1 || !(HistDistance(h[cur], h[nb]) <= joinLimit))
                    continue;
                // Labelling before pushing keeps a block from entering the stack twice.
                labels[nb] = label;
                stack.push_back(nb);
            }
        }
    }
    return segments;
}

// Single-block segments join their most similar neighbour, in the order they were opened.
void AttachSingles(int bx, int by, const std::vector<HISTOGRAM>& h, int segments, int32_t* labels) {
    // Sizes and openers are taken once, before any block moves, and are not updated afterwards.
    std::vector<int> size(static_cast<size_t>(segments), 0),
        opener(static_cast<size_t>(segments), -1);
    for (int b = 0; b < bx * by; ++b) {
        if (size[labels[b]]++ == 0)
            opener[labels[b]] = b;
    }
    // Tells which block's histogram stands for each block; a block that joins another takes over
    // its entry, and later singles are compared with that one.
    std::vector<int> histOf(static_cast<size_t>(bx) * by);
    for (int b = 0; b < bx * by; ++b)
        histOf[b] = b;
    for (int s = 0; s < segments; ++s) {
        if (size[s] != 1)
            continue;
        const int b = opener[s];
        const int cx = b % bx, cy = b / bx;
        int best = -1;
        // Only a distance below this start value can win; otherwise the block keeps its own label.
        // On a tie the earlier neighbour in the offset tables stays.
        double bestDistance = kOutsideDistance;
        for (int k = 0; k < 8; ++k) {
            const int nx = cx + kNeighbourDx[k], ny = cy + kNeighbourDy[k];
            if (nx < 0 || ny < 0 || nx >= bx || ny >= by)
                continue;
            const int nb = ny * bx + nx;
            const double d = HistDistance(h[histOf[b]], h[histOf[nb]]);
            if (d < bestDistance) {
                bestDistance = d;
                best = nb;
            }
        }
        if (best >= 0) {
            // The old number is not reused, so a segment may end up with no blocks while the
            // segment count stays the same.
            labels[b] = labels[best];
            histOf[b] = histOf[best];
        }
    }
}

// Labels and Marks must each hold BlocksX * BlocksY entries, a condition the callers have to meet.
bool UsableSegments(const SEGMENTS& s) {
    return s.BlocksX > 0 && s.BlocksY > 0 && s.Labels != nullptr && s.Marks != nullptr &&
           s.Segments > 0;
}

} // namespace

// Bit 2 of flags asks for the marks and bit 1 for attaching single blocks; without bit 2 all marks
// stay 0. The caller owns the returned arrays and releases them with DeleteSegmentsh.
SEGMENTS SegmentationH(IMG img, int block, int bins, double joinLimit, double peakShare,
                       unsigned long flags) {
    SEGMENTS s;
    if (img.Gray != 1 || !HoldsPixels(img, 1) || block < 2 || block > 1024 || bins < 1 ||
        bins > 256)
        return s;
    // Pixels beyond the last whole block are left out: a width of 100 with block 16 gives 6
    // columns and ignores 4 pixels. A picture smaller than one block gives no blocks and 0
    // segments, which UsableSegments turns away.
    const int bx = img.Width / block, by = img.Height / block;
    const size_t blocks = static_cast<size_t>(bx) * by;
    s.BlocksX = bx;
    s.BlocksY = by;
    s.Labels = new int32_t[blocks];
    s.Marks = new unsigned char[blocks];
    std::fill(s.Labels, s.Labels + blocks, -1);
    std::fill(s.Marks, s.Marks + blocks, 0);

    BlockHistograms hist;
    // With the room reserved, adding a histogram never has to reallocate the vector.
    hist.h.reserve(blocks);
    for (int y = 0; y < by; ++y)
        for (int x = 0; x < bx; ++x)
            hist.h.push_back(MakeHistogramIMG(img, x * block, y * block, x * block + block - 1,
                                              y * block + block - 1, bins));
    if (flags & 2u)
        for (size_t b = 0; b < blocks; ++b)
            s.Marks[b] = HasTwoPeaks(hist.h[b], block, peakShare) ? 1 : 0;
    s.Segments = GrowSegments(bx, by, hist.h, joinLimit, s.Labels);
    if (flags & 1u)
        AttachSingles(bx, by, hist.h, s.Segments, s.Labels);
    return s;
}

// The struct arrives by value, so the caller's pointers are not cleared and must not be used or
// released again.
void DeleteSegmentsh(SEGMENTS s) {
    delete[] s.Labels;
    delete[] s.Marks;
}

void DrawSegmentsH(IMG img, SEGMENTS s, int block, unsigned long flags) {
    static constexpr unsigned char kPalette[27][3] = {
        {255, 255, 255}, {0, 255, 255},   {255, 0, 255},   {255, 255, 0},   {0, 0, 255},
        {0, 255, 0},     {255, 0, 0},     {0, 0, 0},       {128, 128, 128}, {0, 128, 128},
        {128, 0, 128},   {128, 128, 0},   {0, 0, 128},     {0, 128, 0},     {128, 0, 0},
        {255, 128, 128}, {128, 255, 128}, {128, 128, 255}, {255, 255, 128}, {255, 128, 255},
        {128, 255, 255}, {255, 128, 0},   {255, 0, 128},   {128, 255, 0},   {128, 0, 255},
        {0, 128, 255},   {0, 255, 128}};
    if (img.Gray != 0 || !HoldsPixels(img, 3) || !UsableSegments(s) || block < 1)
        return;
    const int blocks = s.BlocksX * s.BlocksY;
    std::vector<int> counter(static_cast<size_t>(s.Segments), 0);
    for (int b = 0; b < blocks; ++b) {
        const int label = s.Labels[b];
        if (s.Marks[b] == 0 || label < 0 || label >= s.Segments)
            continue;
        // Bit 4 needs only a non-zero entry, bit 8 the number of marked blocks. With both set,
        // every segment that has marks counts one too many, which leaves their ranking unchanged.
        if (flags & 4u)
            counter[label] = std::max(counter[label], 1);
        if (flags & 8u)
            ++counter[label];
    }
    // A tie goes to the lowest label, and so does the case where no block was counted, which
    // chooses segment 0.
    const int chosen =
        static_cast<int>(std::max_element(counter.begin(), counter.end()) - counter.begin());
    for (int b = 0; b < blocks; ++b) {
        const int label = s.Labels[b];
        if (label < 0 || label >= s.Segments)
            continue;
        // The filters combine: bit 2 drops unmarked blocks, bit 4 segments without a mark, bit 8
        // all but the chosen segment. With none of them set, every labelled block is painted.
        if (((flags & 2u) && s.Marks[b] == 0) || ((flags & 4u) && counter[label] == 0) ||
            ((flags & 8u) && label != chosen))
            continue;
        const int x = (b % s.BlocksX) * block, y = (b / s.BlocksX) * block;
        // Colours repeat after 27 labels, so segments 0 and 27 look the same.
        const unsigned char* c = kPalette[label % 27];
        DrawFillRect(img, x, y, x + block - 1, y + block - 1, c[0], c[1], c[2]);
    }
}

int ReturnRectSegmentsh(SEGMENTS s, int block, tagRECT* rects, int minBlocks, int maxRects,
                        int flags) {
    if (!UsableSegments(s) || rects == nullptr || maxRects < 1)
        return 0;
    const size_t segments = static_cast<size_t>(s.Segments);
    std::vector<int> marked(segments, 0);
    // The boxes start inside out, so the first block of a segment sets all four sides.
    std::vector<tagRECT> box(segments, tagRECT{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN});
    for (int b = 0; b < s.BlocksX * s.BlocksY; ++b) {
        const int label = s.Labels[b];
        if (label < 0 || label >= s.Segments)
            continue;
        marked[label] += s.Marks[b] != 0;
        const int x = (b % s.BlocksX) * block, y = (b / s.BlocksX) * block;
        tagRECT& r = box[label];
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        // Right and bottom are the last pixels inside the block. With block 16, blocks (2, 1) and
        // (4, 3) give left 32, top 16, right 79, bottom 63.
        r.right = std::max(r.right, x + block - 1);
        r.bottom = std::max(r.bottom, y + block - 1);
    }
    int written = 0, strongest = -1, strongestCount = -1;
    for (size_t label = 0; label < segments && written < maxRects; ++label) {
        // minBlocks counts marked blocks only. The second test skips labels emptied by
        // AttachSingles, which would pass when minBlocks is 0.
        if (marked[label] < minBlocks || box[label].left == INT32_MAX)
            continue;
        // Starting from -1 lets even a segment without marks become the strongest, so the index is
        // valid whenever something was written. It points into rects and is not a label.
        if (marked[label] > strongestCount) {
            strongestCount = marked[label];
            strongest = written;
        }
        rects[written++] = box[label];
    }
    // The strongest is picked among the rectangles written before maxRects was reached; segments
    // after that point are not considered.
    if ((flags & 8) && written > 0) {
        rects[0] = rects[strongest];
        written = 1;
    }
    return written;
}

} // namespace lisomat
