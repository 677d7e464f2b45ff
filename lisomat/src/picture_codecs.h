// SPDX-License-Identifier: Apache-2.0
// The decoders behind the picture-file functions. PNG and JPEG, the formats of nearly every
// picture users feed, go through libpng and libjpeg directly; every other format, and the
// pages of a TIFF file, through leptonica, which is loaded only when such a file comes, so
// that a program reading PNG and JPEG never maps it and the dozen libraries it links.
// Each decoder fills 24-bit rows in the library's layout (bottom row first, blue, green, red,
// rows padded to 4 bytes) and returns an IMG without Data on any failure, printing nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "brightness.h"
#include "lisomat.h"

namespace lisomat {

using FileBytes = std::span<const uint8_t>;

struct PictureSize {
    int Width = 0;
    int Height = 0;
};

// ISO/IEC 15948 (PNG) 5.2: the eight-byte signature.
bool IsPngFile(FileBytes bytes);
// ISO/IEC 10918-1 (JPEG) B.2.1: a file starts with the SOI marker, FF D8, then a marker.
bool IsJpegFile(FileBytes bytes);
// TIFF 6.0, section 2: "II" or "MM", then 42 in that byte order.
bool IsTiffFile(FileBytes bytes);
// A bitmap file whose pixels are laid out by channel masks (compression 3 or 6), which
// leptonica does not read.
bool IsBitfieldsBmp(FileBytes bytes);
bool ReadBitfieldsBmpSize(FileBytes bytes, PictureSize& size);
IMG DecodeBitfieldsBmp(FileBytes bytes);

// Sizes from the headers of files opened at their first byte; false when unreadable.
bool ReadPngSize(std::FILE* file, PictureSize& size);
bool ReadJpegSize(std::FILE* file, PictureSize& size);

// The whole picture; pictures beyond the size limit are refused before any pixel is decoded.
// Transparent pixels are laid on white. With gray set, each row is turned into gray levels
// (GrayLevelOf) as it is decoded, so that the 24-bit picture is never held.
IMG DecodePng(FileBytes bytes, bool gray = false);
IMG DecodeJpeg(FileBytes bytes, bool gray = false);

// A TIFF page as its directory describes it, before any pixel is decoded.
struct TiffPage {
    uint32_t DirectoryOffset = 0; // where its directory starts in the file
    uint64_t NextFieldOffset = 0; // where the directory names the next one
    int64_t Width = 0;
    int64_t Height = 0;
    uint64_t BitsPerPixel = 0;
    uint32_t Compression = 1; // TIFF 6.0 tag 259; 1 for none
};
// Directory numbers are 16-bit in many TIFF readers; a longer chain is a damaged or hostile
// file, whose further pages are not read.
constexpr size_t kMaxTiffPages = 65535;
// Where the directories of a TIFF file start, one for each page in order (none for any other
// file), found by one walk over the chain.
std::vector<uint32_t> TiffDirectories(FileBytes bytes);
TiffPage DescribeTiffPage(FileBytes bytes, uint32_t directory);

// Every other format through leptonica. False, or no Data, when leptonica is not installed.
bool LeptonicaAvailable();
bool LeptonicaSize(const char* path, PictureSize& size);
bool LeptonicaSizeOfBytes(FileBytes bytes, PictureSize& size);
IMG DecodeWithLeptonica(FileBytes bytes);
// One page of a TIFF file. The file's bytes are changed while the page is decoded, so that
// libtiff finds it as the first and only page (asked for a later one, it reads every
// directory before it), and restored before it returns.
IMG DecodeTiffPage(std::span<uint8_t> bytes, const TiffPage& page);

// A pixel of value over white at the given opacity, rounded as leptonica's uniform alpha
// blend rounds, so that every decoder shows a transparent picture alike.
inline uint8_t OnWhite(int value, int alpha) {
    const float opacity = static_cast<float>(alpha) / 255.0f;
    return static_cast<uint8_t>((1.0 - opacity) * 255 + opacity * static_cast<float>(value));
}

// The gray level of a 24-bit pixel (blue, green, red): 0.071 B + 0.707 G + 0.222 R, rounded
// to the nearest level. A gray pixel (equal samples) keeps its level.
inline uint8_t GrayLevelOf(const unsigned char* bgr) {
    return static_cast<uint8_t>((BrightnessMilli(bgr) + 500) / 1000);
}

// Zeroes the bytes past the last pixel of row y, so that equal pictures are equal bytes.
inline void ClearRowPadding(const IMG& img, int y) {
    const int used = (img.Gray ? 1 : 3) * img.Width;
    std::memset(img.Data + static_cast<std::ptrdiff_t>(y) * img.LineBytes + used, 0,
                static_cast<size_t>(img.LineBytes - used));
}

} // namespace lisomat
