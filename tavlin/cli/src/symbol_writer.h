// SPDX-License-Identifier: Apache-2.0
// Writing a drawn symbol as a PNG or BMP file.
#pragma once

#include <string>

#include "tavlin/picture.h"
#include "tavlin/symbol_render.h"

namespace tavlin::cli {

// Writes symbol (24-bit, bottom row first; dark modules black, light ones white): PNG as a
// one-bit gray picture, BMP as an uncompressed 24-bit bitmap (a drawn picture has no SVG
// form). Empty on success, otherwise why the file could not be written.
std::string WriteSymbolPicture(const std::string& path, SymbolFileFormat format,
                               const Picture24& symbol);

} // namespace tavlin::cli
