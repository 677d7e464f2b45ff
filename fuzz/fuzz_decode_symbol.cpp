// SPDX-License-Identifier: Apache-2.0
// The Data Matrix back end on arbitrary module matrices: table sizes with modules packed one
// bit each or one byte each (bytes other than 0 and 1 are undecided modules), and matrices
// of any size with a module buffer of whatever length is left.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "ecc200.h"

namespace {

void CheckResult(const ecc200::DECODE_RESULT& result) {
    switch (result.Status) {
    case ecc200::kDecoded:
        if (result.Length < 0 || result.Length >= ecc200::kTextFieldSize ||
            result.Text[result.Length] != '\0' || result.Corrected < 0)
            std::abort();
        break;
    case ecc200::kUnknownSize:
    case ecc200::kUncorrectable:
    case ecc200::kNoBlockBuffer:
    case ecc200::kDataInvalid:
        break;
    default:
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t selector = data[0];
    const uint8_t packing = data[1];
    std::span<const uint8_t> rest(data + 2, size - 2);
    if (selector >= ecc200::kSizeCount) {
        // Any size, any buffer length: the decoder must refuse what does not fit.
        if (rest.size() < 2)
            return 0;
        const int columns = rest[0] - 64;
        const int rows = rest[1] - 64;
        CheckResult(ecc200::DecodeSymbolMatrix(columns, rows, rest.subspan(2)));
        return 0;
    }
    const ecc200::SIZE_ROW& row = ecc200::ECC200_SIZES[selector];
    const size_t count = static_cast<size_t>(row.SymbolRows) * row.SymbolColumns;
    std::vector<uint8_t> modules(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if ((packing & 1) == 0)
            modules[i] = i / 8 < rest.size() ? (rest[i / 8] >> (i % 8)) & 1 : 0;
        else
            modules[i] = i < rest.size() ? rest[i] : 0;
    }
    CheckResult(ecc200::DecodeSymbolMatrix(row.SymbolColumns, row.SymbolRows, modules));
    return 0;
}
