// SPDX-License-Identifier: Apache-2.0
#include "tavlin/matrix_encoding.h"

#include <vector>

namespace tavlin {

// Calls a module to turn text into a symbol matrix and hands back a grid whose cells are 0 or 1.
// The overload without a module index picks one with MatrixEncoder and passes it to the other,
// which owns the buffer the module writes into and copies the cells out before returning. Neither
// overload calls CheckTextLength, so applying the length limit is up to their caller.
std::string CheckTextLength(std::size_t bytes) {
    if (bytes <= kMaxTextBytes)
        return {};
    return "the text is too long: no symbol holds more than " + std::to_string(kMaxTextBytes) +
           " bytes of text";
}
// Gives the lowest index that is active and also exports the encode function, or -1 when there is
// none; an inactive module is passed over even if it exports it.
int MatrixEncoder(const ModuleTable& modules) {
    for (int i = 0; i < modules.ModuleCount; ++i) {
        if (modules.IsActive(i) &&
            modules.LookupFunction<EncodeMatrixFn>(i, contract::kEncodeMatrix) != nullptr)
            return i;
    }
    return -1;
}

MatrixEncodeReport RunMatrixEncoding(const ModuleTable& modules, const std::string& bytes,
                                     ENCODE_OPTIONS options) {
    return RunMatrixEncoding(modules, MatrixEncoder(modules), bytes, options);
}

MatrixEncodeReport RunMatrixEncoding(const ModuleTable& modules, int module,
                                     const std::string& bytes, ENCODE_OPTIONS options) {
    MatrixEncodeReport report;
    const auto encode = modules.LookupFunction<EncodeMatrixFn>(module, contract::kEncodeMatrix);
    // Returning before Called is set lets the caller tell a missing export from a module that ran
    // and failed.
    if (encode == nullptr)
        return report;
    report.Called = true;
    options.Size = sizeof options;
    constexpr int kCapacity = contract::kLargestSymbolSide * contract::kLargestSymbolSide;
    std::vector<uint8_t> buffer(kCapacity, 0);
    SYMBOL_MATRIX matrix{};
    matrix.Modules = buffer.data();
    matrix.Capacity = kCapacity;
    report.Result = encode(reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<int>(bytes.size()), &options, &matrix);
    if (report.Result != contract::kSuccess) {
        // The module may have filled the whole array, so a terminator is forced in before it is
        // read as a C string.
        matrix.Message[contract::kMessageSize - 1] = '\0';
        report.Message = matrix.Message;
        return report;
    }
    // The sizes come from the module and decide how much is copied. The product is taken in long
    // long so that two large ints cannot overflow and slip under the capacity.
    const bool fits = matrix.Rows > 0 && matrix.Columns > 0 && matrix.Modules == buffer.data() &&
                      static_cast<long long>(matrix.Rows) * matrix.Columns <= kCapacity;
    if (!fits) {
        report.Result = contract::kInternalError;
        report.Message = "the module returned no usable matrix";
        return report;
    }
    report.Grid.Rows = matrix.Rows;
    report.Grid.Columns = matrix.Columns;
    report.Grid.Modules.assign(buffer.begin(),
                               buffer.begin() + static_cast<long>(matrix.Rows) * matrix.Columns);
    // A module may mark a set cell with any nonzero value, so 255 becomes 1 here.
    for (uint8_t& m : report.Grid.Modules)
        m = m != 0;
    return report;
}

} // namespace tavlin
