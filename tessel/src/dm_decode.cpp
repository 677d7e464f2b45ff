#include "dm_decode.h"

#include <algorithm>

#include "ecc200.h"

namespace tessel {

std::optional<FOUND_SYMBOL> DecodeDataMatrix(int rows, int columns,
                                             std::span<const uint8_t> modules) {
    const ecc200::DECODE_RESULT result =
        ecc200::DecodeSymbolMatrix(columns, rows, modules, ecc200::CorrectBlockWithCodersCautiously,
                                   ecc200::SizeSet::WithDmre);
    if (result.Status != ecc200::kDecoded)
        return std::nullopt;
    FOUND_SYMBOL symbol;
    symbol.Symbology = kDataMatrix;
    symbol.Text.assign(result.Text, static_cast<size_t>(std::max(0, result.Length)));
    const ecc200::SYMBOL_FACTS& facts = result.Facts;
    symbol.Identifier = ecc200::SymbologyIdentifier(facts);
    symbol.Gs1 = facts.Fnc1 == ecc200::Fnc1Position::First;
    symbol.AimIndicator = facts.Fnc1 == ecc200::Fnc1Position::Second;
    symbol.ReaderProgramming = facts.ReaderProgramming;
    symbol.Macro = facts.Macro;
    symbol.SequencePosition = facts.Sequence.Position;
    symbol.SequenceCount = facts.Sequence.Count;
    symbol.FileId = facts.Sequence.FileId;
    for (const ecc200::ECI_MARK& mark : facts.Ecis)
        symbol.Ecis.emplace_back(mark.Number, mark.Offset);
    return symbol;
}

} // namespace tessel
