// encode: text to a Data Matrix symbol picture through the module that can draw one.
#include <cstdio>
#include <optional>

#include "commands.h"
#include "program_context.h"
#include "symbol_writer.h"
#include "tavlin/gs1_elements.h"
#include "tavlin/matrix_encoding.h"
#include "tavlin/symbol_render.h"
#include "tavlin/text_encoding.h"
#include "tavlin/workflows.h"

namespace tavlin::cli {
namespace {

constexpr int kMaxSizeEntries = 1000; // a module listing more is not believed
// Read back by this program, ZXingReader and dmtxread with their default options: 8 pixels a
// module (the clean-picture reader misses some small symbols at 6 and 7) and two modules of
// quiet zone (ISO/IEC 16022 asks for one).
constexpr int kDefaultModulePixels = 8;
constexpr int kDefaultQuietZone = 2;

std::string ReadStandardInput() {
    std::string text;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;)
        text.append(chunk, got);
    return text;
}

// The module's size-list position of a rows x columns symbol (0: automatic choice). The
// list is walked until the module answers with no size, so that entries past the announced
// count are found too.
std::optional<int> SizeIndex(const ModuleTable& modules, int module, int rows, int columns) {
    if (rows == 0)
        return 0;
    const auto querySize = modules.LookupFunction<QuerySizeFn>(module, contract::kQuerySize);
    if (querySize == nullptr)
        return std::nullopt;
    for (int index = 1; index < kMaxSizeEntries; ++index) {
        int size[2] = {0, 0};
        querySize(index, size);
        if (size[0] <= 0)
            break;
        if (size[0] == rows && size[1] == columns)
            return index;
    }
    return std::nullopt;
}

std::string SizeName(const EncodeOptions& given) {
    return given.Rows == 0 ? std::string("auto")
                           : std::to_string(given.Rows) + "x" + std::to_string(given.Columns);
}

// Module size in pixels: --module-size, else from --module-mm at --dpi, else the default
// that every reader here reads back with its default options. 0 with the reason in error.
int ModulePixels(const EncodeOptions& given, std::string& error) {
    if (given.ModuleMm && !given.Dpi) {
        error = "--module-mm needs --dpi to turn millimetres into pixels";
        return 0;
    }
    if (given.ModuleSize)
        return *given.ModuleSize;
    if (given.ModuleMm) {
        const int pixels = ModulePixelsFor(*given.ModuleMm, *given.Dpi);
        if (pixels > kMaxModulePixels)
            error = "a module of " + std::to_string(*given.ModuleMm) + " mm at " +
                    std::to_string(*given.Dpi) + " dpi is more than " +
                    std::to_string(kMaxModulePixels) + " pixels";
        return error.empty() ? pixels : 0;
    }
    return kDefaultModulePixels;
}

// The bytes to write and their ECI: GS1 element strings checked and joined, raw bytes as
// given, texts in ISO 8859-1 or under an ECI.
std::optional<SymbolText> DataToWrite(const EncodeOptions& given, const std::string& text) {
    if (given.Gs1) {
        const Gs1Elements elements = ParseGs1(text);
        if (!elements.Ok()) {
            PrintError(elements.Error);
            return std::nullopt;
        }
        return SymbolText{elements.Elements, given.Eci.value_or(-1), {}};
    }
    if (given.Raw)
        return SymbolText{text, given.Eci.value_or(-1), {}};
    SymbolText symbolText = TextForSymbol(text, given.Eci.value_or(-1));
    if (!symbolText.Error.empty()) {
        PrintError(symbolText.Error);
        return std::nullopt;
    }
    return symbolText;
}

// The module's size-list index of the requested size through QuerySize, -1 automatic.
int MatrixSizeIndex(const ModuleTable& modules, int module, const EncodeOptions& given) {
    if (given.Rows == 0)
        return -1;
    return SizeIndex(modules, module, given.Rows, given.Columns).value_or(0);
}

int RunMatrixEncode(const EncodeOptions& given, const ModuleTable& modules, int module,
                    SymbolFileFormat format) {
    std::string error;
    RenderOptions render;
    render.ModulePixels = ModulePixels(given, error);
    render.QuietZone = given.QuietZone.value_or(kDefaultQuietZone);
    render.Dpi = given.Dpi.value_or(0);
    if (error.empty())
        error = CheckRenderOptions(render);
    if (!error.empty()) {
        PrintError(error);
        return kExitUsage;
    }
    const bool aztecOnly = given.EcPercent || given.Layers || given.Rune || given.Form != 0;
    if (aztecOnly && !given.Aztec) {
        PrintError("--ec-percent, --layers, --rune, --compact and --full need --symbology aztec");
        return kExitUsage;
    }
    if (given.Aztec && given.Rows != 0) {
        PrintError("Aztec sizes are chosen with --layers and --compact or --full");
        return kExitUsage;
    }
    const int sizeIndex = MatrixSizeIndex(modules, module, given);
    if (sizeIndex == 0) {
        PrintError("module " + ModuleStem(modules.ModuleNames[module]) + " draws no " +
                   SizeName(given) + " symbol");
        return kExitUsage;
    }
    const std::string text = given.Text == "-" ? ReadStandardInput() : given.Text;
    const std::optional<SymbolText> data = DataToWrite(given, text);
    if (!data)
        return kExitUsage;
    ENCODE_OPTIONS options{};
    options.Symbology = given.Aztec ? contract::kSymbologyAztec : contract::kSymbologyDataMatrix;
    options.EcPercent = given.EcPercent.value_or(0);
    options.Layers = given.Layers.value_or(0);
    options.Form = given.Form;
    options.Rune = given.Rune.value_or(-1);
    options.Mode = given.ModeIndex && *given.ModeIndex != kSmallestMode ? *given.ModeIndex + 1 : -1;
    options.SizeIndex = sizeIndex;
    options.Eci = data->Eci;
    options.Gs1 = given.Gs1 ? 1 : 0;
    const MatrixEncodeReport report = RunMatrixEncoding(modules, data->Bytes, options);
    if (report.Result != contract::kSuccess) {
        PrintError("the text cannot be encoded: " + (report.Message.empty()
                                                         ? "code " + std::to_string(report.Result)
                                                         : report.Message));
        return kExitSomeNotRead;
    }
    const std::string writeError = WriteSymbolFile(given.Output, format, report.Grid, render);
    if (!writeError.empty()) {
        PrintError(given.Output + ": cannot write the picture: " + writeError);
        return kExitUsage;
    }
    return kExitAllRead;
}

} // namespace

int RunEncodeCommand(const CommandLine& line) {
    const EncodeOptions& given = line.Encoding;
    const SymbolFileFormat fileFormat = SymbolFormatOfName(given.Output);
    if (fileFormat == SymbolFileFormat::Unknown) {
        PrintError(given.Output +
                   ": unknown picture type (the name must end in .png, .bmp or .svg)");
        return kExitUsage;
    }
    const ProgramContext context = LoadContext(line.WorkDir);
    ModuleTable modules;
    modules.Discover(context.WorkDir, -1);
    std::string error;
    // Without --module, the module that writes module matrices; else the first that encodes.
    std::vector<int> chosen;
    if (given.ModuleName.empty()) {
        chosen = ChooseModules(modules, "all", contract::kEncodeMatrix, error);
        error.clear();
    }
    if (chosen.empty())
        chosen = ChooseModules(modules, given.ModuleName.empty() ? "all" : given.ModuleName,
                               contract::kEncode, error);
    if (chosen.empty()) {
        PrintError(error + " (modules folder: " + context.WorkDir + "/dll)");
        return kExitUsage;
    }
    const int module = chosen.front();
    modules.MakeActive(module);
    if (MatrixEncoder(modules) == module)
        return RunMatrixEncode(given, modules, module, fileFormat);
    // A module with the picture-drawing Encode only.
    if ((fileFormat != SymbolFileFormat::Png && fileFormat != SymbolFileFormat::Bmp) || given.Gs1 ||
        given.Eci || given.Dpi || given.ModuleMm || given.QuietZone ||
        given.ModeIndex == kSmallestMode) {
        PrintError("module " + ModuleStem(modules.ModuleNames[module]) +
                   " draws pictures itself: no SVG, Aztec, --gs1, --eci, --dpi, --module-mm, "
                   "--quiet-zone or smallest mode");
        return kExitUsage;
    }
    const std::optional<int> sizeIndex = SizeIndex(modules, module, given.Rows, given.Columns);
    if (!sizeIndex) {
        PrintError("module " + ModuleStem(modules.ModuleNames[module]) + " draws no " +
                   SizeName(given) + " symbol");
        return kExitUsage;
    }
    const int moduleSize = given.ModuleSize.value_or(context.Config.Cells);
    if (moduleSize < 1) {
        PrintError("the module size must be at least 1 pixel (CELLS of data/config.dat is " +
                   std::to_string(context.Config.Cells) + ")");
        return kExitUsage;
    }
    const std::string text = given.Text == "-" ? ReadStandardInput() : given.Text;
    const std::string bytes = given.Raw ? text : Utf8ToSymbolBytes(text);
    if (bytes.find('\0') != std::string::npos) {
        PrintError("the text holds a NUL byte, which cannot be passed to the module");
        return kExitUsage;
    }
    const int modeIndex = given.ModeIndex.value_or(0);
    const EncodeReport report = RunEncoding(modules, bytes, moduleSize, 0, modeIndex, *sizeIndex);
    if (report.Result != contract::kSuccess) {
        PrintError(context.Text("MES11", "The text cannot be encoded") + " (mode " +
                   kModeNames[modeIndex] + ", size " + SizeName(given) + ", code " +
                   std::to_string(report.Result) + ")");
        return kExitSomeNotRead;
    }
    const std::string writeError = WriteSymbolPicture(given.Output, fileFormat, report.Symbol);
    if (!writeError.empty()) {
        PrintError(given.Output + ": cannot write the picture: " + writeError);
        return kExitUsage;
    }
    return kExitAllRead;
}

} // namespace tavlin::cli
