// SPDX-License-Identifier: Apache-2.0
// Standard input to encode: the bounded reader keeps an input that fits exactly and refuses a
// longer one having read at most one byte past the limit; the UTF-8 check names a first bad
// byte that is really the first; then the text goes through the symbol writer as encode
// hands it over.
//
// Input: one options byte (bit 0 --raw, bit 1 Aztec), then the bytes on standard input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tavlin/matrix_encoding.h"
#include "tavlin/text_encoding.h"
#include "text_input.h"
#include "write_symbol.h"

namespace {

// The problem names the offset of the first bad byte: everything before it is valid UTF-8.
void CheckUtf8Problem(const std::string& text, const std::string& problem) {
    const size_t at = problem.rfind("at offset ");
    if (at == std::string::npos)
        std::abort();
    const size_t offset = std::strtoull(problem.c_str() + at + 10, nullptr, 10);
    if (offset >= text.size() || tavlin::InvalidUtf8Offset(text) != offset ||
        tavlin::InvalidUtf8Offset(std::string_view(text).substr(0, offset)) != offset)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string inputCopy = input; // fmemopen wants a buffer it may write
    std::FILE* in = fmemopen(inputCopy.data(), inputCopy.size(), "rb");
    if (in == nullptr)
        return 0;
    std::string cause;
    const std::optional<std::string> text = tavlin::cli::ReadBoundedText(in, cause);
    const long consumed = std::ftell(in);
    std::fclose(in);
    if (input.size() > tavlin::kMaxTextBytes) {
        if (text || cause.empty() || consumed < 0 || size_t(consumed) > tavlin::kMaxTextBytes + 1)
            std::abort();
        return 0;
    }
    if (!text || *text != input)
        std::abort();

    const bool raw = (options & 1) != 0;
    if (!raw) {
        const std::string problem = tavlin::cli::Utf8Problem(*text);
        if (!problem.empty()) {
            CheckUtf8Problem(*text, problem);
            return 0;
        }
    }
    symbol_writer::WriteRequest request;
    request.Data = *text;
    request.Raw = raw;
    request.Shape.Code =
        (options & 2) != 0 ? symbol_writer::Symbology::Aztec : symbol_writer::Symbology::DataMatrix;
    const symbol_writer::WriteOutcome outcome = symbol_writer::WriteSymbol(request);
    const symbol_writer::ModuleMatrix& symbol = outcome.Symbol;
    if (outcome.Ok() ? symbol.Rows < 1 || symbol.Columns < 1 ||
                           symbol.Modules.size() != size_t(symbol.Rows) * size_t(symbol.Columns)
                     : outcome.Message.empty())
        std::abort();
    return 0;
}
