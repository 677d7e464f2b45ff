// SPDX-License-Identifier: Apache-2.0
// Encoding through a module's EncodeMatrix export: the call with a buffer for the largest
// symbol, the module matrix back.
#pragma once

#include <cstddef>
#include <string>

#include "module_contract.h"
#include "tavlin/module_table.h"
#include "tavlin/symbol_render.h"

namespace tavlin {

// No symbol holds more than 3,832 characters (Aztec, 32 layers, digits only), and no form of a
// text takes more than two bytes a character (a Latin-1 letter in UTF-8, GS1's parentheses).
// Longer texts are refused before encoding, which costs time and memory for every byte.
inline constexpr std::size_t kMaxTextBytes = 8192;

// Empty when a text of this many bytes may fit a symbol, else why it cannot.
std::string CheckTextLength(std::size_t bytes);

struct MatrixEncodeReport {
    bool Called = false; // false: no active module exports EncodeMatrix
    int Result = contract::kInternalError;
    ModuleGrid Grid;     // on success
    std::string Message; // on failure: the module's message (English, UTF-8)
};

// The first active module exporting EncodeMatrix writes the bytes with the options (Size
// set here). Its matrix is checked against the buffer before it is believed.
MatrixEncodeReport RunMatrixEncoding(const ModuleTable& modules, const std::string& bytes,
                                     ENCODE_OPTIONS options);

// As above through the module of entry index (not Called when it exports no EncodeMatrix).
MatrixEncodeReport RunMatrixEncoding(const ModuleTable& modules, int module,
                                     const std::string& bytes, ENCODE_OPTIONS options);

// The active module that exports EncodeMatrix, or -1.
int MatrixEncoder(const ModuleTable& modules);

} // namespace tavlin
