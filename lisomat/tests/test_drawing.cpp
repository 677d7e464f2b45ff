// SPDX-License-Identifier: Apache-2.0
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "lisomat.h"
#include "picture_fixtures.h"

using namespace lisomat;
using fixtures::Picture;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Every pixel whose red byte was drawn with 255.
Pixels Drawn(Picture& p) {
    Pixels drawn;
    for (int y = 0; y < p.img.Height; ++y)
        for (int x = 0; x < p.img.Width; ++x)
            if (p.At(x, y)[2] == 255)
                drawn.insert({x, y});
    return drawn;
}

Pixels Span(int x0, int x1, int y0, int y1) { // inclusive ranges
    Pixels s;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            s.insert({x, y});
    return s;
}

// The padding bytes of every row keep the fixture's filler.
void ExpectPaddingUntouched(Picture& p) {
    for (int y = 0; y < p.img.Height; ++y)
        for (int b = 3 * p.img.Width; b < p.img.LineBytes; ++b)
            ASSERT_EQ(p.Row(y)[b], 0xAB);
}

} // namespace

TEST(DrawLine, HalfOpenSegmentsWithDrawingRounding) {
    struct Case {
        int x1, y1, x2, y2;
        Pixels expected;
    };
    const Case cases[] = {
        {10, 10, 20, 10, Span(10, 19, 10, 10)},
        {20, 10, 10, 10, Span(10, 19, 10, 10)},
        {5, 0, 5, 9, Span(5, 5, 0, 8)},
        {7, 7, 7, 7, {}},
        // y = 0.5 x: x = 1 gives 0.5, which rounds down; x = 3 gives 1.5, also down.
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        // Past the last column: the line stops before column Width - 1.
        {25, 3, 40, 3, Span(25, 30, 3, 3)},
        // Off the picture entirely.
        {-10, -5, -2, -5, {}},
    };
    for (const Case& c : cases) {
        Picture p(32, 16, false);
        EXPECT_EQ(DrawLine(p.img, c.x1, c.y1, c.x2, c.y2, 0, 0, 255), 0);
        EXPECT_EQ(Drawn(p), c.expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
        ExpectPaddingUntouched(p);
    }
    Picture p(8, 8, false);
    DrawLine(p.img, 1, 1, 6, 1, 10, 20, 255);
    EXPECT_EQ(p.At(1, 1)[0], 10); // colour bytes go to blue, green, red in that order
    EXPECT_EQ(p.At(1, 1)[1], 20);
}

TEST(DrawLine, WholeLineAcrossThePicture) {
    Picture p(6, 4, false);
    F_LINE diagonal = MakeLine(0.0, 0.0, 1.0, 1.0);
    DrawLine(p.img, diagonal, 0, 0, 255);
    EXPECT_EQ(Drawn(p), (Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));

    Picture v(6, 4, false);
    F_LINE vertical;
    vertical.Type = 2;
    vertical.K = 0;
    vertical.B = 4.5; // rounds down to column 4
    DrawLine(v.img, vertical, 0, 0, 255);
    EXPECT_EQ(Drawn(v), Span(4, 4, 0, 3));

    Picture none(6, 4, false);
    F_LINE unknown;
    unknown.Type = 5;
    DrawLine(none.img, unknown, 0, 0, 255);
    EXPECT_TRUE(Drawn(none).empty());
}

TEST(Rectangles, OutlineIsHalfOpenFillIsClosed) {
    Picture outline(8, 6, false);
    EXPECT_EQ(DrawRect(outline.img, 2, 2, 5, 4, 0, 0, 255), 0);
    // Rows 2 and 3 over columns 2..4 and columns 2 and 4 over rows 2..3: no interior is left.
    EXPECT_EQ(Drawn(outline), Span(2, 4, 2, 3));
    Picture larger(8, 8, false);
    DrawRect(larger.img, 1, 1, 6, 5, 0, 0, 255);
    Pixels ring = Span(1, 5, 1, 4);
    for (const auto& inner : Span(2, 4, 2, 3))
        ring.erase(inner);
    EXPECT_EQ(Drawn(larger), ring);

    Picture fill(8, 6, false);
    DrawFillRect(fill.img, 2, 2, 5, 4, 0, 0, 255);
    EXPECT_EQ(Drawn(fill), Span(2, 5, 2, 4));
    Picture inverted(8, 6, false);
    DrawFillRect(inverted.img, 5, 2, 2, 4, 0, 0, 255);
    EXPECT_TRUE(Drawn(inverted).empty());
}

TEST(Drawing, CoordinatesBeyondThePictureAreSkipped) {
    Picture p(5, 4, false);
    DrawPoint(p.img, 5, 0, 0, 0, 255);
    DrawPoint(p.img, 0, 4, 0, 0, 255);
    DrawPoint(p.img, -1, 2, 0, 0, 255);
    DrawPoint(p.img, 4, 3, 0, 0, 255);
    DrawRect(p.img, -3, -3, 100, 100, 0, 0, 255);
    DrawFillRect(p.img, 3, 2, 50, 50, 0, 0, 255);
    EXPECT_EQ(Drawn(p), (Span(3, 4, 2, 3)));
    ExpectPaddingUntouched(p);

    Picture gray(5, 4, true, 7);
    DrawPoint(gray.img, 1, 1, 0, 0, 255);
    DrawLine(gray.img, 0, 0, 4, 3, 0, 0, 255);
    DrawFillRect(gray.img, 0, 0, 4, 3, 0, 0, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(gray.Gray(x, y), 7);
}
