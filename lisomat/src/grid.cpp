// SPDX-License-Identifier: Apache-2.0
// The module grid: straight lines laid over a quadrilateral, and per cell the weighted share
// of black pixels in a disc around the cell's centre.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "image_layout.h"
#include "lisomat.h"

namespace lisomat {

// A grid is built in two stages that share the Lines and Cells arrays. CreateGrid stores the four
// edges and joins matching points on opposite edges into the inner lines; RecogCells then
// intersects the lines around each cell, takes a disc from the cell's diagonals and stores its
// weighted dark share. The Return methods compare those shares with a threshold, so they need
// RecogCells to have succeeded first. Lines holds the Cols - 1 column lines followed by the Rows -
// 1 row lines, and Cells runs row by row.
struct GridWork {
    static void AdoptStorage(GRID& g) {
        // Lines and Cells only point into the vectors, so this must follow every assignment to
        // them; copied pointers would refer to the other grid's storage.
        g.Lines = g.lineStore.data();
        g.Cells = g.cellStore.data();
    }
    // Cells of the grid; a grid with a side below 1 has none and builds no lines.
    static int64_t CellCount(const GRID& g) {
        return g.Cols > 0 && g.Rows > 0 ? int64_t(g.Cols) * g.Rows : 0;
    }
    static void CopyFrom(GRID& g, const GRID& other) {
        g.Cols = other.Cols;
        g.Rows = other.Rows;
        g.Corners = other.Corners;
        g.Edge0 = other.Edge0;
        g.Edge1 = other.Edge1;
        g.Edge2 = other.Edge2;
        g.Edge3 = other.Edge3;
        g.lineStore = other.lineStore;
        g.cellStore = other.cellStore;
        AdoptStorage(g);
    }
};

namespace {

// Corners further out than this cannot belong to a picture the grid is read from.
constexpr double kCornerXMin = -300;
constexpr double kCornerXMax = 10000;

void SetEdges(GRID& g, const FOUR_FIG_Pd& c) {
    g.Corners = c;
    // The edges run round the figure as P1, P3, P2, P4, which makes P1 and P2 opposite corners.
    g.Edge0 = MakeLine(c.P1, c.P3);
    g.Edge1 = MakeLine(c.P3, c.P2);
    g.Edge2 = MakeLine(c.P2, c.P4);
    g.Edge3 = MakeLine(c.P4, c.P1);
}

C_POINTd OnEdgeAt(const F_LINE& edge, double run) {
    if (edge.Type == 1)
        return C_POINTd{run, edge.K * run + edge.B};
    return C_POINTd{edge.K * run + edge.B, run};
}

double RunningCoordinate(const F_LINE& edge, C_POINTd p) {
    return edge.Type == 1 ? p.x : p.y;
}

// The point of the edge at the fraction c / parts of the way from `from` to `to`.
C_POINTd OnEdgeFraction(const F_LINE& edge, C_POINTd from, C_POINTd to, int c, int parts) {
    const double a = RunningCoordinate(edge, from), b = RunningCoordinate(edge, to);
    return OnEdgeAt(edge, a + (b - a) * c / parts);
}

// The point of the edge `dist` from `from` towards `to`, along the running coordinate.
C_POINTd OnEdgeDistance(const F_LINE& edge, C_POINTd from, C_POINTd to, double dist) {
    const double a = RunningCoordinate(edge, from), b = RunningCoordinate(edge, to);
    return OnEdgeAt(edge, a + (b > a ? 1.0 : -1.0) * dist);
}

bool Meet(const F_LINE& a, const F_LINE& b, C_POINTd& p) {
    double x = 0, y = 0;
    // Intersection lets NaN coefficients through with status 0, so the finite test is what stops
    // lines made from coincident points.
    if (Intersection(a, b, &x, &y) != 0 || !std::isfinite(x) || !std::isfinite(y))
        return false;
    p = C_POINTd{x, y};
    return true;
}

bool CornerInRange(C_POINTd p) {
    return p.x >= kCornerXMin && p.x <= kCornerXMax;
}

double Length(C_POINTd a, C_POINTd b) {
    return LengthLine(a.x, a.y, b.x, b.y);
}

// Corners and disc of one cell. Returns 0, 2 (degenerate) or 3 (wider than the picture).
int CellDisc(const GRID& g, const IMG& img, int row, int col, C_POINTd& centre, double& r) {
    const int n = g.Cols, m = g.Rows;
    // The outer cells are bounded by the edges, the inner ones by Lines. With 4 columns, row 1 has
    // its top at Lines[3], the first entry after the three column lines.
    const F_LINE& top = row == 0 ? g.Edge0 : g.Lines[n + row - 2];
    const F_LINE& bottom = row == m - 1 ? g.Edge2 : g.Lines[n + row - 1];
    const F_LINE& left = col == 0 ? g.Edge3 : g.Lines[col - 1];
    const F_LINE& right = col == n - 1 ? g.Edge1 : g.Lines[col];
    C_POINTd tl, br, tr, bl;
    if (!Meet(top, left, tl) || !Meet(right, bottom, br) || !Meet(top, right, tr) ||
        !Meet(bottom, left, bl))
        return 2;
    if (!CornerInRange(tl) || !CornerInRange(br) || !CornerInRange(tr) || !CornerInRange(bl))
        return 2;
    // Half the shorter diagonal is the radius. The width test also bounds the weight table that
    // DiscShare allocates.
    r = std::min(Length(tl, br), Length(tr, bl)) / 2;
    if (img.Width <= r)
        return 3;
    // DiscShare divides by r, so a zero radius has to end here.
    if (!(r > 0))
        return 2;
    if (!Meet(MakeLine(tl, br), MakeLine(tr, bl), centre))
        return 2;
    return 0;
}

// Weighted dark share of the disc; weights fall with the Manhattan distance from the centre
// pixel. Columns outside the picture are left out of both sums.
int DiscShare(const IMG& img, C_POINTd centre, double r, std::vector<double>& weights,
              double& share) {
    const int xc = round(centre.x), yc = round(centre.y);
    const int64_t lastWeighted = static_cast<int64_t>(std::floor(r + 1));
    weights.resize(static_cast<size_t>(lastWeighted) + 1);
    // For r = 2.5 the table covers distances 0 to 3 with the weights 1, 0.6, 0.2 and -0.2.
    for (int64_t d = 0; d <= lastWeighted; ++d)
        weights[static_cast<size_t>(d)] = 1 - static_cast<double>(d) / r;

    const int y0 = std::max(round(centre.y - r), 0);
    const int y1 = std::min(round(centre.y + r), img.Height - 1);
    if (y0 > y1)
        return 2;
    double total = 0, dark = 0;
    for (int y = y0; y <= y1; ++y) {
        const double dy = static_cast<double>(y) - yc;
        // q is half the chord of the disc in this row. Rounding can put a row just outside the
        // disc: centre 10.4 and r = 2.3 reach row 13, where dy = 3 exceeds r, and fabs keeps the
        // root real.
        const double q = std::sqrt(std::fabs(r * r - dy * dy));
        const double from = std::max(std::trunc(xc - q), 0.0);
        const double to = std::min(std::trunc(q + xc), static_cast<double>(img.Width - 1));
        const unsigned char* rowPixels = RowOf(img, y);
        for (int x = static_cast<int>(from); x <= to; ++x) {
            const int64_t d =
                std::llabs(static_cast<int64_t>(x) - xc) + std::llabs(int64_t(y) - yc);
            const double w = d <= lastWeighted ? weights[static_cast<size_t>(d)] : 0.0;
            total += w;
            if (rowPixels[x] == 0)
                dark += w;
        }
    }
    // No weight was gathered, for instance because the disc lies beside the picture, so there is
    // no share to compute.
    if (total == 0)
        return 2;
    share = dark / total;
    return 0;
}

} // namespace

GRID::GRID(int N, int M) : Cols(N), Rows(M) {
    const int64_t cells = int64_t(std::max(N, 0)) * int64_t(std::max(M, 0));
    lineStore.assign(static_cast<size_t>(std::max<int64_t>(int64_t(N) + M + 3, 0)), F_LINE{});
    cellStore.assign(static_cast<size_t>(cells + 100), 0.0);
    GridWork::AdoptStorage(*this);
}

GRID::~GRID() = default;

GRID::GRID(const GRID& other) {
    GridWork::CopyFrom(*this, other);
}

GRID& GRID::operator=(const GRID& other) {
    if (this != &other)
        GridWork::CopyFrom(*this, other);
    return *this;
}

int GRID::CreateGrid(FOUR_FIG_P corners) {
    return CreateGrid(FOUR_FIG_Pd{PointID(corners.P1), PointID(corners.P2), PointID(corners.P3),
                                  PointID(corners.P4)});
}

int GRID::CreateGrid(FOUR_FIG_Pd c) {
    SetEdges(*this, c);
    // The edges are set even for an empty grid. Going on with Cols = 0 would make the row loop
    // start at Lines[-1].
    if (GridWork::CellCount(*this) == 0)
        return 0;
    // Both points are counted from the P1-P4 side, so each line joins equal fractions of opposite
    // edges. With 4 columns and an edge running from x = 0 to x = 100, k = 1 lies at x = 25.
    for (int k = 1; k < Cols; ++k)
        Lines[k - 1] = MakeLine(OnEdgeFraction(Edge0, c.P1, c.P3, k, Cols),
                                OnEdgeFraction(Edge2, c.P4, c.P2, k, Cols));
    for (int k = 1; k < Rows; ++k)
        Lines[Cols + k - 2] = MakeLine(OnEdgeFraction(Edge1, c.P3, c.P2, k, Rows),
                                       OnEdgeFraction(Edge3, c.P1, c.P4, k, Rows));
    return 0;
}

// Column widths are indexed from the near end, row widths from the far end.
int GRID::CreateGrid(FOUR_FIG_Pd c, F_LINE w0, F_LINE w1, F_LINE w2, F_LINE w3, int* offsets) {
    const int zero[4] = {0, 0, 0, 0};
    const int* off = offsets != nullptr ? offsets : zero;
    SetEdges(*this, c);
    if (GridWork::CellCount(*this) == 0)
        return 0;
    double s = 0, u = 0;
    for (int k = 0; k < Cols - 1; ++k) {
        // w0 to w3 serve as width formulas, K * index + B, and s and u add the widths up. With K =
        // 0.5, B = 10 and offset 0, the first lines lie 10 and 20.5 from the start. Entry 3
        // belongs to Edge2 and entry 2 to Edge3.
        s += (off[0] + k) * w0.K + w0.B;
        u += (off[3] + k) * w3.K + w3.B;
        Lines[k] =
            MakeLine(OnEdgeDistance(Edge0, c.P1, c.P3, s), OnEdgeDistance(Edge2, c.P4, c.P2, u));
    }
    s = u = 0;
    for (int k = 0; k < Rows - 1; ++k) {
        // The index counts down: with 3 rows, K = 1, B = 10 and offset 0, the widths are 12 and
        // 11, so s becomes 12 and then 23.
        s += (Rows - k - off[1] - 1) * w1.K + w1.B;
        u += (Rows - k - off[2] - 1) * w2.K + w2.B;
        Lines[Cols - 1 + k] =
            MakeLine(OnEdgeDistance(Edge1, c.P3, c.P2, s), OnEdgeDistance(Edge3, c.P1, c.P4, u));
    }
    return 0;
}

F_LINE GRID::GetLine(int k) {
    if (k < 0 || static_cast<size_t>(k) >= lineStore.size())
        return F_LINE{};
    return Lines[k];
}

int GRID::RecogCells(IMG img) {
    if (img.Gray != 1 || !HoldsPixels(img, 1))
        return 1;
    // Kept outside the loops so that the cells reuse one allocation.
    std::vector<double> weights;
    for (int i = 0; i < Rows; ++i)
        for (int j = 0; j < Cols; ++j) {
            C_POINTd centre;
            double r = 0, share = 0;
            int status = CellDisc(*this, img, i, j, centre, r);
            if (status == 0)
                status = DiscShare(img, centre, r, weights, share);
            // The first failing cell ends the run; cells before it already hold new shares and the
            // rest keep their old values.
            if (status != 0)
                return status;
            Cells[int64_t(i) * Cols + j] = share;
        }
    return 0;
}

int GRID::ReturnBlackCells(double t) {
    int count = 0;
    for (int64_t k = 0; k < GridWork::CellCount(*this); ++k)
        if (Cells[k] > t)
            ++count;
    return count;
}

void GRID::ReturnGrid(double t, bool& out) {
    // out is the first element of the caller's array, which needs room for Cols * Rows values.
    bool* o = &out;
    for (int64_t k = 0; k < GridWork::CellCount(*this); ++k)
        o[k] = Cells[k] > t;
}

void GRID::ReturnGrid1(double t, bool& out) {
    bool* o = &out;
    if (GridWork::CellCount(*this) == 0)
        return;
    // Writes column by column, each from the last row up. For 2 columns and 3 rows the cells are
    // read in the order 4, 2, 0, 5, 3, 1.
    for (int j = 0; j < Cols; ++j)
        for (int i = Rows - 1; i >= 0; --i)
            *o++ = Cells[int64_t(i) * Cols + j] > t;
}

} // namespace lisomat
