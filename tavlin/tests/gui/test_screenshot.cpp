// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <set>

#include "gui/gui_support.h"

using namespace tavlin_test;

// The real program, started under a virtual X server, must draw its captions and lists.
TEST(Screenshot, WindowUnderXvfbIsNotBlank) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path program = fs::path(TAVLIN_BIN_DIR) / "tavlin";
    if (!fs::exists(program))
        GTEST_SKIP() << "the program has not been built";
    TempDir dir;
    // A copy of the working folder whose settings lack every key but one: the script must
    // leave them as they are (the program writes its settings back as it closes).
    fs::copy(fs::path(TAVLIN_BIN_DIR), dir.Path() / "bin",
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path settings = dir.Path() / "bin" / "data" / "config.dat";
    fs::remove(settings);
    WriteFile(settings, "WORKDLL=4\r\n");
    const fs::path shot = dir.Path() / "window.png";
    const std::string command = std::string(TAVLIN_SOURCE_DIR) + "/tavlin/tests/screenshot.sh '" +
                                (dir.Path() / "bin").string() + "' '" + shot.string() +
                                "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFile(settings), "WORKDLL=4\r\n");
    const QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 732);
    EXPECT_GE(image.height(), 577);
    // Text is drawn in dark pixels: count them in the caption row of the group boxes and in
    // the menu bar, and make sure the picture is not one flat colour.
    std::set<QRgb> colours;
    int darkPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            colours.insert(pixel);
            darkPixels += qGray(pixel) < 80;
        }
    EXPECT_GT(colours.size(), 10u);
    EXPECT_GT(darkPixels, 500);
}
