// SPDX-License-Identifier: Apache-2.0
// One module call as a task of its own: which export of which module, with which picture and
// settings, and what the call gave. The record crosses into a worker process and the answer
// comes back, each in one serialisation; the same record is run in this process where no
// isolation is wanted.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavlin/module_table.h"
#include "tavlin/picture.h"
#include "tavlin/recognize_all.h"

namespace tavlin {

enum class ModuleCall : int32_t {
    Recognize,          // the prepared gray picture, one symbol
    RecognizeEx,        // as Recognize, and the symbol's facts where the module gives them
    RecognizeOldFormat, // the captured 24-bit picture, for a module that declares OldFormat
    Decode,             // the prepared gray picture, one clean symbol
    RecognizeAll,       // the gray picture as loaded, every symbol
};

struct ModuleTask {
    ModuleCall Call = ModuleCall::Recognize;
    std::string Module; // file name of the module in dll/
    std::string Lang;   // language code of the module's messages
    // The picture: for RecognizeAll one gray byte per pixel, top row first, Stride = Width;
    // for the others an IMG's pixels as the module is to get them (bottom row first, rows of
    // Stride bytes; three bytes a pixel for RecognizeOldFormat, else one). The search
    // rectangle is the whole picture.
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    std::vector<unsigned char> Pixels;
    int Effort = 0;      // RecognizeAll: RECOGNIZE_OPTIONS' TryHarder
    int MaxSymbols = 0;  // RecognizeAll: the first ones in reading order; 0: all
    int Symbologies = 0; // RecognizeAll: RECOGNIZE_OPTIONS' symbologies; 0: every one
};

// A task for an IMG the caller holds (its pixels are copied).
ModuleTask ImageTask(ModuleCall call, const std::string& module, const std::string& lang,
                     const lisomat::IMG& picture);
// A RecognizeAll task for a picture as loaded.
ModuleTask AllSymbolsTask(const std::string& module, const std::string& lang,
                          const Picture24& picture);

std::string SerializeModuleTask(const ModuleTask& task);
std::optional<ModuleTask> DeserializeModuleTask(std::string_view bytes);

// What a call gave, whatever the export: the symbols read (one at most but for RecognizeAll),
// or the failure with the module's message. A symbol's Info has Size 0 when the call gave no
// facts (Recognize, Decode, or facts that were not believed).
std::string SerializeSymbolsReport(const AllSymbolsReport& report);
std::optional<AllSymbolsReport> DeserializeSymbolsReport(std::string_view bytes);

// Calls the task's module of modules in this process (loading it if it is listed only), as
// the direct calls do (tavlin/direct_call.h). A module missing, not loaded or without the
// export gives kInternalError; an exception that escapes the module gives kEscapedError.
AllSymbolsReport RunModuleTask(ModuleTable& modules, const ModuleTask& task);

// How a reading gets its module call made: in this process or in a worker.
using ModuleCaller = std::function<AllSymbolsReport(const ModuleTask& task)>;

} // namespace tavlin
