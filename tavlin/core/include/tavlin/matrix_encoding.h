// Encoding through a module's EncodeMatrix export: the text's bytes and character set, the
// call with a buffer for the largest symbol, the module matrix back.
#pragma once

#include <optional>
#include <string>

#include "module_contract.h"
#include "tavlin/module_table.h"
#include "tavlin/symbol_render.h"

namespace tavlin {

// Bytes a symbol carries for a text, and the ECI designator ahead of them (-1 none).
struct SymbolText {
    std::string Bytes;
    int Eci = -1;
    std::string Error; // the text cannot be written in the asked character set
};

inline constexpr int kEciUtf8 = 26;

// UTF-8 text to symbol bytes. eci < 0: ISO/IEC 8859-1 bytes without a designator when every
// character fits (the symbologies' default character set), else the UTF-8 bytes under ECI 26.
// eci >= 0: the text converted to that designator's character set and written under it.
SymbolText TextForSymbol(const std::string& utf8, int eci);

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
