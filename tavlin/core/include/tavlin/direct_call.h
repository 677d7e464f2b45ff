// SPDX-License-Identifier: Apache-2.0
// Module calls made directly in the calling process, for code that runs inside a worker of the
// isolation runner (tavlin/isolation_runner.h): a module that faults takes the worker down and
// the runner reports the picture, so no call needs a process of its own.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "module_contract.h"
#include "tavlin/module_table.h"
#include "tavlin/picture.h"

namespace tavlin {

struct ModuleCallResult {
    int Result = contract::kInternalError;
    std::array<int, contract::kCornerCount> Corners{}; // meaningful on success only
    std::string Text;                                  // decoded bytes, on success only
    bool HasMessage = false;                           // ErrorsInfo was called after a failure
    std::string Message;             // its bytes (Windows-1251 for the Russian language number)
    std::optional<SYMBOL_INFO> Info; // calls with a SYMBOL_INFO (RecognizeEx), on success only
};

// What a call answered, from its buffers: on success the text up to its first NUL (the
// buffer's last byte is made one), or as long as the facts' TextLength when info is given and
// believable (its Size unchanged, the length inside the buffer), with the facts then; after a
// failure ErrorsInfo's message when the module has it.
ModuleCallResult FinishModuleCall(int result, std::vector<char>& text, const int* corners,
                                  const SYMBOL_INFO* info, ErrorsInfoFn errorsInfo, int language);

// Recognize (through RecognizeEx when withInfo and the module exports it) on a copy of the
// prepared gray picture, which the module takes over and releases; the caller keeps gray.
// The search rectangle is the whole picture. ErrorsInfo follows a failure.
ModuleCallResult DirectRecognize(const ModuleTable& modules, int module, const lisomat::IMG& gray,
                                 int language, bool withInfo);

// Recognize of a module that declares OldFormat: it reads the captured 24-bit picture, which
// stays the caller's (the module must not release it).
ModuleCallResult DirectRecognizeOldFormat(const ModuleTable& modules, int module,
                                          const Picture24& captured, int language);

// Decode on a copy of the prepared gray picture, as DirectRecognize.
ModuleCallResult DirectDecode(const ModuleTable& modules, int module, const lisomat::IMG& gray,
                              int language);

} // namespace tavlin
