// The decoder's SYMBOL_FACTS as the module contract's SYMBOL_INFO, for the RecognizeEx export
// of the Data Matrix modules (which see both the ecc200 and the contract headers).
#pragma once

#include <algorithm>
#include <cstring>

#include "ecc200.h"
#include "module_contract.h"

namespace ecc200 {

// Fills the caller's record up to its Size; nothing when info is null or Size is not positive.
inline void FillSymbolInfo(const SYMBOL_FACTS& facts, int textLength, SYMBOL_INFO* info) {
    if (info == nullptr || info->Size <= 0)
        return;
    SYMBOL_INFO full{};
    full.Size = info->Size;
    full.TextLength = textLength;
    const std::string symbology = SymbologyIdentifier(facts);
    std::memcpy(full.Symbology, symbology.c_str(),
                std::min(symbology.size() + 1, sizeof full.Symbology));
    full.Symbology[sizeof full.Symbology - 1] = '\0';
    full.Gs1 = facts.Fnc1 == Fnc1Position::First;
    full.AimIndicator = facts.Fnc1 == Fnc1Position::Second;
    full.ReaderProgramming = facts.ReaderProgramming;
    full.Macro = facts.Macro;
    full.SequencePosition = facts.Sequence.Position;
    full.SequenceCount = facts.Sequence.Count;
    full.FileId = facts.Sequence.FileId;
    full.EciCount = static_cast<int32_t>(facts.Ecis.size());
    const size_t listed = std::min(facts.Ecis.size(), static_cast<size_t>(contract::kMaxEciMarks));
    for (size_t i = 0; i < listed; ++i) {
        full.Eci[i] = facts.Ecis[i].Number;
        full.EciOffset[i] = facts.Ecis[i].Offset;
    }
    std::memcpy(info, &full, std::min(static_cast<size_t>(info->Size), sizeof full));
}

} // namespace ecc200
