// SPDX-License-Identifier: Apache-2.0
// The orientation a camera records in a JPEG file's EXIF data, and the picture turned so that
// it shows as the photographer held the camera (corners and outlines then match the display).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tavlin/picture.h"

namespace tavlin {

// The EXIF orientation (1 ... 8, TIFF tag 0x0112) of a JPEG file's bytes; 1 (as stored) when
// the bytes are no JPEG, carry no EXIF data or an orientation out of range.
int ExifOrientation(std::span<const uint8_t> fileBytes);
// The same for a file (only its first segments are read); 1 when it cannot be read.
int ExifOrientationOfFile(const std::string& path);

// The picture turned and mirrored as orientation says (EXIF 2.3, tag Orientation).
Picture24 Oriented(Picture24 picture, int orientation);
// The same for gray levels held top row first, width bytes a row; width and height become
// the turned picture's.
std::vector<uint8_t> OrientedGray(std::vector<uint8_t> topDown, int& width, int& height,
                                  int orientation);

} // namespace tavlin
