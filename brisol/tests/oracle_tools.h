// SPDX-License-Identifier: Apache-2.0
// Test oracle: Debian's ZXingWriter draws reference symbols, read back as module matrices
// through the shared test support.
#pragma once

#include <stdexcept>
#include <string>

#include "symbol_pictures.h"
#include "test_support/run_program.h"

namespace brisol::testing {

using test_support::ToolAvailable;

// The module matrix ZXingWriter draws for the text (ecc: error-correction level 0-8, -1
// for the tool's default); throws when the text does not fit its largest symbol.
inline ModuleMatrix ZxingAztec(const std::string& text, int ecc = -1) {
    auto drawn = test_support::ZXingWriterMatrix("Aztec", text, ecc);
    if (!drawn)
        throw std::runtime_error("ZXingWriter drew no Aztec symbol");
    return ModuleMatrix{drawn->Size, std::move(drawn->Modules)};
}

} // namespace brisol::testing
