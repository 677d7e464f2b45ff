// SPDX-License-Identifier: Apache-2.0
// Drawing a symbol's module matrix, once for both front ends: a picture for the screen, and
// PNG, BMP or SVG files with a chosen module size, quiet zone and resolution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavlin/picture.h"

namespace tavlin {

// One byte per module, row after row, row 0 at the top: 1 dark, 0 light.
struct ModuleGrid {
    int Rows = 0;
    int Columns = 0;
    std::vector<uint8_t> Modules;
    bool Dark(int row, int column) const {
        return Modules[static_cast<size_t>(row) * Columns + column] != 0;
    }
};

enum class SymbolFileFormat { Unknown, Png, Bmp, Svg };

// By the name's extension, in any letter case.
SymbolFileFormat SymbolFormatOfName(const std::string& path);

inline constexpr int kMaxModulePixels = 100;
inline constexpr int kMaxQuietZone = 100;
inline constexpr int kMaxModuleMm = 100;

struct RenderOptions {
    int ModulePixels = 4; // pixels per module side (PNG, BMP, screen; SVG when Dpi is 0)
    int QuietZone = 2;    // light modules around the symbol on every side
    int Dpi = 0;          // 0: none stated; else the resolution of PNG and BMP files
    double ModuleMm = 0;  // SVG: the module side in millimetres exactly; 0: from ModulePixels
                          // at Dpi (pixels without Dpi)
};

// Empty when the options are usable, else why not.
std::string CheckRenderOptions(const RenderOptions& options);

// The largest drawing in pixels: what the program's own reader takes (200 megapixels). The
// largest symbol at the largest module size and quiet zone would be over a gigapixel.
inline constexpr std::int64_t kMaxDrawingPixels = 200'000'000;

// Width and height in pixels of grid drawn with options, counted without overflow.
struct DrawingSize {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};
DrawingSize DrawnSize(const ModuleGrid& grid, const RenderOptions& options);

// Empty when the grid drawn with options stays within kMaxDrawingPixels, else why not.
std::string CheckDrawingSize(const ModuleGrid& grid, const RenderOptions& options);

// Module size in whole pixels for a module of moduleMm millimetres at dpi (at least 1).
int ModulePixelsFor(double moduleMm, int dpi);

// The symbol with its quiet zone, each module an exact square of ModulePixels; empty when the
// options or the drawing's size are refused (CheckRenderOptions, CheckDrawingSize).
Picture24 RenderSymbol(const ModuleGrid& grid, const RenderOptions& options);

// SVG text: one path of exact module squares in a viewBox of modules, sized in millimetres
// when ModuleMm or Dpi is given, in pixels of ModulePixels otherwise.
std::string SymbolSvg(const ModuleGrid& grid, const RenderOptions& options);

// Writes the file through a temporary file beside it that is renamed at the end, so that no
// half-written file is ever left under path. Empty on success, else why not.
std::string WriteSymbolFile(const std::string& path, SymbolFileFormat format,
                            const ModuleGrid& grid, const RenderOptions& options);

} // namespace tavlin
