// Reading one picture file with the chosen modules, as the desktop program's Recognize or
// Decode command does, and trying further preparations when asked to.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tavlin/module_table.h"
#include "tavlin/prepare_image.h"
#include "tavlin/recognize_all.h"
#include "tavlin/workflows.h"

namespace tavlin::cli {

enum class ReadKind { Recognize, Decode };

// Everything the readers of one batch share; filled in before the first file is read.
struct ReadingSetup {
    ReadKind Kind = ReadKind::Recognize;
    PrepareOptions Options;
    SizeLimits Limits;
    std::string Lang = "en";
    std::vector<int> Modules; // module table entries to try, in order
    bool TryHarder = false;
    // Language-file texts (UTF-8) for the outcomes no module explains.
    std::string NotReadText = "No symbol was read";
    std::string FaultText = "The module failed unexpectedly";
    std::string TooLargeText = "The picture is larger than the settings allow";
    std::string LoadFailedText = "The picture cannot be loaded";
};

enum class FileStatus { Read, NotRead, Unreadable };

struct FileOutcome {
    std::string File;
    FileStatus Status = FileStatus::NotRead;
    int Result = -1; // 0 when read, else the reported module's code, -1 or -10
    // Stem of the module that read it, or whose answer is reported: the one that got furthest
    // (DepthOfFailure), the first tried of equals.
    std::string Module;
    std::string Text; // decoded bytes
    // Corners in the file's pixel coordinates, origin top left (Recognize only).
    std::optional<std::array<int, 8>> Corners;
    // GS1, ECI, structured append and the symbology identifier, when the module that read
    // the picture reports them (RecognizeEx).
    std::optional<SYMBOL_INFO> Info;
    // Every symbol found, in reading order, when a module reading all symbols of the picture
    // read it (the first is also in Text, Corners and Info).
    std::vector<FoundSymbol> Symbols;
    std::string Message; // UTF-8; empty when read
    std::string Error;   // why an unreadable file could not be loaded
    double Milliseconds = 0;
};

// Each reader owns its module table (its own handles on the same loaded libraries), so that
// one reader per thread can run without sharing any state.
class FileReader {
  public:
    FileReader(const std::string& workDir, const ReadingSetup& setup);

    const ModuleTable& Modules() const { return modules_; }

    FileOutcome Read(const std::string& path);

  private:
    FileOutcome ReadUnguarded(const std::string& path);
    // The modules that read every symbol of the picture as loaded, before any preparation.
    bool TryAllSymbols(const Picture24& picture, FileOutcome& outcome);
    // True when a module read the picture; outcome records the last answer either way.
    bool TryAttempt(const Picture24& picture, const PrepareOptions& options, FileOutcome& outcome);
    void RecordSuccess(const ReadingReport& report, FileOutcome& outcome) const;
    std::string ModuleMessage(const ReadingReport& report) const;

    ModuleTable modules_;
    const ReadingSetup& setup_;
};

} // namespace tavlin::cli
