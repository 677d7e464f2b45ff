// SPDX-License-Identifier: Apache-2.0
// The search's own options: alternative binarisations, the diagnostic log "r.log" and the
// picture, grid and line dumps. The exports pass none of them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "code_search.h"

namespace quendil {

namespace {

constexpr const char* kLogName = "r.log";

// Weighted brightness in thousandths: the weights 0.222, 0.707 and 0.071 sum to one, so in
// integers a gray pixel's brightness is exactly its value (in doubles 208 can come out as
// 207.99999 and fall into the bin below).
int BrightnessMilli(const unsigned char* p) {
    return 222 * p[0] + 707 * p[1] + 71 * p[2];
}

int WeightedBrightness(const unsigned char* p) {
    // The weights sum to 1000, so three bytes of 255 give 255000 and the quotient 255. The result
    // can therefore index the histogram directly.
    return std::min(BrightnessMilli(p) / 1000, 255);
}

// Mean over all pixels of the largest of the three bytes.
int MeanOfLargest(const IMG& work) {
    const int64_t count = int64_t(work.Width) * work.Height;
    // A picture without pixels gets mean 0, which also avoids dividing by zero.
    if (count == 0)
        return 0;
    int64_t sum = 0;
    for (int y = 0; y < work.Height; ++y)
        for (int x = 0; x < work.Width; ++x) {
            const unsigned char* p = PixelAt(work, x, y);
            sum += std::max({p[0], p[1], p[2]});
        }
    return static_cast<int>(sum / count);
}

// Flattens one-bin spikes that are small against the highest bin.
void SmoothSpikes(int64_t bins[257], double limit) {
    // Works in place from left to right, so bins[j - 1] may already be smoothed. With limit above
    // 5, the counts 10, 4, 9, 6 turn the 9 into (4 + 6) / 2 = 5. At j = 255 the right neighbour is
    // bins[256], which is why the array has 257 entries.
    for (int j = 2; j <= 255; ++j) {
        const int64_t d = bins[j] - bins[j - 1];
        const bool peak = d >= 0 && bins[j - 1] < bins[j - 2] && bins[j + 1] < bins[j];
        const bool dip = d < 0 && bins[j - 1] >= bins[j - 2] && bins[j + 1] >= bins[j];
        if ((peak || dip) && std::fabs(double(d)) < limit)
            bins[j] = (bins[j - 1] + bins[j + 1]) / 2;
    }
}

// The descriptor is passed by value but its pixels are shared, so the line appears in the caller's
// picture. Stepping along the line's own axis leaves no gaps as long as the slope K is at most 1
// in size.
void DrawLineRed(IMG work, const F_LINE& line) {
    const bool alongX = line.Type == 1;
    const int extent = alongX ? work.Width : work.Height;
    for (int t = 0; t < extent; ++t) {
        const int v = RoundHalfDown(LineValue(line, t));
        const int x = alongX ? t : v, y = alongX ? v : t;
        if (Inside(work, x, y)) {
            unsigned char* p = PixelAt(work, x, y);
            p[0] = 0;
            p[1] = 0;
            p[2] = 255;
        }
    }
}

// Writes the lowest byte first whatever the host's byte order. bytes may be at most 4, because a
// 32-bit value must not be shifted by 32.
void PutLE(unsigned char* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

// Looks for the valley below the brightest large group of pixels. Three scans run down from 255:
// to a bin above 30 percent of the highest, on to one below that limit, then to the first bin that
// rises above its right neighbour. If a scan runs out, the result is 0, as for a picture of one
// single gray value.
int HistogramThreshold(const IMG& work) {
    int64_t bins[257] = {}; // bin 256 stands for "beyond the last bin"
    for (int y = 0; y < work.Height; ++y)
        for (int x = 0; x < work.Width; ++x)
            ++bins[WeightedBrightness(PixelAt(work, x, y))];
    // The limit is taken from the unsmoothed counts, and SmoothSpikes and the scans below share
    // it.
    const int64_t highest = *std::max_element(bins, bins + 256);
    const double limit = 0.3 * double(highest);
    SmoothSpikes(bins, limit);
    int j = 255;
    while (j >= 0 && !(double(bins[j]) > limit))
        --j;
    while (j >= 0 && !(double(bins[j]) < limit))
        --j;
    while (j >= 0 && !(bins[j] > bins[j + 1]))
        --j;
    return std::max(j, 0);
}

// Overwrites Work with pure black and white. Histogram options win over the mean options, and
// without either the level is s.Threshold. The level has to be known before the first pixel is
// changed, since it is measured on the same pixels.
void BinarizeForSearch(CODE_SEARCH& s) {
    const IMG& work = s.Work;
    const int options = s.Options;
    if (options & (kOptionHistogram | kOptionHistogramMinus30)) {
        int level = HistogramThreshold(work);
        // When both histogram bits are set, the plain threshold is used and nothing is subtracted.
        if (!(options & kOptionHistogram))
            level = std::max(level - 30, 0);
        for (int y = 0; y < work.Height; ++y)
            for (int x = 0; x < work.Width; ++x) {
                unsigned char* p = PixelAt(work, x, y);
                // Comparing in thousandths keeps the fraction: at level 100 a brightness of 100.5
                // is 100500 > 100000 and turns white, while exactly 100 turns black.
                const unsigned char v = 1000 * level < BrightnessMilli(p) ? 255 : 0;
                p[0] = p[1] = p[2] = v;
            }
        return;
    }
    int level = s.Threshold;
    if (options & kOptionMeanMinus40) {
        level = MeanOfLargest(work);
        // Dark pictures keep their mean: 61 becomes 21, but 60 stays 60. Likewise below, 229
        // becomes 239 and 230 stays.
        if (level > 60)
            level -= 40;
    } else if (options & kOptionMeanPlus10) {
        level = MeanOfLargest(work);
        if (level < 230)
            level += 10;
    }
    for (int y = 0; y < work.Height; ++y)
        for (int x = 0; x < work.Width; ++x) {
            unsigned char* p = PixelAt(work, x, y);
            const unsigned char v = (p[0] > level || p[1] > level || p[2] > level) ? 255 : 0;
            p[0] = p[1] = p[2] = v;
        }
}

bool OpenSearchLog(CODE_SEARCH& s) {
    // Mode "w" empties a log left by an earlier run. LogFlag is set only after this succeeds, so
    // WriteLog stays silent if the file cannot be created.
    std::FILE* f = std::fopen(kLogName, "w");
    if (f == nullptr)
        return false;
    std::fclose(f);
    s.LogFlag = 1;
    return true;
}

void WriteLog(const CODE_SEARCH& s, const char* text) {
    if (s.LogFlag != 1)
        return;
    // The file is reopened and closed for each line, so earlier lines are already written out if
    // the search stops halfway.
    std::FILE* f = std::fopen(kLogName, "a");
    if (f == nullptr)
        return;
    std::fprintf(f, "%s\n", text);
    std::fclose(f);
}

void WriteImageDump(const IMG& work, const char* path) {
    if (path == nullptr || *path == '\0')
        return;
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return;
    // Rows are written as stored, so LineBytes must be the BMP row stride, three bytes per pixel
    // rounded up to a multiple of four: 10 pixels take 32 bytes.
    const uint32_t pixelBytes = uint32_t(work.LineBytes) * uint32_t(work.Height);
    unsigned char header[54] = {'B', 'M'};
    PutLE(header + 2, pixelBytes + 54, 4);
    PutLE(header + 10, 54, 4);
    PutLE(header + 14, 40, 4);
    PutLE(header + 18, uint32_t(work.Width), 4);
    PutLE(header + 22, uint32_t(work.Height), 4);
    PutLE(header + 26, 1, 2);
    PutLE(header + 28, 24, 2);
    std::fwrite(header, 1, sizeof header, f);
    std::fwrite(work.Data, 1, pixelBytes, f);
    std::fclose(f);
}

void WriteGridDump(const CODE_SEARCH& s, const char* path) {
    if (path == nullptr || *path == '\0')
        return;
    std::FILE* f = std::fopen(path, "w");
    if (f == nullptr)
        return;
    for (int r = 0; r < s.GridRows; ++r) {
        // Rows start kGridSide values apart, not GridColumns. Values are printed as they are, so
        // an undecided module shows as -1.
        for (int c = 0; c < s.GridColumns; ++c)
            std::fprintf(f, "%d,", s.Grid[r * kGridSide + c]);
        std::fprintf(f, "\n");
    }
    std::fclose(f);
}

// Draws into the working picture itself, so it must come after every step that still samples the
// pixels.
void DrawFoundLines(CODE_SEARCH& s) {
    DrawLineRed(s.Work, LineThrough(s.PointX[s.C], s.PointY[s.C], s.PointX[s.F], s.PointY[s.F]));
    DrawLineRed(s.Work, LineThrough(s.PointX[s.C], s.PointY[s.C], s.PointX[s.O], s.PointY[s.O]));
    DrawLineRed(s.Work, s.TimingTop);
    DrawLineRed(s.Work, s.TimingRight);
    for (int i = 0; i < s.ColumnLineCount; ++i)
        DrawLineRed(s.Work, s.ColumnLines[i]);
    for (int i = 0; i < s.RowLineCount; ++i)
        DrawLineRed(s.Work, s.RowLines[i]);
}

} // namespace quendil
