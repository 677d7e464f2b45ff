// SPDX-License-Identifier: Apache-2.0
// tessel's writing exports, over the system's one symbol writer. EncodeMatrix writes a Data
// Matrix or Aztec symbol from bytes of any value (the fewest codewords, one scheme, GS1, ECI,
// the DMRE sizes, Aztec layers and runes) and returns its modules; the program draws them.
// Encode writes the window's UTF-8 text as the command line does and draws it into the
// caller's picture; TestEncode, QueryCode, QueryMode and QuerySize describe the choices.
#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "description.h"
#include "ecc200.h"
#include "module_contract.h"
#include "module_messages.h"
#include "write_symbol.h"

namespace {

constexpr int kCodeCount = 2;
// Index 0: automatic; 1..48 the Data Matrix sizes; then compact Aztec symbols of 1..4 layers
// and full-range ones of 1..32 layers.
constexpr int kAztecCompactLayers = 4;
constexpr int kAztecFullLayers = 32;
constexpr int kAztecFirstSize = 1 + ecc200::kAllSizeCount;
constexpr int kSizeEntries = kAztecFirstSize + kAztecCompactLayers + kAztecFullLayers;
constexpr int kBadCodeIndex = 1;
constexpr int kBadOptions = 2;

using symbol_writer::Mode;

struct ModeEntry {
    const char* Name;
    Mode Scheme;
    bool Gs1;
};
// Index 0, the fewest codewords, is also what Mode -1 of EncodeMatrix means.
constexpr std::array<ModeEntry, 8> kModes{{
    {"Smallest", Mode::Smallest, false},
    {"ASCII", Mode::Ascii, false},
    {"C40", Mode::C40, false},
    {"TEXT", Mode::Text, false},
    {"X12", Mode::X12, false},
    {"EDIFACT", Mode::Edifact, false},
    {"B256", Mode::Base256, false},
    {"GS1", Mode::Smallest, true},
}};
constexpr int kModeCount = static_cast<int>(kModes.size());

const ecc200::SIZE_ROW* SizeOf(int sizeIndex) {
    if (sizeIndex < 1 || sizeIndex >= kAztecFirstSize)
        return nullptr;
    return &ecc200::ALL_SIZES[static_cast<size_t>(sizeIndex - 1)];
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

// The shape that entries of the module's lists ask for; empty, or why not.
std::string ShapeOf(int symbology, int modeIndex, int sizeIndex, symbol_writer::SymbolShape& shape,
                    bool& gs1Mode) {
    shape.Code = symbology == contract::kSymbologyAztec ? symbol_writer::Symbology::Aztec
                                                        : symbol_writer::Symbology::DataMatrix;
    const int mode = modeIndex < 0 ? 0 : modeIndex;
    if (mode >= kModeCount)
        return "unknown mode " + std::to_string(modeIndex);
    shape.Scheme = kModes[static_cast<size_t>(mode)].Scheme;
    gs1Mode = kModes[static_cast<size_t>(mode)].Gs1;
    if (sizeIndex <= 0)
        return {};
    int layers = 0;
    bool compact = false;
    if (shape.Code == symbol_writer::Symbology::Aztec) {
        if (!AztecSizeOf(sizeIndex, layers, compact))
            return "not an Aztec size: " + std::to_string(sizeIndex);
        shape.Layers = layers;
        shape.Form =
            compact ? symbol_writer::AztecForm::Compact : symbol_writer::AztecForm::FullRange;
        return {};
    }
    const ecc200::SIZE_ROW* row = SizeOf(sizeIndex);
    if (row == nullptr)
        return "not a Data Matrix size: " + std::to_string(sizeIndex);
    shape.Rows = row->SymbolRows;
    shape.Columns = row->SymbolColumns;
    return {};
}

// The contract's code for a refusal or an encoder's failure.
int FailureCode(const symbol_writer::WriteOutcome& outcome) {
    return outcome.Failed == symbol_writer::Failure::Request
               ? kBadOptions
               : contract::kEncodeErrorBase + outcome.EncoderError;
}

int CopyMatrix(const symbol_writer::WriteOutcome& outcome, SYMBOL_MATRIX* matrix) {
    if (!outcome.Ok())
        return Fail(matrix, FailureCode(outcome), outcome.Message);
    const symbol_writer::ModuleMatrix& symbol = outcome.Symbol;
    if (static_cast<long>(symbol.Rows) * symbol.Columns > matrix->Capacity)
        return Fail(matrix, kBadOptions, "the matrix buffer is too small");
    matrix->Rows = symbol.Rows;
    matrix->Columns = symbol.Columns;
    std::copy(symbol.Modules.begin(), symbol.Modules.end(), matrix->Modules);
    return contract::kSuccess;
}

int EncodeMatrixChecked(const uint8_t* data, int length, const ENCODE_OPTIONS* options,
                        SYMBOL_MATRIX* matrix) {
    if (matrix == nullptr)
        return contract::kInternalError;
    matrix->Message[0] = '\0';
    if (options == nullptr || options->Size < static_cast<int>(sizeof(ENCODE_OPTIONS)) ||
        length < 0 || (data == nullptr && length > 0) || matrix->Modules == nullptr)
        return Fail(matrix, kBadOptions, "no options, data or matrix buffer given");
    if (options->Symbology != 0 && options->Symbology != contract::kSymbologyDataMatrix &&
        options->Symbology != contract::kSymbologyAztec)
        return Fail(matrix, kBadCodeIndex, "this module writes no such symbology");
    symbol_writer::SymbolShape shape;
    bool gs1Mode = false;
    if (const std::string why =
            ShapeOf(options->Symbology, options->Mode, options->SizeIndex, shape, gs1Mode);
        !why.empty())
        return Fail(matrix, kBadOptions, why);
    // Fields of the other symbology are ignored, as the contract has it.
    if (shape.Code == symbol_writer::Symbology::Aztec) {
        shape.EcPercent = options->EcPercent;
        if (options->SizeIndex <= 0) {
            shape.Layers = options->Layers;
            shape.Form = options->Form == 1   ? symbol_writer::AztecForm::Compact
                         : options->Form == 2 ? symbol_writer::AztecForm::FullRange
                                              : symbol_writer::AztecForm::Either;
        }
        shape.Rune = options->Rune < 0 ? -1 : options->Rune;
    }
    symbol_writer::SymbolData symbolData;
    if (data != nullptr)
        symbolData.Bytes.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    symbolData.Eci = options->Eci;
    symbolData.Gs1 = gs1Mode || options->Gs1 == 1;
    return CopyMatrix(symbol_writer::EncodeData(symbolData, shape), matrix);
}

// One light module of quiet zone on every side; picture row 0 is the bottom of the symbol.
void DrawSymbol(const symbol_writer::ModuleMatrix& symbol, int s, lisomat::IMG& picture) {
    picture.Width = s * (symbol.Columns + 2);
    picture.Height = s * (symbol.Rows + 2);
    picture.LineBytes = (picture.Width + 3) / 4 * 4;
    std::memset(picture.Data, 255, static_cast<size_t>(picture.LineBytes) * picture.Height);
    for (int i = 0; i < symbol.Rows; ++i)
        for (int j = 0; j < symbol.Columns; ++j)
            if (symbol.Modules[static_cast<size_t>(i) * symbol.Columns + j] != 0)
                for (int y = s * (symbol.Rows - i); y < s * (symbol.Rows - i + 1); ++y)
                    std::memset(picture.Data + static_cast<size_t>(y) * picture.LineBytes +
                                    s * (j + 1),
                                0, static_cast<size_t>(s));
}

// The window's text is UTF-8 (the module exports EncodeUtf8): it goes through the same
// writing as the command line's, GS1 checks and ECI 26 included.
int EncodeChecked(const char* text, lisomat::IMG* picture, int moduleSize, int codeIndex,
                  int modeIndex, int sizeIndex) {
    if (codeIndex >= kCodeCount)
        return kBadCodeIndex;
    if (moduleSize < 1 || picture == nullptr || picture->Data == nullptr)
        return contract::kInternalError;
    symbol_writer::WriteRequest request;
    request.Data = text != nullptr ? text : "";
    const int symbology =
        codeIndex == 1 ? contract::kSymbologyAztec : contract::kSymbologyDataMatrix;
    if (!ShapeOf(symbology, modeIndex, sizeIndex, request.Shape, request.Gs1).empty())
        return kBadOptions;
    const symbol_writer::WriteOutcome outcome = symbol_writer::WriteSymbol(request);
    if (!outcome.Ok())
        return FailureCode(outcome);
    // The program's Encode buffer holds the largest symbol at 10 pixels a module.
    const long width = static_cast<long>(moduleSize) * (outcome.Symbol.Columns + 2);
    const long height = static_cast<long>(moduleSize) * (outcome.Symbol.Rows + 2);
    constexpr long kEdge = 10L * (contract::kLargestSymbolSide + 2);
    if ((width + 3) / 4 * 4 * height > (kEdge + 3) / 4 * 4 * kEdge)
        return contract::kInternalError;
    DrawSymbol(outcome.Symbol, moduleSize, *picture);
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

// Encode takes UTF-8 text (see EncodeChecked).
MODULE_EXPORT const int EncodeUtf8 = 1;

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

namespace {

constexpr int kAztecCode = 1;

// Which entries a symbology has: Data Matrix every mode and its own sizes, Aztec (whose writer
// chooses its encodation itself) the smallest and GS1 and its layer sizes.
bool Fits(int codeIndex, int list, int index) {
    const bool aztec = codeIndex == kAztecCode;
    if (list == contract::kListModes) {
        if (index < 0 || index >= kModeCount)
            return false;
        return !aztec || index == 0 || kModes[static_cast<size_t>(index)].Gs1;
    }
    if (list == contract::kListSizes) {
        if (index == 0)
            return true;
        return aztec ? index >= kAztecFirstSize && index < kSizeEntries
                     : index >= 1 && index < kAztecFirstSize;
    }
    return false;
}

// Russian names of the lists' words (Windows-1251); the encodation and symbology names stay.
constexpr const char* kSmallestRussian = "\xcd\xe0\xe8\xec\xe5\xed\xfc\xf8\xe8\xe9"; // Наименьший
constexpr const char* kAutoRussian = "\xc0\xe2\xf2\xee";                             // Авто

std::string RussianSizeName(int index) {
    int layers = 0;
    bool compact = false;
    if (index == 0)
        return kAutoRussian;
    if (!AztecSizeOf(index, layers, compact))
        return {};
    // "Aztec компактный, слоёв: 2, 19x19" / "Aztec, слоёв: 1, 19x19"
    const int side = AztecSide(layers, compact);
    return std::string("Aztec") + (compact ? " \xea\xee\xec\xef\xe0\xea\xf2\xed\xfb\xe9" : "") +
           ", \xf1\xeb\xee\xb8\xe2: " + std::to_string(layers) + ", " + std::to_string(side) + "x" +
           std::to_string(side);
}

} // namespace

MODULE_EXPORT int QueryFits(int codeIndex, int list, int index) {
    return Fits(codeIndex, list, index) ? 1 : 0;
}

MODULE_EXPORT void QueryText(int list, int index, int language, char* text) {
    if (text == nullptr)
        return;
    const bool russian = language == contract::kLanguageRussian;
    std::string out;
    if (list == contract::kListDescription) {
        out =
            index == 0 ? (russian ? tessel::kDescriptionRussian : tessel::kDescriptionEnglish) : "";
    } else if (list == contract::kListModes && russian && index == 0) {
        out = kSmallestRussian;
    } else if (list == contract::kListSizes && russian) {
        out = RussianSizeName(index);
    }
    if (out.empty() && list == contract::kListCodes)
        QueryCode(index, text);
    else if (out.empty() && list == contract::kListModes)
        QueryMode(index, text);
    else if (out.empty() && list == contract::kListSizes)
        QuerySizeName(index, text);
    else
        contract::WriteText(text, contract::kMessageSize, out.c_str());
}
