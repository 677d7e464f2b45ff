// SPDX-License-Identifier: Apache-2.0
// Writing: the core's one way to write a symbol, the matrix drawn.
#include <mutex>

#include "runtime.h"
#include "tavlin/matrix_encoding.h"
#include "tavlin/symbol_render.h"
#include "tavlin/symbol_writing.h"
#include "tavlin_api/tavlin.h"

namespace tavlin::api {
namespace {

static_assert(kMaxRenderedPixels == kMaxDrawingPixels, "the header states the core's limit");

using detail::Runtime;

WriteResult WriteFailure(int code, std::string message) {
    WriteResult result;
    result.Code = code;
    result.Message = std::move(message);
    return result;
}

// A module can write when it offers the kEncodeMatrix function; the lookup gives null when it does
// not.
bool Writes(const ModuleTable& modules, int index) {
    return modules.Lookup(index, contract::kEncodeMatrix) != nullptr;
}

// The named module; else the active one when it writes; else the first that writes.
int WritingModule(const Runtime& runtime, const std::string& stem) {
    // A named module is returned even if it cannot write; WriteMatrix tests that itself, so the
    // caller's choice is refused and not silently replaced.
    if (!stem.empty())
        return detail::FindModule(runtime, stem);
    const int active = MatrixEncoder(runtime.Modules);
    if (active >= 0)
        return active;
    for (int i = 0; i < runtime.Modules.ModuleCount; ++i)
        if (Writes(runtime.Modules, i))
            return i;
    return -1;
}

// Expects options that CheckOptions has passed: a Format other than Aztec becomes DataMatrix here,
// and a Form other than 1 or 2 becomes Either. Rows, Columns, EcPercent, Layers and Rune go on as
// given.
symbol_writer::WriteRequest RequestOf(std::string_view data, const WriteOptions& options) {
    symbol_writer::WriteRequest request;
    request.Data = std::string(data);
    request.Raw = options.Raw;
    request.Gs1 = options.Gs1;
    request.Eci = options.Eci;
    symbol_writer::SymbolShape& shape = request.Shape;
    shape.Code = options.Format == BarcodeFormat::Aztec ? symbol_writer::Symbology::Aztec
                                                        : symbol_writer::Symbology::DataMatrix;
    // The value is cast and not mapped, so WriteMode and symbol_writer::Mode must number their
    // modes alike.
    shape.Scheme = static_cast<symbol_writer::Mode>(options.Mode);
    shape.Rows = options.Rows;
    shape.Columns = options.Columns;
    shape.EcPercent = options.EcPercent;
    shape.Layers = options.Layers;
    shape.Form = options.Form == 1   ? symbol_writer::AztecForm::Compact
                 : options.Form == 2 ? symbol_writer::AztecForm::FullRange
                                     : symbol_writer::AztecForm::Either;
    shape.Rune = options.Rune;
    return request;
}

// Values outside the enumerations and ranges, before they are cast.
std::string CheckOptions(const WriteOptions& options) {
    if (options.Format != BarcodeFormat::DataMatrix && options.Format != BarcodeFormat::Aztec)
        return "unknown symbology";
    // Holds as long as Smallest is the lowest mode and Base256 the highest; a mode added beyond
    // either end is refused until the bound here moves.
    if (static_cast<int>(options.Mode) < static_cast<int>(WriteMode::Smallest) ||
        static_cast<int>(options.Mode) > static_cast<int>(WriteMode::Base256))
        return "unknown mode " + std::to_string(static_cast<int>(options.Mode));
    if (options.Form < 0 || options.Form > 2)
        return "the form is 0 (either), 1 (compact) or 2 (full-range)";
    return {};
}

} // namespace

WriteResult WriteMatrix(std::string_view utf8, const WriteOptions& options) {
    // Options and length are checked before TheRuntime, so a call refused for them does not load
    // the modules.
    if (const std::string why = CheckOptions(options); !why.empty())
        return WriteFailure(kBadArgument, why);
    // Encoding costs time and memory for every byte: a text no symbol holds is refused first.
    if (const std::string why = CheckTextLength(utf8.size()); !why.empty())
        return WriteFailure(kBadArgument, why);
    const Runtime& runtime = detail::TheRuntime();
    const int module = WritingModule(runtime, options.Module);
    // The second test catches a named module that is loaded but has no encoder; it gets the same
    // kNoModule as one that is absent.
    if (module < 0 || !Writes(runtime.Modules, module))
        return WriteFailure(kNoModule,
                            options.Module.empty()
                                ? "no module that writes symbols in " + runtime.WorkDir
                                : "no module " + options.Module + " that writes symbols");
    SymbolWriting written;
    {
        // This is the mutex that readings hand to their pipeline, so encoding takes turns with
        // their serial calls. The block ends right after the call, and building the result does
        // not hold up other threads.
        const std::lock_guard lock(runtime.SerialCalls);
        written = WriteSymbolMatrix(runtime.Modules, module, RequestOf(utf8, options));
    }
    // NotWritten passes on the module's own code. The default takes in the remaining statuses,
    // which are reported as a bad argument with the core's message.
    switch (written.Status) {
    case SymbolWriteStatus::Written:
        break;
    case SymbolWriteStatus::NotWritten:
        return WriteFailure(written.ModuleResult, std::move(written.Message));
    default:
        return WriteFailure(kBadArgument, std::move(written.Message));
    }
    WriteResult result;
    result.Code = kOk;
    result.Rows = written.Grid.Rows;
    result.Columns = written.Grid.Columns;
    result.Modules = std::move(written.Grid.Modules);
    return result;
}

// Gives an empty image, and no message, for a matrix or for options that cannot be drawn.
GrayImage RenderMatrix(const WriteResult& matrix, int modulePixels, int quietZone) {
    ModuleGrid grid;
    grid.Rows = matrix.Rows;
    grid.Columns = matrix.Columns;
    grid.Modules = matrix.Modules;
    const RenderOptions render{modulePixels, quietZone, 0};
    // The checks run from left to right and stop at the first that fails. The matrix comes from
    // the caller, so its parts must agree: 20 rows by 22 columns need exactly 440 modules, counted
    // in size_t so the product cannot overflow an int. The sizes are checked before RenderSymbol
    // allocates the drawing.
    if (grid.Rows <= 0 || grid.Columns <= 0 ||
        grid.Modules.size() != static_cast<std::size_t>(grid.Rows) * grid.Columns ||
        !CheckRenderOptions(render).empty() || !CheckDrawingSize(grid, render).empty())
        return {};
    // The core's drawing, so that a symbol looks the same from every front end.
    const Picture24 picture = RenderSymbol(grid, render);
    GrayImage image;
    image.Width = picture.Width;
    image.Height = picture.Height;
    image.Pixels.resize(static_cast<std::size_t>(picture.Width) * picture.Height);
    for (int y = 0; y < picture.Height; ++y) {
        // Turns the rows over: in a picture 100 pixels high, row 0 of the image is taken from row
        // 99 of the drawing.
        const unsigned char* row = picture.Pixel(0, picture.Height - 1 - y);
        // The drawing has three bytes to a pixel and the first alone is kept, which is enough as
        // long as the symbol is drawn in grays.
        for (int x = 0; x < picture.Width; ++x)
            image.Pixels[static_cast<std::size_t>(y) * picture.Width + x] = row[3 * x];
    }
    return image;
}

} // namespace tavlin::api
