// SPDX-License-Identifier: Apache-2.0
// Reading: the caller's pixels or file to the gray picture a module reads, the module's answer
// to Barcode records.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "result_wire.h"
#include "runtime.h"
#include "tavlin/direct_call.h"
#include "tavlin/picture_load_failure.h"
#include "tavlin/prepare_image.h"
#include "tavlin/reading_output.h"
#include "tavlin/recognize_all.h"
#include "tavlin/supervisor.h"
#include "tavlin/text_encoding.h"
#include "tavlin_api/tavlin.h"

namespace tavlin::api {
namespace {

using detail::Runtime;

// Larger pictures than this are refused rather than risking the memory of the caller's
// process (a 16384 x 16384 scan of an A4 page at 1400 dpi is 2^28 pixels).
constexpr long long kMaxPixels = 1LL << 28;

ReadResult Failure(int code, std::string message) {
    ReadResult result;
    result.Code = code;
    result.Message = std::move(message);
    return result;
}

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
    if (static_cast<long long>(image.Width) * image.Height > kMaxPixels)
        return "the picture is too large";
    if (image.Stride != 0 && image.Stride < image.Width * bytes)
        return "the row stride is shorter than a row";
    return {};
}

// One gray byte per pixel, top row first, by the core's weights.
std::vector<uint8_t> GrayOf(const ImageView& image) {
    const int bytes = BytesPerPixel(image.Format);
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
        for (int x = 0; x < image.Width; ++x, row += bytes) {
            const uint8_t red = redFirst ? row[0] : row[2];
            const uint8_t blue = redFirst ? row[2] : row[0];
            out[x] = GrayLevel(blue, row[1], red); // alpha ignored, as a scanner sees the print
        }
    }
    return gray;
}

// The gray picture as the core's 24-bit picture, for modules without RecognizeAll.
Picture24 PictureOfGray(const std::vector<uint8_t>& gray, int width, int height) {
    Picture24 picture = Picture24::Blank(width, height);
    for (int y = 0; y < height; ++y) {
        unsigned char* out = picture.Pixel(0, height - 1 - y); // held bottom row first
        for (int x = 0; x < width; ++x, out += 3)
            out[0] = out[1] = out[2] = gray[static_cast<std::size_t>(y) * width + x];
    }
    return picture;
}

BarcodeFormat FormatOf(int symbology) {
    return symbology == contract::kSymbologyAztec ? BarcodeFormat::Aztec
                                                  : BarcodeFormat::DataMatrix;
}

Barcode MakeBarcode(std::string bytes, int symbology, const std::array<int, 8>& corners,
                    const SYMBOL_INFO* info, const std::string& module) {
    Barcode barcode;
    barcode.Text = DisplayText(bytes, info);
    barcode.Bytes = std::move(bytes);
    barcode.Format = FormatOf(symbology);
    for (std::size_t i = 0; i < barcode.Corners.size(); ++i)
        barcode.Corners[i] = {corners[2 * i], corners[2 * i + 1]};
    barcode.Module = module;
    if (info == nullptr)
        return barcode;
    barcode.Symbology.assign(info->Symbology, strnlen(info->Symbology, sizeof info->Symbology));
    if (!barcode.Symbology.empty() && barcode.Symbology[1] == 'z')
        barcode.Format = BarcodeFormat::Aztec;
    barcode.Gs1 = info->Gs1 != 0;
    barcode.ReaderProgramming = info->ReaderProgramming != 0;
    barcode.Eci.assign(info->Eci,
                       info->Eci + std::clamp(info->EciCount, 0, contract::kMaxEciMarks));
    barcode.SequencePosition = info->SequencePosition;
    barcode.SequenceCount = info->SequenceCount;
    barcode.FileId = info->FileId;
    return barcode;
}

std::string MessageOf(bool hasMessage, const std::string& bytes) {
    // The library asks for English messages, whose bytes are ISO/IEC 8859-1.
    return hasMessage && !bytes.empty() ? Latin1ToUtf8(bytes) : std::string("no symbol found");
}

ReadResult ThroughRecognizeAll(const Runtime& runtime, int module, const std::vector<uint8_t>& gray,
                               int width, int height, const ReadOptions& options) {
    const GRAY_PICTURE view{gray.data(), width, height, width};
    AllSymbolsReport report =
        RecognizeAllSymbols(runtime.Modules, module, view, "en", options.TryHarder,
                            options.MaxSymbols, options.Formats);
    const std::string stem = ModuleStem(runtime.Modules.ModuleNames[module]);
    if (report.Result != contract::kSuccess)
        return Failure(report.Result == contract::kSuccess ? kNotFound : report.Result,
                       MessageOf(report.ModuleMessage.has_value(),
                                 report.ModuleMessage.value_or(std::string())));
    ReadResult result;
    result.Code = kOk;
    for (FoundSymbol& found : report.Symbols)
        result.Barcodes.push_back(
            MakeBarcode(std::move(found.Text), found.Symbology, found.Corners, &found.Info, stem));
    return result;
}

// One symbol through Recognize(Ex) on the picture prepared by the settings, as the program's
// default reading does.
ReadResult ThroughRecognize(const Runtime& runtime, int module, const Picture24& picture,
                            const ReadOptions& options) {
    const Settings& config = runtime.Config;
    PrepareOptions prepare;
    prepare.Zoom = config.Zoom;
    prepare.Adapt = config.Adapt;
    prepare.Block = config.Block;
    const std::optional<LibraryImage> gray = PrepareGray(picture, prepare);
    if (!gray)
        return Failure(kNotFound, "the picture could not be prepared");
    ModuleCallResult call;
    {
        const std::lock_guard lock(runtime.SerialCalls);
        call = runtime.Modules.Lookup(module, contract::kOldFormat) != nullptr
                   ? DirectRecognizeOldFormat(runtime.Modules, module, picture,
                                              contract::kLanguageEnglish)
                   : DirectRecognize(runtime.Modules, module, gray->Get(),
                                     contract::kLanguageEnglish, true);
    }
    if (call.Result != contract::kSuccess)
        return Failure(call.Result, MessageOf(call.HasMessage, call.Message));
    const bool oldFormat = runtime.Modules.Lookup(module, contract::kOldFormat) != nullptr;
    const int scale = prepare.Zoom && !oldFormat ? 2 : 1;
    const std::array<int, 8> corners = CornersInFile(call.Corners, scale, picture.Height);
    const int symbology = call.Info && call.Info->Symbology[1] == 'z'
                              ? contract::kSymbologyAztec
                              : contract::kSymbologyDataMatrix;
    ReadResult result;
    result.Code = kOk;
    result.Barcodes.push_back(MakeBarcode(std::move(call.Text), symbology, corners,
                                          call.Info ? &*call.Info : nullptr,
                                          ModuleStem(runtime.Modules.ModuleNames[module])));
    return result;
}

// gray always; picture only when the caller had it already (a file), else made on demand.
ReadResult ReadGray(const std::vector<uint8_t>& gray, int width, int height,
                    const Picture24* picture, const ReadOptions& options) {
    const Runtime& runtime = detail::TheRuntime();
    const int module = detail::FindModule(runtime, options.Module);
    if (module < 0)
        return Failure(kNoModule, options.Module.empty()
                                      ? "no module is active in " + runtime.WorkDir
                                      : "no module " + options.Module + " in " + runtime.WorkDir);
    if (options.Formats < 0 || options.Formats > 3 || options.MaxSymbols < 0)
        return Failure(kBadArgument, "formats or max_symbols out of range");
    if (ReadsAllSymbols(runtime.Modules, module))
        return ThroughRecognizeAll(runtime, module, gray, width, height, options);
    if (picture != nullptr)
        return ThroughRecognize(runtime, module, *picture, options);
    return ThroughRecognize(runtime, module, PictureOfGray(gray, width, height), options);
}

// The gray levels of a picture file, top row first; empty when it does not load.
std::vector<uint8_t> GrayOfFile(const std::string& path, int& width, int& height) {
    const lisomat::IMG gray = lisomat::LoadGrayPicturePage(path.c_str(), 0, nullptr);
    std::vector<uint8_t> levels = GrayTopDown(gray);
    width = gray.Width;
    height = gray.Height;
    lisomat::DeleteImg(gray);
    return levels;
}

// The picture library's cause of the thread's last failed load, after the file's name.
ReadResult NotLoaded(const std::string& path) {
    return Failure(kUnreadableFile,
                   "cannot load the picture file " + path + ": " + LastPictureLoadCause());
}

ReadResult ReadFileInProcess(const std::string& path, const ReadOptions& options) {
    // A module reading every symbol takes gray levels only: the file decodes straight to them.
    const Runtime& runtime = detail::TheRuntime();
    if (const int module = detail::FindModule(runtime, options.Module);
        module >= 0 && ReadsAllSymbols(runtime.Modules, module)) {
        int width = 0, height = 0;
        const std::vector<uint8_t> gray = GrayOfFile(path, width, height);
        if (gray.empty())
            return NotLoaded(path);
        return ReadGray(gray, width, height, nullptr, options);
    }
    lisomat::HBITMAP bitmap = lisomat::LoadPictureFile(path.c_str());
    if (bitmap == nullptr)
        return NotLoaded(path);
    const std::unique_ptr<lisomat::BITMAP_PICTURE, void (*)(lisomat::HBITMAP)> owned(
        bitmap, lisomat::DeletePictureFile);
    const Picture24 picture = Picture24::FromBitmap(*owned);
    if (picture.Empty())
        return Failure(kUnreadableFile, "the picture file " + path + " holds no pixels");
    return ReadGray(GrayTopDown(picture), picture.Width, picture.Height, &picture, options);
}

// Every failure a call can meet is reported, never thrown at the caller.
template <class Work> ReadResult Guarded(const Work& work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return Failure(kBadArgument, "not enough memory for the picture");
    } catch (const std::exception& e) {
        return Failure(kNotFound, std::string("internal error: ") + e.what());
    }
}

ReadResult FromReport(TaskReport report) {
    if (report.End == TaskEnd::TimedOut)
        return Failure(kTimedOut, "the reading overran its time limit");
    std::optional<ReadResult> result;
    if (report.End == TaskEnd::Finished && report.Frames.size() == 1)
        result = detail::ParseResult(report.Frames.front());
    return result ? std::move(*result) : Failure(kCrashed, "the module failed unexpectedly");
}

// Supervise forks: one supervised run at a time, so that no other of our calls holds a lock
// across the fork.
std::mutex superviseLock;

std::vector<ReadResult> Supervised(std::size_t count, const ReadOptions& options, int jobs,
                                   const std::function<ReadResult(std::size_t)>& read) {
    detail::TheRuntime(); // loaded before the workers fork, so that they share it
    std::vector<ReadResult> results(count);
    SupervisorOptions supervision;
    supervision.Jobs = std::max(1, jobs);
    supervision.TimeoutMs = std::max(0, options.TimeoutMs);
    const std::lock_guard lock(superviseLock);
    Supervise(
        count, supervision,
        [&](std::size_t index, const FrameSender& send) {
            send(detail::SerialiseResult(Guarded([&] { return read(index); })));
        },
        [&](std::size_t index, TaskReport report) {
            results[index] = FromReport(std::move(report));
        });
    return results;
}

} // namespace

ReadResult ReadBarcodes(const ImageView& image, const ReadOptions& options) {
    if (const std::string problem = CheckView(image); !problem.empty())
        return Failure(kBadArgument, problem);
    const auto read = [&] {
        return ReadGray(GrayOf(image), image.Width, image.Height, nullptr, options);
    };
    if (options.Isolation == IsolationMode::Supervised)
        return Supervised(1, options, 1, [&](std::size_t) { return read(); }).front();
    return Guarded(read);
}

ReadResult ReadBarcodes(const std::string& path, const ReadOptions& options) {
    if (path.empty())
        return Failure(kUnreadableFile, "no file name");
    if (options.Isolation == IsolationMode::Supervised)
        return Supervised(1, options, 1,
                          [&](std::size_t) { return ReadFileInProcess(path, options); })
            .front();
    return Guarded([&] { return ReadFileInProcess(path, options); });
}

std::vector<ReadResult> ReadFiles(const std::vector<std::string>& paths, const ReadOptions& options,
                                  int jobs) {
    if (jobs <= 0)
        jobs = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    return Supervised(paths.size(), options, jobs,
                      [&](std::size_t index) { return ReadFileInProcess(paths[index], options); });
}

} // namespace tavlin::api
