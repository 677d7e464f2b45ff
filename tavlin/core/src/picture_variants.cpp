// SPDX-License-Identifier: Apache-2.0
#include "tavlin/picture_variants.h"

#include <algorithm>
#include <cstring>

namespace tavlin {
namespace {

// Makes a plain, inverted, mirrored or enlarged and framed copy of a picture, and maps corners
// found in that copy back to the original. MakeVariant records the factor, margin, mirroring and
// source width next to the copy, and ToSource uses them to undo the changes, so a new variant that
// moves pixels must be handled in both.
constexpr int kFramedSide = 320; // the enlarged picture's longer side, about
constexpr int kMaxFactor = 8;
constexpr int kMarginShare = 8; // margin: an eighth of the enlarged picture's longer side

Picture24 Inverted(const Picture24& picture) {
    Picture24 inverted = picture;
    for (unsigned char& level : inverted.Bits)
        level = static_cast<unsigned char>(255 - level);
    return inverted;
}

Picture24 Mirrored(const Picture24& picture) {
    Picture24 mirrored = picture;
    // Rows stay and columns swap: at width 10, column 0 goes to column 9. Reading from the
    // untouched original keeps pixels from being overwritten before they are moved.
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            std::memcpy(mirrored.Pixel(picture.Width - 1 - x, y), picture.Pixel(x, y), 3);
    return mirrored;
}

// Every pixel becomes factor x factor pixels, inside a white margin.
Picture24 Framed(const Picture24& picture, int factor, int margin) {
    Picture24 framed =
        Picture24::Blank(picture.Width * factor + 2 * margin, picture.Height * factor + 2 * margin);
    for (int y = 0; y < framed.Height; ++y)
        for (int x = 0; x < framed.Width; ++x) {
            const int sx = x - margin, sy = y - margin;
            // The sign is tested before dividing, because -1 / 4 is 0 in C++ and would smear the
            // edge pixels into the margin.
            if (sx >= 0 && sy >= 0 && sx < picture.Width * factor && sy < picture.Height * factor)
                std::memcpy(framed.Pixel(x, y), picture.Pixel(sx / factor, sy / factor), 3);
        }
    return framed;
}

} // namespace

// Corners are x, y pairs. With margin 40 and factor 4, x = 100 becomes (100 - 40) / 4 = 15; a
// point in the margin can end up outside the source.
std::array<int, 8> VariantPicture::ToSource(std::array<int, 8> corners) const {
    for (int k = 0; k < 4; ++k) {
        int& x = corners[2 * k];
        int& y = corners[2 * k + 1];
        x = FloorDiv(x - Margin, Factor);
        y = FloorDiv(y - Margin, Factor);
        if (Mirror)
            x = SourceWidth - 1 - x;
    }
    return corners;
}

VariantPicture MakeVariant(const Picture24& loaded, PictureVariant variant) {
    VariantPicture v;
    v.SourceWidth = loaded.Width;
    switch (variant) {
    case PictureVariant::AsLoaded:
        v.Picture = loaded;
        break;
    case PictureVariant::Inverted:
        v.Picture = Inverted(loaded);
        break;
    case PictureVariant::Mirrored:
        v.Picture = Mirrored(loaded);
        v.Mirror = true;
        break;
    case PictureVariant::Framed: {
        const int side = std::max({loaded.Width, loaded.Height, 1});
        // Rounds up, so the longer side reaches 320 unless the factor is capped: side 80 gives 4
        // and a margin of 40, side 20 would need 16 and gets 8, side 400 stays at 1.
        v.Factor = std::clamp((kFramedSide + side - 1) / side, 1, kMaxFactor);
        v.Margin = side * v.Factor / kMarginShare;
        v.Picture = Framed(loaded, v.Factor, v.Margin);
        break;
    }
    }
    return v;
}

} // namespace tavlin
