// SPDX-License-Identifier: Apache-2.0
// Bitmap files whose pixels are laid out by channel masks (BI_BITFIELDS and BI_ALPHABITFIELDS,
// 16 and 32 bits a pixel): what image editors write with a version 4 or 5 header, often with
// an alpha channel. Every other bitmap goes to leptonica, which refuses these.
#include <bit>

#include "image_layout.h"
#include "picture_codecs.h"
#include "picture_limits.h"

namespace lisomat {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kMasksAt = kFileHeaderBytes + 40; // behind the 40 bytes every header begins with
constexpr uint32_t kBitfields = 3, kAlphaBitfields = 6;

uint32_t Le(FileBytes bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
}

// One channel's mask: where it starts and its largest value, to scale its samples to 0..255.
struct Channel {
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Largest = 0;

    explicit Channel(uint32_t mask)
        : Mask(mask), Shift(mask == 0 ? 0 : std::countr_zero(mask)),
          Largest(mask == 0 ? 0 : mask >> Shift) {}
    int Of(uint32_t pixel, int absent) const {
        if (Largest == 0)
            return absent;
        return static_cast<int>((uint64_t((pixel & Mask) >> Shift) * 255 + Largest / 2) / Largest);
    }
};

struct BitfieldsLayout {
    int Width = 0, Height = 0; // Height as stored: below 0 for rows top first
    int Bits = 0;
    size_t PixelsAt = 0;
    Channel Red{0}, Green{0}, Blue{0}, Alpha{0};
};

std::optional<BitfieldsLayout> LayoutOf(FileBytes bytes) {
    if (!IsBitfieldsBmp(bytes))
        return std::nullopt;
    BitfieldsLayout layout;
    const uint32_t headerBytes = Le(bytes, 14, 4);
    const uint32_t compression = Le(bytes, 30, 4);
    layout.Width = static_cast<int32_t>(Le(bytes, 18, 4));
    layout.Height = static_cast<int32_t>(Le(bytes, 22, 4));
    layout.Bits = static_cast<int>(Le(bytes, 28, 2));
    layout.PixelsAt = Le(bytes, 10, 4);
    layout.Red = Channel(Le(bytes, kMasksAt, 4));
    layout.Green = Channel(Le(bytes, kMasksAt + 4, 4));
    layout.Blue = Channel(Le(bytes, kMasksAt + 8, 4));
    // The alpha mask sits in the header from version 3 on, or behind a 40-byte header.
    if (headerBytes >= 56 || compression == kAlphaBitfields)
        layout.Alpha = Channel(Le(bytes, kMasksAt + 12, 4));
    return layout;
}

int64_t RowBytes(const BitfieldsLayout& layout) {
    return (int64_t(layout.Width) * layout.Bits + 31) / 32 * 4;
}

bool FitsFile(const BitfieldsLayout& layout, FileBytes bytes) {
    const int64_t rows = layout.Height < 0 ? -int64_t(layout.Height) : layout.Height;
    return (layout.Bits == 16 || layout.Bits == 32) && PictureSizeAllowed(layout.Width, rows) &&
           int64_t(layout.PixelsAt) + RowBytes(layout) * rows <= int64_t(bytes.size());
}

} // namespace

bool IsBitfieldsBmp(FileBytes bytes) {
    if (bytes.size() < kMasksAt + 16 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const uint32_t compression = Le(bytes, 30, 4);
    return Le(bytes, 14, 4) >= 40 && (compression == kBitfields || compression == kAlphaBitfields);
}

bool ReadBitfieldsBmpSize(FileBytes bytes, PictureSize& size) {
    const std::optional<BitfieldsLayout> layout = LayoutOf(bytes);
    if (!layout)
        return false;
    size.Width = layout->Width;
    size.Height = layout->Height < 0 ? -layout->Height : layout->Height;
    return size.Width > 0 && size.Height > 0;
}

IMG DecodeBitfieldsBmp(FileBytes bytes) {
    const std::optional<BitfieldsLayout> layout = LayoutOf(bytes);
    if (!layout || !FitsFile(*layout, bytes))
        return IMG{};
    const bool topFirst = layout->Height < 0;
    const int height = topFirst ? -layout->Height : layout->Height;
    IMG img = NewImage(layout->Width, height, false);
    if (img.Data == nullptr)
        return img;
    const int pixelBytes = layout->Bits / 8;
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        const size_t rowAt = layout->PixelsAt + static_cast<size_t>(fileRow * RowBytes(*layout));
        unsigned char* out = RowOf(img, topFirst ? height - 1 - fileRow : fileRow);
        for (int x = 0; x < layout->Width; ++x) {
            const uint32_t pixel =
                Le(bytes, rowAt + static_cast<size_t>(x * pixelBytes), pixelBytes);
            const int alpha = layout->Alpha.Of(pixel, 255);
            out[3 * x] = OnWhite(layout->Blue.Of(pixel, 0), alpha);
            out[3 * x + 1] = OnWhite(layout->Green.Of(pixel, 0), alpha);
            out[3 * x + 2] = OnWhite(layout->Red.Of(pixel, 0), alpha);
        }
        ClearRowPadding(img, topFirst ? height - 1 - fileRow : fileRow);
    }
    return img;
}

} // namespace lisomat
