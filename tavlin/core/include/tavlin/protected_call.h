// SPDX-License-Identifier: Apache-2.0
// Module calls that a faulting module cannot take down: Recognize or Decode, and ErrorsInfo
// after a failure, run in a child process; a crash, an uncaught exception or a garbled answer
// gives the result -10.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "module_contract.h"

namespace tavlin {

struct ModuleCallResult {
    int Result = contract::kInternalError;
    std::array<int, contract::kCornerCount> Corners{}; // meaningful on success only
    std::string Text;                                  // decoded bytes, on success only
    bool HasMessage = false;                           // ErrorsInfo was called after a failure
    std::string Message;             // its bytes (Windows-1251 for the Russian language number)
    std::optional<SYMBOL_INFO> Info; // calls with a SYMBOL_INFO (RecognizeEx), on success only
};

// The reading call to protect: fills corners and text (a buffer of textSize bytes).
using ReadingCall = std::function<int(int* corners, char* text)>;

// Runs call in a forked child, then, when it failed and errorsInfo is not null, ErrorsInfo
// with the result and language. The picture handed to the module is released by the module
// in the child only: the caller still owns, and must release, its own copy.
ModuleCallResult RunProtected(const ReadingCall& call, int textSize, ErrorsInfoFn errorsInfo,
                              int language);

// A reading call that also fills the SYMBOL_INFO it is given (Size already set).
using ReadingCallWithInfo = std::function<int(int* corners, char* text, SYMBOL_INFO* info)>;

// As RunProtected, and on success the record comes back too. Its TextLength, when it lies
// inside the buffer, gives the text's length, NUL bytes included; a record whose Size was
// changed is not believed.
ModuleCallResult RunProtectedWithInfo(const ReadingCallWithInfo& call, int textSize,
                                      ErrorsInfoFn errorsInfo, int language);

// Runs work in a forked child and returns the bytes it produced: nothing when the child
// crashed, threw, or produced more than limit bytes. For calls whose answer is not one text.
std::optional<std::string> RunInChild(const std::function<std::string()>& work, std::size_t limit);

ModuleCallResult ProtectedRecognizeEx(RecognizeExFn recognizeEx, ErrorsInfoFn errorsInfo,
                                      lisomat::IMG picture, int left, int top, int right,
                                      int bottom, int language);

ModuleCallResult ProtectedRecognize(RecognizeFn recognize, ErrorsInfoFn errorsInfo,
                                    lisomat::IMG picture, int left, int top, int right, int bottom,
                                    int language);

ModuleCallResult ProtectedDecode(DecodeFn decode, ErrorsInfoFn errorsInfo, lisomat::IMG picture,
                                 int language);

} // namespace tavlin
