// SPDX-License-Identifier: Apache-2.0
// The library's reading: files and every pixel layout give the same symbols, bad input gives
// codes, and the supervised and threaded ways give the in-process results.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "tavlin_api/tavlin.h"
#include "test_support/corpus.h"
#include "test_support/pictures.h"
#include "test_support/temp_folder.h"

namespace {

using namespace tavlin::api;

const std::string kSample = TAVLIN_SOURCE_DIR "/samples/hello-datamatrix.png";
const std::string kSampleText = "Hello, tavlin!";

struct Rgb {
    uint8_t R, G, B;
};

// Colours whose gray levels (BT.709 weights) differ by about 80 read in the right channel
// order, and are both 57 with red and blue swapped: a layout read in the wrong order shows
// no symbol at all.
constexpr Rgb kDark{0, 0, 255};
constexpr Rgb kLight{255, 55, 0};

// Lays the raster out in the given format with rows stride bytes apart. stride must be at least
// width times the bytes of a pixel, or rows would overlap and the last would run past the buffer.
std::vector<uint8_t> Paint(const test_support::Raster& raster, PixelFormat format, int stride) {
    const int bytes = format == PixelFormat::Gray8                                   ? 1
                      : format == PixelFormat::Rgb24 || format == PixelFormat::Bgr24 ? 3
                                                                                     : 4;
    const bool redFirst = format == PixelFormat::Rgb24 || format == PixelFormat::Rgba32;
    // The filler stays in the padding after each row. Padding read as pixels would show up as gray
    // 171 in the picture instead of passing for white paper.
    std::vector<uint8_t> out(static_cast<std::size_t>(stride) * raster.height, 0xAB);
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x) {
            uint8_t* p = out.data() + static_cast<std::size_t>(y) * stride + x * bytes;
            // The colour layouts reduce the raster to two colours, split at 128, while Gray8 keeps
            // the raster's own values.
            const bool dark = raster.at(x, y) < 128;
            if (bytes == 1) {
                *p = raster.at(x, y);
                continue;
            }
            const Rgb c = dark ? kDark : kLight;
            p[0] = redFirst ? c.R : c.B;
            p[1] = c.G;
            p[2] = redFirst ? c.B : c.R;
            // Zero is full transparency, so a reading that began to honour alpha would lose the
            // symbol and fail the test.
            if (bytes == 4)
                p[3] = 0; // alpha says nothing about the print
        }
    return out;
}

TEST(LibraryReading, FileGivesTextFactsAndCornersInsideThePicture) {
    const ReadResult result = ReadBarcodes(kSample);
    // ASSERT and not EXPECT, as the lines below take the first barcode and need it to be there.
    ASSERT_EQ(result.Code, kOk) << result.Message;
    ASSERT_EQ(result.Barcodes.size(), 1u);
    const Barcode& b = result.Barcodes.front();
    EXPECT_EQ(b.Bytes, kSampleText);
    EXPECT_EQ(b.Text, kSampleText);
    EXPECT_EQ(b.Format, BarcodeFormat::DataMatrix);
    EXPECT_EQ(b.Symbology, "]d1");
    EXPECT_FALSE(b.Module.empty());
    const test_support::Raster raster = test_support::LoadRaster(kSample);
    // The upper bounds include width and height themselves, since a corner may lie on the far edge
    // of the last pixel.
    for (const Point& p : b.Corners) {
        EXPECT_GE(p.X, 0);
        EXPECT_LE(p.X, raster.width);
        EXPECT_GE(p.Y, 0);
        EXPECT_LE(p.Y, raster.height);
    }
    // Clockwise from the top left, y down: the top left lies above the bottom left.
    EXPECT_LT(b.Corners[0].Y, b.Corners[3].Y);
}

TEST(LibraryReading, EveryPixelLayoutWithPaddedRowsReadsLikeTheFile) {
    const test_support::Raster raster = test_support::LoadRaster(kSample);
    ASSERT_GT(raster.width, 0);
    const ReadResult fromFile = ReadBarcodes(kSample);
    ASSERT_EQ(fromFile.Code, kOk);
    const struct {
        PixelFormat Format;
        int Bytes;
    } layouts[] = {{PixelFormat::Gray8, 1},
                   {PixelFormat::Rgb24, 3},
                   {PixelFormat::Bgr24, 3},
                   {PixelFormat::Rgba32, 4},
                   {PixelFormat::Bgra32, 4}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(static_cast<int>(layout.Format));
        // Seven bytes are not a whole number of pixels at 3 or 4 bytes each. A 100-pixel Rgb24 row
        // takes 307 bytes, so code that ignored the stride would slip by 7 bytes a row and mix up
        // the channels too.
        const int stride = raster.width * layout.Bytes + 7; // rows padded, padding not pixels
        const std::vector<uint8_t> pixels = Paint(raster, layout.Format, stride);
        const ReadResult result = ReadBarcodes(
            ImageView{pixels.data(), raster.width, raster.height, stride, layout.Format});
        ASSERT_EQ(result.Code, kOk) << result.Message;
        ASSERT_EQ(result.Barcodes.size(), 1u);
        EXPECT_EQ(result.Barcodes[0].Bytes, kSampleText);
        // Only Gray8 hands over the raster's own grays, so only there must the corners fall where
        // the file's do. The two-colour layouts change the levels and are held to the text alone.
        if (layout.Format == PixelFormat::Gray8) {
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_EQ(result.Barcodes[0].Corners[i].X, fromFile.Barcodes[0].Corners[i].X);
        }
    }
    // The same colour bytes taken in the other channel order are one flat gray.
    const int stride = raster.width * 3;
    const std::vector<uint8_t> rgb = Paint(raster, PixelFormat::Rgb24, stride);
    // Asks only that the reading fails, as the code for a picture without a symbol may be the
    // module's own.
    EXPECT_NE(
        ReadBarcodes(ImageView{rgb.data(), raster.width, raster.height, stride, PixelFormat::Bgr24})
            .Code,
        kOk);
}

TEST(LibraryReading, BadInputGivesCodesAndMessages) {
    // Sixteen bytes cover the one case that is really read, the blank 4 by 4 Gray8 picture. The
    // larger sizes below must be refused before a pixel is touched.
    const uint8_t pixels[16] = {};
    test_support::TempFolder folder;
    const std::string notPicture = folder / "notes.png";
    std::ofstream(notPicture) << "not a picture";
    ReadOptions noSuchModule;
    noSuchModule.Module = "no_such_module";
    ReadOptions badFormats;
    // Formats allows 0 to 3, so 8 is a bit that no symbology has.
    badFormats.Formats = 8;
    // The readings run while the table is being filled and the loop only compares. The short
    // stride is one byte off: 4 Rgb24 pixels need 12 bytes and get 11. The overflowing size is
    // 2^40 pixels, whose low 32 bits are all zero, so a product cut to 32 bits would slip under
    // the limit.
    const struct {
        const char* Name;
        ReadResult Result;
        int Code;
    } cases[] = {
        {"null pixels", ReadBarcodes(ImageView{nullptr, 4, 4, 4, PixelFormat::Gray8}),
         kBadArgument},
        {"zero width", ReadBarcodes(ImageView{pixels, 0, 4, 4, PixelFormat::Gray8}), kBadArgument},
        {"negative height", ReadBarcodes(ImageView{pixels, 4, -4, 4, PixelFormat::Gray8}),
         kBadArgument},
        {"stride shorter than a row", ReadBarcodes(ImageView{pixels, 4, 4, 11, PixelFormat::Rgb24}),
         kBadArgument},
        {"unknown layout", ReadBarcodes(ImageView{pixels, 4, 4, 4, static_cast<PixelFormat>(9)}),
         kBadArgument},
        {"overflowing size",
         ReadBarcodes(ImageView{pixels, 1 << 20, 1 << 20, 0, PixelFormat::Gray8}), kBadArgument},
        {"missing file", ReadBarcodes(folder / "absent.png"), kUnreadableFile},
        {"not a picture", ReadBarcodes(notPicture), kUnreadableFile},
        {"empty path", ReadBarcodes(std::string()), kUnreadableFile},
        {"unknown module", ReadBarcodes(kSample, noSuchModule), kNoModule},
        {"unknown symbology bit", ReadBarcodes(kSample, badFormats), kBadArgument},
        {"blank picture", ReadBarcodes(ImageView{pixels, 4, 4, 4, PixelFormat::Gray8}), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Code == -1) { // whatever the module says, it is a failure with a message
            EXPECT_NE(c.Result.Code, kOk);
        } else {
            EXPECT_EQ(c.Result.Code, c.Code);
        }
        // Holds for every case: a failure explains itself and brings no symbols along.
        EXPECT_FALSE(c.Result.Message.empty());
        EXPECT_TRUE(c.Result.Barcodes.empty());
    }
}

TEST(LibraryReading, SymbologyFilterAndEveryModuleByName) {
    ReadOptions aztecOnly;
    aztecOnly.Formats = static_cast<int>(BarcodeFormat::Aztec);
    // The sample is Data Matrix, so with Aztec alone allowed the symbol must not be reported.
    EXPECT_NE(ReadBarcodes(kSample, aztecOnly).Code, kOk);
    // Data Matrix modules read the sample whether or not they read every symbol at once.
    for (const std::string module : {"tessel", "quendil", "orlath"}) {
        SCOPED_TRACE(module);
        ReadOptions options;
        options.Module = module;
        const ReadResult result = ReadBarcodes(kSample, options);
        ASSERT_EQ(result.Code, kOk) << result.Message;
        EXPECT_EQ(result.Barcodes.at(0).Bytes, kSampleText);
        // The name comes back in the barcode, which shows that the module asked for did the
        // reading and not the active one.
        EXPECT_EQ(result.Barcodes.at(0).Module, module);
    }
}

TEST(LibraryReading, MaxSymbolsStopsEarly) {
    // Two symbols on one canvas, a symbol's width apart (each keeps its quiet zone).
    const test_support::Raster one = test_support::LoadRaster(kSample);
    // The canvas starts white at 255. With a sample 100 pixels wide, the copies fill columns 0 to
    // 99 and 200 to 299, and 100 to 199 stay blank.
    test_support::Raster two(one.width * 3, one.height, 255);
    for (int y = 0; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x)
            two.at(x, y) = two.at(x + 2 * one.width, y) = one.at(x, y);
    const ImageView view{two.pixels.data(), two.width, two.height, 0, PixelFormat::Gray8};
    // Shows that both symbols can be read, without which the single one below would prove nothing
    // about the limit.
    EXPECT_EQ(ReadBarcodes(view).Barcodes.size(), 2u);
    ReadOptions first;
    first.MaxSymbols = 1;
    EXPECT_EQ(ReadBarcodes(view, first).Barcodes.size(), 1u);
}

// A reading that failed is compared too, by its code and message, so the ways of reading must
// agree on errors as well.
void ExpectSameBarcodes(const ReadResult& a, const ReadResult& b) {
    EXPECT_EQ(a.Code, b.Code);
    EXPECT_EQ(a.Message, b.Message);
    // A failed ASSERT leaves only this helper and the caller goes on; here it keeps the loop from
    // indexing past the shorter list.
    ASSERT_EQ(a.Barcodes.size(), b.Barcodes.size());
    for (std::size_t i = 0; i < a.Barcodes.size(); ++i) {
        const Barcode& x = a.Barcodes[i];
        const Barcode& y = b.Barcodes[i];
        EXPECT_EQ(x.Bytes, y.Bytes);
        EXPECT_EQ(x.Text, y.Text);
        EXPECT_EQ(x.Symbology, y.Symbology);
        EXPECT_EQ(x.Eci, y.Eci);
        EXPECT_EQ(x.Module, y.Module);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(x.Corners[k].X, y.Corners[k].X);
            EXPECT_EQ(x.Corners[k].Y, y.Corners[k].Y);
        }
    }
}

std::vector<std::string> CorpusPictures() {
    std::vector<std::string> paths;
    for (const char* folder : {"datamatrix", "aztec"})
        for (const auto& sample : test_support::CorpusSamples(test_support::CorpusFolder(folder)))
            paths.push_back(sample.Picture.string());
    return paths;
}

TEST(LibraryReading, SupervisedWorkersAndThreadsGiveTheInProcessResults) {
    std::vector<std::string> paths = CorpusPictures();
    // Each path is read three times below: in process, by the workers and by the threads. The cap
    // bounds the time that takes.
    if (paths.size() > 24)
        paths.resize(24);
    // Added after the cut, so the sample and the missing file are there whatever the corpus holds.
    // They are the last two entries, which the index size() - 2 below depends on.
    paths.push_back(kSample);
    paths.push_back("/nonexistent/picture.png");
    std::vector<ReadResult> inProcess;
    for (const std::string& path : paths)
        inProcess.push_back(ReadBarcodes(path));

    // Two workers share the list, so this also checks that results come back in the order of the
    // paths.
    const std::vector<ReadResult> supervised = ReadFiles(paths, {}, 2);
    ASSERT_EQ(supervised.size(), paths.size());
    ReadOptions isolated;
    isolated.Isolation = IsolationMode::Supervised;
    const ReadResult oneIsolated = ReadBarcodes(kSample, isolated);
    const test_support::Raster raster = test_support::LoadRaster(kSample);
    const std::vector<uint8_t> gray = Paint(raster, PixelFormat::Gray8, raster.width);
    // Stride 0 goes with the unpadded rows painted above. The view points into gray, which must
    // outlive it.
    const ImageView view{gray.data(), raster.width, raster.height, 0, PixelFormat::Gray8};

    // Sized before the threads start, so each writes only its own elements and needs no lock;
    // growing the vector from several threads would be a race.
    std::vector<ReadResult> threaded(paths.size());
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            // Thread 0 takes paths 0, 3, 6 and so on, thread 1 takes 1, 4, 7, thread 2 the rest,
            // so no index is shared.
            for (std::size_t i = t; i < paths.size(); i += 3)
                threaded[i] = ReadBarcodes(paths[i]);
        });
    // The results may be looked at only after every thread has been joined.
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        ExpectSameBarcodes(supervised[i], inProcess[i]);
        ExpectSameBarcodes(threaded[i], inProcess[i]);
    }
    ExpectSameBarcodes(oneIsolated, inProcess[paths.size() - 2]);
    ExpectSameBarcodes(ReadBarcodes(view, isolated), ReadBarcodes(view));
}

TEST(LibraryReading, CorpusLabelsMatch) {
    int read = 0, total = 0;
    for (const char* folder : {"datamatrix", "aztec"})
        for (const auto& sample : test_support::CorpusSamples(test_support::CorpusFolder(folder))) {
            ++total;
            const ReadResult result = ReadBarcodes(sample.Picture.string());
            // A miss still counts in total, so it weighs on the share demanded at the end.
            if (result.Code != kOk)
                continue;
            // A label describes the first symbol; a wrong reading is a fault, a miss is not.
            const std::string& bytes = result.Barcodes.front().Bytes;
            // The label may match the raw bytes or the displayed text; either one counts as a
            // right reading.
            if (test_support::ReadingMatches(sample, bytes, nullptr) ||
                (sample.Text && *sample.Text == result.Barcodes.front().Text))
                ++read;
            else
                ADD_FAILURE() << sample.Name << " read as " << result.Barcodes.front().Text;
        }
    // An empty corpus would leave the loop without a single check, so it is a failure of its own.
    EXPECT_GT(total, 0) << "no corpus";
    // More than half must read: of 9 samples, 9 / 2 is 4 and at least 5 are needed.
    EXPECT_GT(read, total / 2);
}

} // namespace
