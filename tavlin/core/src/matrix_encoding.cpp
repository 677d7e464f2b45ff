#include "tavlin/matrix_encoding.h"

#include <iconv.h>

#include <cstring>
#include <vector>

#include "tavlin/eci_text.h"
#include "tavlin/text_encoding.h"

namespace tavlin {
namespace {

// The UTF-8 text in the named character set through iconv, or nothing when a character has
// no place there.
std::optional<std::string> ConvertFromUtf8(const std::string& utf8, std::string_view charset) {
    iconv_t converter = iconv_open(std::string(charset).c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outPointer = out.data();
    size_t outLeft = out.size();
    const bool done =
        iconv(converter, &in, &inLeft, &outPointer, &outLeft) != static_cast<size_t>(-1) &&
        iconv(converter, nullptr, nullptr, &outPointer, &outLeft) != static_cast<size_t>(-1);
    iconv_close(converter);
    if (!done)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

bool FitsLatin1(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        uint32_t code = 0;
        const size_t length = Utf8SequenceLength(utf8, i, code);
        if (length == 0 || code > 0xFF)
            return false;
        i += length;
    }
    return true;
}

} // namespace

SymbolText TextForSymbol(const std::string& utf8, int eci) {
    SymbolText text;
    if (eci < 0) {
        if (FitsLatin1(utf8)) {
            text.Bytes = Utf8ToSymbolBytes(utf8);
        } else {
            text.Bytes = utf8;
            text.Eci = kEciUtf8;
        }
        return text;
    }
    text.Eci = eci;
    const std::string_view charset = EciCharset(eci);
    if (charset.empty()) {
        text.Error = "ECI " + std::to_string(eci) + " names no character set known here";
        return text;
    }
    const auto converted = ConvertFromUtf8(utf8, charset);
    if (!converted)
        text.Error = "the text does not fit the character set of ECI " + std::to_string(eci) +
                     " (" + std::string(charset) + ")";
    else
        text.Bytes = *converted;
    return text;
}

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
        matrix.Message[contract::kMessageSize - 1] = '\0';
        report.Message = matrix.Message;
        return report;
    }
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
    for (uint8_t& m : report.Grid.Modules)
        m = m != 0;
    return report;
}

} // namespace tavlin
