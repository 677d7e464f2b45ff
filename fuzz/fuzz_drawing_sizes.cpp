// SPDX-License-Identifier: Apache-2.0
// The writer's drawing under any module size, quiet zone, resolution and symbol size: the
// size arithmetic never overflows, options out of range and a picture beyond the limit are
// refused by the one writing call (no file; an SVG, which holds modules, has no pixel limit),
// and a drawing within it has exactly the size counted, with its modules where they belong.
//
// Input: rows byte, columns byte, module size, quiet zone and dpi as signed 16-bit numbers,
// module millimetres byte (tenths; 255 for a negative size), format byte, then module bits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "tavlin/symbol_render.h"

namespace {

constexpr size_t kHeaderBytes = 10;
// Drawings beyond this many pixels are only counted and checked, not drawn: drawing 200
// megapixels on every input would leave no time for the sizes that matter.
constexpr int64_t kDrawnPixels = 4'000'000;

int16_t Signed16(const uint8_t* bytes) {
    return static_cast<int16_t>(uint16_t(bytes[0]) << 8 | bytes[1]);
}

tavlin::ModuleGrid GridOf(const uint8_t* data, size_t size) {
    tavlin::ModuleGrid grid;
    grid.Rows = 1 + data[0];
    grid.Columns = 1 + data[1];
    grid.Modules.resize(size_t(grid.Rows) * size_t(grid.Columns));
    const uint8_t* bits = data + kHeaderBytes;
    const size_t bitCount = (size - kHeaderBytes) * 8;
    for (size_t i = 0; i < grid.Modules.size() && bitCount > 0; ++i) {
        const size_t bit = i % bitCount;
        grid.Modules[i] = (bits[bit / 8] >> (bit % 8)) & 1;
    }
    return grid;
}

// The module at the grid's top left corner is drawn where the quiet zone ends.
void CheckDrawing(const tavlin::ModuleGrid& grid, const tavlin::RenderOptions& options,
                  const tavlin::DrawingSize& size) {
    tavlin::Picture24 picture = tavlin::RenderSymbol(grid, options);
    if (picture.Width != size.Width || picture.Height != size.Height)
        std::abort();
    const int corner = options.QuietZone * options.ModulePixels;
    const unsigned char* pixel = picture.Pixel(corner, picture.Height - 1 - corner);
    if ((pixel[0] == 0) != grid.Dark(0, 0))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes)
        return 0;
    const tavlin::ModuleGrid grid = GridOf(data, size);
    tavlin::RenderOptions options;
    options.ModulePixels = Signed16(data + 2);
    options.QuietZone = Signed16(data + 4);
    options.Dpi = Signed16(data + 6);
    options.ModuleMm = data[8] == 255 ? -1.0 : data[8] / 10.0;
    const auto format = static_cast<tavlin::SymbolFileFormat>(1 + data[9] % 3);

    const bool badOptions = !tavlin::CheckRenderOptions(options).empty();
    const bool tooLarge = !tavlin::CheckDrawingSize(grid, options).empty();
    // An SVG holds modules, not pixels: only its options can refuse it.
    const bool fileRefused = badOptions || (tooLarge && format != tavlin::SymbolFileFormat::Svg);
    const tavlin::DrawingSize drawn = tavlin::DrawnSize(grid, options);
    if (!badOptions && !tooLarge && drawn.Width * drawn.Height > kDrawnPixels)
        return 0;
    std::remove(fuzzing::ScratchPath().c_str());
    const std::string error =
        tavlin::WriteSymbolFile(fuzzing::ScratchPath(), format, grid, options);
    std::FILE* written = std::fopen(fuzzing::ScratchPath().c_str(), "rb");
    const bool fileLeft = written != nullptr;
    if (written != nullptr)
        std::fclose(written);
    if (error.empty() == fileRefused || fileLeft == fileRefused)
        std::abort();
    if (badOptions || tooLarge) {
        if (!tavlin::RenderSymbol(grid, options).Empty())
            std::abort();
        return 0;
    }
    CheckDrawing(grid, options, drawn);
    return 0;
}
