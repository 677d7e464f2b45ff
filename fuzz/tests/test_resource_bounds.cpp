// Large and malformed input at the boundaries where files enter: picture files whose headers
// declare huge pictures, garbage under picture extensions, and a settings file of 10 MB.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "lisomat.h"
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
