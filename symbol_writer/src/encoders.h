// SPDX-License-Identifier: Apache-2.0
// The two symbologies' encoders behind EncodeData, for shapes that CheckShape accepted.
#pragma once

#include "write_symbol.h"

namespace symbol_writer {

inline constexpr int kAztecErrorBase = 100; // WriteOutcome::EncoderError of Aztec failures

WriteOutcome EncodeDataMatrix(const SymbolData& data, const SymbolShape& shape);
WriteOutcome EncodeAztec(const SymbolData& data, const SymbolShape& shape);

} // namespace symbol_writer
