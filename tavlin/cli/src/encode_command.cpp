// SPDX-License-Identifier: Apache-2.0
// encode: text to a Data Matrix or Aztec symbol picture through the module that can write one.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "commands.h"
#include "program_context.h"
#include "symbol_writer.h"
#include "tavlin/matrix_encoding.h"
#include "tavlin/symbol_render.h"
#include "tavlin/symbol_writing.h"
#include "tavlin/text_encoding.h"
#include "tavlin/workflows.h"
#include "text_input.h"
#include "write_symbol.h"

namespace tavlin::cli {
namespace {

// Read back by this program, ZXingReader and dmtxread with their default options: 8 pixels a
// module (the clean-picture reader misses some small symbols at 6 and 7) and two modules of
// quiet zone (ISO/IEC 16022 asks for one).
constexpr int kDefaultModulePixels = 8;
constexpr int kDefaultQuietZone = 2;

// Without --raw the text must be UTF-8: false, with the first bad byte and its offset
// printed, when it is not.
bool CheckUtf8(const EncodeOptions& given, const std::string& text) {
    // With --raw the problem is left empty, so bytes that are not UTF-8 pass unexamined.
    const std::string problem = given.Raw ? std::string() : Utf8Problem(text);
    if (problem.empty())
        return true;
    PrintError(problem + " (--raw writes bytes as they are)");
    return false;
}

// The text operand, or standard input for "-"; nothing when it cannot be had or is too long
// for any symbol (the reason printed).
std::optional<std::string> TextToEncode(const EncodeOptions& given) {
    // Both ways bound the length: ReadBoundedText while reading, CheckTextLength for the operand.
    // The reason is printed here, so callers just return their exit status.
    if (given.Text == "-") {
        std::string cause;
        std::optional<std::string> text = ReadBoundedText(stdin, cause);
        if (!text)
            PrintError(cause);
        return text;
    }
    const std::string tooLong = CheckTextLength(given.Text.size());
    if (!tooLong.empty()) {
        PrintError(tooLong);
        return std::nullopt;
    }
    return given.Text;
}

// Looking at Rows is enough, as the parser sets both numbers to 0 or both to at least 1. The
// result reads "auto" or, for example, "16x32".
std::string SizeName(const EncodeOptions& given) {
    return given.Rows == 0 ? std::string("auto")
                           : std::to_string(given.Rows) + "x" + std::to_string(given.Columns);
}

// Module size in pixels: --module-size, else from --module-mm at --dpi, else the default
// that every reader here reads back with its default options. 0 with the reason in error.
int ModulePixels(const EncodeOptions& given, std::string& error) {
    // Contradictory or incomplete options are refused before a size is worked out; otherwise one
    // of the two sizes would be dropped without a word. The caller must pass an empty error,
    // because the millimetre branch judges by it whether it succeeded.
    if (given.ModuleSize && given.ModuleMm) {
        error = "--module-size and --module-mm both set the module size: give one";
        return 0;
    }
    if (given.ModuleMm && !given.Dpi) {
        error = "--module-mm needs --dpi to turn millimetres into pixels";
        return 0;
    }
    if (given.ModuleSize)
        return *given.ModuleSize;
    if (given.ModuleMm) {
        // Dpi is known to be set here, as --module-mm without it was refused above.
        const int pixels = ModulePixelsFor(*given.ModuleMm, *given.Dpi);
        if (pixels > kMaxModulePixels)
            error = "a module of " + std::to_string(*given.ModuleMm) + " mm at " +
                    std::to_string(*given.Dpi) + " dpi is more than " +
                    std::to_string(kMaxModulePixels) + " pixels";
        return error.empty() ? pixels : 0;
    }
    return kDefaultModulePixels;
}

// Turns unset options into the values the request uses for "not given". Eci and Rune use -1,
// because 0 is a valid designator and a valid rune; EcPercent and Layers can use 0, because the
// parser accepts them from 5 and from 1 only. An unset mode becomes Smallest here, while the
// picture-drawing route below falls back to Ascii.
symbol_writer::WriteRequest RequestOf(const EncodeOptions& given, std::string text) {
    symbol_writer::WriteRequest request;
    request.Data = std::move(text);
    request.Raw = given.Raw;
    request.Gs1 = given.Gs1;
    request.Eci = given.Eci.value_or(-1);
    symbol_writer::SymbolShape& shape = request.Shape;
    shape.Code = given.Code;
    shape.Scheme = given.Mode.value_or(symbol_writer::Mode::Smallest);
    shape.Rows = given.Rows;
    shape.Columns = given.Columns;
    shape.EcPercent = given.EcPercent.value_or(0);
    shape.Layers = given.Layers.value_or(0);
    shape.Form = given.Form == 1   ? symbol_writer::AztecForm::Compact
                 : given.Form == 2 ? symbol_writer::AztecForm::FullRange
                                   : symbol_writer::AztecForm::Either;
    shape.Rune = given.Rune.value_or(-1);
    return request;
}

// Encodes through a module that hands over the module matrix, which this program then draws
// itself. The drawing options are settled before the text is fetched, so bad usage is reported
// without first waiting for standard input.
int RunMatrixEncode(const EncodeOptions& given, const ModuleTable& modules, int module,
                    SymbolFileFormat format) {
    std::string error;
    RenderOptions render;
    render.ModulePixels = ModulePixels(given, error);
    render.QuietZone = given.QuietZone.value_or(kDefaultQuietZone);
    render.Dpi = given.Dpi.value_or(0);
    render.ModuleMm = given.ModuleMm.value_or(0);
    // Runs only if the module size was found, so that the first reason is the one printed.
    if (error.empty())
        error = CheckRenderOptions(render);
    if (!error.empty()) {
        PrintError(error);
        return kExitUsage;
    }
    const std::optional<std::string> text = TextToEncode(given);
    // The order matters: the text is dereferenced only when there is one. Both functions have
    // printed their reason by then.
    if (!text || !CheckUtf8(given, *text))
        return kExitUsage;
    const SymbolWriting written = WriteSymbolMatrix(modules, module, RequestOf(given, *text));
    switch (written.Status) {
    case SymbolWriteStatus::Written:
        break;
    // A text the module cannot encode ends with status 1; the other failures count as usage errors
    // and end with status 2.
    case SymbolWriteStatus::NotWritten:
        PrintError("the text cannot be encoded: " + written.Message);
        return kExitSomeNotRead;
    default:
        PrintError(written.Message);
        return kExitUsage;
    }
    const std::string writeError = WriteSymbolFile(given.Output, format, written.Grid, render);
    if (!writeError.empty()) {
        PrintError(given.Output + ": cannot write the picture: " + writeError);
        return kExitUsage;
    }
    return kExitAllRead;
}

} // namespace

// Picks the module and the route: one that writes module matrices goes to RunMatrixEncode, another
// draws the picture itself and is handled in the rest of this function. The output name is checked
// first, before the settings are loaded and the modules are searched for.
int RunEncodeCommand(const CommandLine& line) {
    const EncodeOptions& given = line.Encoding;
    const SymbolFileFormat fileFormat = SymbolFormatOfName(given.Output);
    if (fileFormat == SymbolFileFormat::Unknown) {
        PrintError(given.Output +
                   ": unknown picture type (the name must end in .png, .bmp or .svg)");
        return kExitUsage;
    }
    const ProgramContext context = LoadContext(line.WorkDir, line.Lang);
    ModuleTable modules;
    modules.Discover(context.WorkDir, -1);
    std::string error;
    // Without --module, the module that writes module matrices; else the first that encodes.
    std::vector<int> chosen;
    if (given.ModuleName.empty()) {
        // Finding none here is no failure yet, so the message is cleared and the wider search
        // below decides. With --module this step is skipped and the named module needs only to be
        // able to encode.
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
    // Compares with the module chosen, not just with the presence of a matrix writer: a
    // picture-drawing module asked for by name keeps its own route even when a matrix writer is
    // installed.
    if (MatrixEncoder(modules) == module)
        return RunMatrixEncode(given, modules, module, fileFormat);
    // A module with the picture-drawing Encode only.
    const bool matrixOnly = given.Gs1 || given.Eci || given.Dpi || given.ModuleMm ||
                            given.QuietZone || given.Mode == symbol_writer::Mode::Smallest ||
                            given.Code != symbol_writer::Symbology::DataMatrix || given.EcPercent ||
                            given.Layers || given.Rune || given.Form != 0;
    // The call to RunEncoding below has no place for these options, so they are refused rather
    // than ignored. Mode counts only when smallest was asked for explicitly; an unset mode is fine
    // and becomes ASCII. Unknown file types were turned away at the start, so the format test is
    // about SVG.
    if ((fileFormat != SymbolFileFormat::Png && fileFormat != SymbolFileFormat::Bmp) ||
        matrixOnly) {
        PrintError("module " + ModuleStem(modules.ModuleNames[module]) +
                   " draws pictures itself: no SVG, Aztec, --gs1, --eci, --dpi, --module-mm, "
                   "--quiet-zone or smallest mode");
        return kExitUsage;
    }
    const std::optional<int> sizeIndex = SizeListIndex(modules, module, given.Rows, given.Columns);
    // Tests whether there is an index, not its value, so index 0 passes.
    if (!sizeIndex) {
        PrintError("module " + ModuleStem(modules.ModuleNames[module]) + " draws no " +
                   SizeName(given) + " symbol");
        return kExitUsage;
    }
    // The fallback is the CELLS setting, not the default of the matrix route. The parser already
    // holds --module-size to 1 or more, so the check below is there for the settings file.
    const int moduleSize = given.ModuleSize.value_or(context.Config.Cells);
    if (moduleSize < 1) {
        PrintError("the module size must be at least 1 pixel (CELLS of data/config.dat is " +
                   std::to_string(context.Config.Cells) + ")");
        return kExitUsage;
    }
    // Fetched only after the options have been checked, as in RunMatrixEncode.
    const std::optional<std::string> text = TextToEncode(given);
    if (!text)
        return kExitUsage;
    if (!CheckUtf8(given, *text))
        return kExitUsage;
    // The UTF-8 check has to come first, since the conversion works on its result. An e with an
    // acute accent, for instance, is two bytes in UTF-8 and one in ISO/IEC 8859-1.
    const std::string bytes = given.Raw ? *text : Utf8ToSymbolBytes(*text);
    // Looks at the bytes that will be passed on, thus after the conversion, and applies to --raw
    // as well.
    if (bytes.find('\0') != std::string::npos) {
        PrintError("the text holds a NUL byte, which cannot be passed to the module");
        return kExitUsage;
    }
    // The picture-drawing modules list the schemes from ASCII on.
    const int modeIndex = static_cast<int>(given.Mode.value_or(symbol_writer::Mode::Ascii)) -
                          static_cast<int>(symbol_writer::Mode::Ascii);
    // Ascii becomes index 0 and the schemes after it count up from there. Smallest was refused
    // above, so it does not enter the subtraction.
    const EncodeReport report = RunEncoding(modules, bytes, moduleSize, 0, modeIndex, *sizeIndex);
    if (report.Result != contract::kSuccess) {
        // Names the mode and size actually used, with the defaults filled in, and the module's
        // result code. As on the matrix route, a text that cannot be encoded ends with status 1
        // and a picture that cannot be written with status 2.
        PrintError(context.Text("MES11", "The text cannot be encoded") + " (mode " +
                   symbol_writer::ModeName(given.Mode.value_or(symbol_writer::Mode::Ascii)) +
                   ", size " + SizeName(given) + ", code " + std::to_string(report.Result) + ")");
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
