// SPDX-License-Identifier: Apache-2.0
// DF files (uncompressed 24-bit bitmap files) read by the library's own reader.
#include "fuzz_support.h"

namespace {

// Headers that declare more than this many pixels are still opened, but only while they stay
// cheap to fill: the reader allocates the declared size before it reads a row, and a fuzzer
// spends its time better on header fields than on zeroing hundreds of megabytes.
constexpr int64_t kFuzzPixelLimit = 4'000'000;

int64_t DeclaredPixels(const uint8_t* data, size_t size) {
    if (size < 26)
        return 0;
    auto s32 = [&](int at) {
        return static_cast<int32_t>(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 |
                                    uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24);
    };
    return std::abs(int64_t(s32(18))) * std::abs(int64_t(s32(22)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (DeclaredPixels(data, size) > kFuzzPixelLimit || !fuzzing::WriteScratchFile(data, size))
        return 0;
    const lisomat::IMG img = lisomat::OpenDF(fuzzing::ScratchPath().c_str());
    if (img.Valid == 1) {
        unsigned sum = 0;
        for (int y = 0; y < img.Height; ++y)
            for (int x = 0; x < img.LineBytes; ++x)
                sum += img.Data[static_cast<size_t>(y) * img.LineBytes + x];
        (void)sum;
        // Saving what was read must work and give the same picture back.
        const std::string copyPath = fuzzing::ScratchPath() + ".df";
        if (lisomat::SaveDF(copyPath.c_str(), img) != 0)
            std::abort();
        const lisomat::IMG again = lisomat::OpenDF(copyPath.c_str());
        std::remove(copyPath.c_str());
        if (again.Valid != 1 || again.Width != img.Width || again.Height != img.Height)
            std::abort();
        for (int y = 0; y < img.Height; ++y)
            for (int x = 0; x < 3 * img.Width; ++x)
                if (again.Data[static_cast<size_t>(y) * again.LineBytes + x] !=
                    img.Data[static_cast<size_t>(y) * img.LineBytes + x])
                    std::abort();
        lisomat::DeleteImg(again);
        lisomat::DeleteImg(img);
    } else if (img.Data != nullptr) {
        std::abort();
    }
    return 0;
}
