// SPDX-License-Identifier: Apache-2.0
// Aztec finding and reading (ISO/IEC 24778, 6.2 and 7.1): each bullseye candidate's ring
// fitted as a quadrilateral, the symbol sampled through the perspective map from it, the mode
// message read, the map refined outward and the symbol decoded.
#pragma once

#include <optional>
#include <vector>

#include "az_bullseye.h"
#include "reader.h"

namespace tessel {

// Reads the symbol around a candidate; none unless the library's strict decoding accepts.
// confirmed (when given) is set once the picture shows the bullseye's rings around it.
std::optional<FOUND_SYMBOL> ReadAztecAt(const FINDER_INPUT& input, const AZ_CANDIDATE& candidate,
                                        bool* confirmed = nullptr);

void FindAztec(const FINDER_INPUT& input, std::vector<FOUND_SYMBOL>& found);

} // namespace tessel
