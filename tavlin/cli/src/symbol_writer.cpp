// SPDX-License-Identifier: Apache-2.0
#include "symbol_writer.h"

#include "tavlin/bilevel_png.h"
#include "tavlin/bitmap_file.h"
#include "tavlin/safe_output_file.h"

namespace tavlin::cli {
namespace {

// The symbol's rows run bottom row first.
std::string WritePng(const std::string& path, const Picture24& symbol) {
    // Rows are asked for from the top, so y is turned over: with Height 20, row 0 comes from
    // stored row 19. One channel is enough because modules are pure black or white.
    const auto dark = [&](int x, int y) { return symbol.Pixel(x, symbol.Height - 1 - y)[0] < 128; };
    return WriteBilevelPng(path, symbol.Width, symbol.Height, dark, 0);
}

std::string WriteBmp(const std::string& path, const Picture24& symbol) {
    return WriteFileSafely(path, [&](std::FILE* stream) { return WriteBitmap(stream, symbol); });
}

} // namespace

std::string WriteSymbolPicture(const std::string& path, SymbolFileFormat format,
                               const Picture24& symbol) {
    // Checked before the format, so an empty symbol never reaches a writer and no file is opened
    // for it.
    if (symbol.Empty())
        return "no picture to write";
    switch (format) {
    case SymbolFileFormat::Png:
        return WritePng(path, symbol);
    case SymbolFileFormat::Bmp:
        return WriteBmp(path, symbol);
    // Other formats get a message in place of a file.
    default:
        return "unknown picture format";
    }
}

} // namespace tavlin::cli
