// Writing: the text's bytes by the core's rule, the module's EncodeMatrix, the matrix drawn.
#include <mutex>

#include "runtime.h"
#include "tavlin/matrix_encoding.h"
#include "tavlin/symbol_render.h"
#include "tavlin_api/tavlin.h"

namespace tavlin::api {
namespace {

using detail::Runtime;

WriteResult WriteFailure(int code, std::string message) {
    WriteResult result;
    result.Code = code;
    result.Message = std::move(message);
    return result;
}

bool Writes(const ModuleTable& modules, int index) {
    return modules.Lookup(index, contract::kEncodeMatrix) != nullptr;
}

// The named module; else the active one when it writes; else the first that writes.
int WritingModule(const Runtime& runtime, const std::string& stem) {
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

} // namespace

WriteResult WriteMatrix(std::string_view utf8, const WriteOptions& options) {
    const Runtime& runtime = detail::TheRuntime();
    const int module = WritingModule(runtime, options.Module);
    if (module < 0 || !Writes(runtime.Modules, module))
        return WriteFailure(kNoModule,
                            options.Module.empty()
                                ? "no module that writes symbols in " + runtime.WorkDir
                                : "no module " + options.Module + " that writes symbols");
    if (options.Format != BarcodeFormat::DataMatrix && options.Format != BarcodeFormat::Aztec)
        return WriteFailure(kBadArgument, "unknown symbology");
    const SymbolText text = TextForSymbol(std::string(utf8), options.Eci);
    if (!text.Error.empty())
        return WriteFailure(kBadArgument, text.Error);
    ENCODE_OPTIONS encode{};
    encode.Size = sizeof encode;
    encode.Symbology = static_cast<int32_t>(options.Format);
    encode.Mode = options.Mode;
    encode.SizeIndex = options.SizeIndex;
    encode.Eci = text.Eci;
    encode.Gs1 = options.Gs1 ? 1 : 0;
    encode.EcPercent = options.EcPercent;
    encode.Layers = options.Layers;
    encode.Form = options.Form;
    encode.Rune = options.Rune;
    MatrixEncodeReport report;
    {
        const std::lock_guard lock(runtime.SerialCalls);
        report = RunMatrixEncoding(runtime.Modules, module, text.Bytes, encode);
    }
    if (report.Result != contract::kSuccess)
        return WriteFailure(report.Result,
                            report.Message.empty() ? "the text cannot be written" : report.Message);
    WriteResult result;
    result.Code = kOk;
    result.Rows = report.Grid.Rows;
    result.Columns = report.Grid.Columns;
    result.Modules = std::move(report.Grid.Modules);
    return result;
}

GrayImage RenderMatrix(const WriteResult& matrix, int modulePixels, int quietZone) {
    ModuleGrid grid;
    grid.Rows = matrix.Rows;
    grid.Columns = matrix.Columns;
    grid.Modules = matrix.Modules;
    const RenderOptions render{modulePixels, quietZone, 0};
    if (grid.Rows <= 0 || grid.Columns <= 0 ||
        grid.Modules.size() != static_cast<std::size_t>(grid.Rows) * grid.Columns ||
        !CheckRenderOptions(render).empty())
        return {};
    // The core's drawing, so that a symbol looks the same from every front end.
    const Picture24 picture = RenderSymbol(grid, render);
    GrayImage image;
    image.Width = picture.Width;
    image.Height = picture.Height;
    image.Pixels.resize(static_cast<std::size_t>(picture.Width) * picture.Height);
    for (int y = 0; y < picture.Height; ++y) {
        const unsigned char* row = picture.Pixel(0, picture.Height - 1 - y);
        for (int x = 0; x < picture.Width; ++x)
            image.Pixels[static_cast<std::size_t>(y) * picture.Width + x] = row[3 * x];
    }
    return image;
}

} // namespace tavlin::api
