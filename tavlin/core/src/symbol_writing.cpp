// SPDX-License-Identifier: Apache-2.0
#include "tavlin/symbol_writing.h"

#include <optional>

#include "tavlin/matrix_encoding.h"

namespace tavlin {
namespace {

using symbol_writer::Symbology;

// Turns a write request into a grid by way of a loaded encoder module. WriteSymbolMatrix prepares
// the data, translates the wanted mode and size into the module's own list indexes, packs them
// into ENCODE_OPTIONS and runs the encoding. Each step must succeed before the next one starts;
// the first failure ends the call with a status and a message in place of a grid. Both list scans
// ask the module entry by entry and stop at a match, at a blank entry or at kMaxListEntries.
constexpr int kMaxListEntries = 1000; // a module listing more is not believed

SymbolWriting Refusal(SymbolWriteStatus status, std::string message) {
    SymbolWriting writing;
    writing.Status = status;
    writing.Message = std::move(message);
    return writing;
}

// The module's mode-list entry of the scheme (named in any letter case), -1 for the fewest
// codewords, nothing when the module lists no such mode.
std::optional<int> ModeIndex(const ModuleTable& modules, int module, symbol_writer::Mode scheme) {
    if (scheme == symbol_writer::Mode::Smallest)
        return -1;
    const auto queryMode = modules.LookupFunction<QueryModeFn>(module, contract::kQueryMode);
    if (queryMode == nullptr)
        return std::nullopt;
    for (int index = 0; index < kMaxListEntries; ++index) {
        // Cleared for each entry, so an index the module leaves untouched reads as an empty name
        // and ends the scan instead of repeating the previous name.
        char name[contract::kMessageSize] = {};
        queryMode(index, name);
        name[contract::kMessageSize - 1] = '\0';
        if (name[0] == '\0')
            break;
        if (symbol_writer::ModeNamed(name) == scheme)
            return index;
    }
    return std::nullopt;
}

ENCODE_OPTIONS ContractOptions(const symbol_writer::SymbolShape& shape,
                               const symbol_writer::SymbolData& data, int mode, int size) {
    ENCODE_OPTIONS options{};
    options.Symbology =
        shape.Code == Symbology::Aztec ? contract::kSymbologyAztec : contract::kSymbologyDataMatrix;
    options.Mode = mode;
    options.SizeIndex = size;
    options.Eci = data.Eci;
    options.Gs1 = data.Gs1 ? 1 : 0;
    options.EcPercent = shape.EcPercent;
    options.Layers = shape.Layers;
    // The contract takes the form as a number: 1 for Compact, 2 for FullRange, 0 for any other
    // value.
    options.Form = shape.Form == symbol_writer::AztecForm::Compact     ? 1
                   : shape.Form == symbol_writer::AztecForm::FullRange ? 2
                                                                       : 0;
    options.Rune = shape.Rune;
    return options;
}

} // namespace

std::optional<int> SizeListIndex(const ModuleTable& modules, int module, int rows, int columns) {
    // 0 x 0 asks for no particular size and maps to entry 0 without asking the module, which is
    // why the scan below starts at 1.
    if (rows == 0 && columns == 0)
        return 0;
    const auto querySize = modules.LookupFunction<QuerySizeFn>(module, contract::kQuerySize);
    if (querySize == nullptr)
        return std::nullopt;
    for (int index = 1; index < kMaxListEntries; ++index) {
        int size[3] = {0, 0, 0};
        querySize(index, size);
        if (size[0] <= 0)
            break;
        // Both dimensions must agree in this order: a request for 8 rows and 18 columns does not
        // match an entry of 18 x 8.
        if (size[0] == rows && size[1] == columns)
            return index;
    }
    return std::nullopt;
}

SymbolWriting WriteSymbolMatrix(const ModuleTable& modules, int module,
                                const symbol_writer::WriteRequest& request) {
    symbol_writer::PreparedData prepared = symbol_writer::PrepareData(request);
    if (!prepared.Error.empty())
        return Refusal(SymbolWriteStatus::Refused, std::move(prepared.Error));
    if (modules.Lookup(module, contract::kEncodeMatrix) == nullptr)
        return Refusal(SymbolWriteStatus::NoModule, "the module writes no module matrices");
    // module indexes ModuleNames directly, so the caller must pass the index of an entry in the
    // table.
    const std::string stem = ModuleStem(modules.ModuleNames[static_cast<size_t>(module)]);
    const symbol_writer::SymbolShape& shape = request.Shape;
    const std::optional<int> mode = ModeIndex(modules, module, shape.Scheme);
    if (!mode)
        return Refusal(SymbolWriteStatus::Refused, "module " + stem + " has no " +
                                                       symbol_writer::ModeName(shape.Scheme) +
                                                       " mode");
    // Aztec requests skip the size list, as their extent goes through Layers and Form instead.
    const std::optional<int> size = shape.Code == Symbology::Aztec
                                        ? 0
                                        : SizeListIndex(modules, module, shape.Rows, shape.Columns);
    if (!size)
        return Refusal(SymbolWriteStatus::Refused, "module " + stem + " draws no " +
                                                       std::to_string(shape.Rows) + "x" +
                                                       std::to_string(shape.Columns) + " symbol");
    // Entry 0 becomes -1 in the options, so an Aztec symbol or a 0 x 0 request passes -1, while a
    // size found at entry 5 passes 5.
    const MatrixEncodeReport report =
        RunMatrixEncoding(modules, module, prepared.Data.Bytes,
                          ContractOptions(shape, prepared.Data, *mode, *size == 0 ? -1 : *size));
    if (report.Result != contract::kSuccess) {
        // A silent module still yields a readable message: result -3 without a text becomes "code
        // -3". Only this path fills ModuleResult, since the earlier refusals come before the
        // encoding is run.
        SymbolWriting failed = Refusal(
            SymbolWriteStatus::NotWritten,
            report.Message.empty() ? "code " + std::to_string(report.Result) : report.Message);
        failed.ModuleResult = report.Result;
        return failed;
    }
    SymbolWriting writing;
    writing.Status = SymbolWriteStatus::Written;
    writing.Grid = report.Grid;
    return writing;
}

} // namespace tavlin
