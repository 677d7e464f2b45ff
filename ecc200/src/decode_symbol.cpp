// SPDX-License-Identifier: Apache-2.0
// DecodeSymbolMatrix: the back end of every Data Matrix reading path. Size lookup, codeword
// reading through the placement traversal, block correction, data decoding.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ecc200.h"

namespace ecc200 {
namespace {

// Modules that are neither 0 nor 1 are undecided: they read as light, and the codewords they
// belong to are marked through a second traversal over a mask of those modules.
std::vector<bool> MarkUndecided(MODULE_MATRIX& mapping) {
    // The mask has the mapping's dimensions, so both traversals visit modules in the same order
    // and mark i belongs to codeword i.
    MODULE_MATRIX mask(mapping.Columns, mapping.Rows);
    bool any = false;
    for (size_t i = 0; i < mapping.Modules.size(); ++i) {
        if (mapping.Modules[i] > 1) {
            mapping.Modules[i] = 0;
            mask.Modules[i] = 1;
            any = true;
        }
    }
    // An empty result stands for no erasures at all and saves the second traversal; BlockErasures
    // checks for it first.
    if (!any)
        return {};
    CW_BUFFER marks;
    PlaceCodewords(mask, marks, READ_ACCESSORS);
    std::vector<bool> undecided(marks.Codewords.size());
    for (size_t i = 0; i < undecided.size(); ++i)
        undecided[i] = marks.Codewords[i] != 0;
    return undecided;
}

// Erasure positions of block b within the block, from the undecided codeword marks.
std::vector<int> BlockErasures(const std::vector<bool>& undecided, const SIZE_ROW& row, int b) {
    std::vector<int> positions;
    if (undecided.empty())
        return positions;
    const int dataLength = BlockDataLength(row, b);
    const int length = dataLength + BlockCheckLength(row);
    for (int j = 0; j < length; ++j) {
        // This must stay the index rule of SplitIntoBlocks, or erasures would point at the wrong
        // symbols. With 2 blocks and 6 data codewords, a mark at index 7 becomes position 3 of
        // block 1.
        const int index = j < dataLength ? b + row.Blocks * j
                                         : row.DataCodewords + b + row.Blocks * (j - dataLength);
        if (index < static_cast<int>(undecided.size()) && undecided[static_cast<size_t>(index)])
            positions.push_back(j);
    }
    return positions;
}

// Corrects every block; the first uncorrectable one ends the work. Returns the status.
int CorrectBlocks(std::vector<std::vector<uint8_t>>& blocks, const SIZE_ROW& row,
                  const std::vector<bool>& undecided, BlockCorrector corrector, int& corrected) {
    const int nroots = BlockCheckLength(row);
    for (int b = 0; b < row.Blocks; ++b) {
        auto& block = blocks[static_cast<size_t>(b)];
        const std::vector<int> erasures = BlockErasures(undecided, row, b);
        // The corrector repairs the block in place, so the later join picks up the corrected
        // bytes.
        const int result = corrector(std::span<uint8_t>(block), nroots, erasures);
        if (result < 0)
            return kUncorrectable;
        // On a refusal the sum keeps the corrections of the blocks before the failing one.
        corrected += result;
    }
    return kDecoded;
}

// Text that does not fit is cut to kTextFieldSize - 1 bytes to leave room for the terminator.
// Length is the stored byte count, and readers need it because the text may itself contain zero
// bytes.
void StoreText(DECODE_RESULT& result, const std::string& text) {
    const size_t length = std::min(text.size(), static_cast<size_t>(kTextFieldSize - 1));
    std::memcpy(result.Text, text.data(), length);
    result.Text[length] = '\0';
    result.Length = static_cast<int32_t>(length);
}

DECODE_RESULT DecodeChecked(const MODULE_MATRIX& symbol, const SIZE_ROW& row,
                            BlockCorrector corrector) {
    DECODE_RESULT result;
    MODULE_MATRIX mapping = ExtractMapping(symbol, row);
    // Has to run before the codewords are read, because it also resets undecided modules to 0 in
    // the mapping.
    const std::vector<bool> undecided = MarkUndecided(mapping);
    CW_BUFFER codewords;
    codewords.Codewords.reserve(static_cast<size_t>(row.DataCodewords + row.CheckWords));
    PlaceCodewords(mapping, codewords, READ_ACCESSORS);
    auto blocks = SplitIntoBlocks(codewords.Held(), row);
    result.Status = CorrectBlocks(blocks, row, undecided, corrector, result.Corrected);
    if (result.Status != kDecoded)
        return result;
    const std::vector<uint8_t> data = JoinBlocks(blocks, row, JoinPart::DataOnly);
    const DECODED_DATA decoded = DecodeCodewords(data);
    // Blocks can be corrected and still hold invalid data; the result then carries no text or
    // facts, but keeps the correction count.
    if (!decoded.Ok()) {
        result.Status = kDataInvalid;
        return result;
    }
    StoreText(result, decoded.Text);
    result.Facts = decoded.Facts;
    result.Status = kDecoded;
    return result;
}

} // namespace

// Checks the size and module count, then hands a private copy of the modules to DecodeChecked, so
// the caller's span is never altered. A null corrector selects CorrectBlockOwnCodec.
DECODE_RESULT DecodeSymbolMatrix(int columns, int rows, std::span<const uint8_t> modules,
                                 BlockCorrector corrector, SizeSet sizes) {
    DECODE_RESULT result;
    const int index = FindSizeIndex(rows, columns, sizes);
    // The index is tested first, so the product is formed only for dimensions found in the size
    // table. Surplus modules are accepted and ignored.
    if (index < 0 || modules.size() < static_cast<size_t>(rows) * columns) {
        result.Status = kUnknownSize;
        return result;
    }
    const SIZE_ROW& row = ALL_SIZES[static_cast<size_t>(index)];
    if (corrector == nullptr)
        corrector = CorrectBlockOwnCodec;
    try {
        MODULE_MATRIX symbol(columns, rows);
        std::copy_n(modules.begin(), symbol.Modules.size(), symbol.Modules.begin());
        return DecodeChecked(symbol, row, corrector);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes a status for the caller; other exceptions pass through.
        result.Status = kNoBlockBuffer;
        return result;
    }
}

} // namespace ecc200
