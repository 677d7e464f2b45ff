// SPDX-License-Identifier: Apache-2.0
// The module grid: its lines, the dark share of each cell, and the readers.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "drawn_pictures.h"
#include "lisomat.h"

using namespace lisomat;
using drawn::Picture;

namespace {

// P1 top-left, P2 bottom-right, P3 top-right, P4 bottom-left of an axis-aligned square.
FOUR_FIG_Pd Square(double x0, double y0, double x1, double y1) {
    return FOUR_FIG_Pd{{x0, y0}, {x1, y1}, {x1, y0}, {x0, y1}};
}

// Checkerboard of modules of `cell` pixels starting at (x0, y0); module (0,0) dark.
void Checkerboard(Picture& pic, int x0, int y0, int cols, int rows, int cell) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if ((r + c) % 2 == 0)
                pic.Fill(x0 + c * cell, y0 + r * cell, x0 + (c + 1) * cell - 1,
                         y0 + (r + 1) * cell - 1, 0);
}

std::vector<bool> Read(GRID& g, double t) {
    std::unique_ptr<bool[]> out(new bool[g.Cols * g.Rows]);
    g.ReturnGrid(t, out[0]);
    return std::vector<bool>(out.get(), out.get() + g.Cols * g.Rows);
}

} // namespace

TEST(GridCreate, EvenLinesSplitTheSquare) {
    GRID g(2, 2);
    ASSERT_EQ(g.CreateGrid(Square(0, 0, 100, 100)), 0);
    const F_LINE column = g.GetLine(0); // (50, 0) to (50, 100)
    EXPECT_EQ(column.Type, 2);
    EXPECT_NEAR(column.K, 0, 1e-12);
    EXPECT_NEAR(column.B, 50, 1e-12);
    const F_LINE row = g.GetLine(1); // (100, 50) to (0, 50)
    EXPECT_EQ(row.Type, 1);
    EXPECT_NEAR(row.K, 0, 1e-12);
    EXPECT_NEAR(row.B, 50, 1e-12);
    EXPECT_EQ(g.GetLine(-1).Type, 0);
    EXPECT_EQ(g.GetLine(7).Type, 0);

    // The integer form gives the same lines; a tilted quadrilateral spaces them evenly
    // along each edge's running coordinate.
    GRID h(3, 2);
    h.CreateGrid(FOUR_FIG_P{{0, 0}, {90, 60}, {90, 0}, {0, 60}});
    EXPECT_NEAR(h.GetLine(0).B, 30, 1e-12);
    EXPECT_NEAR(h.GetLine(1).B, 60, 1e-12);
    EXPECT_NEAR(h.GetLine(2).B, 30, 1e-12);
    GRID t(2, 1);
    t.CreateGrid(FOUR_FIG_Pd{{0, 0}, {110, 40}, {100, 10}, {10, 30}});
    // Column line from the middle of P1-P3 (50, 5) to the middle of P4-P2 (60, 35).
    double x = 0, y = 0;
    ASSERT_EQ(Intersection(t.GetLine(0), MakeLine(0.0, 5.0, 100.0, 5.0), &x, &y), 0);
    EXPECT_NEAR(x, 50, 1e-9);
    ASSERT_EQ(Intersection(t.GetLine(0), MakeLine(0.0, 35.0, 100.0, 35.0), &x, &y), 0);
    EXPECT_NEAR(x, 60, 1e-9);
}

TEST(GridCreate, WidthModelPlacesLinesByRunningSums) {
    // Column widths 8, 10, 12 (K = 2, B = 8 over the index) from P1 towards P3; row widths
    // are indexed from the far end: with M = 3, (2, 1) x K + B.
    GRID g(4, 3);
    const F_LINE widths{0, 1, 2, 8};
    const F_LINE rowWidths{0, 1, 5, 10};
    g.CreateGrid(Square(0, 0, 100, 100), widths, rowWidths, rowWidths, widths, nullptr);
    EXPECT_NEAR(g.GetLine(0).B, 8, 1e-12);
    EXPECT_NEAR(g.GetLine(1).B, 18, 1e-12);
    EXPECT_NEAR(g.GetLine(2).B, 30, 1e-12);
    EXPECT_NEAR(g.GetLine(3).B, 20, 1e-12); // 2 x 5 + 10
    EXPECT_NEAR(g.GetLine(4).B, 35, 1e-12); // + 1 x 5 + 10

    // Offsets shift the index; edges running towards smaller coordinates step backwards.
    int offsets[4] = {1, 0, 0, 1};
    GRID h(2, 1);
    h.CreateGrid(FOUR_FIG_Pd{{100, 100}, {0, 0}, {0, 100}, {100, 0}}, widths, rowWidths, rowWidths,
                 widths, offsets);
    EXPECT_NEAR(h.GetLine(0).B, 90, 1e-12); // 100 - (1 x 2 + 8)
}

TEST(GridRecog, UniformPicturesGiveFullAndEmptyCells) {
    for (unsigned char fill : {0, 255}) {
        Picture pic(120, 120, fill);
        GRID g(5, 4);
        g.CreateGrid(Square(10, 10, 110, 90));
        ASSERT_EQ(g.RecogCells(pic.img), 0);
        for (int k = 0; k < 20; ++k)
            EXPECT_DOUBLE_EQ(g.Cells[k], fill == 0 ? 1.0 : 0.0);
        EXPECT_EQ(g.ReturnBlackCells(0.5), fill == 0 ? 20 : 0);
    }
}

TEST(GridRecog, ReadsACheckerboardStraightAndTilted) {
    Picture pic(100, 100);
    Checkerboard(pic, 10, 10, 8, 6, 10);
    GRID g(8, 6);
    g.CreateGrid(Square(10, 10, 90, 70));
    ASSERT_EQ(g.RecogCells(pic.img), 0);
    const std::vector<bool> cells = Read(g, 0.5);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(cells[r * 8 + c], (r + c) % 2 == 0) << r << "," << c;
            const double share = g.Cells[r * 8 + c];
            EXPECT_TRUE(share > 0.9 || share < 0.1) << share;
        }

    // A 3 x 3 pattern drawn as a tilted square; the grid laid over its corners reads it.
    Picture tilted(100, 100);
    const C_POINTd p1{50, 10}, p3{90, 50}, p2{50, 90}, p4{10, 50};
    const bool pattern[9] = {1, 0, 1, 0, 1, 1, 0, 0, 1};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            if (!pattern[r * 3 + c])
                continue;
            auto at = [&](double u, double v) {
                return C_POINTd{p1.x + (p3.x - p1.x) * u / 3 + (p4.x - p1.x) * v / 3,
                                p1.y + (p3.y - p1.y) * u / 3 + (p4.y - p1.y) * v / 3};
            };
            tilted.FillConvex({at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1)}, 0);
        }
    GRID t(3, 3);
    t.CreateGrid(FOUR_FIG_Pd{p1, p2, p3, p4});
    ASSERT_EQ(t.RecogCells(tilted.img), 0);
    const std::vector<bool> read = Read(t, 0.5);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(read[k], pattern[k]) << k;
}

TEST(GridRecog, RefusalsAndCellsOffThePicture) {
    Picture colour(50, 50, 0, false);
    GRID g(2, 2);
    g.CreateGrid(Square(0, 0, 40, 40));
    EXPECT_EQ(g.RecogCells(colour.img), 1);

    Picture narrow(10, 100, 0);
    GRID wide(1, 1);
    wide.CreateGrid(Square(0, 0, 30, 30)); // half diagonal 21 >= width 10
    EXPECT_EQ(wide.RecogCells(narrow.img), 3);

    Picture pic(50, 50, 0);
    GRID far(1, 1);
    far.CreateGrid(Square(20000, 0, 20040, 40));
    EXPECT_EQ(far.RecogCells(pic.img), 2);
    GRID below(1, 1);
    below.CreateGrid(Square(0, 200, 40, 240)); // no row of the disc in the picture
    EXPECT_EQ(below.RecogCells(pic.img), 2);
    GRID point(1, 1);
    point.CreateGrid(Square(5, 5, 5, 5));
    EXPECT_EQ(point.RecogCells(pic.img), 2);

    // Cells reaching past the left edge count only pixels inside: a black column strip
    // at x = 0..20 under a cell centred at x = 0 gives a full share.
    Picture edge(60, 60);
    edge.Fill(0, 0, 20, 59, 0);
    GRID off(1, 1);
    off.CreateGrid(Square(-10, 20, 10, 40));
    ASSERT_EQ(off.RecogCells(edge.img), 0);
    EXPECT_DOUBLE_EQ(off.Cells[0], 1.0);

    // A failing cell keeps the values of the cells before it: a narrow first column fits
    // the picture, the wide second one does not.
    GRID partly(2, 1);
    const F_LINE tenPixels{0, 1, 0, 10};
    partly.CreateGrid(Square(0, 0, 100, 20), tenPixels, tenPixels, tenPixels, tenPixels, nullptr);
    partly.Cells[0] = partly.Cells[1] = 0.25;
    Picture small(40, 40, 0);
    EXPECT_EQ(partly.RecogCells(small.img), 3);
    EXPECT_DOUBLE_EQ(partly.Cells[0], 1.0);
    EXPECT_DOUBLE_EQ(partly.Cells[1], 0.25);
}

TEST(GridRead, TransposedReversedOrder) {
    GRID g(2, 3); // rows: a b / c d / e f
    const double values[6] = {0.9, 0.1, 0.8, 0.2, 0.7, 0.3};
    for (int k = 0; k < 6; ++k)
        g.Cells[k] = values[k];
    bool out[6];
    g.ReturnGrid1(0.5, out[0]);
    const bool expected[6] = {true, true, true, false, false, false}; // e c a f d b
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(out[k], expected[k]) << k;
    g.Cells[4] = 0.4; // e
    g.ReturnGrid1(0.5, out[0]);
    EXPECT_FALSE(out[0]);
    g.ReturnGrid(0.5, out[0]);
    EXPECT_TRUE(out[0]);
    EXPECT_FALSE(out[4]);
    EXPECT_EQ(g.ReturnBlackCells(0.5), 2);
    EXPECT_EQ(g.ReturnBlackCells(0.0), 6);
}

TEST(GridCopy, CopiesAreIndependent) {
    GRID a(3, 2);
    a.CreateGrid(Square(0, 0, 30, 20));
    a.Cells[0] = 0.75;
    GRID b(a);
    GRID c(1, 1);
    c = a;
    c = c;
    a.Cells[0] = 0.1;
    a.CreateGrid(Square(0, 0, 60, 40));
    for (GRID* g : {&b, &c}) {
        EXPECT_EQ(g->Cols, 3);
        EXPECT_EQ(g->Rows, 2);
        EXPECT_DOUBLE_EQ(g->Cells[0], 0.75);
        EXPECT_NEAR(g->GetLine(0).B, 10, 1e-12);
        EXPECT_NE(g->Cells, a.Cells);
    }
    EXPECT_NE(b.Lines, c.Lines);
}

TEST(GridCreate, SidesBelowOneBuildNothing) {
    for (auto [n, m] : {std::pair{0, 5}, {5, 0}, {-3, 4}, {-20, -20}}) {
        GRID g(n, m);
        EXPECT_EQ(g.CreateGrid(Square(0, 0, 50, 50)), 0);
        EXPECT_EQ(g.CreateGrid(Square(0, 0, 50, 50), F_LINE{0, 1, 0, 5}, F_LINE{0, 1, 0, 5},
                               F_LINE{0, 1, 0, 5}, F_LINE{0, 1, 0, 5}, nullptr),
                  0);
        Picture pic(60, 60, 0);
        EXPECT_EQ(g.RecogCells(pic.img), 0);
        EXPECT_EQ(g.ReturnBlackCells(0.5), 0);
    }
}
