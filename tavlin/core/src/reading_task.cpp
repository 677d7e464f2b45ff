// SPDX-License-Identifier: Apache-2.0
#include "tavlin/reading_task.h"

#include <array>
#include <map>
#include <type_traits>

#include "tavlin/byte_wire.h"

namespace tavlin {
namespace {

// Starts every reading request; no module task starts with it (their first byte is a small
// call number), so the worker tells the two apart.
constexpr char kReadingRequestTag = 'P';

// Limits no honest process reaches; a garbled message past them is refused.
constexpr std::uint64_t kMostSymbols = 1u << 16;
constexpr std::uint64_t kMostModules = 1u << 10;

// The setup's fields that are plain data go as their bytes: both ends are the same program.
struct PlainSetup {
    // SerializeReadingRequest fills this by position, so a field added or moved here must be added
    // or moved there too.
    ReadKind Kind;
    PrepareOptions Options;
    SizeLimits Limits;
    bool TryHarder;
    bool Fast;
    int Symbologies;
    int MaxSymbols;
};
// Breaks the build if a field such as a string is added, whose raw bytes would carry pointers that
// mean nothing in another process.
static_assert(std::is_trivially_copyable_v<PlainSetup>);

// Corners and info are written even when absent, as zeros behind a flag of 0. The sequence of
// fields is therefore the same for a symbol with or without them, and GetSymbol must read it in
// exactly this order.
void PutSymbol(ByteWriter& out, const SymbolOutcome& symbol) {
    out.PutString(symbol.Text);
    out.PutString(symbol.Module);
    out.Put<std::int32_t>(symbol.Corners ? 1 : 0);
    out.Put(symbol.Corners.value_or(std::array<int, 8>{}));
    static_assert(std::is_trivially_copyable_v<SYMBOL_INFO>);
    out.Put<std::int32_t>(symbol.Info ? 1 : 0);
    out.Put<SYMBOL_INFO>(symbol.Info.value_or(SYMBOL_INFO{}));
}

bool GetSymbol(ByteReader& in, SymbolOutcome& symbol) {
    std::int32_t hasCorners = 0, hasInfo = 0;
    std::array<int, 8> corners{};
    SYMBOL_INFO info{};
    const bool ok = in.GetBytes(symbol.Text) && in.GetBytes(symbol.Module) && in.Get(hasCorners) &&
                    in.Get(corners) && in.Get(hasInfo) && in.Get(info);
    // The flag decides, not the value: corners that are all zero but flagged remain present, while
    // unflagged ones leave the optional empty.
    if (ok && hasCorners)
        symbol.Corners = corners;
    if (ok && hasInfo)
        symbol.Info = info;
    return ok;
}

// A request as the worker sees it. The language texts travel only as the path of their file;
// ServeReadingRequest loads them into the setup afterwards.
struct ReadingRequest {
    ReadingInput Input;
    ReadingSetup Setup;
    std::string TextsFile;
};

// Gives nullopt both for bytes that carry another tag and for a request that is cut short, has too
// many modules or has bytes left over. The fields are read in the order SerializeReadingRequest
// writes them.
std::optional<ReadingRequest> DeserializeReadingRequest(std::string_view bytes,
                                                        const ModuleTable& modules) {
    if (bytes.empty() || bytes.front() != kReadingRequestTag)
        return std::nullopt;
    ByteReader in(bytes.substr(1));
    ReadingRequest request;
    PlainSetup plain{};
    std::int32_t hasPixels = 0;
    std::uint64_t moduleCount = 0;
    bool ok =
        in.GetBytes(request.Input.Path) && in.GetBytes(request.Input.Shown) && in.Get(hasPixels);
    if (ok && hasPixels) {
        GrayPixels& pixels = request.Input.Pixels.emplace();
        ok = in.Get(pixels.Width) && in.Get(pixels.Height) && in.GetBytes(pixels.Gray);
    }
    // The && chain stops at the first failed read, and the module count is bounded before the loop
    // below uses it.
    ok = ok && in.Get(plain) && in.GetBytes(request.Setup.Lang) && in.Get(moduleCount) &&
         moduleCount <= kMostModules;
    for (std::uint64_t i = 0; ok && i < moduleCount; ++i) {
        std::string name;
        // Modules come by name and are turned into indices of this process's own table, since the
        // same index may mean another module in the sender's table. The order of the request is
        // kept, and it matters: the pipeline tries modules in that order.
        ok = in.GetBytes(name);
        // A module the worker's folder lacks is skipped, as an unloadable one is.
        for (int entry = 0; ok && entry < modules.ModuleCount; ++entry)
            if (modules.ModuleNames[entry] == name)
                request.Setup.Modules.push_back(entry);
    }
    // Leftover bytes mean that the two ends disagree about the format, so they are refused as
    // well.
    ok = ok && in.GetBytes(request.TextsFile) && in.AtEnd();
    if (!ok)
        return std::nullopt;
    request.Setup.Kind = plain.Kind;
    request.Setup.Options = plain.Options;
    request.Setup.Limits = plain.Limits;
    request.Setup.TryHarder = plain.TryHarder;
    request.Setup.Fast = plain.Fast;
    request.Setup.Symbologies = plain.Symbologies;
    request.Setup.MaxSymbols = plain.MaxSymbols;
    return request;
}

// The language files a worker has read, by path: a worker serves many requests of one front
// end, all with the same texts.
const KeyTable& TextsOf(const std::string& path) {
    // Lives as long as the process. References into a std::map stay valid when entries are added,
    // so returning one is fine. A file is read only when its path is first seen; later changes to
    // it go unnoticed. An empty path gives a table into which nothing was read.
    static std::map<std::string, KeyTable> read;
    const auto [entry, added] = read.try_emplace(path);
    if (added && !path.empty())
        entry->second.ReadKeyFile(path);
    return entry->second;
}

} // namespace

// Writes what DeserializeReadingRequest reads, field by field; a change to one needs the same
// change in the other. The setup's texts and its SerialCalls pointer are not sent.
std::string SerializeReadingRequest(const ReadingInput& input, const ReadingSetup& setup,
                                    const ModuleTable& modules, const std::string& textsFile) {
    ByteWriter out;
    // One byte, which the reader compares and then cuts off before it parses the rest.
    out.Put(kReadingRequestTag);
    out.PutString(input.Path);
    out.PutString(input.Shown);
    out.Put<std::int32_t>(input.Pixels ? 1 : 0);
    if (input.Pixels) {
        out.Put(input.Pixels->Width);
        out.Put(input.Pixels->Height);
        out.PutBytes(input.Pixels->Gray.data(), input.Pixels->Gray.size());
    }
    out.Put(PlainSetup{setup.Kind, setup.Options, setup.Limits, setup.TryHarder, setup.Fast,
                       setup.Symbologies, setup.MaxSymbols});
    out.PutString(setup.Lang);
    out.Put<std::uint64_t>(setup.Modules.size());
    for (const int module : setup.Modules)
        out.PutString(modules.ModuleNames[module]);
    out.PutString(textsFile);
    return out.Take();
}

// False means that the bytes were not a valid reading request, and nothing has been sent. True
// means that the request was served, even if no symbol was read: such failures travel inside the
// outcomes.
bool ServeReadingRequest(ModuleTable& modules, std::string_view bytes, const FrameSender& send) {
    std::optional<ReadingRequest> request = DeserializeReadingRequest(bytes, modules);
    if (!request)
        return false;
    ReadingSetup& setup = request->Setup;
    // Replaces the default messages before the pipeline is built from the setup.
    UseLanguageTexts(setup, TextsOf(request->TextsFile));
    ReadingPipeline pipeline(modules, setup);
    // The pipeline reports a module just before calling it, so the last name noted is that of the
    // module running if the worker dies or is stopped.
    pipeline.WatchModuleCalls(
        [&](int module) { send.Note(ModuleStem(modules.ModuleNames[module])); });
    ReadingInput& input = request->Input;
    if (input.Pixels) {
        GrayPixels& pixels = *input.Pixels;
        ReadingOutcome outcome =
            pipeline.ReadPixels(std::move(pixels.Gray), pixels.Width, pixels.Height);
        // ReadPixels knows no file name, so the shown name is filled in here; the path branch
        // hands it to Read instead.
        outcome.File = input.Shown;
        send(SerializeOutcome(outcome));
    } else {
        // One frame per page, sent as soon as the page is done, so a crash on page 3 does not take
        // pages 1 and 2 with it.
        pipeline.Read(input.Path, input.Shown,
                      [&](const ReadingOutcome& outcome) { send(SerializeOutcome(outcome)); });
    }
    return true;
}

// DeserializeOutcome reads these fields in the same order. Integers and enums go as fixed 32-bit
// values, not in the width of their C++ types.
std::string SerializeOutcome(const ReadingOutcome& outcome) {
    ByteWriter out;
    out.PutString(outcome.File);
    out.Put<std::int32_t>(outcome.Page);
    out.Put<std::int32_t>(static_cast<std::int32_t>(outcome.Status));
    out.Put<std::int32_t>(outcome.Result);
    out.PutString(outcome.Module);
    // The first symbol's fields stand at the top: they go as a symbol of their own.
    PutSymbol(out, SymbolOutcome{outcome.Text, {}, outcome.Corners, outcome.Info});
    out.Put<std::uint64_t>(outcome.Symbols.size());
    for (const SymbolOutcome& symbol : outcome.Symbols)
        PutSymbol(out, symbol);
    out.PutString(outcome.Message);
    out.PutString(outcome.Error);
    out.Put<double>(outcome.Milliseconds);
    return out.Take();
}

std::optional<ReadingOutcome> DeserializeOutcome(std::string_view bytes) {
    ByteReader in(bytes);
    ReadingOutcome outcome;
    std::int32_t page = 0, status = 0, result = 0;
    SymbolOutcome first;
    std::uint64_t symbolCount = 0;
    // The symbol count is bounded before the loop, which also stops at the first symbol that fails
    // to parse, so a garbled count cannot make the vector grow without end.
    bool ok = in.GetBytes(outcome.File) && in.Get(page) && in.Get(status) && in.Get(result) &&
              in.GetBytes(outcome.Module) && GetSymbol(in, first) && in.Get(symbolCount) &&
              symbolCount <= kMostSymbols;
    for (std::uint64_t i = 0; ok && i < symbolCount; ++i)
        ok = GetSymbol(in, outcome.Symbols.emplace_back());
    ok = ok && in.GetBytes(outcome.Message) && in.GetBytes(outcome.Error) &&
         in.Get(outcome.Milliseconds) && in.AtEnd();
    // The status is checked as a number before the cast. Values above Unreadable are refused, so
    // an enumerator placed after it would need this bound moved.
    if (!ok || status < 0 || status > static_cast<std::int32_t>(ReadingStatus::Unreadable))
        return std::nullopt;
    outcome.Page = page;
    outcome.Status = static_cast<ReadingStatus>(status);
    outcome.Result = result;
    // Only text, corners and info come back from the leading symbol; its module name was sent
    // empty, as outcome.Module holds the name.
    outcome.Text = std::move(first.Text);
    outcome.Corners = first.Corners;
    outcome.Info = first.Info;
    return outcome;
}

// Builds the outcome for the page that was under way when the worker stopped. After 2 finished
// pages it is page 3. With none finished it is 0, the number the pipeline also gives a document of
// one page, as nothing shows yet that there are more.
ReadingOutcome LostPage(const std::string& shown, std::size_t pagesDone, TaskEnd end,
                        double milliseconds, const ReadingSetup& setup, const ModuleTable& modules,
                        std::string module) {
    ReadingOutcome outcome;
    outcome.File = shown;
    outcome.Milliseconds = milliseconds;
    outcome.Page = pagesDone > 0 ? static_cast<int>(pagesDone) + 1 : 0;
    switch (end) {
    case TaskEnd::TimedOut:
        outcome.Result = kTimedOutResult;
        outcome.Message = setup.TimedOutText;
        break;
    case TaskEnd::Cancelled:
        outcome.Result = kCancelledResult;
        outcome.Message = setup.CancelledText;
        break;
    // Any other end is reported as a fault of the module, with the same code as a protected call
    // that escaped.
    default:
        outcome.Result = contract::kEscapedError;
        outcome.Message = setup.FaultText;
    }
    // With one module chosen it is known which one was running.
    if (module.empty() && setup.Modules.size() == 1)
        module = ModuleStem(modules.ModuleNames[setup.Modules.front()]);
    outcome.Module = std::move(module);
    return outcome;
}

void ReadOnWorkers(const ModuleWorker& worker, std::span<const ReadingInput> inputs,
                   const ReadingSetup& setup, const ModuleTable& modules,
                   const std::string& textsFile, const RunnerOptions& options,
                   const InputPageSink& sink, const CancelSignal* cancel) {
    std::vector<std::string> requests;
    requests.reserve(inputs.size());
    // Requests keep the order of the inputs, so the index in a report also finds the input and its
    // shown name.
    for (const ReadingInput& input : inputs)
        requests.push_back(SerializeReadingRequest(input, setup, modules, textsFile));
    const ReportSink collect = [&](std::size_t index, TaskReport report) {
        std::size_t pages = 0;
        for (const std::string& frame : report.Frames) {
            const std::optional<ReadingOutcome> page = DeserializeOutcome(frame);
            // Stops at the first unreadable frame. If the second of 3 frames is bad, page 1 is
            // delivered, pages stays 1, a Finished end becomes Crashed and LostPage reports page
            // 2. The third frame is dropped.
            if (!page)
                break;
            sink(index, *page);
            ++pages;
        }
        // Every reading gives at least one page; a worker that gave none, or a frame that is
        // no outcome, is no healthy one and is reported like a lost one.
        if (pages < report.Frames.size() || pages == 0)
            report.End = report.End == TaskEnd::Finished ? TaskEnd::Crashed : report.End;
        // Pages already delivered stand; the lost page is added after them, with the worker's last
        // note as its module name.
        if (report.End != TaskEnd::Finished)
            sink(index, LostPage(inputs[index].Shown, pages, report.End, report.LastPieceMs, setup,
                                 modules, std::move(report.Note)));
    };
    RunTasks(requests, options, SpawnedWorkers(worker.Program, {worker.WorkDir}), collect, cancel);
}

} // namespace tavlin
