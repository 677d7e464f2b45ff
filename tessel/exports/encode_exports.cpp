// tessel's writing exports. EncodeMatrix writes a Data Matrix symbol from bytes of any value
// (the fewest codewords, one scheme, GS1, ECI, the DMRE sizes) and returns its modules; the
// program draws them. Encode draws into the caller's picture for the older callers, and
// TestEncode, QueryCode, QueryMode and QuerySize describe the choices.
#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ecc200.h"
#include "module_contract.h"
#include "module_messages.h"

// Aztec writing comes with the Aztec library when the module links it.
#if __has_include("aztec.h")
#include "aztec.h"
#define TESSEL_WRITES_AZTEC 1
#else
#define TESSEL_WRITES_AZTEC 0
#endif

namespace {

constexpr int kCodeCount = TESSEL_WRITES_AZTEC ? 2 : 1;
// Index 0: automatic; 1..48 the Data Matrix sizes; then, with Aztec, compact symbols of 1..4
// layers and full-range symbols of 1..32 layers.
constexpr int kAztecCompactLayers = 4;
constexpr int kAztecFullLayers = 32;
constexpr int kAztecFirstSize = 1 + ecc200::kAllSizeCount;
constexpr int kSizeEntries =
    kAztecFirstSize + (TESSEL_WRITES_AZTEC ? kAztecCompactLayers + kAztecFullLayers : 0);
constexpr int kBadCodeIndex = 1;
constexpr int kBadOptions = 2;

struct ModeEntry {
    const char* Name;
    int Code;
    bool Gs1;
};
// Index 0, the fewest codewords, is also what Mode -1 of EncodeMatrix means.
constexpr std::array<ModeEntry, 8> kModes{{
    {"Smallest", ecc200::kEncodeSmallest, false},
    {"ASCII", ecc200::kEncodeAscii, false},
    {"C40", ecc200::kEncodeC40, false},
    {"TEXT", ecc200::kEncodeText, false},
    {"X12", ecc200::kEncodeX12, false},
    {"EDIFACT", ecc200::kEncodeEdifact, false},
    {"B256", ecc200::kEncodeBase256, false},
    {"GS1", ecc200::kEncodeSmallest, true},
}};
constexpr int kModeCount = static_cast<int>(kModes.size());

const ecc200::SIZE_ROW* SizeOf(int sizeIndex) {
    if (sizeIndex < 1 || sizeIndex >= kAztecFirstSize)
        return nullptr;
    return &ecc200::ALL_SIZES[static_cast<size_t>(sizeIndex - 1)];
}

// GS1 data: every GS (ISO/IEC 646 29) is a field separator, written as FNC1; a leading one
// is the FNC1 that the GS1 flag writes anyway.
std::vector<int> SymbolsOf(const uint8_t* data, int length, bool gs1) {
    std::vector<int> symbols;
    symbols.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        if (gs1 && data[i] == 29) {
            if (!symbols.empty())
                symbols.push_back(ecc200::kFnc1Symbol);
        } else {
            symbols.push_back(data[i]);
        }
    }
    return symbols;
}

std::string Explain(int error, const ecc200::WRITE_REQUEST& request) {
    switch (error) {
    case ecc200::kEncodeBadText:
        return "the data holds a character the chosen mode cannot write";
    case ecc200::kEncodeTooLongForAll:
        return "the data is too long for any Data Matrix symbol (at most 1558 codewords, "
               "3116 digits, 2335 letters or 1555 bytes)";
    case ecc200::kEncodeTooLongForSize: {
        const auto needed = ecc200::EncodeSmallest(request.Symbols, {}, ecc200::kUnboundedCapacity);
        const int index =
            ecc200::FindSizeIndex(request.Rows, request.Columns, ecc200::SizeSet::WithDmre);
        std::string text = "the data does not fit the " + std::to_string(request.Rows) + "x" +
                           std::to_string(request.Columns) + " symbol";
        if (index >= 0 && needed)
            text += " (it holds " +
                    std::to_string(ecc200::ALL_SIZES[static_cast<size_t>(index)].DataCodewords) +
                    " codewords, the data needs at least " + std::to_string(needed->Length) + ")";
        return text;
    }
    case ecc200::kWriteBadEci:
        return "the ECI designator must be 0 to 999999";
    case ecc200::kWriteFnc1OutOfMode:
        return "GS1 data needs the smallest, ASCII or GS1 mode";
    default:
        return "the symbol could not be written (code " + std::to_string(error) + ")";
    }
}

int Fail(SYMBOL_MATRIX* matrix, int code, const std::string& message) {
    contract::WriteText(matrix->Message, contract::kMessageSize, message.c_str());
    return code;
}

// Aztec size entries: layers and form of a size index, false outside them.
bool AztecSizeOf(int sizeIndex, int& layers, bool& compact) {
    const int k = sizeIndex - kAztecFirstSize;
    if (k < 0 || sizeIndex >= kSizeEntries)
        return false;
    compact = k < kAztecCompactLayers;
    layers = compact ? k + 1 : k - kAztecCompactLayers + 1;
    return true;
}

int AztecSide(int layers, bool compact) {
    // ISO/IEC 24778, 5: 11 + 4 L modules compact; full-range 15 + 4 L plus the reference
    // grid lines every 16 modules from the centre.
    if (compact)
        return 11 + 4 * layers;
    const int base = 15 + 4 * layers;
    return base + 2 * ((base / 2 - 1) / 15);
}

#if TESSEL_WRITES_AZTEC
int EncodeAztec(const uint8_t* data, int length, const ENCODE_OPTIONS* options,
                SYMBOL_MATRIX* matrix) {
    aztec::EncodeOptions az;
    if (options->EcPercent < 0 || options->EcPercent > 90)
        return Fail(matrix, kBadOptions, "the error-correction share must be 5 to 90 percent");
    if (options->EcPercent > 0)
        az.ecPercent = options->EcPercent;
    az.layers = options->Layers;
    az.format = options->Form == 1   ? aztec::Format::Compact
                : options->Form == 2 ? aztec::Format::FullRange
                                     : aztec::Format::Either;
    int layers = 0;
    bool compact = false;
    if (options->SizeIndex > 0) {
        if (!AztecSizeOf(options->SizeIndex, layers, compact))
            return Fail(matrix, kBadOptions,
                        "not an Aztec size: " + std::to_string(options->SizeIndex));
        az.layers = layers;
        az.format = compact ? aztec::Format::Compact : aztec::Format::FullRange;
    }
    az.eci = options->Eci;
    az.gs1 = options->Gs1 == 1;
    std::string runeDigits;
    std::span<const uint8_t> bytes(data, static_cast<size_t>(length));
    if (options->Rune >= 0) {
        if (options->Rune > 255)
            return Fail(matrix, kBadOptions, "a rune is 0 to 255");
        az.rune = true;
        runeDigits = std::to_string(options->Rune);
        bytes = std::span(reinterpret_cast<const uint8_t*>(runeDigits.data()), runeDigits.size());
    }
    const aztec::EncodedSymbol symbol = aztec::Encode(bytes, az);
    if (symbol.error != aztec::Error::None)
        return Fail(matrix, contract::kEncodeErrorBase + 100 + static_cast<int>(symbol.error),
                    symbol.message.empty() ? aztec::ErrorText(symbol.error) : symbol.message);
    const int side = symbol.matrix.size;
    if (static_cast<long>(side) * side > matrix->Capacity)
        return Fail(matrix, kBadOptions, "the matrix buffer is too small");
    matrix->Rows = side;
    matrix->Columns = side;
    std::copy(symbol.matrix.modules.begin(), symbol.matrix.modules.end(), matrix->Modules);
    return contract::kSuccess;
}
#endif

int EncodeMatrixChecked(const uint8_t* data, int length, const ENCODE_OPTIONS* options,
                        SYMBOL_MATRIX* matrix) {
    if (matrix == nullptr)
        return contract::kInternalError;
    matrix->Message[0] = '\0';
    if (options == nullptr || options->Size < static_cast<int>(sizeof(ENCODE_OPTIONS)) ||
        length < 0 || (data == nullptr && length > 0) || matrix->Modules == nullptr)
        return Fail(matrix, kBadOptions, "no options, data or matrix buffer given");
#if TESSEL_WRITES_AZTEC
    if (options->Symbology == contract::kSymbologyAztec)
        return EncodeAztec(data, length, options, matrix);
#endif
    if (options->Symbology != 0 && options->Symbology != contract::kSymbologyDataMatrix)
        return Fail(matrix, kBadCodeIndex, "this module writes no such symbology");
    const int modeIndex = options->Mode < 0 ? 0 : options->Mode;
    if (modeIndex >= kModeCount)
        return Fail(matrix, kBadOptions, "unknown mode " + std::to_string(options->Mode));
    const ModeEntry& mode = kModes[static_cast<size_t>(modeIndex)];
    ecc200::WRITE_REQUEST request;
    request.Gs1 = mode.Gs1 || options->Gs1 == 1;
    request.ModeCode = mode.Code;
    request.Eci = options->Eci;
    request.Symbols = SymbolsOf(data, length, request.Gs1);
    if (options->SizeIndex > 0) {
        const ecc200::SIZE_ROW* row = SizeOf(options->SizeIndex);
        if (options->SizeIndex >= kAztecFirstSize)
            row = nullptr;
        if (row == nullptr)
            return Fail(matrix, contract::kEncodeErrorBase + ecc200::kEncodeBadSize,
                        "unknown size " + std::to_string(options->SizeIndex));
        request.Rows = row->SymbolRows;
        request.Columns = row->SymbolColumns;
    }
    int error = 0;
    const auto written = ecc200::WriteSymbol(request, error);
    if (!written)
        return Fail(matrix, contract::kEncodeErrorBase + error, Explain(error, request));
    const ecc200::MODULE_MATRIX& symbol = written->Symbol;
    if (static_cast<long>(symbol.Rows) * symbol.Columns > matrix->Capacity)
        return Fail(matrix, kBadOptions, "the matrix buffer is too small");
    matrix->Rows = symbol.Rows;
    matrix->Columns = symbol.Columns;
    std::copy(symbol.Modules.begin(), symbol.Modules.end(), matrix->Modules);
    return contract::kSuccess;
}

// One light module of quiet zone on every side; picture row 0 is the bottom of the symbol.
void DrawSymbol(const ecc200::MODULE_MATRIX& symbol, int s, lisomat::IMG& picture) {
    picture.Width = s * (symbol.Columns + 2);
    picture.Height = s * (symbol.Rows + 2);
    picture.LineBytes = (picture.Width + 3) / 4 * 4;
    std::memset(picture.Data, 255, static_cast<size_t>(picture.LineBytes) * picture.Height);
    for (int i = 0; i < symbol.Rows; ++i)
        for (int j = 0; j < symbol.Columns; ++j)
            if (symbol.At(i, j) != 0)
                for (int y = s * (symbol.Rows - i); y < s * (symbol.Rows - i + 1); ++y)
                    std::memset(picture.Data + static_cast<size_t>(y) * picture.LineBytes +
                                    s * (j + 1),
                                0, static_cast<size_t>(s));
}

int EncodeChecked(const char* text, lisomat::IMG* picture, int moduleSize, int codeIndex,
                  int modeIndex, int sizeIndex) {
    if (codeIndex >= kCodeCount)
        return kBadCodeIndex;
    if (moduleSize < 1 || picture == nullptr || picture->Data == nullptr)
        return contract::kInternalError;
    const std::string_view bytes = text != nullptr ? std::string_view(text) : std::string_view();
    ENCODE_OPTIONS options{};
    options.Size = sizeof options;
    options.Symbology = codeIndex == 1 ? contract::kSymbologyAztec : contract::kSymbologyDataMatrix;
    options.Mode = modeIndex;
    options.Rune = -1;
    options.SizeIndex = sizeIndex;
    options.Eci = -1;
    std::vector<uint8_t> modules(static_cast<size_t>(contract::kLargestSymbolSide) *
                                 contract::kLargestSymbolSide);
    SYMBOL_MATRIX matrix{};
    matrix.Modules = modules.data();
    matrix.Capacity = static_cast<int32_t>(modules.size());
    const int result = EncodeMatrixChecked(reinterpret_cast<const uint8_t*>(bytes.data()),
                                           static_cast<int>(bytes.size()), &options, &matrix);
    if (result != contract::kSuccess)
        return result;
    // The program's Encode buffer holds the largest symbol at 10 pixels a module.
    const long width = static_cast<long>(moduleSize) * (matrix.Columns + 2);
    const long height = static_cast<long>(moduleSize) * (matrix.Rows + 2);
    constexpr long kEdge = 10L * (contract::kLargestSymbolSide + 2);
    if ((width + 3) / 4 * 4 * height > (kEdge + 3) / 4 * 4 * kEdge)
        return contract::kInternalError;
    ecc200::MODULE_MATRIX symbol(matrix.Columns, matrix.Rows);
    std::copy_n(modules.begin(), symbol.Modules.size(), symbol.Modules.begin());
    DrawSymbol(symbol, moduleSize, *picture);
    return contract::kSuccess;
}

} // namespace

MODULE_EXPORT int EncodeMatrix(const uint8_t* data, int length, const ENCODE_OPTIONS* options,
                               SYMBOL_MATRIX* matrix) {
    try {
        return EncodeMatrixChecked(data, length, options, matrix);
    } catch (...) {
        return contract::kInternalError;
    }
}

MODULE_EXPORT int Encode(const char* text, lisomat::IMG* symbol, int moduleSize, int codeIndex,
                         int modeIndex, int sizeIndex) {
    try {
        return EncodeChecked(text, symbol, moduleSize, codeIndex, modeIndex, sizeIndex);
    } catch (...) {
        return contract::kInternalError;
    }
}

MODULE_EXPORT void TestEncode(int* counts) {
    if (counts == nullptr)
        return;
    counts[0] = kCodeCount;
    counts[1] = kModeCount;
    counts[2] = kSizeEntries;
}

MODULE_EXPORT void QueryCode(int index, char* name) {
    const char* names[] = {"DataMatrix", "Aztec"};
    contract::WriteText(name, contract::kMessageSize,
                        index >= 0 && index < kCodeCount ? names[index] : "");
}

MODULE_EXPORT void QueryMode(int index, char* name) {
    const bool known = index >= 0 && index < kModeCount;
    contract::WriteText(name, contract::kMessageSize,
                        known ? kModes[static_cast<size_t>(index)].Name : "");
}

// Index 0: automatic; 1..30 the sizes of ISO/IEC 16022; 31..48 the DMRE sizes; then the
// Aztec sizes, compact ones with a third value of 1 for callers that pass three ints (see
// QuerySizeName for the names that tell them apart).
MODULE_EXPORT void QuerySize(int index, int* size) {
    if (size == nullptr)
        return;
    int layers = 0;
    bool compact = false;
    if (index == 0) {
        size[0] = -1;
    } else if (const ecc200::SIZE_ROW* row = SizeOf(index)) {
        size[0] = row->SymbolRows;
        size[1] = row->SymbolColumns;
    } else if (AztecSizeOf(index, layers, compact)) {
        size[0] = size[1] = AztecSide(layers, compact);
    } else {
        size[0] = 0;
    }
}

// The size list's names: "Auto", "16x16", "8x48 DMRE", "Aztec compact 2 layers 19x19",
// "Aztec 1 layer 19x19"; empty past the list.
MODULE_EXPORT void QuerySizeName(int index, char* name) {
    std::string text;
    int layers = 0;
    bool compact = false;
    if (index == 0) {
        text = "Auto";
    } else if (const ecc200::SIZE_ROW* row = SizeOf(index)) {
        text = std::to_string(row->SymbolRows) + "x" + std::to_string(row->SymbolColumns);
        if (index > ecc200::kSizeCount)
            text += " DMRE";
    } else if (AztecSizeOf(index, layers, compact)) {
        const int side = AztecSide(layers, compact);
        text = std::string("Aztec ") + (compact ? "compact " : "") + std::to_string(layers) +
               (layers == 1 ? " layer " : " layers ") + std::to_string(side) + "x" +
               std::to_string(side);
    }
    contract::WriteText(name, contract::kMessageSize, text.c_str());
}
