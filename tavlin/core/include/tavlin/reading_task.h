// SPDX-License-Identifier: Apache-2.0
// A picture read through the reading pipeline as a task of the isolation runner, for every
// front end that reads where a module may crash or never return. The request names the file
// (or carries the pixels) and the reading's setup; the worker answers one frame per page with
// the page's outcome and notes the module in hand before each module call, so that a page lost
// with its worker is reported with its module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tavlin/isolated_module_call.h"
#include "tavlin/isolation_runner.h"
#include "tavlin/reading_pipeline.h"

namespace tavlin {

// One gray level a pixel, top row first.
struct GrayPixels {
    std::vector<std::uint8_t> Gray;
    int Width = 0;
    int Height = 0;
};

// What one task reads: a file (every page of it), or pixels in memory when Pixels is set.
struct ReadingInput {
    std::string Path;
    std::string Shown; // the name outcomes carry
    std::optional<GrayPixels> Pixels;
};

// Of a setup, what crosses into a worker. The modules go by file name (the worker lists the
// same folder); the texts go as the language file they were read from (TextsFile, empty for
// the English ones), which the worker reads once. SerialCalls stays behind: a worker reads one
// picture at a time.
std::string SerializeReadingRequest(const ReadingInput& input, const ReadingSetup& setup,
                                    const ModuleTable& modules, const std::string& textsFile);

// A worker's side: when request is a reading request, reads it with modules (each loaded when
// first needed and kept for the worker's life), sends each page's outcome as a frame and notes
// each module's stem before calling it, and returns true; false for any other request.
bool ServeReadingRequest(ModuleTable& modules, std::string_view request, const FrameSender& send);

// A page's outcome as bytes between the program's processes, and back; nothing when the bytes
// are not exactly one outcome.
std::string SerializeOutcome(const ReadingOutcome& outcome);
std::optional<ReadingOutcome> DeserializeOutcome(std::string_view bytes);

// The outcome of the page a reading was on when it was lost (its worker died, overran the time
// limit or was cancelled), after pagesDone pages and milliseconds on this one. module is the
// stem of the module in hand; when none is known and the setup has one module, that one.
ReadingOutcome LostPage(const std::string& shown, std::size_t pagesDone, TaskEnd end,
                        double milliseconds, const ReadingSetup& setup, const ModuleTable& modules,
                        std::string module);

// Called once per page, in input order, as soon as the page and all before it are known.
using InputPageSink = std::function<void(std::size_t input, const ReadingOutcome& outcome)>;

// Reads the inputs on options.Jobs workers of the worker program, through the pipeline with
// setup (its modules entries of modules, its texts those of textsFile). A page lost to a crash
// is reported with contract::kEscapedError and setup.FaultText, one that overran the time limit
// with kTimedOutResult and setup.TimedOutText, a cancelled one with kCancelledResult; each
// named with its module, and the pages read before it stay reported.
void ReadOnWorkers(const ModuleWorker& worker, std::span<const ReadingInput> inputs,
                   const ReadingSetup& setup, const ModuleTable& modules,
                   const std::string& textsFile, const RunnerOptions& options,
                   const InputPageSink& sink, const CancelSignal* cancel = nullptr);

} // namespace tavlin
