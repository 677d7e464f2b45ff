// SPDX-License-Identifier: Apache-2.0
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <filesystem>

#include "leptonica_encoded.h"
#include "lisomat.h"
#include "picture_fixtures.h"
#include "png_jpeg_writers.h"
#include "temp_folder.h"

using namespace lisomat;
using fixtures::Encoded;
using fixtures::Owned;

namespace {

// Checks how picture files become bottom-up BGR or gray pictures, and which cause is left behind
// when a file is refused. Small formulas define the expected pixels; the same formulas feed the
// encoders and hand-written bitmap builders, whose bytes go to a temporary folder and come back
// through the loaders. A second, larger sweep covers PNG and JPEG colour types, with leptonica's
// decoding of the same bytes as the reference. Formulas count y from the top while loaded rows
// count from the bottom, so the comparisons flip the row.
struct Rgb {
    int r, g, b;
};

// The test picture, in picture coordinates (y = 0 is the top row): 5 x 3 pixels, so that
// 24-bit rows need padding.
constexpr int kW = 5, kH = 3;
// Channels stay within a byte, from {10, 20, 5} at (0, 0) to {170, 200, 185} at (4, 2). They
// differ from each other and along both axes, so swapped channels or a flipped picture cannot
// pass.
Rgb Colour(int x, int y) {
    return Rgb{40 * x + 10, 90 * y + 20, 30 * (x + y) + 5};
}
// The 15 levels are all different and run from 0 to 214, as 7 * y stays below the step of 50
// between columns.
int GrayLevel(int x, int y) {
    return 50 * x + 7 * y;
}

struct PixRelease {
    // pixDestroy wants the address of a pointer and sets it to null; here that is the local copy.
    void operator()(PIX* p) const { pixDestroy(&p); }
};
using PixHandle = std::unique_ptr<PIX, PixRelease>;

PixHandle ColourPix() {
    PixHandle pix(pixCreate(kW, kH, 32));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            pixSetRGBPixel(pix.get(), x, y, Colour(x, y).r, Colour(x, y).g, Colour(x, y).b);
    return pix;
}

PixHandle GrayPix() {
    PixHandle pix(pixCreate(kW, kH, 8));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            pixSetPixel(pix.get(), x, y, l_uint32(GrayLevel(x, y)));
    return pix;
}

// A bitmap file written by hand: 1, 4 or 8 bits through a palette, or 24 and 32 bits
// directly; rows bottom first, padded to 4 bytes.
std::vector<unsigned char> BmpFile(int bits, const std::vector<Rgb>& palette,
                                   const std::function<uint32_t(int, int)>& value) {
    // Rounds the bits of a row up to whole 32-bit words: 24 bits give (120 + 31) / 32 * 4 = 16
    // bytes, 1 bit gives 4.
    const int rowBytes = (kW * bits + 31) / 32 * 4;
    // The file header takes 14 bytes, the info header 40, and each palette entry 4, so the pixels
    // of the 256-colour file start at 1078.
    const int offset = 54 + 4 * int(palette.size());
    std::vector<unsigned char> f(size_t(offset + rowBytes * kH), 0);
    // Writes the low n bytes of v, least significant first, as bitmap headers store their numbers.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            f[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, uint32_t(f.size()), 4);
    put(10, uint32_t(offset), 4);
    put(14, 40, 4);
    put(18, kW, 4);
    // A positive height declares the rows bottom first, which the row loop below must match.
    put(22, kH, 4);
    put(26, 1, 2);
    put(28, uint32_t(bits), 2);
    put(34, uint32_t(rowBytes * kH), 4);
    put(46, uint32_t(palette.size()), 4);
    for (size_t i = 0; i < palette.size(); ++i)
        put(54 + 4 * i, uint32_t(palette[i].b | palette[i].g << 8 | palette[i].r << 16), 4);
    for (int fileRow = 0; fileRow < kH; ++fileRow) {
        unsigned char* row = &f[size_t(offset + fileRow * rowBytes)];
        // File row 0 takes picture row 2, the bottom one.
        const int y = kH - 1 - fileRow;
        for (int x = 0; x < kW; ++x) {
            const uint32_t v = value(x, y);
            if (bits >= 24) {
                // The low byte of the value goes first, so a value from Bgr is stored as blue,
                // green, red; with 32 bits a fourth byte follows.
                for (int c = 0; c < bits / 8; ++c)
                    row[x * bits / 8 + c] = static_cast<unsigned char>(v >> (8 * c));
            } else {
                const int bit = x * bits;
                // The leftmost pixel takes the highest bits of a byte. With 4 bits, x = 0 is
                // shifted by 4 and x = 1 by 0. The value must fit in the given bits, or it would
                // spill into its neighbour.
                row[bit / 8] |= static_cast<unsigned char>(v << (8 - bits - bit % 8));
            }
        }
    }
    return f;
}

// A bitmap file with a version 5 header and channel masks, as image editors write one:
// 32 bits (alpha, red, green, blue from the top byte) or 16 bits (red 5, green 6, blue 5).
std::vector<unsigned char> MaskedBmpFile(int bits, bool topFirst,
                                         const std::function<uint32_t(int, int)>& value) {
    const int rowBytes = (kW * bits + 31) / 32 * 4;
    // No palette follows the 14-byte file header and the 124-byte version 5 header, so the pixels
    // start at 138.
    const int offset = 14 + 124;
    std::vector<unsigned char> f(size_t(offset + rowBytes * kH), 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            f[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, uint32_t(f.size()), 4);
    put(10, uint32_t(offset), 4);
    put(14, 124, 4);
    put(18, kW, 4);
    // A negative height marks rows stored top first; the cast keeps the two's complement bits, -3
    // becoming 0xfffffffd.
    put(22, uint32_t(topFirst ? -kH : kH), 4);
    put(26, 1, 2);
    put(28, uint32_t(bits), 2);
    put(30, 3, 4); // BI_BITFIELDS
    put(34, uint32_t(rowBytes * kH), 4);
    const bool wide = bits == 32;
    // The four masks stand in the order red, green, blue, alpha. The 16-bit file has an alpha mask
    // of 0, meaning no alpha channel.
    put(54, wide ? 0x00ff0000u : 0xf800u, 4);
    put(58, wide ? 0x0000ff00u : 0x07e0u, 4);
    put(62, wide ? 0x000000ffu : 0x001fu, 4);
    put(66, wide ? 0xff000000u : 0u, 4);
    put(70, 0x73524742, 4); // sRGB
    for (int fileRow = 0; fileRow < kH; ++fileRow) {
        // Must agree with the sign of the height above, or the picture would come out upside down.
        const int y = topFirst ? fileRow : kH - 1 - fileRow;
        for (int x = 0; x < kW; ++x)
            put(size_t(offset + fileRow * rowBytes + x * bits / 8), value(x, y), bits / 8);
    }
    return f;
}

// Drops the low 3, 2 and 3 bits of red, green and blue: {10, 20, 5} packs to 1 << 11 | 5 << 5 | 0
// = 0x08a0. This loss is why the 16-bit case needs a tolerance.
uint32_t Rgb565(Rgb c) {
    return uint32_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
}

// Puts blue in the lowest byte, so writing the value low byte first gives the channel order of a
// loaded picture: {10, 20, 5} becomes 0x0a1405.
uint32_t Bgr(Rgb c) {
    return uint32_t(c.b | c.g << 8 | c.r << 16);
}

// The loaded picture: IMG row 0 holds the bottom row of the picture.
// The gray page of a file: each pixel the rounded 0.071 B + 0.707 G + 0.222 R of the 24-bit
// picture the same file gives, rows padded with zeros.
void ExpectGrayOf(const std::string& file, const Owned& colour, const std::string& name) {
    int pages = 0;
    Owned gray(LoadGrayPicturePage(file.c_str(), 0, &pages));
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
    // check.
    ASSERT_EQ(gray.img.Valid, 1) << name;
    EXPECT_EQ(pages, 1) << name;
    EXPECT_EQ(gray.img.Gray, 1) << name;
    ASSERT_EQ(gray.img.Width, colour.img.Width) << name;
    ASSERT_EQ(gray.img.Height, colour.img.Height) << name;
    // Mismatches are counted and reported once per file, instead of one failure per pixel.
    int differing = 0;
    for (int row = 0; row < gray.img.Height; ++row) {
        const unsigned char* line = gray.img.Data + row * gray.img.LineBytes;
        for (int x = 0; x < gray.img.Width; ++x) {
            const unsigned char* p = colour.At(x, row);
            // The weights sum to 1000 and the added 500 rounds to nearest, all in integers. Blue
            // 5, green 20, red 10 give 355 + 14140 + 2220 + 500 = 17215, hence level 17; white
            // stays 255.
            differing += line[x] != (71 * p[0] + 707 * p[1] + 222 * p[2] + 500) / 1000;
        }
        for (int pad = gray.img.Width; pad < gray.img.LineBytes; ++pad)
            differing += line[pad] != 0;
    }
    EXPECT_EQ(differing, 0) << name;
}

// Compares a loaded 24-bit picture with a formula given in top-down coordinates; the tolerance
// applies to each channel separately.
void ExpectPicture(const Owned& img, const std::function<Rgb(int, int)>& expected, int tolerance,
                   const std::string& what) {
    ASSERT_EQ(img.img.Valid, 1) << what;
    ASSERT_EQ(img.img.Width, kW) << what;
    ASSERT_EQ(img.img.Height, kH) << what;
    // Five pixels of 3 bytes make 15, padded to a multiple of 4.
    EXPECT_EQ(img.img.LineBytes, 16) << what;
    EXPECT_EQ(img.img.Gray, 0) << what;
    for (int row = 0; row < kH; ++row)
        for (int x = 0; x < kW; ++x) {
            // Loaded row 0 is compared with y = 2, the bottom of the formula's picture.
            const Rgb e = expected(x, kH - 1 - row);
            const unsigned char* p = img.At(x, row);
            EXPECT_NEAR(p[0], e.b, tolerance) << what << " at " << x << "," << row;
            EXPECT_NEAR(p[1], e.g, tolerance) << what << " at " << x << "," << row;
            EXPECT_NEAR(p[2], e.r, tolerance) << what << " at " << x << "," << row;
        }
}

Rgb GrayRgb(int x, int y) {
    return Rgb{GrayLevel(x, y), GrayLevel(x, y), GrayLevel(x, y)};
}

} // namespace

// Each case pairs the bytes of a file with the formula its pixels must follow. The same file then
// goes through the colour, gray and bitmap loaders, which have to agree with one another.
TEST(OpenGraphFile, DecodesEveryCommonFormatBottomRowFirst) {
    fixtures::TempFolder dir("lisomat_pictures");
    PixHandle colour = ColourPix(), gray = GrayPix();
    struct Case {
        std::string name;
        std::vector<unsigned char> bytes;
        std::function<Rgb(int, int)> expected;
        int tolerance;
    };
    // Two unequal entries that are not plain black and white, so a loader that ignores the palette
    // of a 1-bit file fails.
    const std::vector<Rgb> twoColours = {{255, 255, 255}, {200, 10, 60}};
    std::vector<Rgb> sixteen, grays;
    // Entries run from {0, 255, 0} to {240, 15, 105}. The 4-bit case uses indices 3 * x + y, at
    // most 14, so they stay inside the palette.
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(Rgb{16 * i, 255 - 16 * i, 7 * i});
    for (int i = 0; i < 256; ++i)
        grays.push_back(Rgb{i, i, i});
    // Lossless encodings must match exactly, WebP included, since its last argument asks for
    // lossless mode. JPEG loses a little even at quality 100, the half-transparent column may
    // round either way, and 5- and 6-bit channels lose their low bits.
    const std::vector<Case> cases = {
        {"colour.png",
         Encoded([&](auto d, auto s) { return pixWriteMemPng(d, s, colour.get(), 0); }), Colour, 0},
        {"gray.png", Encoded([&](auto d, auto s) { return pixWriteMemPng(d, s, gray.get(), 0); }),
         GrayRgb, 0},
        {"colour.tif",
         Encoded([&](auto d, auto s) { return pixWriteMemTiff(d, s, colour.get(), IFF_TIFF_ZIP); }),
         Colour, 0},
        {"gray.tif",
         Encoded([&](auto d, auto s) { return pixWriteMemTiff(d, s, gray.get(), IFF_TIFF); }),
         GrayRgb, 0},
        {"colour.ppm", Encoded([&](auto d, auto s) { return pixWriteMemPnm(d, s, colour.get()); }),
         Colour, 0},
        {"gray.pgm", Encoded([&](auto d, auto s) { return pixWriteMemPnm(d, s, gray.get()); }),
         GrayRgb, 0},
        {"gray.gif", Encoded([&](auto d, auto s) { return pixWriteMemGif(d, s, gray.get()); }),
         GrayRgb, 0},
        {"colour.webp",
         Encoded([&](auto d, auto s) { return pixWriteMemWebP(d, s, colour.get(), 100, 1); }),
         Colour, 0},
        {"gray.jpg",
         Encoded([&](auto d, auto s) { return pixWriteMemJpeg(d, s, gray.get(), 100, 0); }),
         GrayRgb, 3},
        {"bits1.bmp", BmpFile(1, twoColours, [](int x, int y) { return uint32_t((x + y) % 2); }),
         [&](int x, int y) { return twoColours[size_t((x + y) % 2)]; }, 0},
        {"bits4.bmp", BmpFile(4, sixteen, [](int x, int y) { return uint32_t(3 * x + y); }),
         [&](int x, int y) { return sixteen[size_t(3 * x + y)]; }, 0},
        {"bits8.bmp", BmpFile(8, grays, [](int x, int y) { return uint32_t(GrayLevel(x, y)); }),
         GrayRgb, 0},
        {"bits24.bmp", BmpFile(24, {}, [](int x, int y) { return Bgr(Colour(x, y)); }), Colour, 0},
        {"bits32.bmp", BmpFile(32, {}, [](int x, int y) { return Bgr(Colour(x, y)); }), Colour, 0},
        {"argb32-v5.bmp",
         MaskedBmpFile(32, false, [](int x, int y) { return 0xff000000u | Bgr(Colour(x, y)); }),
         Colour, 0},
        {"argb32-v5-top-first.bmp",
         MaskedBmpFile(32, true, [](int x, int y) { return 0xff000000u | Bgr(Colour(x, y)); }),
         Colour, 0},
        // The first column fully transparent, the second half: both shown on white.
        {"argb32-v5-alpha.bmp",
         MaskedBmpFile(
             32, false,
             [](int x, int y) {
                 // Alpha goes in the top byte, where the 32-bit file's alpha mask looks for it: 0
                 // in column 0, 0x80 in column 1, opaque from there on.
                 return uint32_t(x == 0 ? 0 : x == 1 ? 0x80 : 0xff) << 24 | Bgr(Colour(x, y));
             }),
         [](int x, int y) {
             const Rgb c = Colour(x, y);
             // Column 1 is taken as an even mix with white: red 50 gives (50 + 255) / 2 = 152. The
             // true weight is 128 / 255, slightly over a half, which the tolerance of 1 absorbs.
             const auto onWhite = [x](int v) { return x == 0 ? 255 : x == 1 ? (v + 255) / 2 : v; };
             return Rgb{onWhite(c.r), onWhite(c.g), onWhite(c.b)};
         },
         1},
        {"rgb565-v5.bmp",
         MaskedBmpFile(16, false, [](int x, int y) { return Rgb565(Colour(x, y)); }), Colour, 8},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        const std::string file = dir.Write(c.name, c.bytes);
        Owned img(OpenGraphFile(file.c_str()));
        // The colour picture is checked against the formula first, because ExpectGrayOf then uses
        // it as its reference.
        ExpectPicture(img, c.expected, c.tolerance, c.name);
        ExpectGrayOf(file, img, c.name);

        HBITMAP bitmap = LoadPictureFile(file.c_str());
        ASSERT_NE(bitmap, nullptr) << c.name;
        EXPECT_EQ(bitmap->Width, kW);
        EXPECT_EQ(bitmap->LineBytes, 16);
        // Compares whole rows of 16 bytes, so the padding byte at the end of each row must agree
        // as well.
        EXPECT_EQ(0, std::memcmp(bitmap->Bits, img.img.Data, 16 * kH)) << c.name;
        DeletePictureFile(bitmap);
    }
}

TEST(OpenGraphFile, TransparentPixelsShowOnWhite) {
    fixtures::TempFolder dir("lisomat_pictures");
    PixHandle pix(pixCreate(kW, kH, 32));
    // A new 32-bit PIX counts 3 samples per pixel; without 4 the PNG writer would leave the alpha
    // out and the test would see an opaque picture.
    pixSetSpp(pix.get(), 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const l_uint32 alpha = x == 0 ? 0 : 255; // first column fully transparent
            // Leptonica keeps red in the top byte, then green, blue and alpha. Every pixel has the
            // same colour, 0x10, 0x20, 0x30, so the columns differ in alpha alone.
            pixSetPixel(pix.get(), x, y, l_uint32(0x10203000) | alpha);
        }
    const auto bytes = Encoded([&](auto d, auto s) { return pixWriteMemPng(d, s, pix.get(), 0); });
    Owned img(OpenGraphFile(dir.Write("alpha.png", bytes).c_str()));
    ASSERT_EQ(img.img.Valid, 1);
    // The colour stored under a fully transparent pixel must not show: blue would be 0x30 here if
    // alpha were ignored.
    EXPECT_EQ(img.At(0, 1)[0], 255);
    EXPECT_EQ(img.At(0, 1)[2], 255);
    EXPECT_EQ(img.At(1, 1)[0], 0x30); // blue
    EXPECT_EQ(img.At(1, 1)[2], 0x10); // red
}

// Each refusal is silent, and leaves its cause for the calling thread to ask for.
TEST(OpenGraphFile, BrokenOrHugeFilesGiveNoPictureAndTheirCause) {
    fixtures::TempFolder dir("lisomat_pictures");
    PixHandle colour = ColourPix();
    auto png = Encoded([&](auto d, auto s) { return pixWriteMemPng(d, s, colour.get(), 0); });
    auto jpeg = Encoded([&](auto d, auto s) { return pixWriteMemJpeg(d, s, colour.get(), 90, 0); });
    // The 8-byte signature and the 25-byte header chunk survive in 40 bytes, so the file is still
    // recognised as PNG and fails later, in decoding.
    std::vector<unsigned char> truncatedPng(png.begin(), png.begin() + 40);
    std::vector<unsigned char> truncatedJpeg(jpeg.begin(), jpeg.begin() + 30);
    std::vector<unsigned char> corruptPng = png;
    // The closing chunk takes the last 12 bytes and the data chunk's checksum the 4 before it, so
    // 20 from the end is still data. Flipping bits there makes the checksum wrong.
    corruptPng[corruptPng.size() - 20] ^= 0x55; // inside the last data chunk
    // A header alone, claiming 10,000,000,000 pixels. With no samples behind it, the expected
    // cause shows that the size is judged before the data is read.
    const std::string hugePnm = "P6\n100000 100000\n255\n";
    const std::string garbage = "this is not a picture at all, only some words";
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        PictureLoadCause cause;
        const char* format;
    };
    // A format name is expected where a recognised file fails to decode; the other causes leave it
    // empty, not null. The huge file must stay last, because its details are read after the loop.
    const std::vector<Case> cases = {
        {"empty.png", {}, kPictureEmptyFile, ""},
        {"garbage.png", {garbage.begin(), garbage.end()}, kPictureUnknownFormat, ""},
        {"truncated.png", truncatedPng, kPictureUndecodable, "PNG"},
        {"truncated.jpg", truncatedJpeg, kPictureUndecodable, "JPEG"},
        {"corrupt.png", corruptPng, kPictureUndecodable, "PNG"},
        {"huge.ppm", {hugePnm.begin(), hugePnm.end()}, kPictureTooLarge, ""},
    };
    // Everything up to the matching GetCapturedStderr is collected, so the silence is checked for
    // the path refusals after the loop too.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        const std::string file = dir.Write(c.name, c.bytes);
        IMG img = OpenGraphFile(file.c_str());
        EXPECT_EQ(img.Valid, 0) << c.name;
        EXPECT_EQ(img.Data, nullptr) << c.name;
        EXPECT_EQ(LastPictureLoadFailure().Cause, c.cause) << c.name;
        EXPECT_STREQ(LastPictureLoadFailure().Format, c.format) << c.name;
        EXPECT_EQ(LoadPictureFile(file.c_str()), nullptr) << c.name;
        EXPECT_EQ(LoadGrayPicturePage(file.c_str(), 0, nullptr).Valid, 0) << c.name;
        // Asked again after the other two loaders have run, since each load leaves a cause of its
        // own.
        EXPECT_EQ(LastPictureLoadFailure().Cause, c.cause) << c.name;
    }
    // Still describes huge.ppm, the last case of the loop, together with the limit it exceeded.
    const PICTURE_LOAD_FAILURE huge = LastPictureLoadFailure();
    EXPECT_EQ(huge.Width, 100000);
    EXPECT_EQ(huge.Height, 100000);
    EXPECT_EQ(huge.LimitPixels, 200'000'000);

    EXPECT_EQ(OpenGraphFile("").Valid, 0);
    EXPECT_EQ(LastPictureLoadFailure().Cause, kPictureCannotOpen);
    EXPECT_EQ(OpenGraphFile(dir.File("missing.png").c_str()).Valid, 0);
    EXPECT_EQ(LastPictureLoadFailure().Cause, kPictureCannotOpen);
    // The system's error number is kept beside the cause, telling a missing file from one that
    // cannot be opened for other reasons.
    EXPECT_EQ(LastPictureLoadFailure().SystemError, ENOENT);
    EXPECT_EQ(OpenGraphFile(dir.path.c_str()).Valid, 0);
    EXPECT_EQ(LastPictureLoadFailure().Cause, kPictureFolder);
    // A FIFO without a writer: refused at once, where opening it to read would wait forever.
    const std::string fifo = dir.File("fifo.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(LoadPictureFile(fifo.c_str()), nullptr);
    EXPECT_EQ(LastPictureLoadFailure().Cause, kPictureNotRegularFile);
    // The check returns 1 for a refused file and accepts null for sizes the caller does not want.
    EXPECT_EQ(CheckPictureFile(fifo.c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(LoadPictureFile(nullptr), nullptr);
    DeletePictureFile(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // refusals are silent

    // A page the file lacks; then a load that succeeds clears the cause.
    const std::string good = dir.Write("good.png", png);
    int pages = 0;
    // Pages count from 0, so page 1 is the second. The load fails, yet the number of pages the
    // file does have is still reported.
    EXPECT_EQ(LoadPicturePage(good.c_str(), 1, &pages), nullptr);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(LastPictureLoadFailure().Cause, kPictureNoSuchPage);
    EXPECT_EQ(LastPictureLoadFailure().Pages, 1);
    Owned loaded(OpenGraphFile(good.c_str()));
    EXPECT_EQ(loaded.img.Valid, 1);
    EXPECT_EQ(LastPictureLoadFailure().Cause, kPictureLoaded);
}

// A file is refused when it is too small to hold the picture its header claims; the bound
// must leave the most compressible picture there is, one level all over deflated at zlib's
// best, a picture.
TEST(OpenGraphFile, MostCompressedPngStillLoads) {
    fixtures::TempFolder dir("lisomat_pictures");
    // 16,000,000 pixels, well under the limit of 200,000,000, so a refusal could not come from the
    // size limit.
    constexpr int kSide = 4000;
    fixtures::PngLayout layout;
    layout.colourType = PNG_COLOR_TYPE_GRAY;
    layout.compressionLevel = 9;
    const auto png = fixtures::WritePngBytes(
        kSide, kSide, layout,
        std::vector<std::vector<unsigned char>>(kSide, std::vector<unsigned char>(kSide, 255)));
    ASSERT_FALSE(png.empty());
    // Near deflate's 1032:1 (rows of 4001 bytes end in a shorter match, which costs more).
    EXPECT_GT(double(kSide) * kSide / double(png.size()), 700.0);
    const std::string file = dir.Write("white.png", png);
    IMG gray = LoadGrayPicturePage(file.c_str(), 0, nullptr);
    ASSERT_EQ(gray.Valid, 1);
    EXPECT_EQ(gray.Width, kSide);
    // The very last pixel of the buffer, offset 15,999,999, shows that decoding filled the picture
    // to its end. The size_t cast keeps the product from being computed in int.
    EXPECT_EQ(gray.Data[size_t(gray.LineBytes) * (kSide - 1) + kSide - 1], 255);
    DeleteImg(gray);
}

TEST(OpenGraphFile, DecodesCorpusPictures) {
    const std::string folder = std::string(TAVLIN_CORPUS_DIR) + "/datamatrix";
    // A missing folder fails the test instead of skipping it.
    ASSERT_TRUE(std::filesystem::exists(folder)) << "no corpus at " << folder;
    int decoded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".png")
            continue;
        Owned img(OpenGraphFile(entry.path().c_str()));
        EXPECT_EQ(img.img.Valid, 1) << entry.path();
        EXPECT_GT(img.img.Width, 0);
        // Valid is 1 for a loaded picture, so the sum counts the successes.
        decoded += img.img.Valid;
    }
    // Without this, a folder holding no PNG would pass with nothing tested.
    EXPECT_GT(decoded, 0);
}

namespace {

// A 16 x 12 picture whose samples and opacities sweep their ranges, both ends included.
constexpr int kSweepW = 16, kSweepH = 12;
// Row 0 of channel 0 climbs in steps of 17 from 0 to 255 at x = 15. The offset of 85 keeps the
// channels of a pixel apart, up to the fourth one of CMYK.
int Sample(int x, int y, int channel) {
    return (x * 17 + y * 23 + channel * 85) % 256;
}
// Row 0 alternates between fully transparent and opaque; the other rows pass through values
// between, such as 247 at (15, 1).
int Opacity(int x, int y) {
    return y == 0 ? (x % 2 == 0 ? 0 : 255) : (x * 16 + y * 7) % 256;
}

// Rows of the sweep in a PNG layout: gray, gray + alpha, RGB, RGBA or palette indices, at 8 or
// 16 bits (the low byte of a 16-bit sample differs from the high one), or 1 bit of gray.
std::vector<std::vector<unsigned char>> PngRows(const fixtures::PngLayout& layout) {
    std::vector<std::vector<unsigned char>> rows;
    const int type = layout.colourType;
    for (int y = 0; y < kSweepH; ++y) {
        std::vector<unsigned char> row;
        if (layout.bitDepth == 1) {
            // Eight pixels share a byte, so 16 columns need 2; rounding up would also hold a width
            // that is not a multiple of 8.
            row.assign((kSweepW + 7) / 8, 0);
            for (int x = 0; x < kSweepW; ++x)
                if ((x + y) % 3 == 0)
                    row[size_t(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
            rows.push_back(row);
            continue;
        }
        for (int x = 0; x < kSweepW; ++x) {
            if (type == PNG_COLOR_TYPE_PALETTE) {
                // Indices stay in 0..15, so a palette for these rows needs 16 entries.
                row.push_back(static_cast<unsigned char>((x + 3 * y) % 16));
                continue;
            }
            std::vector<int> samples;
            // The palette type carries the colour bit too, but it has already left through the
            // continue above; here the bit means RGB or RGBA.
            const int colours = (type & PNG_COLOR_MASK_COLOR) != 0 ? 3 : 1;
            for (int c = 0; c < colours; ++c)
                samples.push_back(Sample(x, y, c));
            if ((type & PNG_COLOR_MASK_ALPHA) != 0)
                samples.push_back(Opacity(x, y));
            for (const int s : samples) {
                // PNG stores 16-bit samples high byte first: 17 becomes 0x11, 0xee. A decoder that
                // takes the low byte, or swaps the two, gives visibly different levels.
                row.push_back(static_cast<unsigned char>(s));
                if (layout.bitDepth == 16)
                    row.push_back(static_cast<unsigned char>(255 - s));
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// Interleaves the components of each pixel. Their number must match the layout's input space: 1
// for gray, 3 for RGB, 4 for CMYK.
std::vector<std::vector<unsigned char>> JpegRows(int components) {
    std::vector<std::vector<unsigned char>> rows;
    for (int y = 0; y < kSweepH; ++y) {
        std::vector<unsigned char> row;
        for (int x = 0; x < kSweepW; ++x)
            for (int c = 0; c < components; ++c)
                row.push_back(static_cast<unsigned char>(Sample(x, y, c)));
        rows.push_back(row);
    }
    return rows;
}

// What leptonica makes of the file, as the library showed it before decoding PNG and JPEG
// itself: alpha laid on white, 32 bits, then blue, green, red bottom row first.
std::vector<unsigned char> LeptonicaBgr(const std::vector<unsigned char>& bytes, int& w, int& h) {
    PixHandle pix(pixReadMem(bytes.data(), bytes.size()));
    // Leaves w and h as the caller set them. The test starts them at 0, so an unreadable file
    // fails its width check before the empty vector is indexed.
    if (!pix)
        return {};
    // Four samples per pixel mark an alpha channel; 0xffffff00 is white in leptonica's layout, red
    // in the top byte. The blend must come before the channels are read, as pixGetRGBPixel ignores
    // alpha.
    if (pixGetDepth(pix.get()) == 32 && pixGetSpp(pix.get()) == 4)
        pix.reset(pixAlphaBlendUniform(pix.get(), 0xffffff00));
    // Brings gray and palette pictures to 32 bits, so one way of reading pixels serves all of
    // them. The new PIX is made before reset releases the old one.
    pix.reset(pixConvertTo32(pix.get()));
    w = pixGetWidth(pix.get());
    h = pixGetHeight(pix.get());
    std::vector<unsigned char> bgr;
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            l_int32 r = 0, g = 0, b = 0;
            // Reads from the bottom row up. The result has no row padding, so channel k of a pixel
            // lies at 3 * (row * w + x) + k.
            pixGetRGBPixel(pix.get(), x, h - 1 - row, &r, &g, &b);
            bgr.insert(bgr.end(), {static_cast<unsigned char>(b), static_cast<unsigned char>(g),
                                   static_cast<unsigned char>(r)});
        }
    return bgr;
}

} // namespace

// Both decoders read the same bytes, so even lossy JPEG files can be compared exactly: the
// encoder's loss is the same on both sides.
TEST(OpenGraphFile, PngAndJpegColourTypesDecodeAsLeptonicaDecodes) {
    fixtures::TempFolder dir("lisomat_colour_types");
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    for (int i = 0; i < 16; ++i) {
        palette.push_back(png_color{png_byte(16 * i), png_byte(255 - 13 * i), png_byte(7 * i)});
        // Alpha falls from 238 at entry 1 to 0 at entry 15, with entry 0 transparent as well, so
        // the palette has both ends and a range of partial opacities.
        paletteAlpha.push_back(png_byte(i == 0 ? 0 : 255 - 17 * i));
    }
    using fixtures::JpegLayout;
    using fixtures::PngLayout;
    struct Case {
        std::string name;
        std::vector<unsigned char> bytes;
    };
    // One layout drives both the header and the rows, so bit depth and colour type cannot disagree
    // between them.
    const auto png = [](const PngLayout& layout) {
        return fixtures::WritePngBytes(kSweepW, kSweepH, layout, PngRows(layout));
    };
    const auto jpeg = [](const JpegLayout& layout, int components) {
        return fixtures::WriteJpegBytes(kSweepW, kSweepH, layout, JpegRows(components));
    };
    // Fields a case does not name keep the layout's defaults, so each entry shows just what sets
    // it apart.
    const std::vector<Case> cases = {
        {"gray8.png", png({.colourType = PNG_COLOR_TYPE_GRAY})},
        {"gray1.png", png({.colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 1})},
        {"gray16.png", png({.colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 16})},
        {"gray_alpha.png", png({.colourType = PNG_COLOR_TYPE_GRAY_ALPHA})},
        {"gray_alpha16.png", png({.colourType = PNG_COLOR_TYPE_GRAY_ALPHA, .bitDepth = 16})},
        {"palette.png", png({.colourType = PNG_COLOR_TYPE_PALETTE, .palette = palette})},
        {"palette_trns.png", png({.colourType = PNG_COLOR_TYPE_PALETTE,
                                  .palette = palette,
                                  .paletteAlpha = paletteAlpha})},
        {"rgb.png", png({.colourType = PNG_COLOR_TYPE_RGB})},
        {"rgba.png", png({.colourType = PNG_COLOR_TYPE_RGBA})},
        {"rgb16.png", png({.colourType = PNG_COLOR_TYPE_RGB, .bitDepth = 16})},
        {"rgba16.png", png({.colourType = PNG_COLOR_TYPE_RGBA, .bitDepth = 16})},
        {"rgb_interlaced.png", png({.colourType = PNG_COLOR_TYPE_RGB, .interlaced = true})},
        {"rgba_interlaced.png", png({.colourType = PNG_COLOR_TYPE_RGBA, .interlaced = true})},
        {"gray.jpg", jpeg({.inputSpace = JCS_GRAYSCALE}, 1)},
        {"rgb.jpg", jpeg({.inputSpace = JCS_RGB}, 3)},
        {"progressive.jpg", jpeg({.inputSpace = JCS_RGB, .progressive = true}, 3)},
        {"cmyk_adobe.jpg", jpeg({.inputSpace = JCS_CMYK}, 4)},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        int w = 0, h = 0;
        const std::vector<unsigned char> expected = LeptonicaBgr(c.bytes, w, h);
        // The reference has to be readable and of the right size before its pixels are used.
        ASSERT_EQ(w, kSweepW) << c.name;
        const std::string file = dir.Write(c.name, c.bytes);
        Owned img(OpenGraphFile(file.c_str()));
        ASSERT_EQ(img.img.Valid, 1) << c.name;
        ASSERT_EQ(img.img.Width, kSweepW) << c.name;
        ASSERT_EQ(img.img.Height, kSweepH) << c.name;
        int differing = 0; // pixels differing from leptonica's
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k)
                    differing += img.At(x, row)[k] != expected[size_t(3 * (row * w + x) + k)];
        EXPECT_EQ(differing, 0) << c.name;
        ExpectGrayOf(file, img, c.name);
        for (int row = 0; row < h; ++row) // padding bytes are zero, so equal pictures compare equal
            for (int pad = 3 * w; pad < img.img.LineBytes; ++pad)
                EXPECT_EQ(img.img.Data[row * img.img.LineBytes + pad], 0) << c.name;
        int width = 0, height = 0;
        // The check alone must accept the file, with a result of 0, and report the same size as
        // the full load.
        EXPECT_EQ(CheckPictureFile(file.c_str(), &width, &height), 0) << c.name;
        EXPECT_EQ(width, kSweepW) << c.name;
        EXPECT_EQ(height, kSweepH) << c.name;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A gray PNG's tRNS chunk names one transparent level (ISO/IEC 15948 11.3.2.1); leptonica 1.82
// takes it for a wholly transparent picture and shows white only. Here only that level is.
TEST(OpenGraphFile, GrayPngTransparentLevelOnlyIsWhite) {
    fixtures::TempFolder dir("lisomat_colour_types");
    const fixtures::PngLayout layout{.colourType = PNG_COLOR_TYPE_GRAY, .grayTransparent = true};
    const std::string file = dir.Write(
        "gray_trns.png", fixtures::WritePngBytes(kSweepW, kSweepH, layout, PngRows(layout)));
    Owned img(OpenGraphFile(file.c_str()));
    ASSERT_EQ(img.img.Valid, 1);
    int differing = 0;
    for (int row = 0; row < kSweepH; ++row)
        for (int x = 0; x < kSweepW; ++x) {
            const int level = Sample(x, kSweepH - 1 - row, 0);
            // Level 0 turns into 255 while the levels 1..254 stay as they are. A picture shown
            // wholly white would differ at each of those pixels.
            const int shown = level == 0 ? 255 : level; // the transparent level, on white
            for (int k = 0; k < 3; ++k)
                differing += img.At(x, row)[k] != shown;
        }
    // If Sample changed and no longer gave 0 here, the comparison could pass without meeting a
    // transparent pixel.
    EXPECT_EQ(Sample(0, 0, 0), 0); // the sweep holds the transparent level
    EXPECT_EQ(differing, 0);
}
