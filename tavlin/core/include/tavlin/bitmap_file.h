// SPDX-License-Identifier: Apache-2.0
// Saving the right-hand picture as an uncompressed 24-bit Windows bitmap file.
#pragma once

#include <cstdio>
#include <string>

#include "tavlin/picture.h"

namespace tavlin {

// The name the picture is saved under: ".bmp" appended unless the name already ends in
// ".bmp" (in any case).
std::string BitmapSaveName(const std::string& chosenName);

// Writes picture (bottom row first, as held) to path, stating dpi as its resolution (72 when
// 0), replacing the file only when complete (WriteFileSafely); false when it cannot be written.
bool SaveBitmapFile(const std::string& path, const Picture24& picture, int dpi = 0);

// The same into an open stream, which stays open: empty on success, else why not.
std::string WriteBitmap(std::FILE* stream, const Picture24& picture, int dpi = 0);

} // namespace tavlin
