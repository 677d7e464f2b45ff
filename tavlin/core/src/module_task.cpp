// SPDX-License-Identifier: Apache-2.0
#include "tavlin/module_task.h"

#include <algorithm>

#include "tavlin/byte_wire.h"
#include "tavlin/direct_call.h"
#include "tavlin/workflows.h"

namespace tavlin {
namespace {

// Room for the symbols of one answer; a sheet of labels rarely holds more.
constexpr std::size_t kLargestSymbolCount = 1024;

// Compares the full file name and loads the module on first use. The first match decides, and -1
// stands both for an unknown name and for a module that does not load.
int ModuleIndex(ModuleTable& modules, const std::string& name) {
    for (int i = 0; i < modules.ModuleCount; ++i)
        if (modules.ModuleNames[i] == name)
            return modules.ModuleLoaded[i] || modules.Load(i) ? i : -1;
    return -1;
}

// Puts the answer of a single-symbol call into the form used for many symbols: one symbol on
// success, none otherwise. The module's message is kept in either case, and Symbology stays at its
// default.
AllSymbolsReport ReportOfCall(ModuleCallResult call) {
    AllSymbolsReport report;
    report.Result = call.Result;
    if (call.HasMessage)
        report.ModuleMessage = std::move(call.Message);
    if (call.Result != contract::kSuccess)
        return report;
    FoundSymbol symbol;
    symbol.Text = std::move(call.Text);
    symbol.Corners = call.Corners;
    if (call.Info)
        symbol.Info = *call.Info;
    report.Symbols.push_back(std::move(symbol));
    return report;
}

// Recognize, RecognizeEx, Decode or an old-format Recognize on the task's picture.
ModuleCallResult RunImageCall(const ModuleTable& modules, int index, const ModuleTask& task) {
    const int language = ModuleLanguage(task.Lang);
    // The old format takes a 24-bit picture, so for this call Pixels holds 24-bit lines of Stride
    // bytes; the calls below read the same field as gray levels.
    if (task.Call == ModuleCall::RecognizeOldFormat) {
        Picture24 captured;
        captured.Width = task.Width;
        captured.Height = task.Height;
        captured.LineBytes = task.Stride;
        captured.Bits = task.Pixels;
        return DirectRecognizeOldFormat(modules, index, captured, language);
    }
    // This view borrows the task's pixels, so the task must outlive the call. The const_cast is
    // needed because IMG holds a non-const pointer.
    const lisomat::IMG gray{
        const_cast<unsigned char*>(task.Pixels.data()), task.Width, task.Stride, task.Height, 1, 1};
    if (task.Call == ModuleCall::Decode)
        return DirectDecode(modules, index, gray, language);
    return DirectRecognize(modules, index, gray, language, task.Call == ModuleCall::RecognizeEx);
}

} // namespace

// Copies whole lines, padding included, so the task no longer depends on the picture. A null
// picture or one without lines leaves Pixels empty, and DeserializeModuleTask refuses such a task.
ModuleTask ImageTask(ModuleCall call, const std::string& module, const std::string& lang,
                     const lisomat::IMG& picture) {
    ModuleTask task;
    task.Call = call;
    task.Module = module;
    task.Lang = lang;
    task.Width = picture.Width;
    task.Height = picture.Height;
    task.Stride = picture.LineBytes;
    if (picture.Data != nullptr && picture.Height > 0 && picture.LineBytes > 0)
        task.Pixels.assign(picture.Data,
                           picture.Data + static_cast<std::size_t>(picture.LineBytes) *
                                              static_cast<std::size_t>(picture.Height));
    return task;
}

// The gray levels are stored one byte per pixel without line padding, which is why Stride equals
// Width. Effort, MaxSymbols and Symbologies keep their defaults unless the caller sets them
// afterwards.
ModuleTask AllSymbolsTask(const std::string& module, const std::string& lang,
                          const Picture24& picture) {
    ModuleTask task;
    task.Call = ModuleCall::RecognizeAll;
    task.Module = module;
    task.Lang = lang;
    task.Width = task.Stride = picture.Width;
    task.Height = picture.Height;
    task.Pixels = GrayTopDown(picture);
    return task;
}

// The order of the writes is the format. DeserializeModuleTask reads the same fields in the same
// order, so a field added or moved here must be added or moved there too.
std::string SerializeModuleTask(const ModuleTask& task) {
    ByteWriter out;
    out.Put(task.Call);
    out.PutString(task.Module);
    out.PutString(task.Lang);
    for (const int value :
         {task.Width, task.Height, task.Stride, task.Effort, task.MaxSymbols, task.Symbologies})
        out.Put(value);
    out.PutBytes(task.Pixels.data(), task.Pixels.size());
    return out.Take();
}

std::optional<ModuleTask> DeserializeModuleTask(std::string_view bytes) {
    ByteReader in(bytes);
    ModuleTask task;
    in.Get(task.Call);
    in.GetBytes(task.Module);
    in.GetBytes(task.Lang);
    for (int* value : {&task.Width, &task.Height, &task.Stride, &task.Effort, &task.MaxSymbols,
                       &task.Symbologies})
        in.Get(*value);
    in.GetBytes(task.Pixels);
    // The pixel count must match the sizes exactly: width 100, height 50 and stride 104 need 5200
    // bytes, and 5199 are refused. Bytes left over after the last field are refused as well.
    if (!in.AtEnd() || task.Width <= 0 || task.Height <= 0 || task.Stride < task.Width ||
        task.Pixels.size() != static_cast<std::size_t>(task.Stride) * task.Height)
        return std::nullopt;
    return task;
}

std::string SerializeSymbolsReport(const AllSymbolsReport& report) {
    ByteWriter out;
    out.Put(report.Result);
    // The flag keeps a missing message apart from an empty one, since both are written as an empty
    // string.
    out.Put(static_cast<int32_t>(report.ModuleMessage ? 1 : 0));
    out.PutString(report.ModuleMessage.value_or(std::string()));
    out.Put(static_cast<std::uint64_t>(report.Symbols.size()));
    for (const FoundSymbol& symbol : report.Symbols) {
        out.Put(symbol.Symbology);
        out.PutString(symbol.Text);
        out.Put(symbol.Corners);
        out.Put(symbol.Info);
    }
    return out.Take();
}

std::optional<AllSymbolsReport> DeserializeSymbolsReport(std::string_view bytes) {
    ByteReader in(bytes);
    AllSymbolsReport report;
    int32_t hasMessage = 0;
    std::string message;
    std::uint64_t count = 0;
    in.Get(report.Result);
    in.Get(hasMessage);
    in.GetBytes(message);
    // The count is checked before the loop trusts it, so a damaged one cannot make the report grow
    // without limit; 1024 is still accepted, 1025 is not.
    if (!in.Get(count) || count > kLargestSymbolCount)
        return std::nullopt;
    if (hasMessage != 0)
        report.ModuleMessage = std::move(message);
    for (std::uint64_t i = 0; i < count; ++i) {
        FoundSymbol symbol;
        in.Get(symbol.Symbology);
        in.GetBytes(symbol.Text);
        in.Get(symbol.Corners);
        in.Get(symbol.Info);
        report.Symbols.push_back(std::move(symbol));
    }
    if (!in.AtEnd())
        return std::nullopt;
    return report;
}

// Finds the module, runs the call the task names and reports failures as a result. A module that
// is unknown or does not load gives a default report, and an exception thrown during the call
// becomes kEscapedError instead of reaching the caller.
AllSymbolsReport RunModuleTask(ModuleTable& modules, const ModuleTask& task) {
    const int index = ModuleIndex(modules, task.Module);
    if (index < 0)
        return {};
    try {
        // RecognizeAll already answers with a list of symbols; the other calls give one answer,
        // which ReportOfCall wraps.
        if (task.Call != ModuleCall::RecognizeAll)
            return ReportOfCall(RunImageCall(modules, index, task));
        const GRAY_PICTURE view{task.Pixels.data(), task.Width, task.Height, task.Stride};
        return RecognizeAllSymbols(modules, index, view, task.Lang, task.Effort, task.MaxSymbols,
                                   task.Symbologies);
    } catch (...) {
        AllSymbolsReport escaped;
        escaped.Result = contract::kEscapedError;
        return escaped;
    }
}

} // namespace tavlin
