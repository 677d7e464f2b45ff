// SPDX-License-Identifier: Apache-2.0
// Contour tracing: grouping, nesting, limits and the accessors, on small drawn pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "drawn_pictures.h"
#include "lisomat.h"

using namespace lisomat;
using drawn::Picture;

namespace {

constexpr unsigned char kMark = 128;

// A CONTOUR is large; keep it off the stack of the test.
std::unique_ptr<CONTOUR> Trace(Picture& pic, unsigned long flags = 1, unsigned char value = kMark,
                               int* status = nullptr) {
    auto c = std::make_unique<CONTOUR>();
    const int s = c->Find(pic.img, pic.Whole(), value, flags);
    if (status != nullptr)
        *status = s;
    return c;
}

std::set<std::pair<int, int>> PointSet(const CONTOUR& c, int i) {
    std::set<std::pair<int, int>> s;
    for (int k = 0; k < c.Items[i].Count; ++k)
        s.insert({c.Items[i].Points[k].x, c.Items[i].Points[k].y});
    return s;
}

} // namespace

TEST(ContourFind, IsolatedPixelIsOneContour) {
    Picture pic(20, 20);
    pic.Set(7, 4, kMark);
    int status = -1;
    auto c = Trace(pic, 1, kMark, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(c->ReturnAllContours(), 1);
    EXPECT_EQ(c->AllPoints(0), 1);
    const tagRECT r = c->ReturnRectContour(0);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 4);
    EXPECT_EQ(r.right, 7);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_EQ(c->GetMama(0), -1);
    EXPECT_EQ(c->Items[0].Level, 0);
    // The caller's picture is never written.
    EXPECT_EQ(*pic.At(7, 4), kMark);
}

TEST(ContourFind, GroupsByEightConnectivity) {
    struct Case {
        std::vector<std::pair<int, int>> pixels;
        int contours;
    };
    const Case cases[] = {
        {{{5, 5}, {6, 6}}, 1},         // diagonal neighbours join
        {{{5, 5}, {7, 5}}, 2},         // a gap of one pixel separates
        {{{6, 5}, {5, 6}}, 1},         // the other diagonal
        {{{5, 5}, {5, 6}, {5, 8}}, 2}, // vertical run, then a gap
    };
    for (const Case& tc : cases) {
        Picture pic(12, 12);
        for (auto [x, y] : tc.pixels)
            pic.Set(x, y, kMark);
        auto c = Trace(pic);
        EXPECT_EQ(c->ReturnAllContours(), tc.contours);
        int points = 0;
        for (int i = 0; i < c->Total; ++i)
            points += c->AllPoints(i);
        EXPECT_EQ(points, int(tc.pixels.size()));
    }
}

TEST(ContourFind, RegionGrowingVisitsDepthFirstInNeighbourOrder) {
    // From (2,2) both (3,2) and (2,3) are taken; the growing goes on from (3,2) down to
    // (5,4) before it comes back to (2,3) for (1,4).
    Picture pic(8, 8);
    for (auto [x, y] : {std::pair{2, 2}, {3, 2}, {2, 3}, {4, 3}, {5, 4}, {1, 4}})
        pic.Set(x, y, kMark);
    auto c = Trace(pic);
    ASSERT_EQ(c->Total, 1);
    const C_POINT* p = c->Items[0].Points;
    const std::pair<int, int> expected[] = {{2, 2}, {3, 2}, {2, 3}, {4, 3}, {5, 4}, {1, 4}};
    ASSERT_EQ(c->Items[0].Count, 6);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(p[k].x, expected[k].first) << k;
        EXPECT_EQ(p[k].y, expected[k].second) << k;
    }
    const tagRECT r = c->ReturnRectContour(0);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, 4);
}

TEST(ContourFind, NestedRingsGetLevelsAndMothers) {
    Picture pic(100, 100);
    pic.Ring(10, 10, 90, 90, kMark);
    pic.Ring(20, 20, 80, 80, kMark);
    pic.Ring(30, 30, 70, 70, kMark);
    pic.Set(50, 50, kMark); // a dot in the middle, level 3
    auto c = Trace(pic);
    ASSERT_EQ(c->Total, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c->Items[i].Level, i);
        EXPECT_EQ(c->GetMama(i), i - 1);
    }
    int level = 0, index = 0, count = 0;
    c->ReturnMaxLevel(level, index, count);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(count, 1);

    // Without flag bit 0 no nesting is computed.
    auto flat = Trace(pic, 0);
    ASSERT_EQ(flat->Total, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(flat->GetMama(i), -1);
        EXPECT_EQ(flat->Items[i].Level, 0);
    }
}

TEST(ContourFind, NestingNeedsStrictContainmentAndPrefersDeepestMother) {
    // An open U (box 10..50 x 10..50) and a bar inside it. A bar on the U's top line shares
    // an edge of the box and is not nested; one below it is.
    for (auto [barY, mama] : {std::pair{10, -1}, {12, 0}}) {
        Picture pic(60, 60);
        for (int y = 10; y <= 50; ++y) {
            pic.Set(10, y, kMark);
            pic.Set(50, y, kMark);
        }
        for (int x = 10; x <= 50; ++x)
            pic.Set(x, 50, kMark);
        for (int x = 20; x <= 40; ++x)
            pic.Set(x, barY, kMark);
        auto c = Trace(pic);
        ASSERT_EQ(c->Total, 2);
        EXPECT_EQ(c->GetMama(1), mama) << "bar at y=" << barY;
    }
    // Two rings side by side with a dot inside each, and a big ring around everything:
    // each dot's mother is the smaller ring around it, not the big one found first.
    Picture pic(120, 60);
    pic.Ring(2, 2, 117, 57, kMark);
    pic.Ring(10, 10, 50, 50, kMark);
    pic.Ring(60, 10, 100, 50, kMark);
    pic.Set(30, 30, kMark);
    pic.Set(80, 30, kMark);
    auto c = Trace(pic);
    ASSERT_EQ(c->Total, 5);
    // Raster order: big ring, left ring, right ring, left dot, right dot.
    EXPECT_EQ(c->GetMama(3), 1);
    EXPECT_EQ(c->GetMama(4), 2);
    EXPECT_EQ(c->Items[4].Level, 2);
    int level = 0, index = 0, count = 0;
    c->ReturnMaxLevel(level, index, count);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(count, 2);
}

TEST(ContourFind, NestingMatchesTheBoxRuleOnManyContours) {
    // Sites of randomly shrinking concentric rings with a dot inside, and rings around
    // groups of sites; traced in two overlapping rectangles. Every contour's mother is the
    // deepest earlier contour whose box strictly holds its box, the first on equal depth.
    Picture pic(600, 400);
    uint32_t seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
    };
    pic.Ring(4, 4, 595, 395, kMark);
    pic.Ring(7, 7, 148, 148, kMark);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 8; ++i) {
            int x0 = 10 + 72 * i, y0 = 10 + 72 * j, x1 = x0 + 63, y1 = y0 + 63;
            for (int depth = next(6); depth > 0 && x1 - x0 > 12 && y1 - y0 > 12; --depth) {
                pic.Ring(x0, y0, x1, y1, kMark);
                x0 += 2 + next(4), y0 += 2 + next(4), x1 -= 2 + next(4), y1 -= 2 + next(4);
            }
            pic.Set((x0 + x1) / 2, (y0 + y1) / 2, kMark);
        }
    auto c = std::make_unique<CONTOUR>();
    ASSERT_EQ(c->Find(pic.img, tagRECT{0, 0, 599, 199}, kMark, 1), 0);
    ASSERT_EQ(c->Find(pic.img, tagRECT{300, 150, 599, 399}, kMark, 1), 0);
    ASSERT_GT(c->Total, 120);
    int nested = 0;
    for (int j = 0; j < c->Total; ++j) {
        const CONTOUR_ITEM& in = c->Items[j];
        int mama = -1;
        for (int k = 0; k < j; ++k) {
            const CONTOUR_ITEM& out = c->Items[k];
            if (out.MinX < in.MinX && in.MaxX < out.MaxX && out.MinY < in.MinY &&
                in.MaxY < out.MaxY && (mama < 0 || out.Level > c->Items[mama].Level))
                mama = k;
        }
        EXPECT_EQ(in.Mama, mama) << j;
        EXPECT_EQ(in.Level, mama < 0 ? 0 : c->Items[mama].Level + 1) << j;
        nested += mama >= 0;
    }
    EXPECT_GT(nested, 20);
}

TEST(ContourFind, SecondFindAppends) {
    Picture pic(30, 30);
    pic.Ring(5, 5, 20, 20, kMark);
    pic.Set(25, 25, kMark);
    CONTOUR* c = new CONTOUR;
    EXPECT_EQ(c->Find(pic.img, pic.Whole(), kMark, 1), 0);
    EXPECT_EQ(c->Total, 2);
    EXPECT_EQ(c->Find(pic.img, pic.Whole(), kMark, 1), 0);
    EXPECT_EQ(c->Total, 4);
    EXPECT_EQ(PointSet(*c, 0), PointSet(*c, 2));
    delete c;
}

TEST(ContourFind, RefusesPicturesItCannotRead) {
    Picture colour(10, 10, 255, false);
    colour.Set(3, 3, kMark);
    int status = -1;
    auto c = Trace(colour, 1, kMark, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(c->Total, 0);

    Picture gray(10, 10);
    IMG broken = gray.img;
    broken.Data = nullptr;
    EXPECT_EQ(c->Find(broken, gray.Whole(), kMark, 1), 1);
    broken = gray.img;
    broken.LineBytes = 4; // rows shorter than the width
    EXPECT_EQ(c->Find(broken, gray.Whole(), kMark, 1), 1);
    EXPECT_EQ(c->Total, 0);
}

TEST(ContourFind, RectangleLimitsScanAndGrowth) {
    Picture pic(20, 20);
    pic.Set(2, 2, kMark);   // outside the rectangle
    pic.Set(10, 10, kMark); // inside; its neighbour (11, 10) is on the right edge
    pic.Set(11, 10, kMark);
    pic.Set(11, 14, kMark); // on the right edge alone: never starts a contour
    pic.Set(12, 10, kMark); // beyond the right edge
    auto c = std::make_unique<CONTOUR>();
    EXPECT_EQ(c->Find(pic.img, tagRECT{5, 5, 11, 15}, kMark, 1), 0);
    ASSERT_EQ(c->Total, 1);
    EXPECT_EQ(c->AllPoints(0), 2);
    EXPECT_EQ(c->ReturnRectContour(0).right, 11);

    // A rectangle reaching past the picture is cut to it.
    Picture edge(8, 8);
    edge.Ring(0, 0, 7, 7, kMark);
    auto whole = std::make_unique<CONTOUR>();
    EXPECT_EQ(whole->Find(edge.img, tagRECT{-5, -5, 50, 50}, kMark, 1), 0);
    ASSERT_EQ(whole->Total, 1);
    EXPECT_EQ(whole->AllPoints(0), 28);
}

TEST(ContourFind, ContourLongerThan65535PointsKeepsItsCount) {
    // A snake of rows joined at alternate ends: one 8-connected line of 80199 pixels.
    Picture pic(401, 401);
    for (int row = 0; row < 200; ++row) {
        pic.Fill(0, 2 * row, 399, 2 * row, kMark);
        if (row < 199)
            pic.Set(row % 2 == 0 ? 399 : 0, 2 * row + 1, kMark);
    }
    auto c = Trace(pic);
    ASSERT_EQ(c->Total, 1);
    EXPECT_EQ(c->AllPoints(0), 80199);
    EXPECT_EQ(c->Items[0].Count, 80199);
    EXPECT_EQ(c->ReturnRectContour(0).bottom, 398);
}

TEST(ContourFind, FullTableStopsAtTenThousand) {
    Picture pic(502, 202); // 250 x 100 isolated pixels, all inside the scanned area
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 250; ++x)
            pic.Set(2 * x, 2 * y, kMark);
    int status = -1;
    auto c = Trace(pic, 1, kMark, &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(c->Total, CONTOUR::kMaxContours);
    EXPECT_EQ(c->Items[9999].Points[0].x, 2 * (9999 % 250));
    EXPECT_EQ(c->Find(pic.img, pic.Whole(), kMark, 1), 2);
    EXPECT_EQ(c->Total, CONTOUR::kMaxContours);
}

TEST(ContourFind, FilledAreaEveryPixelBelongsToExactlyOneContour) {
    // A large filled area makes the pending list of the growing overflow: the growing stops
    // and the pixels it did not reach start contours of their own. Nothing is lost or doubled.
    Picture pic(401, 401);
    pic.Fill(0, 0, 399, 399, kMark);
    auto c = Trace(pic, 0);
    std::set<std::pair<int, int>> seen;
    long long points = 0;
    for (int i = 0; i < c->Total; ++i) {
        points += c->AllPoints(i);
        auto s = PointSet(*c, i);
        seen.insert(s.begin(), s.end());
    }
    EXPECT_GT(c->Total, 1);
    EXPECT_EQ(points, 400LL * 400);
    EXPECT_EQ(seen.size(), 400u * 400u);
}

TEST(ContourFind, TracesTheValueOneToo) {
    Picture pic(10, 10);
    pic.Fill(2, 2, 4, 3, 1);
    auto c = Trace(pic, 1, 1);
    ASSERT_EQ(c->Total, 1);
    EXPECT_EQ(c->AllPoints(0), 6);
}

TEST(ContourFind, OrderedWalkPointsComeFirst) {
    Picture pic(10, 6);
    pic.Fill(2, 2, 6, 2, kMark);
    pic.Set(4, 3, kMark); // a branch below the middle
    auto c = Trace(pic, 3);
    ASSERT_EQ(c->Total, 1);
    // Walk: (3,2) (4,2) (5,2) (6,2), then back to the branch at (5,2) for (4,3).
    // Growing: (3,2), then (4,2) and (4,3) from (3,2), then (5,2), (6,2).
    const std::pair<int, int> expected[] = {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {4, 3},
                                            {3, 2}, {4, 2}, {4, 3}, {5, 2}, {6, 2}};
    ASSERT_EQ(c->AllPoints(0), 11);
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(c->Items[0].Points[k].x, expected[k].first) << k;
        EXPECT_EQ(c->Items[0].Points[k].y, expected[k].second) << k;
    }
    const tagRECT r = c->ReturnRectContour(0);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 3);
}

TEST(ContourAccess, CentreRectAndPointQueries) {
    Picture pic(10, 10);
    pic.Ring(0, 0, 3, 3, kMark);
    pic.Ring(5, 2, 8, 9, kMark);
    auto c = Trace(pic);
    ASSERT_EQ(c->Total, 2);
    EXPECT_EQ(c->ReturnCenterContour(0).x, 1);
    EXPECT_EQ(c->ReturnCenterContour(0).y, 1);
    EXPECT_EQ(c->ReturnCenterContour(1).x, 6);
    EXPECT_EQ(c->ReturnCenterContour(1).y, 5);
    EXPECT_TRUE(c->ReturnPointInContour(C_POINT{3, 2}, 0));
    EXPECT_FALSE(c->ReturnPointInContour(C_POINT{1, 1}, 0));
    EXPECT_FALSE(c->ReturnPointInContour(C_POINT{3, 2}, 1));

    // Indices outside the table.
    for (int i : {-1, 2, 100000}) {
        EXPECT_EQ(c->ReturnRectContour(i).left, -1);
        EXPECT_EQ(c->ReturnCenterContour(i).x, -1);
        EXPECT_EQ(c->ReturnCenterContour(i).y, -1);
        EXPECT_FALSE(c->ReturnPointInContour(C_POINT{3, 2}, i));
        EXPECT_EQ(c->AllPoints(i), 0);
        EXPECT_EQ(c->GetMama(i), -1);
        EXPECT_EQ(c->PointsInLine(F_LINE{3, 1, 0, 2}, i), 0);
    }

    CONTOUR empty;
    int level = 0, index = 0, count = 5;
    empty.ReturnMaxLevel(level, index, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(index, -1);
}

TEST(ContourAccess, PointsInLineCountsTheRaster) {
    Picture pic(10, 10);
    pic.Ring(0, 0, 3, 3, kMark);
    pic.Fill(5, 5, 9, 5, kMark); // separate bar
    auto c = Trace(pic);
    ASSERT_EQ(c->Total, 2);
    EXPECT_EQ(c->PointsInLine(F_LINE{3, 1, 0, 2}, 0), 2);   // y = 2 meets the ring's sides
    EXPECT_EQ(c->PointsInLine(F_LINE{3, 1, 0, 0}, 0), 4);   // y = 0, its top
    EXPECT_EQ(c->PointsInLine(F_LINE{3, 2, 0, 3}, 0), 4);   // x = 3, its right side
    EXPECT_EQ(c->PointsInLine(F_LINE{3, 1, 0, 5.9}, 1), 5); // truncated toward zero
    EXPECT_EQ(c->PointsInLine(F_LINE{3, 1, 1, 0}, 0), 2);   // y = x: (0,0) and (3,3)
    EXPECT_EQ(c->PointsInLine(F_LINE{3, 0, 0, 2}, 0), 0);   // unknown type
    const F_LINE degenerate = MakeLine(2.0, 2.0, 2.0, 2.0);
    EXPECT_EQ(c->PointsInLine(degenerate, 0), 0);
}

TEST(ContourAccess, DrawMarksTheFirstByteOfEachPoint) {
    Picture pic(10, 10);
    pic.Ring(1, 1, 4, 4, kMark);
    pic.Set(8, 8, kMark);
    auto c = Trace(pic);
    ASSERT_EQ(c->Total, 2);

    Picture colour(10, 10, 0, false);
    EXPECT_EQ(c->DrawContour(colour.img, 0, 0, 0, 255), 0);
    EXPECT_EQ(colour.At(1, 1)[0], 255);
    EXPECT_EQ(colour.At(1, 1)[1], 0);
    EXPECT_EQ(colour.At(1, 1)[2], 0);
    EXPECT_EQ(colour.At(8, 8)[0], 0);
    EXPECT_EQ(c->DrawContour(colour.img, 2, 0, 0, 255), 1);
    EXPECT_EQ(c->DrawContours(colour.img, 0, 0, 255), 0);
    EXPECT_EQ(colour.At(8, 8)[0], 255);

    // On a gray picture the pixel itself is marked, never a byte beyond the row.
    Picture gray(10, 10, 0);
    EXPECT_EQ(c->DrawContours(gray.img, 0, 0, 0), 0);
    EXPECT_EQ(*gray.At(8, 8), 255);
    EXPECT_EQ(*gray.At(2, 2), 0);

    // A smaller picture than the one traced: points outside it are skipped.
    Picture small(3, 3, 0, false);
    EXPECT_EQ(c->DrawContours(small.img, 0, 0, 0), 0);
    EXPECT_EQ(small.At(1, 1)[0], 255);
}

TEST(ContourCopy, CopiesAreIndependent) {
    Picture pic(20, 20);
    pic.Ring(2, 2, 10, 10, kMark);
    pic.Set(15, 15, kMark);
    auto original = Trace(pic);
    auto copy = std::make_unique<CONTOUR>(*original);
    auto assigned = std::make_unique<CONTOUR>();
    Picture other(5, 5);
    other.Set(1, 1, kMark);
    assigned->Find(other.img, other.Whole(), kMark, 1); // its own points get released
    *assigned = *original;
    *assigned = *assigned;
    original.reset();
    for (CONTOUR* c : {copy.get(), assigned.get()}) {
        ASSERT_EQ(c->Total, 2);
        EXPECT_EQ(c->AllPoints(0), 32);
        EXPECT_TRUE(c->ReturnPointInContour(C_POINT{10, 10}, 0));
        EXPECT_NE(c->Items[0].Points, nullptr);
    }
    EXPECT_NE(copy->Items[0].Points, assigned->Items[0].Points);
    // A copy keeps growing on its own.
    EXPECT_EQ(copy->Find(other.img, other.Whole(), kMark, 1), 0);
    EXPECT_EQ(copy->Total, 3);
    EXPECT_EQ(assigned->Total, 2);
}
