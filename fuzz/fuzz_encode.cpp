// SPDX-License-Identifier: Apache-2.0
// Encode of the Data Matrix module on arbitrary texts, modes, sizes and module sizes, and the
// encoder's symbol read back by the decoder: whatever is encoded must decode to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ecc200.h"
#include "module_contract.h"

MODULE_EXPORT int Encode(const char* text, lisomat::IMG* symbol, int moduleSize, int codeIndex,
                         int modeIndex, int sizeIndex);

namespace {

void CheckExport(const std::string& text, int moduleSize, int modeIndex, int sizeIndex) {
    static std::vector<unsigned char> buffer(ecc200::kMaxEncodedPictureBytes);
    lisomat::IMG symbol{buffer.data(), 0, 0, 0, 1, 1};
    const int result = Encode(text.c_str(), &symbol, moduleSize, 0, modeIndex, sizeIndex);
    if (result == contract::kSuccess) {
        const int64_t bytes = int64_t(symbol.LineBytes) * symbol.Height;
        if (symbol.Width < 1 || symbol.LineBytes < symbol.Width || bytes > int64_t(buffer.size()))
            std::abort();
    } else if (result != contract::kInternalError && result <= contract::kEncodeErrorBase) {
        std::abort();
    }
}

// The mode codes of the module's mode list (ASCII, C40, TEXT, X12, EDIFACT, Base 256).
constexpr int kModeCodes[] = {ecc200::kEncodeAscii, ecc200::kEncodeC40,     ecc200::kEncodeText,
                              ecc200::kEncodeX12,   ecc200::kEncodeEdifact, ecc200::kEncodeBase256};

void CheckRoundTrip(const std::string& text, int modeIndex, int sizeIndex) {
    ecc200::ENCODE_REQUEST request;
    request.ModeCode = modeIndex >= 0 && modeIndex < 6 ? kModeCodes[modeIndex] : 0;
    if (sizeIndex >= 1 && sizeIndex <= ecc200::kSizeCount) {
        request.Rows = ecc200::ECC200_SIZES[sizeIndex - 1].SymbolRows;
        request.Columns = ecc200::ECC200_SIZES[sizeIndex - 1].SymbolColumns;
    }
    int error = 0;
    const auto encoded = ecc200::EncodeSymbol(request, text, error);
    if (!encoded) {
        if (error == ecc200::kEncodeOk)
            std::abort();
        return;
    }
    const ecc200::MODULE_MATRIX& m = encoded->Symbol;
    const ecc200::DECODE_RESULT decoded = ecc200::DecodeSymbolMatrix(m.Columns, m.Rows, m.Modules);
    if (decoded.Status != ecc200::kDecoded || decoded.Corrected != 0 ||
        std::string(decoded.Text, static_cast<size_t>(decoded.Length)) != text)
        std::abort();
}

// The smallest encodation into any of the 48 sizes (DMRE included), GS read as FNC1 when gs1:
// whatever is written decodes to the same bytes with no correction.
void CheckSmallest(const std::string& text, int sizeIndex, bool gs1) {
    ecc200::WRITE_REQUEST request;
    request.Gs1 = gs1;
    for (const char c : text)
        request.Symbols.push_back(gs1 && c == 29 ? ecc200::kFnc1Symbol : static_cast<uint8_t>(c));
    if (sizeIndex >= 1 && sizeIndex <= ecc200::kAllSizeCount) {
        request.Rows = ecc200::ALL_SIZES[sizeIndex - 1].SymbolRows;
        request.Columns = ecc200::ALL_SIZES[sizeIndex - 1].SymbolColumns;
    }
    int error = 0;
    const auto written = ecc200::WriteSymbol(request, error);
    if (!written) {
        if (error != ecc200::kEncodeTooLongForAll && error != ecc200::kEncodeTooLongForSize)
            std::abort();
        return;
    }
    const ecc200::MODULE_MATRIX& m = written->Symbol;
    const ecc200::DECODE_RESULT decoded = ecc200::DecodeSymbolMatrix(
        m.Columns, m.Rows, m.Modules, nullptr, ecc200::SizeSet::WithDmre);
    if (decoded.Status != ecc200::kDecoded || decoded.Corrected != 0 ||
        std::string(decoded.Text, static_cast<size_t>(decoded.Length)) != text ||
        (decoded.Facts.Fnc1 == ecc200::Fnc1Position::First) != gs1)
        std::abort();
}

} // namespace

// Input: mode index, size index, module size (all as signed bytes), then the text up to the
// first NUL byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 3 + 3200)
        return 0;
    const int modeIndex = static_cast<int8_t>(data[0]) % 8;
    const int sizeIndex = static_cast<int8_t>(data[1]) % 33;
    const int moduleSize = static_cast<int8_t>(data[2]) % 13;
    const char* begin = reinterpret_cast<const char*>(data + 3);
    const std::string text(begin, strnlen(begin, size - 3));
    CheckExport(text, moduleSize, modeIndex, sizeIndex);
    CheckRoundTrip(text, modeIndex, sizeIndex);
    CheckSmallest(text, static_cast<int8_t>(data[1]) % 49, (data[2] & 0x80) != 0);
    return 0;
}
