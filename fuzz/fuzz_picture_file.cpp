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
        lisomat::DeleteImg(img);
    } else if (img.Data != nullptr) {
        std::abort();
    }
    return 0;
}
