// SPDX-License-Identifier: Apache-2.0
// The reading pipeline: one picture file (every page of it) through the chosen modules, as the
// desktop program's Recognize or Decode command does, trying further preparations when asked
// to. The modules are called directly: the caller runs it inside a worker of the isolation
// runner (tavlin/reading_task.h) or under a signal guard.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tavlin/direct_call.h"
#include "tavlin/key_file.h"
#include "tavlin/module_table.h"
#include "tavlin/picture_loading.h"
#include "tavlin/prepare_image.h"
#include "tavlin/recognize_all.h"
#include "tavlin/workflows.h"

namespace tavlin {

enum class ReadKind { Recognize, Decode };

// Everything the readers of one batch share; filled in before the first file is read.
struct ReadingSetup {
    ReadKind Kind = ReadKind::Recognize;
    PrepareOptions Options;
    SizeLimits Limits;
    std::string Lang = "en";  // of the modules' messages
    std::vector<int> Modules; // module table entries to try, in order
    bool TryHarder = false;
    bool Fast = false;
    // Of a module reading every symbol: the symbologies it looks for (RECOGNIZE_OPTIONS bits,
    // 0 every one) and the first so many symbols in reading order (0 every one).
    int Symbologies = 0;
    int MaxSymbols = 0;
    // When set, the modules that do not read every symbol take turns on it: they make no
    // promise of re-entrance, and a caller may read from several threads.
    std::mutex* SerialCalls = nullptr;
    // Language-file texts (UTF-8) for the outcomes no module explains.
    std::string NotReadText = "No symbol was read";
    std::string FaultText = "The module failed unexpectedly";
    std::string TooLargeText = "The picture is larger than the settings allow";
    std::string LoadFailedText = "The picture cannot be loaded";
    std::string TimedOutText = "The reading took longer than the time limit";
    std::string CancelledText = "The reading was cancelled";
    // The language file's texts by key, for the causes of pictures that do not load.
    TextLookup Texts = EnglishText;
};

// The setup's texts from a language file (its bytes in Windows-1251); a key the file lacks
// keeps its English text.
void UseLanguageTexts(ReadingSetup& setup, const KeyTable& texts);

enum class ReadingStatus { Read, NotRead, Unreadable };

// One symbol read from a picture.
struct SymbolOutcome {
    std::string Text;   // decoded bytes
    std::string Module; // stem of the module that read it
    // Corners in the file's pixel coordinates, origin top left (Recognize only).
    std::optional<std::array<int, 8>> Corners;
    // GS1, ECI, structured append and the symbology identifier, when the module reports them.
    std::optional<SYMBOL_INFO> Info;
};

struct ReadingOutcome {
    std::string File;
    int Page = 0; // 1, 2, ... for the pages of a multi-page file; 0 for a single picture
    ReadingStatus Status = ReadingStatus::NotRead;
    int Result = -1;    // 0 when read, else the last module's code, -1, -10 or -11
    std::string Module; // stem of the module that read it, or whose answer is reported
    // The first symbol's text, corners and facts (also Symbols.front()), where consumers of a
    // single symbol look for them.
    std::string Text;
    std::optional<std::array<int, 8>> Corners;
    std::optional<SYMBOL_INFO> Info;
    std::vector<SymbolOutcome> Symbols; // every symbol read, in reading order
    std::string Message;                // UTF-8; empty when read
    std::string Error;                  // why an unreadable file could not be loaded
    double Milliseconds = 0;
};

using PageSink = std::function<void(const ReadingOutcome& outcome)>;

class ReadingPipeline {
  public:
    // modules: shared by every file this reader reads; a chosen module the caller left
    // unloaded is loaded when a picture first needs it.
    ReadingPipeline(ModuleTable& modules, const ReadingSetup& setup)
        : modules_(modules), setup_(setup) {}

    // Every page of the file at path (one outcome for a single picture), each handed to sink
    // as soon as it is read. shownName is the name outcomes carry (path, or "-").
    void Read(const std::string& path, const std::string& shownName, const PageSink& sink);

    // The single outcome of a file's first page.
    ReadingOutcome Read(const std::string& path);

    // Pixels in memory (one gray level a pixel, top row first), read as a picture of one page.
    ReadingOutcome ReadPixels(std::vector<uint8_t> gray, int width, int height);

    const ModuleTable& Modules() const { return modules_; }

    // Called right before each module call with the module's table entry, so that a caller
    // running the pipeline where a module may crash or hang can name the module in hand.
    void WatchModuleCalls(std::function<void(int module)> watch) { watch_ = std::move(watch); }

  private:
    void ReadPicture(LoadedPicture& picture, ReadingOutcome& outcome);
    // The effort asked of a module reading every symbol: 1 harder, -1 one pass, 0 its own.
    int Effort() const { return setup_.TryHarder ? 1 : setup_.Fast ? -1 : 0; }
    // True when a module reading every symbol of the picture as loaded read any.
    bool TryAllSymbols(LoadedPicture& picture, ReadingOutcome& outcome);
    // Whether the other chosen modules are worth their time after that reading failed.
    bool OthersMayRead(const LoadedPicture& loaded, const ReadingOutcome& outcome);
    // True when a module read the picture; outcome records the last answer either way.
    bool TryAttempt(const Picture24& picture, const PrepareOptions& options,
                    ReadingOutcome& outcome);
    ModuleCallResult CallModule(int module, const Picture24& picture, const lisomat::IMG& gray);
    void RecordSuccess(int module, const ModuleCallResult& call, const Picture24& picture,
                       const PrepareOptions& options, ReadingOutcome& outcome) const;
    std::string ModuleMessage(const ModuleCallResult& call) const;
    // How far the module named stem got before failing with code, as the module says.
    int FailureDepth(const std::string& stem, int code) const;
    void Watch(int module) const;
    // Loads a chosen module when it is not yet; true when it offers the reading's export.
    bool Usable(int module);
    // Loaded and reading every symbol of the picture as loaded (Recognize only).
    bool ReadsAll(int module);

    ModuleTable& modules_;
    const ReadingSetup& setup_;
    std::function<void(int module)> watch_;
};

} // namespace tavlin
