// encode: text to a Data Matrix symbol picture through the module that can draw one.
#include <cstdio>
#include <optional>

#include "commands.h"
#include "program_context.h"
#include "symbol_writer.h"
#include "tavlin/text_encoding.h"
#include "tavlin/workflows.h"

namespace tavlin::cli {
namespace {

constexpr int kMaxSizeEntries = 1000; // a module listing more is not believed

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

} // namespace

int RunEncodeCommand(const CommandLine& line) {
    const EncodeOptions& given = line.Encoding;
    const PictureFormat format = FormatOfName(given.Output);
    if (format == PictureFormat::Unknown) {
        PrintError(given.Output + ": unknown picture type (the name must end in .png or .bmp)");
        return kExitUsage;
    }
    const ProgramContext context = LoadContext(line.WorkDir);
    ModuleTable modules;
    modules.Discover(context.WorkDir, -1);
    std::string error;
    const std::vector<int> chosen = ChooseModules(
        modules, given.ModuleName.empty() ? "all" : given.ModuleName, contract::kEncode, error);
    if (chosen.empty()) {
        PrintError(error + " (modules folder: " + context.WorkDir + "/dll)");
        return kExitUsage;
    }
    const int module = chosen.front();
    modules.MakeActive(module);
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
    const EncodeReport report =
        RunEncoding(modules, bytes, moduleSize, 0, given.ModeIndex, *sizeIndex);
    if (report.Result != contract::kSuccess) {
        PrintError(context.Text("MES11", "The text cannot be encoded") + " (mode " +
                   kModeNames[given.ModeIndex] + ", size " + SizeName(given) + ", code " +
                   std::to_string(report.Result) + ")");
        return kExitSomeNotRead;
    }
    const std::string writeError = WriteSymbolPicture(given.Output, format, report.Symbol);
    if (!writeError.empty()) {
        PrintError(given.Output + ": cannot write the picture: " + writeError);
        return kExitUsage;
    }
    return kExitAllRead;
}

} // namespace tavlin::cli
