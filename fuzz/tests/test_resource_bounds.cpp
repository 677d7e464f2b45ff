// SPDX-License-Identifier: Apache-2.0
// Large and malformed input at the boundaries where files enter: picture files whose headers
// declare huge pictures, garbage under picture extensions, and a settings file of 10 MB.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "lisomat.h"
#include "lisomat_documents.h"
#include "tavlin/key_file.h"
#include "tavlin/settings.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class ResourceBounds : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tavlin_bounds_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Write(const std::string& name, const Bytes& bytes) {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }

    fs::path folder;
};

void PutLE(Bytes& b, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

void PutBE(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// A 24-bit bitmap file header declaring width x height, followed by a few pixel bytes only.
Bytes BitmapHeader(int32_t width, int32_t height) {
    Bytes b(54 + 64, 0x55);
    b[0] = 'B';
    b[1] = 'M';
    PutLE(b, 2, uint32_t(b.size()), 4);
    PutLE(b, 6, 0, 4);
    PutLE(b, 10, 54, 4);
    PutLE(b, 14, 40, 4);
    PutLE(b, 18, uint32_t(width), 4);
    PutLE(b, 22, uint32_t(height), 4);
    PutLE(b, 26, 1, 2);
    PutLE(b, 28, 24, 2);
    PutLE(b, 30, 0, 4);
    PutLE(b, 34, 0, 4);
    return b;
}

uint32_t Crc32(const uint8_t* data, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG signature and a well-formed IHDR chunk (8-bit gray) declaring width x height, then
// an image data chunk that ends early.
Bytes PngHeader(uint32_t width, uint32_t height) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr(4 + 4 + 13 + 4, 0);
    PutBE(ihdr, 0, 13);
    ihdr[4] = 'I', ihdr[5] = 'H', ihdr[6] = 'D', ihdr[7] = 'R';
    PutBE(ihdr, 8, width);
    PutBE(ihdr, 12, height);
    ihdr[16] = 8; // bit depth; colour type 0 (gray), no interlace
    PutBE(ihdr, 21, Crc32(&ihdr[4], 17));
    b.insert(b.end(), ihdr.begin(), ihdr.end());
    const Bytes idat{0, 0, 0, 100, 'I', 'D', 'A', 'T', 0x78, 0x9c, 0xed, 0xc1};
    b.insert(b.end(), idat.begin(), idat.end());
    return b;
}

void ExpectRefused(const lisomat::IMG& img) {
    EXPECT_EQ(img.Valid, 0);
    EXPECT_EQ(img.Data, nullptr);
}

// A refused or accepted picture must be self-consistent and fully readable.
void ExpectConsistent(const lisomat::IMG& img) {
    if (img.Valid != 1) {
        EXPECT_EQ(img.Data, nullptr);
        return;
    }
    ASSERT_NE(img.Data, nullptr);
    ASSERT_GE(img.LineBytes, 3 * img.Width);
    unsigned sum = 0;
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < 3 * img.Width; ++x)
            sum += img.Data[size_t(y) * img.LineBytes + x];
    (void)sum;
    lisomat::DeleteImg(img);
}

TEST_F(ResourceBounds, HeadersDeclaringHugePicturesAreRefused) {
    // 20000 x 20000 and the extremes of the size fields; each file is a few dozen bytes.
    const std::array<std::array<int32_t, 2>, 4> sizes{
        {{20000, 20000}, {20000, -20000}, {INT32_MAX, 1}, {1, INT32_MIN}}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const std::string bmp = Write("huge.bmp", BitmapHeader(w, h));
        ExpectRefused(lisomat::OpenDF(bmp.c_str()));
        ExpectRefused(lisomat::OpenGraphFile(bmp.c_str()));
        EXPECT_EQ(lisomat::LoadPictureFile(bmp.c_str()), nullptr);
    }
    const std::string png = Write("huge.png", PngHeader(20000, 20000));
    ExpectRefused(lisomat::OpenGraphFile(png.c_str()));
    EXPECT_EQ(lisomat::LoadPictureFile(png.c_str()), nullptr);
    const std::string widest = Write("wide.png", PngHeader(0x7fffffff, 0x7fffffff));
    ExpectRefused(lisomat::OpenGraphFile(widest.c_str()));
}

// The seed JPEG with its frame header claiming width x height, cut a few bytes into its scan:
// a file of some hundred bytes for a picture of gigabytes.
Bytes CutJpegClaiming(uint16_t width, uint16_t height) {
    std::ifstream in(TAVLIN_SOURCE_DIR "/fuzz/seeds/picture_file/color.jpg", std::ios::binary);
    Bytes jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 2; at + 9 < jpeg.size();) {
        const uint8_t marker = jpeg[at + 1];
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (marker == 0xc0) { // SOF0: length, precision, height, width
            jpeg[at + 5] = uint8_t(height >> 8), jpeg[at + 6] = uint8_t(height);
            jpeg[at + 7] = uint8_t(width >> 8), jpeg[at + 8] = uint8_t(width);
        }
        if (marker == 0xda) { // SOS: keep its header and 16 bytes of scan
            jpeg.resize(std::min(jpeg.size(), at + 2 + length + 16));
            return jpeg;
        }
        at += 2 + length;
    }
    return {};
}

// A little-endian TIFF whose pages are 8 x 8 gray pictures sharing one uncompressed strip;
// a page given a larger size claims it, LZW-compressed, over the same 64 bytes. next(k) is page k's
// next directory index, -1 for the last page.
Bytes TiffFile(int pages, const std::function<std::array<uint32_t, 2>(int)>& size,
               const std::function<int(int)>& next) {
    constexpr uint32_t kStrip = 8, kDirectory = kStrip + 64, kEntries = 9;
    constexpr uint32_t kDirectoryBytes = 2 + 12 * kEntries + 4;
    Bytes b(kDirectory + size_t(pages) * kDirectoryBytes, 0x80);
    b[0] = 'I', b[1] = 'I';
    PutLE(b, 2, 42, 2);
    PutLE(b, 4, kDirectory, 4);
    for (int k = 0; k < pages; ++k) {
        const size_t at = kDirectory + size_t(k) * kDirectoryBytes;
        PutLE(b, at, kEntries, 2);
        const auto [w, h] = size(k);
        const std::array<std::array<uint32_t, 3>, kEntries> entries{{
            {256, 4, w},
            {257, 4, h},
            {258, 3, 8},
            {259, 3, w * h > 64 ? 5u : 1u},
            {262, 3, 1},
            {273, 4, kStrip},
            {277, 3, 1},
            {278, 4, h},
            {279, 4, 64},
        }};
        for (size_t e = 0; e < entries.size(); ++e) {
            const size_t entry = at + 2 + 12 * e;
            PutLE(b, entry, entries[e][0], 2);
            PutLE(b, entry + 2, entries[e][1], 2);
            PutLE(b, entry + 4, 1, 4);
            PutLE(b, entry + 8, entries[e][2], 4);
        }
        const int following = next(k);
        PutLE(b, at + 2 + 12 * kEntries,
              following < 0 ? 0 : kDirectory + uint32_t(following) * kDirectoryBytes, 4);
    }
    return b;
}

TEST_F(ResourceBounds, SmallFilesClaimingHugePicturesAreRefusedBeforeDecoding) {
    // 14000 x 14000 is within the size limit, but 200 bytes cannot hold it: it was decoded
    // at 1.35 GB and 7 s, nearly all of it invented.
    const std::string jpeg = Write("cut.jpg", CutJpegClaiming(14000, 14000));
    ExpectRefused(lisomat::OpenGraphFile(jpeg.c_str()));
    ExpectRefused(lisomat::LoadGrayPicturePage(jpeg.c_str(), 0, nullptr));
    // The same cut at the seed's own size still gives what could be decoded.
    ExpectConsistent(lisomat::OpenGraphFile(Write("ok.jpg", CutJpegClaiming(64, 48)).c_str()));

    // Page 2 claims 40000 x 50000: refused like the same picture on page 1, before libtiff
    // allocates 2 GB for it.
    const std::string tiff =
        Write("page2.tif",
              TiffFile(
                  2,
                  [](int k) {
                      return std::array<uint32_t, 2>{k == 0 ? 8u : 40000u, k == 0 ? 8u : 50000u};
                  },
                  [](int k) { return k == 0 ? 1 : -1; }));
    int pages = 0;
    const lisomat::IMG first = lisomat::LoadGrayPicturePage(tiff.c_str(), 0, &pages);
    EXPECT_EQ(first.Valid, 1);
    lisomat::DeleteImg(first);
    EXPECT_EQ(pages, 2);
    ExpectRefused(lisomat::LoadGrayPicturePage(tiff.c_str(), 1, &pages));
    int width = 0, height = 0;
    EXPECT_EQ(lisomat::CheckPictureFile(tiff.c_str(), &width, &height), 0); // page 1 is fine

    // Within the size limit, but no compression gives 196 MB from so few bytes: refused
    // before the picture's memory is taken.
    const std::vector<std::pair<std::string, Bytes>> tooSmall{
        {"claims.png", PngHeader(14000, 14000)},
        {"claims.tif", TiffFile(
                           1,
                           [](int) {
                               return std::array<uint32_t, 2>{14000, 14000};
                           },
                           [](int) { return -1; })},
    };
    for (const auto& [name, bytes] : tooSmall) {
        SCOPED_TRACE(name);
        ExpectRefused(lisomat::LoadGrayPicturePage(Write(name, bytes).c_str(), 0, nullptr));
    }
}

TEST_F(ResourceBounds, TiffPagesAreCountedOnceAndFoundDirectly) {
    const auto small = [](int) { return std::array<uint32_t, 2>{8, 8}; };
    // 1,000 pages, every one read: libtiff counted all pages again for each page and walked
    // every directory before it, which took minutes.
    constexpr int kPages = 1000;
    const std::string many = Write(
        "many.tif", TiffFile(kPages, small, [](int k) { return k + 1 < kPages ? k + 1 : -1; }));
    int decoded = 0;
    for (int page = 0; page < kPages; ++page) {
        int pages = 0;
        const lisomat::IMG img = lisomat::LoadGrayPicturePage(many.c_str(), page, &pages);
        ASSERT_EQ(pages, kPages);
        decoded += img.Valid;
        lisomat::DeleteImg(img);
    }
    EXPECT_EQ(decoded, kPages);
    // Directories that loop back are counted once each.
    for (const auto& loop : std::vector<std::function<int(int)>>{
             [](int k) { return k; }, [](int k) { return k == 0 ? 1 : 0; },
             [](int k) { return k < 4 ? k + 1 : 2; }}) {
        int pages = 0;
        const std::string looped = Write("loop.tif", TiffFile(5, small, loop));
        lisomat::DeleteImg(lisomat::LoadGrayPicturePage(looped.c_str(), 0, &pages));
        EXPECT_GE(pages, 1);
        EXPECT_LE(pages, 5);
    }
}

// A document's pages are found once when it is opened: reading 10,000 pages one after
// another costs each page its own decoding (the file read and its pages counted again for
// every page took 1,511 s). Pages come as their directories say in any order, which shows
// that the bytes changed to decode one page are restored after it.
TEST_F(ResourceBounds, DocumentPagesAreFoundOnceAndReadInAnyOrder) {
    constexpr int kPages = 10000;
    const auto widthOfPage = [](int k) { return std::array<uint32_t, 2>{uint32_t(k % 8 + 1), 8}; };
    const std::string many =
        Write("many.tif",
              TiffFile(kPages, widthOfPage, [](int k) { return k + 1 < kPages ? k + 1 : -1; }));
    int pages = 0;
    const lisomat::HDOCUMENT document = lisomat::OpenPictureDocument(many.c_str(), &pages);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(pages, kPages);
    std::vector<int> order(kPages);
    for (int page = 0; page < kPages; ++page)
        order[size_t(page)] = page;
    order.insert(order.end(), {kPages - 1, 3, 0, 3, kPages - 2});
    for (const int page : order) {
        const lisomat::IMG img = lisomat::LoadGrayDocumentPage(document, page);
        ASSERT_EQ(img.Valid, 1) << page;
        EXPECT_EQ(img.Width, page % 8 + 1) << page;
        lisomat::DeleteImg(img);
    }
    for (const int missing : {-1, kPages})
        ExpectRefused(lisomat::LoadGrayDocumentPage(document, missing));
    lisomat::ClosePictureDocument(document);

    // A chain longer than any reader numbers its directories is cut there.
    constexpr int kEndless = 70000;
    const std::string endless =
        Write("endless.tif",
              TiffFile(kEndless, widthOfPage, [](int k) { return k + 1 < kEndless ? k + 1 : -1; }));
    lisomat::ClosePictureDocument(lisomat::OpenPictureDocument(endless.c_str(), &pages));
    EXPECT_EQ(pages, 65535);
    EXPECT_EQ(lisomat::OpenPictureDocument((folder / "missing.tif").c_str(), &pages), nullptr);
    EXPECT_EQ(pages, 0);
}

TEST_F(ResourceBounds, GarbageUnderPictureExtensionsIsRefused) {
    std::mt19937 random(7);
    Bytes garbage(4096);
    for (auto& b : garbage)
        b = uint8_t(random());
    // Garbage behind each format's own signature, so that the decoder gets past the first check.
    const std::vector<std::pair<std::string, Bytes>> signatures{
        {"noise.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}},
        {"noise.jpg", {0xff, 0xd8, 0xff, 0xe0}},
        {"noise.gif", {'G', 'I', 'F', '8', '9', 'a'}},
        {"noise.tif", {'I', 'I', 42, 0}},
        {"noise.bmp", {'B', 'M'}},
        {"noise.pgm", {'P', '5', '\n'}},
        {"noise.df", {}},
    };
    for (const auto& [name, head] : signatures) {
        SCOPED_TRACE(name);
        Bytes file = head;
        file.insert(file.end(), garbage.begin(), garbage.end());
        const std::string path = Write(name, file);
        ExpectConsistent(lisomat::OpenGraphFile(path.c_str()));
        ExpectConsistent(lisomat::OpenDF(path.c_str()));
    }
    // Empty files, folders and missing files.
    const std::string empty = Write("empty.png", {});
    for (const std::string& path : {empty, folder.string(), (folder / "missing.bmp").string()}) {
        SCOPED_TRACE(path);
        ExpectRefused(lisomat::OpenGraphFile(path.c_str()));
        ExpectRefused(lisomat::OpenDF(path.c_str()));
    }
}

TEST_F(ResourceBounds, TruncatedBitmapFilesGiveBlackRowsOrNothing) {
    std::vector<unsigned char> rows(12 * 9, 200);
    const lisomat::IMG picture{rows.data(), 4, 12, 9, 1, 0};
    const std::string path = (folder / "whole.bmp").string();
    ASSERT_EQ(lisomat::SaveDF(path.c_str(), picture), 0);
    std::ifstream in(path, std::ios::binary);
    const Bytes whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t keep : {size_t(2), size_t(30), size_t(54), size_t(60), whole.size() - 1}) {
        SCOPED_TRACE(keep);
        const std::string cut = Write("cut.bmp", Bytes(whole.begin(), whole.begin() + keep));
        ExpectConsistent(lisomat::OpenGraphFile(cut.c_str()));
        const lisomat::IMG df = lisomat::OpenDF(cut.c_str());
        if (keep < 54) {
            ExpectRefused(df);
            continue;
        }
        // The reader keeps what the file holds and leaves the missing bytes black.
        ASSERT_EQ(df.Valid, 1);
        const size_t got = keep - 54;
        for (size_t i = 0; i < size_t(df.LineBytes) * df.Height; ++i)
            ASSERT_EQ(df.Data[i], i < got ? whole[54 + i] : 0) << "byte " << i;
        lisomat::DeleteImg(df);
    }
}

// 10 MB of settings: one endless line, and a flood of short lines. Only the first 100 pieces
// of 255 characters are kept, and reading stays fast and bounded.
TEST_F(ResourceBounds, TenMegabyteSettingsFilesKeepTheFirstHundredPieces) {
    const size_t tenMegabytes = size_t(10) << 20;
    std::string oneLine = "LANG=ru" + std::string(tenMegabytes, 'x');
    std::string manyLines = "LANG=ru\r\nZOOM=ON\r\nMAXCODEX=99999999999999999999\r\n";
    while (manyLines.size() < tenMegabytes)
        manyLines += "BLOCK=" + std::to_string(manyLines.size()) + "\r\n";

    tavlin::KeyTable table;
    ASSERT_EQ(table.ReadKeyFile(Write("long.dat", Bytes(oneLine.begin(), oneLine.end()))), 0);
    EXPECT_EQ(table.LineCount(), tavlin::KeyTable::kCapacity);
    EXPECT_EQ(table.GetText("LANG"), std::string("ru") + std::string(248, 'x'));

    tavlin::Settings settings;
    ASSERT_EQ(tavlin::LoadSettings(Write("many.dat", Bytes(manyLines.begin(), manyLines.end())),
                                   table, settings),
              0);
    EXPECT_EQ(table.LineCount(), tavlin::KeyTable::kCapacity);
    EXPECT_EQ(settings.Lang, "ru");
    EXPECT_TRUE(settings.Zoom);
    EXPECT_EQ(settings.MaxCodeX, INT32_MAX); // saturated, not wrapped
    EXPECT_EQ(settings.Block, 49);           // the first Block line wins
}

} // namespace
