// SPDX-License-Identifier: Apache-2.0
// Turning the opened picture into the binarised gray picture the modules read.
#pragma once

#include <optional>

#include "tavlin/picture.h"

namespace tavlin {

// The six pre-filter choices, in list order.
enum class PreFilter {
    None = 0,
    Erode = 1,
    Dilate = 2,
    ErodeDilate = 3,
    DilateErode = 4,
    ErodeDilateDilate = 5,
};
inline constexpr int kPreFilterCount = 6;

struct PrepareOptions {
    bool Zoom = false;      // enlarge the gray picture by 2
    int FilterIndex = 0;    // PreFilter; anything outside 0 ... 5 counts as 0
    int TrackPosition = 12; // threshold level = 10 * position + 3 (position 0 ... 24)
    bool Adapt = true;      // adaptive threshold when Block is below the picture's width
    int Block = 400;        // block size of the adaptive threshold
};

// The two pictures of one run. RawImg is the program's 24-bit copy of the opened picture;
// GrayImg the prepared one (library heap). The search rectangle is 0, 0, Width - 1, Height - 1
// of GrayImg.
struct PreparedImage {
    Picture24 RawImg;
    LibraryImage GrayImg;
    int RoiLeft = 0;
    int RoiTop = 0;
    int RoiRight = 0;
    int RoiBottom = 0;
};

// Threshold level of a track-bar position, as an unsigned byte (3 ... 243).
unsigned char ThresholdLevel(int trackPosition);

// Gray conversion, optional zoom, pre-filter and binarisation (fixed level, or adaptive when
// options.Adapt and options.Block < width). Nothing when the source is empty or the library
// could not make a picture.
std::optional<PreparedImage> PrepareImage(const Picture24& source, const PrepareOptions& options);

// The gray picture of PrepareImage alone, without the copy of the source that only a module
// of the old format reads.
std::optional<LibraryImage> PrepareGray(const Picture24& source, const PrepareOptions& options);

// True when the prepared picture is larger than the settings allow.
bool ExceedsMaxSize(const lisomat::IMG& gray, int maxCodeX, int maxCodeY);

} // namespace tavlin
