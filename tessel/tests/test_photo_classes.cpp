// SPDX-License-Identifier: Apache-2.0
// What photographs of labels show and drawn symbols seldom do, each class drawn by our writer
// and read at the default effort: long thin rectangles of two-pixel modules without a quiet
// zone, printed text right beside a symbol.
#include <gtest/gtest.h>

#include "tessel_pictures.h"

namespace {

using namespace tessel_test;

// Dark bars like a line of printed characters, starting gap pixels right of the symbol and
// as high as half of it, level with its middle.
void DrawTextBeside(Gray& picture, const Placement& at, const Modules& symbol, int gap) {
    const int right = int(at.centreX + symbol.columns * at.modulePx / 2) + gap;
    const int half = int(symbol.rows * at.modulePx / 4);
    for (int x = right; x + 3 < picture.width; x += 9)
        for (int y = int(at.centreY) - half; y <= int(at.centreY) + half; ++y)
            for (int dx = 0; dx < 4 + (x / 9) % 3; ++dx)
                if (y >= 0 && y < picture.height && x + dx < picture.width)
                    picture.at(x + dx, y) = 20;
}

struct PhotoCase {
    const char* name;
    const char* text;
    int rows, columns;
    int width, height;
    Placement at;
    Damage damage;
    int textGap; // printed text this many pixels right of the symbol; 0: none
};

const PhotoCase kCases[] = {
    // The symbol's region is 15 times as wide as high, and its short sides a pixel apart
    // stretch a perspective map a module along its length.
    {"dmre_8x120_two_pixels_no_quiet_zone",
     "ABCDEFGHIJKLMNOPQRSTUVW",
     8,
     120,
     244,
     20,
     {122, 10, 2},
     {},
     0},
    {"dmre_8x144_two_pixels_no_quiet_zone",
     "0123456789ABCDEFGHIJKLMNOPQRST",
     8,
     144,
     292,
     20,
     {146, 10, 2},
     {},
     0},
    // Printed text right beside a long rectangle, a module and a half away.
    {"dmre_12x88_text_beside", "(25P)LEIBMAQ7BBC448559", 12, 88, 480, 60, {160, 30, 3}, {}, 5},
};

TEST(PhotoClasses, DrawnCasesAreReadAtTheDefaultEffort) {
    for (const PhotoCase& c : kCases) {
        Gray picture(c.width, c.height, 255);
        const Modules symbol = EncodeDataMatrix(c.text, c.rows, c.columns);
        Draw(picture, symbol, c.at);
        if (c.textGap > 0)
            DrawTextBeside(picture, c.at, symbol, c.textGap);
        Apply(picture, c.damage);
        const Read r = ReadAll(picture);
        if (r.code < 1) {
            ADD_FAILURE() << c.name << ": code " << r.code;
            continue;
        }
        EXPECT_EQ(r.texts[0], c.text) << c.name;
    }
}

} // namespace
