// SPDX-License-Identifier: Apache-2.0
// Picture files of any format the library decodes, through the path the program opens them by.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzing::WriteScratchFile(data, size))
        return 0;
    const lisomat::IMG img = lisomat::OpenGraphFile(fuzzing::ScratchPath().c_str());
    if (img.Valid == 1) {
        // Every byte of every row must be readable: sum them so that the sanitizer sees it.
        unsigned sum = 0;
        for (int y = 0; y < img.Height; ++y)
            for (int x = 0; x < 3 * img.Width; ++x)
                sum += img.Data[static_cast<size_t>(y) * img.LineBytes + x];
        if (img.Gray != 0 || img.LineBytes < 3 * img.Width || img.LineBytes % 4 != 0)
            std::abort();
        (void)sum;
    } else if (img.Data != nullptr) {
        std::abort();
    }
    // The gray path decodes the same file by other code (PNG and JPEG rows turned into gray as
    // they come): it must accept exactly what the colour path accepts, at the same size.
    const lisomat::IMG gray =
        lisomat::LoadGrayPicturePage(fuzzing::ScratchPath().c_str(), 0, nullptr);
    if (gray.Valid != img.Valid ||
        (gray.Valid == 1 && (gray.Width != img.Width || gray.Height != img.Height ||
                             gray.Gray != 1 || gray.LineBytes < gray.Width)))
        std::abort();
    if (gray.Valid == 1) {
        unsigned sum = 0;
        for (int y = 0; y < gray.Height; ++y)
            for (int x = 0; x < gray.Width; ++x)
                sum += gray.Data[static_cast<size_t>(y) * gray.LineBytes + x];
        (void)sum;
        lisomat::DeleteImg(gray);
    }
    lisomat::DeleteImg(img);
    return 0;
}
