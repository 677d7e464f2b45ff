// SPDX-License-Identifier: Apache-2.0
// The sampled module grid of a Data Matrix symbol decoded through ecc200, with blocks
// corrected by the external codec library.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "reader.h"

namespace tessel {

// Module bytes 1 dark, 0 light, 2 undecided (an erasure). Text and facts of the symbol when
// every block is corrected within the code's limits and the data decode; corners left empty.
// A 144 x 144 symbol whose blocks fail is tried once more with the check words in the order
// some writers draw them (see dm_decode.cpp).
std::optional<FOUND_SYMBOL> DecodeDataMatrix(int rows, int columns,
                                             std::span<const uint8_t> modules);

} // namespace tessel
