// SPDX-License-Identifier: Apache-2.0
// How far a module got into a picture before it failed, so that of several modules' failures
// the one that says most about the picture is reported.
#pragma once

#include <string_view>

namespace tavlin {

enum class FailureDepth {
    NothingFound = 0, // no symbol found, or a code this table does not know
    SymbolFound = 1,  // a finder pattern was found, its geometry or size failed
    DataRead = 2,     // modules were sampled, error correction or decoding failed
};

// From the original modules' message tables; stem is the module's file name without ".so".
FailureDepth DepthOfFailure(std::string_view stem, int code);

} // namespace tavlin
