// Writing a drawn symbol as a PNG or BMP file.
#pragma once

#include <string>

#include "tavlin/picture.h"

namespace tavlin::cli {

enum class PictureFormat { Unknown, Png, Bmp };

// By the name's extension, in any letter case.
PictureFormat FormatOfName(const std::string& path);

// Writes symbol (24-bit, bottom row first; dark modules black, light ones white): PNG as a
// one-bit gray picture, BMP as an uncompressed 24-bit bitmap. Empty on success, otherwise why
// the file could not be written.
std::string WriteSymbolPicture(const std::string& path, PictureFormat format,
                               const Picture24& symbol);

} // namespace tavlin::cli
