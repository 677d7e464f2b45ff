// SPDX-License-Identifier: Apache-2.0
// Reading: the caller's pixels or file through the core's reading pipeline, its outcome as
// Barcode records.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>

#include "runtime.h"
#include "tavlin/reading_output.h"
#include "tavlin/reading_pipeline.h"
#include "tavlin/reading_task.h"
#include "tavlin/recognize_all.h"
#include "tavlin_api/tavlin.h"

namespace tavlin::api {
namespace {

using detail::Runtime;

// Larger pictures than this are refused rather than risking the memory of the caller's
// process (a 16384 x 16384 scan of an A4 page at 1400 dpi is 2^28 pixels).
constexpr long long kMaxPixels = 1LL << 28;

// A refusal carries only its code and message; Barcodes stays empty, so a caller may walk the list
// without looking at Code first.
ReadResult Failure(int code, std::string message) {
    ReadResult result;
    result.Code = code;
    result.Message = std::move(message);
    return result;
}

// Zero stands for a value outside the enumeration, as a caller's cast can make. CheckView turns it
// into a refusal, so GrayOf can count on 1, 3 or 4.
int BytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::Gray8:
        return 1;
    case PixelFormat::Rgb24:
    case PixelFormat::Bgr24:
        return 3;
    case PixelFormat::Rgba32:
    case PixelFormat::Bgra32:
        return 4;
    }
    return 0;
}

// Empty when the view can be read, else why not.
std::string CheckView(const ImageView& image) {
    const int bytes = BytesPerPixel(image.Format);
    if (bytes == 0)
        return "unknown pixel format";
    if (image.Data == nullptr)
        return "no pixels";
    if (image.Width <= 0 || image.Height <= 0)
        return "the picture is empty";
    // The product is taken in 64 bits: 2^20 by 2^20 is 2^40, past what an int holds. As the height
    // is at least 1, passing this test also bounds the width to 2^28, so Width * bytes reaches at
    // most 2^30 and fits an int.
    if (static_cast<long long>(image.Width) * image.Height > kMaxPixels)
        return "the picture is too large";
    // Zero means rows packed without padding. Another stride must hold a whole row: 100 Rgb24
    // pixels need 300 bytes, so 299 is refused, and so is a negative stride.
    if (image.Stride != 0 && image.Stride < image.Width * bytes)
        return "the row stride is shorter than a row";
    return {};
}

// One gray byte per pixel, top row first, by the core's weights.
std::vector<uint8_t> GrayOf(const ImageView& image) {
    // Relies on CheckView having passed the view; the divisions into rows and pixels below test
    // nothing again.
    const int bytes = BytesPerPixel(image.Format);
    // As a size_t the stride makes y * stride a size_t too, where an int could overflow on a tall
    // picture with wide padding.
    const std::size_t stride = image.Stride != 0 ? image.Stride : image.Width * bytes;
    const bool redFirst = image.Format == PixelFormat::Rgb24 || image.Format == PixelFormat::Rgba32;
    std::vector<uint8_t> gray(static_cast<std::size_t>(image.Width) * image.Height);
    for (int y = 0; y < image.Height; ++y) {
        const uint8_t* row = image.Data + y * stride;
        uint8_t* out = gray.data() + static_cast<std::size_t>(y) * image.Width;
        if (bytes == 1) {
            std::copy(row, row + image.Width, out);
            continue;
        }
        // The pointer is set afresh from the stride for each y, so padding after the last pixel of
        // a row is not taken for pixels.
        for (int x = 0; x < image.Width; ++x, row += bytes) {
            // Green is the middle byte in all four colour layouts and only red and blue trade
            // places: bytes 10, 20, 30 are red 10 and blue 30 in Rgb24, but red 30 and blue 10 in
            // Bgr24.
            const uint8_t red = redFirst ? row[0] : row[2];
            const uint8_t blue = redFirst ? row[2] : row[0];
            out[x] = GrayLevel(blue, row[1], red); // alpha ignored, as a scanner sees the print
        }
    }
    return gray;
}

// The symbology's name from its identifier (ISO/IEC 15424: "]z" Aztec, else Data Matrix).
BarcodeFormat FormatOf(std::string_view symbology) {
    return symbology.rfind("]z", 0) == 0 ? BarcodeFormat::Aztec : BarcodeFormat::DataMatrix;
}

Barcode BarcodeOf(const SymbolOutcome& symbol, int page) {
    // Points into symbol, so it is good only while symbol lives; null when the symbol came without
    // its facts.
    const SYMBOL_INFO* info = symbol.Info ? &*symbol.Info : nullptr;
    Barcode barcode;
    barcode.Text = DisplayText(symbol.Text, info);
    barcode.Bytes = symbol.Text;
    barcode.Page = page;
    // The corners come flat as x, y pairs: corner 2 is elements 4 and 5.
    if (symbol.Corners)
        for (std::size_t i = 0; i < barcode.Corners.size(); ++i)
            barcode.Corners[i] = {(*symbol.Corners)[2 * i], (*symbol.Corners)[2 * i + 1]};
    barcode.Module = symbol.Module;
    // Without facts the format, identifier, marks and sequence fields keep the values of a new
    // Barcode.
    if (info == nullptr)
        return barcode;
    // The identifier sits in a fixed array and may fill it with no closing zero. strnlen stops at
    // the array's end, where strlen would run on.
    barcode.Symbology.assign(info->Symbology, strnlen(info->Symbology, sizeof info->Symbology));
    barcode.Format = FormatOf(barcode.Symbology);
    barcode.Gs1 = info->Gs1 != 0;
    barcode.ReaderProgramming = info->ReaderProgramming != 0;
    // The count is clamped before it serves as a pointer offset: -1 copies no marks, and a count
    // past kMaxEciMarks copies just kMaxEciMarks.
    barcode.Eci.assign(info->Eci,
                       info->Eci + std::clamp(info->EciCount, 0, contract::kMaxEciMarks));
    barcode.SequencePosition = info->SequencePosition;
    barcode.SequenceCount = info->SequenceCount;
    barcode.FileId = info->FileId;
    return barcode;
}

// Every symbol of every page read; when none was, the failure of the first page lost with its
// worker, else of the first page not read. The codes are the pipeline's: a module's own, -1
// nothing read, -10 the module failed, -11 it overran the time limit.
ReadResult ResultOf(const std::vector<ReadingOutcome>& pages, const std::string& path) {
    ReadResult result;
    const ReadingOutcome* failure = nullptr;
    const auto lost = [](const ReadingOutcome& page) {
        return page.Result == kCrashed || page.Result == kTimedOut;
    };
    for (const ReadingOutcome& page : pages) {
        // The first unread page is held until a lost one replaces it, and the first lost page then
        // stays. With page 1 unreadable, page 2 crashed and page 3 timed out, page 2 is reported.
        if (page.Status != ReadingStatus::Read &&
            (failure == nullptr || (lost(page) && !lost(*failure))))
            failure = &page;
        for (const SymbolOutcome& symbol : page.Symbols)
            result.Barcodes.push_back(BarcodeOf(symbol, page.Page));
    }
    // One symbol on one page makes the whole result kOk, and the failures of other pages are
    // dropped.
    if (!result.Barcodes.empty()) {
        result.Code = kOk;
        return result;
    }
    // Reached when the pages were read but held no symbol, and also when there were no pages at
    // all.
    if (failure == nullptr)
        return Failure(kNotFound, "no symbol found");
    if (failure->Status == ReadingStatus::Unreadable)
        return Failure(kUnreadableFile,
                       "cannot load the picture file " + path + ": " + failure->Error);
    return Failure(failure->Result, failure->Message);
}

// The pipeline's setup for the caller's options, or the refusal of options that cannot be.
std::variant<ReadingSetup, ReadResult> SetupFor(const Runtime& runtime,
                                                const ReadOptions& options) {
    // The module is settled before the options are checked, so a call wrong in both ways reports
    // kNoModule.
    const int module = detail::FindModule(runtime, options.Module);
    if (module < 0)
        return Failure(kNoModule, options.Module.empty()
                                      ? "no module is active in " + runtime.WorkDir
                                      : "no module " + options.Module + " in " + runtime.WorkDir);
    if (options.Formats < 0 || options.Formats > 3 || options.MaxSymbols < 0)
        return Failure(kBadArgument, "formats or max_symbols out of range");
    const Settings& config = runtime.Config;
    ReadingSetup setup;
    setup.Options.Zoom = config.Zoom;
    setup.Options.Adapt = config.Adapt;
    setup.Options.Block = config.Block;
    setup.Limits = {config.MaxCodeX, config.MaxCodeY};
    setup.Lang = options.Language;
    setup.Modules = {module};
    setup.TryHarder = options.TryHarder;
    setup.Fast = options.Fast;
    setup.Symbologies = options.Formats;
    setup.MaxSymbols = options.MaxSymbols;
    // The pipeline gets a pointer to the runtime's one mutex, which stays valid because the
    // runtime is never destroyed. Sharing it makes separate pipelines, and WriteMatrix, take turns
    // with each other.
    setup.SerialCalls = &runtime.SerialCalls;
    UseLanguageTexts(setup, detail::LanguageTexts(runtime, options.Language));
    return setup;
}

ReadResult ReadPixelsInProcess(const ImageView& image, const ReadOptions& options) {
    const Runtime& runtime = detail::TheRuntime();
    std::variant<ReadingSetup, ReadResult> setup = SetupFor(runtime, options);
    // Setup comes before GrayOf, so a refused call does not pay for the gray copy.
    if (ReadResult* refusal = std::get_if<ReadResult>(&setup))
        return std::move(*refusal);
    ReadingPipeline pipeline(runtime.Modules, std::get<ReadingSetup>(setup));
    return ResultOf({pipeline.ReadPixels(GrayOf(image), image.Width, image.Height)}, {});
}

ReadResult ReadFileInProcess(const std::string& path, const ReadOptions& options) {
    const Runtime& runtime = detail::TheRuntime();
    std::variant<ReadingSetup, ReadResult> setup = SetupFor(runtime, options);
    if (ReadResult* refusal = std::get_if<ReadResult>(&setup))
        return std::move(*refusal);
    ReadingPipeline pipeline(runtime.Modules, std::get<ReadingSetup>(setup));
    std::vector<ReadingOutcome> pages;
    // Outcomes arrive through the callback and are copied, as ResultOf needs them all together to
    // choose between symbols and failures.
    pipeline.Read(path, path, [&](const ReadingOutcome& page) { pages.push_back(page); });
    return ResultOf(pages, path);
}

// Every failure a call can meet is reported, never thrown at the caller.
template <class Work> ReadResult Guarded(const Work& work) {
    // bad_alloc derives from std::exception, so its handler has to stand first or it would never
    // be chosen.
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return Failure(kBadArgument, "not enough memory for the picture");
    } catch (const std::exception& e) {
        return Failure(kNotFound, std::string("internal error: ") + e.what());
    }
}

// The inputs read on jobs worker processes, each limited to options.TimeoutMs (a page, and
// the whole file alike); a module that crashes or hangs costs only its input.
std::vector<ReadResult> Supervised(std::span<const ReadingInput> inputs, const ReadOptions& options,
                                   int jobs) {
    const Runtime& runtime = detail::TheRuntime();
    std::variant<ReadingSetup, ReadResult> setup = SetupFor(runtime, options);
    // A refusal concerns the options and not one input, so it is repeated: three inputs give three
    // equal results, and the caller can still match results to inputs by index.
    if (const ReadResult* refusal = std::get_if<ReadResult>(&setup))
        return std::vector<ReadResult>(inputs.size(), *refusal);
    const int limit = std::max(0, options.TimeoutMs);
    // One list for each input, picked by the index the callback gets. Results therefore keep the
    // order of the inputs whichever worker finishes first.
    std::vector<std::vector<ReadingOutcome>> pages(inputs.size());
    ReadOnWorkers(
        {ModuleWorkerProgram(runtime.WorkDir), runtime.WorkDir}, inputs,
        std::get<ReadingSetup>(setup), runtime.Modules,
        detail::LanguageFile(runtime, options.Language), {std::max(1, jobs), limit, limit},
        [&](std::size_t input, const ReadingOutcome& page) { pages[input].push_back(page); });
    std::vector<ReadResult> results;
    results.reserve(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i)
        results.push_back(ResultOf(pages[i], inputs[i].Path));
    return results;
}

} // namespace

ReadResult ReadBarcodes(const ImageView& image, const ReadOptions& options) {
    // Must come before GrayOf, which reads through Data and sizes its buffer from Width and
    // Height.
    if (const std::string problem = CheckView(image); !problem.empty())
        return Failure(kBadArgument, problem);
    if (options.Isolation == IsolationMode::Supervised)
        return Guarded([&] {
            // The gray copy is made inside Guarded because it may take up to 2^28 bytes, and
            // running out of memory has to come back as a code.
            const ReadingInput input{{}, {}, GrayPixels{GrayOf(image), image.Width, image.Height}};
            return Supervised({&input, 1}, options, 1).front();
        });
    return Guarded([&] { return ReadPixelsInProcess(image, options); });
}

ReadResult ReadBarcodes(const std::string& path, const ReadOptions& options) {
    if (path.empty())
        return Failure(kUnreadableFile, "no file name");
    if (options.Isolation == IsolationMode::Supervised)
        return Guarded([&] {
            const ReadingInput input{path, path, std::nullopt};
            return Supervised({&input, 1}, options, 1).front();
        });
    return Guarded([&] { return ReadFileInProcess(path, options); });
}

// Reads on worker processes whatever options.Isolation says. The result has one entry for each
// path, in the order of paths.
std::vector<ReadResult> ReadFiles(const std::vector<std::string>& paths, const ReadOptions& options,
                                  int jobs) {
    // sysconf gives -1 when the number of processors is unknown; the maximum with 1 then leaves
    // one worker.
    if (jobs <= 0)
        jobs = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    std::vector<ReadingInput> inputs;
    inputs.reserve(paths.size());
    for (const std::string& path : paths)
        inputs.push_back({path, path, std::nullopt});
    return Supervised(inputs, options, jobs);
}

} // namespace tavlin::api
