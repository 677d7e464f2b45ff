// SPDX-License-Identifier: Apache-2.0
#include "dm_decode.h"

#include <algorithm>
#include <mutex>

#include "ecc200.h"

namespace tessel {
namespace {

std::optional<FOUND_SYMBOL> ToFoundSymbol(const ecc200::DECODE_RESULT& result) {
    if (result.Status != ecc200::kDecoded)
        return std::nullopt;
    FOUND_SYMBOL symbol;
    symbol.Symbology = kDataMatrix;
    symbol.Text.assign(result.Text, static_cast<size_t>(std::max(0, result.Length)));
    symbol.Facts = result.Facts;
    return symbol;
}

ecc200::DECODE_RESULT Decode(int rows, int columns, std::span<const uint8_t> modules) {
    return ecc200::DecodeSymbolMatrix(columns, rows, modules,
                                      ecc200::CorrectBlockWithCodersCautiously,
                                      ecc200::SizeSet::WithDmre);
}

// Where the placement puts each codeword's bits: entry 8 x codeword + bit (bit 0 the most
// significant) is the module's index in the symbol matrix, row after row. Found by placing
// codewords that spell out their own index, one bit of it at a time.
std::vector<int> CodewordModules(const ecc200::SIZE_ROW& row) {
    const int mappingRows = ecc200::MappingRows(row), mappingColumns = ecc200::MappingColumns(row);
    const int codewords = row.DataCodewords + row.CheckWords;
    const auto place = [&](const auto& value) {
        ecc200::MODULE_MATRIX mapping(mappingColumns, mappingRows);
        ecc200::CW_BUFFER buffer;
        buffer.Codewords.resize(static_cast<size_t>(codewords));
        for (int i = 0; i < codewords; ++i)
            buffer.Codewords[static_cast<size_t>(i)] = value(i);
        ecc200::PlaceCodewords(mapping, buffer, ecc200::WRITE_ACCESSORS);
        return mapping;
    };
    std::vector<int> codewordOf(static_cast<size_t>(mappingRows) * mappingColumns, 0);
    std::vector<int> bitOf(codewordOf.size(), 0);
    for (int p = 0; (codewords - 1) >> p != 0; ++p) {
        const auto mapping = place([p](int i) { return uint8_t((i >> p) & 1 ? 0xFF : 0x00); });
        for (size_t m = 0; m < codewordOf.size(); ++m)
            codewordOf[m] |= mapping.Modules[m] << p;
    }
    for (int bit = 0; bit < 8; ++bit) {
        const auto mapping = place([bit](int) { return uint8_t(0x80 >> bit); });
        for (size_t m = 0; m < bitOf.size(); ++m)
            if (mapping.Modules[m] != 0)
                bitOf[m] = bit;
    }
    // Mapping module (i, j) lies in data region (i / regionRows, j / regionColumns), inside its
    // one-module frame.
    std::vector<int> slots(static_cast<size_t>(codewords) * 8, -1);
    const int regionRows = row.RegionRows, regionColumns = row.RegionColumns;
    for (int i = 0; i < mappingRows; ++i)
        for (int j = 0; j < mappingColumns; ++j) {
            const size_t m = static_cast<size_t>(i) * mappingColumns + j;
            const int symbolRow = (i / regionRows) * (regionRows + 2) + i % regionRows + 1;
            const int symbolColumn =
                (j / regionColumns) * (regionColumns + 2) + j % regionColumns + 1;
            slots[static_cast<size_t>(codewordOf[m]) * 8 + bitOf[m]] =
                symbolRow * row.SymbolColumns + symbolColumn;
        }
    return slots;
}

// Some writers interleave the check words of 144 x 144 symbols starting from the two
// shorter blocks (the ninth and tenth of ISO/IEC 16022, 5.2.2, which carry 155 data
// codewords against 156) rather than from the first: check word j of block b sits where
// the standard puts check word j of block b + 2. The modules moved back to the standard's
// places, so that the ordinary correction judges the symbol.
std::vector<uint8_t> StandardCheckOrder144(std::span<const uint8_t> modules) {
    const ecc200::SIZE_ROW& row =
        ecc200::ALL_SIZES[static_cast<size_t>(ecc200::FindSizeIndex(144, 144))];
    static std::once_flag made;
    static std::vector<int> slots;
    std::call_once(made, [&row] { slots = CodewordModules(row); });
    const int blocks = row.Blocks;
    const int shift = blocks - row.DataCodewords % blocks; // the shorter blocks
    std::vector<uint8_t> moved(modules.begin(), modules.end());
    for (int k = 0; k < row.CheckWords; ++k) {
        const int block = k % blocks, j = k / blocks;
        const int standard = row.DataCodewords + k;
        const int drawn = row.DataCodewords + (block + shift) % blocks + blocks * j;
        for (int bit = 0; bit < 8; ++bit) {
            const int to = slots[static_cast<size_t>(standard) * 8 + bit];
            const int from = slots[static_cast<size_t>(drawn) * 8 + bit];
            if (to >= 0 && from >= 0)
                moved[static_cast<size_t>(to)] = modules[static_cast<size_t>(from)];
        }
    }
    return moved;
}

} // namespace

std::optional<FOUND_SYMBOL> DecodeDataMatrix(int rows, int columns,
                                             std::span<const uint8_t> modules) {
    ecc200::DECODE_RESULT result = Decode(rows, columns, modules);
    if (result.Status == ecc200::kUncorrectable && rows == 144 && columns == 144 &&
        modules.size() >= size_t{144} * 144)
        result = Decode(rows, columns, StandardCheckOrder144(modules));
    return ToFoundSymbol(result);
}

} // namespace tessel
