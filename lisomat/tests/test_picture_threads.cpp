// SPDX-License-Identifier: Apache-2.0
// The library never takes standard error from its host: damaged files in the formats leptonica
// decodes print nothing, and file descriptor 2 stays where it was while threads decode.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "leptonica_encoded.h"
#include "lisomat.h"
#include "temp_folder.h"

using fixtures::Encoded;
using namespace lisomat;

namespace {

// One small picture in each format leptonica decodes for this library.
std::vector<std::string> WriteFormats(const fixtures::TempFolder& dir) {
    PIX* pix = pixCreate(40, 30, 8);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            pixSetPixel(pix, x, y, l_uint32((x * 7 + y * 3) & 0xff));
    const std::vector<std::pair<std::string, std::vector<unsigned char>>> files = {
        {"a.bmp", Encoded([&](auto d, auto s) { return pixWriteMemBmp(d, s, pix); })},
        {"a.gif", Encoded([&](auto d, auto s) { return pixWriteMemGif(d, s, pix); })},
        {"a.tif",
         Encoded([&](auto d, auto s) { return pixWriteMemTiff(d, s, pix, IFF_TIFF_LZW); })},
        {"a.pgm", Encoded([&](auto d, auto s) { return pixWriteMemPnm(d, s, pix); })},
        {"a.webp", Encoded([&](auto d, auto s) { return pixWriteMemWebP(d, s, pix, 90, 0); })},
    };
    pixDestroy(&pix);
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : files) {
        EXPECT_FALSE(bytes.empty()) << name;
        paths.push_back(dir.Write(name, bytes));
        // The same cut short: leptonica's TIFF reader reports such files past its severity.
        paths.push_back(
            dir.Write("cut-" + name, {bytes.begin(), bytes.begin() + bytes.size() / 2}));
    }
    return paths;
}

struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity StandardError() {
    struct stat st {};
    ::fstat(2, &st);
    return {st.st_dev, st.st_ino};
}

TEST(PictureThreads, DamagedFilesPrintNothing) {
    fixtures::TempFolder dir("lisomat_threads");
    const std::vector<std::string> paths = WriteFormats(dir);
    testing::internal::CaptureStderr();
    int decoded = 0;
    for (const std::string& path : paths) {
        int pages = 0;
        IMG img = LoadGrayPicturePage(path.c_str(), 0, &pages);
        decoded += img.Valid;
        DeleteImg(img);
        int width = 0, height = 0;
        CheckPictureFile(path.c_str(), &width, &height);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GE(decoded, 5); // every whole file at least
}

TEST(PictureThreads, StandardErrorStaysTheHostsWhileThreadsDecode) {
    fixtures::TempFolder dir("lisomat_threads");
    const std::vector<std::string> paths = WriteFormats(dir);
    const FileIdentity before = StandardError();
    std::atomic<bool> running{true};
    std::atomic<int> moved{0};
    std::thread watcher([&] {
        while (running)
            moved += StandardError() == before ? 0 : 1;
    });
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&paths] {
            for (int round = 0; round < 20; ++round)
                for (const std::string& path : paths)
                    DeletePictureFile(LoadPictureFile(path.c_str()));
        });
    for (std::thread& reader : readers)
        reader.join();
    running = false;
    watcher.join();
    EXPECT_EQ(moved, 0);
    EXPECT_TRUE(StandardError() == before);
}

} // namespace
