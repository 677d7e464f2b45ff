// SPDX-License-Identifier: Apache-2.0
// Elementary picture operations: copy, depth conversion, scaling, flipping and framing.
#include <algorithm>
#include <array>
#include <cstring>

#include "image_layout.h"
#include "lisomat.h"

namespace lisomat {

namespace {

// Products of each weight with every byte value. Each entry is the very double that the
// weighted sum would compute for that byte, so the table changes no result.
struct BrightnessTables {
    std::array<double, 256> blue{}, green{}, red{};
    BrightnessTables() {
        for (int v = 0; v < 256; ++v) {
            blue[v] = 0.071 * v;
            green[v] = 0.707 * v;
            red[v] = 0.222 * v;
        }
    }
};

const BrightnessTables& Weights() {
    static const BrightnessTables tables;
    return tables;
}

void CopyPixel(const unsigned char* from, unsigned char* to, int bytesPerPixel) {
    for (int b = 0; b < bytesPerPixel; ++b)
        to[b] = from[b];
}

} // namespace

int CopyIMG(IMG src, IMG* dst) {
    if (src.Valid == 0)
        return 1;
    if (src.Width < 1 || src.LineBytes < 1 || src.Height < 1)
        return 2;
    if (src.Data == nullptr || dst == nullptr)
        return 3;
    const std::ptrdiff_t bytes = std::ptrdiff_t(src.LineBytes) * src.Height;
    unsigned char* data = AllocPixels(bytes);
    IMG copy = src;
    copy.Data = data;
    copy.Valid = 0;
    if (data == nullptr) {
        *dst = copy;
        return 3;
    }
    std::memcpy(data, src.Data, static_cast<size_t>(bytes));
    copy.Valid = 1;
    *dst = copy;
    return 0;
}

IMG Img24To8(IMG src) {
    if (!HoldsPixels(src, 3))
        return IMG{nullptr, 0, 0, 0, 0, 1};
    IMG result = NewImage(src.Width, src.Height, true);
    if (result.Data == nullptr)
        return result;
    const BrightnessTables& w = Weights();
    for (int y = 0; y < src.Height; ++y) {
        const unsigned char* in = RowOf(src, y);
        unsigned char* out = RowOf(result, y);
        for (int x = 0; x < src.Width; ++x, in += 3)
            out[x] = static_cast<unsigned char>((w.blue[in[0]] + w.green[in[1]]) + w.red[in[2]]);
    }
    result.Valid = 1;
    return result;
}

IMG Img8To24(IMG src) {
    if (!HoldsPixels(src, 1))
        return IMG{};
    IMG result = NewImage(src.Width, src.Height, false);
    if (result.Data == nullptr)
        return result;
    for (int y = 0; y < src.Height; ++y) {
        const unsigned char* in = RowOf(src, y);
        unsigned char* out = RowOf(result, y);
        for (int x = 0; x < src.Width; ++x, out += 3)
            out[0] = out[1] = out[2] = in[x];
    }
    result.Valid = 1;
    return result;
}

void ClearImage(IMG img) {
    if (img.Gray == 1 || img.Data == nullptr || img.LineBytes <= 0 || img.Height <= 0)
        return;
    std::memset(img.Data, 0, size_t(img.LineBytes) * size_t(img.Height));
}

// The result's Valid byte stays 0: the caller marks the result valid itself.
IMG ReduceImage(IMG src, int step) {
    const bool gray = src.Gray == 1;
    if (step < 1 || !HoldsPixels(src))
        return IMG{nullptr, 0, 0, 0, 0, src.Gray};
    IMG result = NewImage(src.Width / step, src.Height / step, gray);
    if (result.Data == nullptr)
        return result;
    const int bpp = BytesPerPixel(src);
    for (int y = 0; y < result.Height; ++y) {
        const unsigned char* in = RowOf(src, y * step);
        unsigned char* out = RowOf(result, y);
        for (int x = 0; x < result.Width; ++x)
            CopyPixel(in + std::ptrdiff_t(x) * step * bpp, out + x * bpp, bpp);
    }
    return result;
}

// The result's Valid byte stays 0: the caller marks the result valid itself.
IMG IncreaseImg(IMG src, int factor) {
    const bool gray = src.Gray == 1;
    if (factor < 1 || !HoldsPixels(src))
        return IMG{nullptr, 0, 0, 0, 0, src.Gray};
    IMG result = NewImage(int64_t(src.Width) * factor, int64_t(src.Height) * factor, gray);
    if (result.Data == nullptr)
        return result;
    const int bpp = BytesPerPixel(src);
    for (int y = 0; y < src.Height; ++y) {
        const unsigned char* in = RowOf(src, y);
        unsigned char* first = RowOf(result, y * factor);
        for (int x = 0; x < src.Width; ++x)
            for (int k = 0; k < factor; ++k)
                CopyPixel(in + x * bpp, first + (std::ptrdiff_t(x) * factor + k) * bpp, bpp);
        // The other enlarged rows are copies of the first one.
        for (int k = 1; k < factor; ++k)
            std::memcpy(RowOf(result, y * factor + k), first, size_t(result.LineBytes));
    }
    return result;
}

int UpDownImage(IMG img) {
    if (img.Data == nullptr || img.LineBytes <= 0 || img.Height <= 1)
        return 0;
    for (int top = 0, bottom = img.Height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(RowOf(img, top), RowOf(img, top) + img.LineBytes, RowOf(img, bottom));
    return 0;
}

// The ten-pixel frame and the rows below the picture are filled with 0 (black). Only the
// pixels of each row are copied: the source's padding bytes would otherwise land in the
// canvas as pixels.
IMG Transform1(IMG src) {
    IMG result;
    if (HoldsPixels(src, 3))
        result = NewImage(int64_t(src.Width) + 20, int64_t(src.Height) + 20, false);
    if (result.Data != nullptr) {
        std::memset(result.Data, 0, size_t(result.LineBytes) * size_t(result.Height));
        const size_t rowBytes = 3 * size_t(src.Width);
        for (int y = 0; y < src.Height; ++y)
            std::memcpy(RowOf(result, y) + 30, RowOf(src, y), rowBytes);
        result.Valid = 1;
    }
    FreePixels(src.Data);
    return result;
}

} // namespace lisomat
