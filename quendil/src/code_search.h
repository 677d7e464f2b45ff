// SPDX-License-Identifier: Apache-2.0
// The picture search for one Data Matrix symbol: the L-shaped finder, the two timing edges,
// the fourth corner and the module grid, all worked out on a 24-bit working copy of the
// prepared (binarised) picture. Coordinates are buffer coordinates: x the column, y the row in
// memory order (pictures hold their bottom row first).
#pragma once

#include <cstdio>

#include "lisomat.h"

namespace quendil {

using lisomat::F_LINE;
using lisomat::IMG;

// Byte-0 values of the working image during the search.
inline constexpr int kWhite = 255;
inline constexpr int kBorderMark = 128; // dark pixel with a white 4-neighbour, not yet traced
inline constexpr int kTracedMark = 235; // border pixel already traced
inline constexpr int kNoEdge = -10;     // F_LINE::Kind of a timing search that found nothing
inline constexpr double kNotStraight = 5.5;
inline constexpr double kStraightLimit = 4.5;

// Capacities of the working record.
inline constexpr int kLogLineSize = 10000;
inline constexpr int kExtremeCount = 8;
inline constexpr int kBranchStackSize = 100;
inline constexpr int kSampleCapacity = 1000;
inline constexpr int kRunCapacity = 1000;
inline constexpr int kLineCapacity = 1000;
inline constexpr int kGridSide = 144;
inline constexpr int kMaxTimingCandidates = 3;

// Options word of SearchCode (the exports pass 0).
enum SearchOption : int {
    kOptionMeanMinus40 = 0x1,
    kOptionLog = 0x2,
    kOptionImageDump = 0x4,
    kOptionDrawLines = 0x8,
    kOptionGridDump = 0x10,
    kOptionMeanPlus10 = 0x40,
    kOptionHistogram = 0x80,
    kOptionHistogramMinus30 = 0x100,
};

// Measures of one accepted timing ray.
struct TIMING_CANDIDATE {
    F_LINE Ray{};
    double Spread = 0;
    double Balance = 0;
    double Last = 0;
};

// The working record of one search; one per call, nothing survives it.
struct CODE_SEARCH {
    int Threshold = 0;
    int Options = 0;
    int LogFlag = 0;
    std::FILE* LogFile = nullptr;
    char LogLine[kLogLineSize] = {};

    int PointX[kExtremeCount] = {};
    int PointY[kExtremeCount] = {};
    int PixelCount = 0;

    int StackX[kBranchStackSize] = {};
    int StackY[kBranchStackSize] = {};
    int StackCount = 0;

    int C = 0; // the L corner
    int F = 0; // end of the leg along which columns are counted
    int O = 0; // end of the other leg

    // The first samples of the last ray walked (the runs are counted over the whole ray).
    int SampleX[kSampleCapacity] = {};
    int SampleY[kSampleCapacity] = {};
    int SampleCount = 0;
    int RunLength[kRunCapacity] = {};
    int RunColor[kRunCapacity] = {}; // 1 dark, 0 light
    int RunCount = 0;

    F_LINE ColumnLines[kLineCapacity] = {};
    int ColumnLineCount = 0;
    F_LINE RowLines[kLineCapacity] = {};
    int RowLineCount = 0;

    int Grid[kGridSide * kGridSide] = {}; // row 0 at the top of the symbol, 1 / 0 / -1
    int GridColumns = 0;
    int GridRows = 0;

    int Corners[8] = {}; // O, D, F, C as x, y pairs

    // Corners of the finder kept in full precision for the grid.
    lisomat::C_POINTd CornerD{};
    F_LINE TimingTop{};   // T1: from O beside C->F
    F_LINE TimingRight{}; // T2: from F beside C->O

    IMG Work{}; // the caller's 24-bit working copy, lent for the search
};

// ---- helpers shared by the stages (search_geometry.cpp) -----------------------------------

// Rounds as the search does everywhere: truncate, then add one when the rest exceeds 0.5.
int RoundHalfDown(double value);

// The line through two points: type 1 (y = K*x + B) when |dx| >= |dy|, else type 2.
F_LINE LineThrough(double x1, double y1, double x2, double y2);

// Intersection of two lines: 0 with the point, 1 when they are parallel.
int CrossLines(const F_LINE& a, const F_LINE& b, double* x, double* y);

// The value of a line's other coordinate at its running coordinate t.
inline double LineValue(const F_LINE& line, double t) {
    return line.K * t + line.B;
}

// Pixel access on the 24-bit working image (callers keep x, y inside).
inline unsigned char* PixelAt(const IMG& img, int x, int y) {
    return img.Data + static_cast<long>(y) * img.LineBytes + 3L * x;
}
inline bool Inside(const IMG& img, int x, int y) {
    return x >= 0 && y >= 0 && x < img.Width && y < img.Height;
}
// Dark for a ray walk: black, a border mark or a traced mark.
inline bool IsDarkSample(const IMG& img, int x, int y) {
    const int v = PixelAt(img, x, y)[0];
    return v == 0 || v == kBorderMark || v == kTracedMark;
}

// ---- stages ---------------------------------------------------------------------------------

// Border marking (border_trace.cpp): every non-white pixel with a white 4-neighbour inside the
// picture becomes (128, 0, 0).
void MarkBorders(IMG work);

// Traces the border that starts at (x, y), filling the extreme points and the pixel count.
void TraceBorder(CODE_SEARCH& search, int x, int y);

// Finder classification (finder_shape.cpp).
double SideAccuracy(const CODE_SEARCH& search, int i, int j);
// Diagonal, straightness, L classification and orientation: true when C, F and O are set.
bool ClassifyFinder(CODE_SEARCH& search);

// Timing edges (timing.cpp).
F_LINE FindTimingLine(CODE_SEARCH& search, const F_LINE& finderLine, int pivot, int end);
// The start point one step from the pivot towards C, and the line moved through it.
F_LINE MoveThroughStart(const CODE_SEARCH& search, F_LINE line, int pivot, int* startX,
                        int* startY);
// Walks a line from its start point towards the side of `end`, filling the run arrays; stops at
// the picture's edge or beyond maxDistance from the first sample. Returns the number of samples.
int WalkRuns(CODE_SEARCH& search, const F_LINE& line, int startX, int startY, int end,
             double maxDistance);

// Grid sampling (grid_sampling.cpp).
void CountRuns(CODE_SEARCH& search, const F_LINE& line, int pivot, int end, double targetX,
               double targetY);
// Module boundaries along one timing edge from the run arrays: the run lengths smoothed by a
// least-squares line, scaled to the measured total, accumulated and rounded; a first light run
// of at most 2 samples is dropped. Returns the module count (boundaries = count - 1), or -1
// when the edge holds more modules than the grid takes.
int FitBoundaries(const CODE_SEARCH& search, int positions[kGridSide], double* total);
int CellValue(const IMG& work, const F_LINE& l1, const F_LINE& l2, const F_LINE& l3,
              const F_LINE& l4);
// Builds the grid from the found finder and timing edges; false when an edge holds more
// modules than the grid can take.
bool BuildGrid(CODE_SEARCH& search);

// Options, log and dumps (search_options.cpp).
void BinarizeForSearch(CODE_SEARCH& search);
int HistogramThreshold(const IMG& work);
bool OpenSearchLog(CODE_SEARCH& search);
void WriteLog(const CODE_SEARCH& search, const char* text);
void WriteImageDump(const IMG& work, const char* path);
void WriteGridDump(const CODE_SEARCH& search, const char* path);
void DrawFoundLines(CODE_SEARCH& search);

// The search (code_search.cpp): 1 when a symbol grid was built, 0 when none was found, -1 when
// the log file could not be created. The working image must be set in search.Work.
int SearchCode(CODE_SEARCH& search, int threshold, const char* imageDumpName,
               const char* gridDumpName, int options);

} // namespace quendil
