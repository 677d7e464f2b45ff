// SPDX-License-Identifier: Apache-2.0
#include "failure_depth.h"

#include <algorithm>
#include <iterator>

namespace tavlin {
namespace {

struct DepthRow {
    std::string_view Stem;
    int Code;
    FailureDepth Depth;
};

using enum FailureDepth;

// Codes not listed mean nothing was found.
constexpr DepthRow kDepths[] = {
    // quendil: 3 is an uncorrectable block; 4 any other refusal of the decoder, a symbol size
    // the sampled grid does not fit among them.
    {"quendil", 3, DataRead},
    {"quendil", 4, SymbolFound},
    // orlath: the L was found for 2 (orientation), 3 (size), 4 (fourth corner), 11 (grid);
    // 5 is an uncorrectable block, 6 any other decoding failure.
    {"orlath", 2, SymbolFound},
    {"orlath", 3, SymbolFound},
    {"orlath", 4, SymbolFound},
    {"orlath", 11, SymbolFound},
    {"orlath", 5, DataRead},
    {"orlath", 6, DataRead},
    // brisol_1, brisol_2: the bullseye was found for 2 to 7 (its corners, the orientation
    // marks, the mode message); 8 to 10 are decoding failures.
    {"brisol_1", 2, SymbolFound},
    {"brisol_1", 3, SymbolFound},
    {"brisol_1", 4, SymbolFound},
    {"brisol_1", 5, SymbolFound},
    {"brisol_1", 6, SymbolFound},
    {"brisol_1", 7, SymbolFound},
    {"brisol_1", 8, DataRead},
    {"brisol_1", 9, DataRead},
    {"brisol_1", 10, DataRead},
    // tessel: 4 is a symbol found whose data could not be read.
    {"tessel", 4, DataRead},
};

} // namespace

FailureDepth DepthOfFailure(std::string_view stem, int code) {
    // The two Aztec modules share one message table.
    if (stem == "brisol_2")
        stem = "brisol_1";
    const auto row = std::find_if(std::begin(kDepths), std::end(kDepths), [&](const DepthRow& r) {
        return r.Stem == stem && r.Code == code;
    });
    return row == std::end(kDepths) ? NothingFound : row->Depth;
}

} // namespace tavlin
