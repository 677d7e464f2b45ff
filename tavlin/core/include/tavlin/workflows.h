// SPDX-License-Identifier: Apache-2.0
// The program's three commands on the active module, free of any window: recognise, decode
// and encode. The desktop program and the command-line front end both run them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tavlin/module_table.h"
#include "tavlin/module_task.h"
#include "tavlin/prepare_image.h"
#include "tavlin/reading_output.h"

namespace tavlin {

// ErrorsInfo language number for a language code: Russian for codes beginning with "ru".
int ModuleLanguage(const std::string& lang);

struct SizeLimits {
    int MaxCodeX = 1600;
    int MaxCodeY = 1200;
};

// What one recognition or decoding run did.
struct ReadingReport {
    bool Prepared = false; // false: the picture could not be prepared; nothing else happened
    bool TooLarge = false; // refused by the size limits; no module was called
    int Result = contract::kInternalError; // 0, a module code, -1, -10, or the time limit's or
                                           // a cancel's code (kTimedOutResult, kCancelledResult)
    std::string Text;                      // decoded bytes (on success)
    std::array<int, contract::kCornerCount> Corners{};     // on success of Recognize, as the
                                                           // module gave them (prepared picture)
    std::array<int, contract::kCornerCount> FileCorners{}; // the same in the opened picture's
                                                           // pixels, origin top left
    std::optional<std::string> ModuleMessage; // ErrorsInfo bytes after a module failure
    Picture24 Display; // the prepared picture, outlined in red after a successful Recognize
    // On success, when asked for and the module exports RecognizeEx: GS1, ECI, structured
    // append and the other facts of the symbol.
    std::optional<SYMBOL_INFO> Info;
};

// What a reading needs of the module table, taken beforehand so that the reading itself can
// run away from the table (on another thread, while the window may change the active module).
struct ReadingPlan {
    std::optional<ModuleCall> Call; // nothing: no active module has the export
    std::string Module;             // the file name of the module to call
};

// Recognize on the first active module that has it: through RecognizeEx when withSymbolInfo
// (where the module exports it), or on the captured picture when an active module declares
// OldFormat.
ReadingPlan PlanRecognition(const ModuleTable& modules, bool withSymbolInfo);
ReadingPlan PlanDecoding(const ModuleTable& modules);

// A reading of the plan: PrepareImage, size check, display copy, the module call through call,
// red outline of the corners with DrawLine after a recognition. A plan without a call ends
// with kInternalError, as a reading no module could make.
ReadingReport RunReading(const ReadingPlan& plan, const Picture24& source,
                         const PrepareOptions& options, SizeLimits limits, const std::string& lang,
                         const ModuleCaller& call);

// The plan of PlanRecognition read at once; the report carries the SYMBOL_INFO when asked for
// and given.
ReadingReport RunRecognition(const ModuleTable& modules, const Picture24& source,
                             const PrepareOptions& options, SizeLimits limits,
                             const std::string& lang, const ModuleCaller& call,
                             bool withSymbolInfo = false);

// Decode on the active module: as RunRecognition, without corners or outline.
ReadingReport RunDecoding(const ModuleTable& modules, const Picture24& source,
                          const PrepareOptions& options, SizeLimits limits, const std::string& lang,
                          const ModuleCaller& call);

struct EncodeReport {
    bool Called = false; // false: no active module exports Encode
    int Result = contract::kInternalError;
    Picture24 Symbol; // on success: dark modules black, light ones white
};

// Bytes of the symbol buffer for a module size: enough for the largest symbol any module
// draws (151 x 151 and its quiet zone) and never less than 2,000,000. 0 when the module size is
// absurdly large.
std::size_t SymbolBufferBytes(int moduleSize);

// The bytes Encode of the first active module exporting it takes for a UTF-8 text: the text
// itself when the module declares EncodeUtf8, else ISO/IEC 8859-1 where every character fits.
std::string EncodeTextBytes(const ModuleTable& modules, std::string_view utf8);

// Encode on the first active module exporting it; indexes of -1 mean "nothing selected".
EncodeReport RunEncoding(const ModuleTable& modules, const std::string& textBytes, int moduleSize,
                         int codeIndex, int modeIndex, int sizeIndex);

// The choices of the encoding lists. A list stays empty (nullopt) when the active module
// lacks the query export for it or for an earlier list. Names are the module's own texts in
// language (QueryText) where it offers them.
struct EncoderChoices {
    std::optional<std::vector<std::string>> Codes;
    std::optional<std::vector<std::string>> Modes;
    std::optional<std::vector<std::string>> Sizes; // "Auto" or "<rows>x<columns>"
    // The module's own index of each entry of Modes and Sizes, for Encode.
    std::vector<int> ModeIndexes;
    std::vector<int> SizeIndexes;
};
// codeIndex >= 0: only the modes and sizes that fit that symbology of the code list (for a
// module that says which fit, QueryFits); -1: every entry.
EncoderChoices QueryEncoderChoices(const ModuleTable& modules, int codeIndex = -1,
                                   int language = contract::kLanguageEnglish);

// The description of the module of entry index in language: its QueryText when it offers one,
// else what its Info gave at loading.
std::string ModuleDescription(const ModuleTable& modules, int index, int language);

} // namespace tavlin
