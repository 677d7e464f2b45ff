// SPDX-License-Identifier: Apache-2.0
#include "tavlin/picture.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace tavlin {

// Builds 24-bit pictures, blank white or copied from library images, and lends them back as an
// IMG. A line takes three bytes per pixel, padded to a multiple of four, so width 5 gives 16
// bytes. Sizes that are not positive or would overflow the line length give an empty picture. View
// shares Bits without copying, so its result must not outlive the picture or a resize of Bits.
Picture24 Picture24::Blank(int width, int height) {
    Picture24 picture;
    if (width <= 0 || height <= 0 || width > (INT_MAX - 3) / 3)
        return picture;
    picture.Width = width;
    picture.Height = height;
    picture.LineBytes = Pad4(3 * width);
    picture.Bits.assign(static_cast<std::size_t>(picture.LineBytes) * height, 255);
    return picture;
}

Picture24 Picture24::FromImg(const lisomat::IMG& img) {
    const int bytesPerPixel = img.Gray ? 1 : 3;
    if (img.Data == nullptr || img.Width <= 0 || img.Height <= 0 ||
        img.LineBytes < bytesPerPixel * img.Width)
        return {};
    Picture24 picture = Blank(img.Width, img.Height);
    // Lines are copied one by one because the source may be padded differently; their order is
    // kept.
    for (int y = 0; y < img.Height; ++y) {
        const unsigned char* src = img.Data + static_cast<std::ptrdiff_t>(y) * img.LineBytes;
        unsigned char* dst = picture.Pixel(0, y);
        if (!img.Gray) {
            std::memcpy(dst, src, static_cast<std::size_t>(3) * img.Width);
            continue;
        }
        for (int x = 0; x < img.Width; ++x)
            std::fill_n(dst + 3 * x, 3, src[x]);
    }
    return picture;
}

// Wraps the bitmap in a borrowed view that FromImg copies from, so the bitmap may be freed
// afterwards.
Picture24 Picture24::FromBitmap(const lisomat::BITMAP_PICTURE& bitmap) {
    lisomat::IMG img;
    img.Data = bitmap.Bits;
    img.Width = bitmap.Width;
    img.Height = bitmap.Height;
    img.LineBytes = bitmap.LineBytes;
    img.Valid = 1;
    img.Gray = 0;
    return FromImg(img);
}

lisomat::IMG Picture24::View() {
    lisomat::IMG img;
    img.Data = Bits.empty() ? nullptr : Bits.data();
    img.Width = Width;
    img.Height = Height;
    img.LineBytes = LineBytes;
    img.Valid = Empty() ? 0 : 1;
    img.Gray = 0;
    return img;
}

} // namespace tavlin
