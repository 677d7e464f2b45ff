// SPDX-License-Identifier: Apache-2.0
// The one way the front ends write a symbol: the request checked and its data prepared by the
// system's symbol writer (GS1 element strings, ECI 26 for texts beyond ISO/IEC 8859-1, the
// refusals and their reasons), the symbol written by the module that writes module matrices,
// and the matrix drawn into a PNG, BMP or SVG file.
#pragma once

#include <optional>
#include <string>

#include "tavlin/module_table.h"
#include "tavlin/symbol_render.h"
#include "write_symbol.h"

namespace tavlin {

enum class SymbolWriteStatus {
    Written,
    Refused,    // the request contradicts itself or its data: nothing was asked of a module
    NotWritten, // the module could not write the data as asked (too long, out of the mode)
    NoModule,   // the module exports no EncodeMatrix
};

struct SymbolWriting {
    SymbolWriteStatus Status = SymbolWriteStatus::NoModule;
    int ModuleResult = 0; // NotWritten: the module's failure code
    std::string Message;  // Refused and NotWritten: the cause, naming the offending part
    ModuleGrid Grid;      // Written
};

// The module's size-list entry of a rows x columns symbol (0 for 0 x 0, the automatic
// choice); nothing when the module lists no such size. The list is walked until the module
// answers with no size, so that entries past the announced count are found too.
std::optional<int> SizeListIndex(const ModuleTable& modules, int module, int rows, int columns);

// The symbol of the request from module (an entry of modules exporting EncodeMatrix), its
// mode and size found in the module's lists.
SymbolWriting WriteSymbolMatrix(const ModuleTable& modules, int module,
                                const symbol_writer::WriteRequest& request);

} // namespace tavlin
