// SPDX-License-Identifier: Apache-2.0
// lisomat: contours, quadrilateral fitting, module grid, run-length walks, angle sweeps and
// block segmentation. Included by lisomat.h; not meant to be included alone.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace lisomat {

// ---------------------------------------------------------------------------------------
// Contours
// ---------------------------------------------------------------------------------------

// One traced group of pixels. Points belongs to the CONTOUR that holds the item.
struct CONTOUR_ITEM {
    int32_t Count = 0;          // number of points (stored in full)
    C_POINT* Points = nullptr;  // the points in the order they were found
    int32_t MinX = 0, MinY = 0; // bounding box, all bounds inclusive
    int32_t MaxX = 0, MaxY = 0;
    int32_t Mama = -1; // enclosing contour, -1 for none
    int32_t Level = 0; // nesting depth, 0 without an enclosing contour
};

// The connected groups of pixels of one value in a gray picture, with their nesting.
// Copies are independent: every copy owns its own point arrays.
class LISOMAT_API CONTOUR {
  public:
    static constexpr int kMaxContours = 10000;

    int32_t Total = 0; // items 0 ... Total - 1 are valid
    std::array<CONTOUR_ITEM, kMaxContours> Items{};

    CONTOUR();
    ~CONTOUR();
    CONTOUR(const CONTOUR& other);
    CONTOUR& operator=(const CONTOUR& other);

    // Appends the 8-connected groups of `value` pixels inside rect (right and bottom are
    // reached by the growing, not by the scan). flags bit 0: compute Mama and Level;
    // bit 1: an ordered walk before the region growing. Returns 0, 1 when the picture is
    // not a usable gray picture, 2 when the table became full.
    int Find(IMG img, tagRECT rect, unsigned char value, unsigned long flags);

    // Accessors of contour i. An index outside 0 ... Total - 1 names no contour: no points,
    // Mama -1, a rectangle of -1s, centre (-1, -1), DrawContour 1, and the fitting methods
    // refuse it (1 from Return4DistantPoints, 2 from the other two). With no contours,
    // ReturnMaxLevel gives level -1, index -1 and count 0.
    int ReturnAllContours();
    int AllPoints(int i);
    tagRECT ReturnRectContour(int i);
    C_POINT ReturnCenterContour(int i);
    bool ReturnPointInContour(C_POINT p, int i);
    int GetMama(int i);
    void ReturnMaxLevel(int& level, int& index, int& count);
    int PointsInLine(F_LINE line, int i);
    // Sets the first byte of each point's pixel (blue of a 24-bit picture) to 255; the
    // colour arguments are not used.
    int DrawContour(IMG img, int i, unsigned char c0, unsigned char c1, unsigned char c2);
    int DrawContours(IMG img, unsigned char c0, unsigned char c1, unsigned char c2);

    // Quadrilateral fitting on the points of contour i. corners: 4 points (A, B, C, D with
    // A, B opposite); cornersD and lines: 4 entries each.
    int Return4DistantPoints(C_POINT& corners, int i);
    int Accuracy4RombPoints(C_POINT& corners, C_POINTd& cornersD, F_LINE& lines, int i);
    // One side from ends[0] to ends[1] (2 points in, 2 refined points out).
    int AccuracyLine(C_POINT& ends, C_POINTd& endsD, F_LINE& line, int i, int& count,
                     double& spread, unsigned long flags);

  private:
    friend struct ContourWork; // the library's own helpers for tracing and fitting

    void FindBorderPoint(int x, int y);  // region growing from (x, y)
    void FindBorderPoint1(int x, int y); // ordered walk from (x, y)

    std::vector<std::vector<C_POINT>> pointStore; // owns Items[k].Points
    // Working state of Find.
    std::vector<C_POINT> current;           // points of the contour being traced
    std::vector<C_POINT> pending;           // pixels the region growing has still to visit
    std::vector<unsigned char> walkVisited; // visited map of the ordered walk
    int32_t curMinX = 0, curMinY = 0, curMaxX = 0, curMaxY = 0;
    unsigned char traced = 0;      // the value being traced
    unsigned char visitedMark = 1; // what traced pixels become in the copy
    tagRECT area{};                // search rectangle of the last Find
    IMG copy{};                    // private copy of the picture, written to
};

// ---------------------------------------------------------------------------------------
// Module grid
// ---------------------------------------------------------------------------------------

// A grid of N columns and M rows laid over a quadrilateral P1 -> P3 -> P2 -> P4, with a
// weighted dark share per cell. Copies are independent. A grid with N or M below 1 has no
// cells: it builds no lines and reads nothing.
class LISOMAT_API GRID {
  public:
    int32_t Cols = 0; // N
    int32_t Rows = 0; // M
    FOUR_FIG_Pd Corners{};
    F_LINE Edge0{}, Edge1{}, Edge2{}, Edge3{}; // P1-P3, P3-P2, P2-P4, P4-P1
    F_LINE* Lines = nullptr;                   // N + M + 3 interior lines
    double* Cells = nullptr;                   // N x M + 100 values, row-major

    GRID(int N, int M);
    ~GRID();
    GRID(const GRID& other);
    GRID& operator=(const GRID& other);

    int CreateGrid(FOUR_FIG_P corners);
    int CreateGrid(FOUR_FIG_Pd corners);
    // Lines spaced by module widths: w0..w3 carry K and B of a linear width model over the
    // module index; offsets points to 4 integers or is null.
    int CreateGrid(FOUR_FIG_Pd corners, F_LINE w0, F_LINE w1, F_LINE w2, F_LINE w3, int* offsets);
    F_LINE GetLine(int k);
    // 0; 1 picture not gray; 2 a cell is degenerate; 3 a cell is wider than the picture.
    int RecogCells(IMG img);
    int ReturnBlackCells(double t);
    void ReturnGrid(double t, bool& out);  // N x M values, row by row
    void ReturnGrid1(double t, bool& out); // transposed, rows reversed

  private:
    friend struct GridWork; // the library's own helpers for building and reading

    std::vector<F_LINE> lineStore; // owns Lines
    std::vector<double> cellStore; // owns Cells
};

// ---------------------------------------------------------------------------------------
// Block segmentation and code-region detection
// ---------------------------------------------------------------------------------------

struct SEGMENTS {
    int32_t Segments = 0;
    int32_t BlocksX = -1; // -1 when the call was refused
    int32_t BlocksY = 0;
    int32_t* Labels = nullptr;      // BlocksX x BlocksY labels, owned
    unsigned char* Marks = nullptr; // BlocksX x BlocksY marks, owned
};

LISOMAT_API SEGMENTS SegmentationH(IMG img, int block, int bins, double joinLimit, double peakShare,
                                   unsigned long flags);
LISOMAT_API void DrawSegmentsH(IMG img, SEGMENTS s, int block, unsigned long flags);
LISOMAT_API int ReturnRectSegmentsh(SEGMENTS s, int block, tagRECT* rects, int minBlocks,
                                    int maxRects, int flags);
LISOMAT_API void DeleteSegmentsh(SEGMENTS s);
// rects needs room for 400 entries.
LISOMAT_API int DetectCode(IMG img, int step, int* count, tagRECT* rects);

// ---------------------------------------------------------------------------------------
// Run-length sampling along lines (one run table per thread)
// ---------------------------------------------------------------------------------------

// Only the value 0 is black. A walk samples one pixel per step of the line's running
// coordinate from one step before a up to b.
LISOMAT_API int OnBlackWhite(IMG img, C_POINTd a, C_POINTd b, F_LINE line);
// 0 sample added or outside the picture; 1 table started (index 0); 2 table full.
LISOMAT_API int BlackWhite(IMG img, int index, int x, int y);
LISOMAT_API int ReturnDifference(IMG img, C_POINTd a, C_POINTd b, F_LINE line, int mode);
// The calling thread's run lengths; valid for that thread until its next walk.
LISOMAT_API int* ReturnArrayBlackWhite(int mode);
// Run k + 1 as colour x 10000 + length; 0 for k outside 0 ... 1279.
LISOMAT_API int ReturnNumArray(int k);
LISOMAT_API C_POINTd ReturnFirstPoint(IMG img, F_LINE line, C_POINTd a, C_POINTd b,
                                      unsigned char value, unsigned char otherValue);
// Add the disc's pixels, its black (0) and its marked (128) pixels to the counters.
// 1 when the picture is not gray or a counter is missing. The Br form also sets *centre to
// the mean position of the marked pixels it found (left alone when it found none).
LISOMAT_API int ReturnCountBlackPoints(IMG img, C_POINTd c, double r, int* total, int* black,
                                       int* marked);
LISOMAT_API int ReturnCountBlackPointsBr(IMG img, C_POINTd c, double r, int* total, int* black,
                                         int* marked, C_POINTd* centre);

// ---------------------------------------------------------------------------------------
// Line direction refinement by angle sweep
// ---------------------------------------------------------------------------------------

LISOMAT_API F_LINE AccuracyLine(IMG img, F_LINE line, C_POINTd p, double theta, int n, double h);
LISOMAT_API F_LINE AccuracyLine1(IMG img, F_LINE line, C_POINTd a, C_POINTd b, double theta, int n);
LISOMAT_API F_LINE AccuracyLine2(IMG img, F_LINE line, C_POINTd a, C_POINTd b, double theta,
                                 double unused, int n);
LISOMAT_API F_LINE AccuracyLineBlack(IMG img, F_LINE line, C_POINTd a, C_POINTd b, double theta,
                                     double unused, int n);

} // namespace lisomat
