// SPDX-License-Identifier: Apache-2.0
// The front end's own pieces: JSON strings, character conversion and the try-harder sweep.
#include <gtest/gtest.h>

#include <algorithm>

#include "tavlin/bitmap_file.h"
#include "tavlin/exif_orientation.h"
#include "tavlin/picture_loading.h"
#include "tavlin/reading_attempts.h"
#include "tavlin/recognize_all.h"
#include "test_support/temp_folder.h"
#include "text_output.h"

using namespace tavlin;
using namespace tavlin::cli;

TEST(CliText, JsonStringsEscapeQuotesBackslashesAndControls) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\dir", R"("C:\\dir")"},
        {"a\nb\r\tc", R"("a\nb\r\tc")"},
        {std::string("nul\0end", 7), R"("nul\u0000end")"},
        {"\x1b[0m\x7f", R"("\u001b[0m)"
                        "\x7f\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(JsonString(in), out);
}

TEST(CliText, Latin1BytesBecomeTheirCodePointsAndBadUtf8IsReplaced) {
    EXPECT_EQ(Latin1ToUtf8("A\xE9\xFF\x80"), "A\xC3\xA9\xC3\xBF\xC2\x80");
    EXPECT_EQ(Latin1ToUtf8(std::string("\0", 1)), std::string("\0", 1));
    const std::pair<std::string, std::string> cases[] = {
        {"ok \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "ok \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"bad \xE9 byte", "bad \xEF\xBF\xBD byte"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ValidUtf8(in), out) << in;
}

TEST(CliAttempts, SweepStartsWithTheChosenPreparationAndHoldsNoRepeats) {
    tavlin::PrepareOptions base;
    base.TrackPosition = 2;
    base.Adapt = true;
    base.Block = 400;
    EXPECT_EQ(ReadingAttempts(base, false, 300, 200).size(), 1u);

    const auto attempts = ReadingAttempts(base, true, 300, 200);
    ASSERT_GE(attempts.size(), 6u);
    EXPECT_EQ(attempts[0].Options.TrackPosition, 2);
    EXPECT_EQ(attempts[0].Variant, PictureVariant::AsLoaded);
    bool inverted = false, mirrored = false, zoomed = false, adaptiveActs = false;
    for (std::size_t i = 1; i < attempts.size(); ++i) {
        const auto& o = attempts[i].Options;
        EXPECT_GE(o.TrackPosition, 0);
        EXPECT_LE(o.TrackPosition, 24);
        inverted |= attempts[i].Variant == PictureVariant::Inverted;
        mirrored |= attempts[i].Variant == PictureVariant::Mirrored;
        EXPECT_NE(attempts[i].Variant, PictureVariant::Framed) << "a 300 x 200 picture";
        zoomed |= o.Zoom;
        // The block of 400 does nothing on a 300-pixel picture: switched on, adaptive
        // thresholding must use a block that fits.
        adaptiveActs |= !o.Zoom && o.Adapt && o.Block < 300;
        for (std::size_t j = 0; j < i; ++j) {
            const auto& p = attempts[j].Options;
            const bool same = attempts[i].Variant == attempts[j].Variant && o.Zoom == p.Zoom &&
                              o.TrackPosition == p.TrackPosition && o.Adapt == p.Adapt &&
                              o.Block == p.Block;
            EXPECT_FALSE(same) << "attempt " << i << " repeats " << j;
        }
    }
    EXPECT_TRUE(inverted);
    EXPECT_TRUE(mirrored);
    EXPECT_TRUE(zoomed);
    EXPECT_TRUE(adaptiveActs);

    // A small picture is also framed, once, as it is (no zoom, no adaptive threshold).
    const auto small = ReadingAttempts(base, true, 40, 20);
    const auto framed = std::count_if(small.begin(), small.end(), [](const auto& a) {
        return a.Variant == PictureVariant::Framed;
    });
    EXPECT_EQ(framed, 1);
}

// Corners found in a variant come back to the loaded picture: mirrored left to right, and
// out of the framed picture's margin and enlargement.
TEST(CliVariants, PicturesAndTheWayBackToTheLoadedOne) {
    tavlin::Picture24 loaded = tavlin::Picture24::Blank(10, 6);
    loaded.Pixel(2, 1)[0] = 7; // memory row 1: file row 4 (bottom row first)
    const VariantPicture mirrored = MakeVariant(loaded, PictureVariant::Mirrored);
    EXPECT_EQ(mirrored.Picture.Pixel(7, 1)[0], 7);
    EXPECT_EQ(mirrored.ToSource({7, 4, 0, 0, 9, 5, 3, 3})[0], 2);
    EXPECT_EQ(mirrored.ToSource({7, 4, 0, 0, 9, 5, 3, 3})[2], 9);

    const VariantPicture framed = MakeVariant(loaded, PictureVariant::Framed);
    ASSERT_GT(framed.Factor, 1);
    ASSERT_GT(framed.Margin, 0);
    EXPECT_EQ(framed.Picture.Width, 10 * framed.Factor + 2 * framed.Margin);
    const int f = framed.Factor, m = framed.Margin;
    EXPECT_EQ(framed.Picture.Pixel(m + 2 * f, m + f)[0], 7);
    EXPECT_EQ(framed.Picture.Pixel(m + 2 * f + f - 1, m + f + f - 1)[0], 7);
    EXPECT_EQ(framed.Picture.Pixel(m - 1, m)[0], 255); // margin
    const auto back = framed.ToSource({m + 2 * f, m + 4 * f + f - 1, m - 1, m, 0, 0, 0, 0});
    EXPECT_EQ(back[0], 2);
    EXPECT_EQ(back[1], 4);
    EXPECT_EQ(back[2], -1); // in the margin: left of the loaded picture
    EXPECT_EQ(back[3], 0);
}

// The gray levels a module reading every symbol gets come straight from the file; the colour
// picture the other modules get is loaded later. Both must show the picture turned alike.
TEST(CliLoading, GrayAndColourShowThePictureTurnedAlike) {
    tavlin::Picture24 stored = tavlin::Picture24::Blank(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            unsigned char* px = stored.Pixel(x, y);
            px[0] = static_cast<unsigned char>(40 * x);
            px[1] = static_cast<unsigned char>(70 * y);
            px[2] = static_cast<unsigned char>(13 * x + 50 * y);
        }
    const test_support::TempFolder dir;
    const std::string file = (dir.Path() / "stored.bmp").string();
    ASSERT_TRUE(tavlin::SaveBitmapFile(file, stored));
    int pages = 0;
    std::string cause;
    const PictureDocument document = OpenPictureFile(file, pages, cause);
    ASSERT_TRUE(document) << cause;
    EXPECT_EQ(pages, 1);
    const std::optional<LoadedPicture> upright = LoadPicture(document, file, 0, cause);
    ASSERT_TRUE(upright.has_value()) << cause;
    EXPECT_EQ(upright->Gray(), tavlin::GrayTopDown(stored));
    for (const int orientation : {1, 3, 6, 8}) {
        LoadedPicture loaded(document, 0, orientation, upright->Gray(), 5, 3);
        const tavlin::Picture24 shown = tavlin::Oriented(stored, orientation);
        ASSERT_EQ(loaded.Width(), shown.Width) << orientation;
        ASSERT_EQ(loaded.Height(), shown.Height) << orientation;
        EXPECT_EQ(loaded.Gray(), tavlin::GrayTopDown(shown)) << orientation;
        EXPECT_EQ(loaded.Colour().Bits, shown.Bits) << orientation;
    }
    EXPECT_FALSE(OpenPictureFile((dir.Path() / "missing.png").string(), pages, cause));
    EXPECT_FALSE(cause.empty());
    EXPECT_FALSE(LoadPicture(document, file, 1, cause)); // a page the file lacks
    EXPECT_FALSE(cause.empty());
}
