// SPDX-License-Identifier: Apache-2.0
// Helpers shared by the fuzz targets: fuzz bytes turned into files and gray pictures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "lisomat.h"

namespace fuzzing {

// A file private to this process for the entry points that only read paths. Removed at exit.
inline const std::string& ScratchPath() {
    static const std::string path = [] {
        std::string p = "/tmp/tavlin_fuzz_" + std::to_string(::getpid()) + ".pic";
        std::atexit([] { std::remove(ScratchPath().c_str()); });
        return p;
    }();
    return path;
}

inline bool WriteScratchFile(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(ScratchPath().c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// A prepared picture as the program hands it to a module, with the search rectangle.
struct PictureCall {
    lisomat::IMG Picture;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Input layout: width byte, height byte, mode byte, threshold byte, then (with mode bit 2)
// four signed rectangle bytes, then gray pixels row by row; pixels past the input are white.
// Mode bit 0 binarises at the threshold byte, bit 1 enlarges by 2 as the zoom setting does,
// bit 2 takes the rectangle from the input instead of the whole picture.
// The pixels come from the library's heap (CopyIMG): the module releases them.
inline bool MakePictureCall(const uint8_t* data, size_t size, PictureCall& call) {
    if (size < 4)
        return false;
    const int width = 1 + data[0] % 128;
    const int height = 1 + data[1] % 128;
    const uint8_t mode = data[2];
    const uint8_t level = data[3];
    data += 4;
    size -= 4;
    int rect[4] = {0, 0, width - 1, height - 1};
    if ((mode & 4) != 0) {
        if (size < 4)
            return false;
        for (int k = 0; k < 4; ++k)
            rect[k] = static_cast<int8_t>(data[k]) * 2;
        data += 4;
        size -= 4;
    }
    const int lineBytes = (width + 3) / 4 * 4;
    std::vector<unsigned char> rows(static_cast<size_t>(lineBytes) * height, 255);
    for (size_t i = 0; i < size && i < static_cast<size_t>(width) * height; ++i)
        rows[(i / width) * lineBytes + i % width] = data[i];
    const lisomat::IMG view{rows.data(), width, lineBytes, height, 1, 1};
    lisomat::IMG picture;
    if (lisomat::CopyIMG(view, &picture) != 0)
        return false;
    if ((mode & 1) != 0)
        lisomat::ThresholdImage(picture, level, 0, 0, width, height);
    if ((mode & 2) != 0) {
        lisomat::IMG enlarged = lisomat::IncreaseImg(picture, 2);
        lisomat::DeleteImg(picture);
        if (enlarged.Data == nullptr)
            return false;
        enlarged.Valid = 1;
        picture = enlarged;
        if ((mode & 4) == 0) {
            rect[2] = picture.Width - 1;
            rect[3] = picture.Height - 1;
        }
    }
    call = PictureCall{picture, rect[0], rect[1], rect[2], rect[3]};
    return true;
}

// A module that reports success must leave a NUL-terminated text inside the caller's buffer
// (the buffer is filled with non-zero bytes before the call).
inline void CheckText(const char* text, int size) {
    bool terminated = false;
    for (int i = 0; i < size && !terminated; ++i)
        terminated = text[i] == '\0';
    if (!terminated)
        std::abort();
}

// One Recognize call on the picture the input describes; aborts on a result no module
// returns or on a success without a text.
template <typename RecognizeFunction>
void RecognizeInput(const uint8_t* data, size_t size, RecognizeFunction recognize) {
    PictureCall call;
    if (!MakePictureCall(data, size, call))
        return;
    std::vector<char> text(4000, 'x');
    int points[8] = {};
    const int result =
        recognize(call.Picture, call.Left, call.Top, call.Right, call.Bottom, points, text.data());
    if (result < -1 || result >= 1000)
        std::abort();
    if (result == 0)
        CheckText(text.data(), static_cast<int>(text.size()));
}

} // namespace fuzzing
