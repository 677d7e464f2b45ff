#include "dm_decode.h"

extern "C" { // the codec library's header has no C++ linkage block
#include <fec.h>
}

#include <algorithm>
#include <memory>
#include <vector>

#include "ecc200.h"

namespace tessel {
namespace {

// ISO/IEC 16022, 5.7: GF(256) with x^8 + x^5 + x^3 + x^2 + 1, generator roots alpha^1 ...
constexpr int kFieldPolynomial = 0x12D;
constexpr int kFirstRoot = 1;
constexpr int kWordLength = 255;
constexpr int kErasureReserve = 3;

struct CodecRelease {
    void operator()(void* codec) const { free_rs_char(codec); }
};

} // namespace

int CorrectBlockThroughCoders(std::span<uint8_t> block, int nroots, std::span<const int> erasures) {
    const int length = static_cast<int>(block.size());
    if (length > kWordLength || nroots <= 0 || nroots >= length ||
        static_cast<int>(erasures.size()) > nroots)
        return -1;
    const std::unique_ptr<void, CodecRelease> codec(
        init_rs_char(8, kFieldPolynomial, kFirstRoot, 1, nroots, kWordLength - length));
    if (!codec)
        return -1;
    std::vector<int> positions(static_cast<size_t>(nroots), 0);
    int erasureCount = 0;
    for (int e : erasures) {
        if (e < 0 || e >= length)
            return -1;
        positions[static_cast<size_t>(erasureCount++)] = e;
    }
    const std::vector<uint8_t> received(block.begin(), block.end());
    const int corrected = decode_rs_char(codec.get(), block.data(), positions.data(), erasureCount);
    // Within the code's reach only: twice the errors plus the erasures may not exceed the
    // check words, and no correction may fall into the shortened (absent) positions. With
    // erasures, three check words stay unused so that they can refute a wrong solution:
    // erasures up to the code's limit let any received word pass as some codeword.
    const int reserve = erasureCount > 0 ? kErasureReserve : 0;
    bool accepted = corrected >= 0 && 2 * corrected - erasureCount <= nroots - reserve;
    for (int i = 0; accepted && i < corrected; ++i)
        accepted =
            positions[static_cast<size_t>(i)] >= 0 && positions[static_cast<size_t>(i)] < length;
    if (!accepted) {
        std::copy(received.begin(), received.end(), block.begin());
        return -1;
    }
    return corrected;
}

std::optional<FOUND_SYMBOL> DecodeDataMatrix(int rows, int columns,
                                             std::span<const uint8_t> modules) {
    const ecc200::DECODE_RESULT result = ecc200::DecodeSymbolMatrix(
        columns, rows, modules, CorrectBlockThroughCoders, ecc200::SizeSet::WithDmre);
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
