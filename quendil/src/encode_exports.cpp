// SPDX-License-Identifier: Apache-2.0
// quendil's writing exports: Encode draws a Data Matrix symbol into the caller's picture;
// TestEncode, QueryCode, QueryMode and QuerySize describe the choices Encode offers.
#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <string_view>

#include "ecc200.h"
#include "module_contract.h"
#include "module_messages.h"

namespace {

// Draws a Data Matrix symbol into the caller's buffer and lists the modes and sizes that can be
// asked for. Encode passes its arguments to EncodeChecked, which has the symbol built first and
// touches the picture only after the buffer checks, through DrawSymbol. The indexes that QueryMode
// and QuerySize describe are the ones Encode takes: modes count from 0, while table sizes count
// from 1.
constexpr int kCodeCount = 1;
constexpr int kModeCount = 6;
constexpr int kSizeEntries = ecc200::kSizeCount;
constexpr int kBadCodeIndex = 1;

// kModeNames and kModeCodes share one index, so an entry added or moved in one must be added or
// moved in the other.
constexpr std::array<const char*, kModeCount> kModeNames{"ASCII", "C40",     "TEXT",
                                                         "X12",   "EDIFACT", "B256"};
constexpr std::array<int, kModeCount> kModeCodes{ecc200::kEncodeAscii,   ecc200::kEncodeC40,
                                                 ecc200::kEncodeText,    ecc200::kEncodeX12,
                                                 ecc200::kEncodeEdifact, ecc200::kEncodeBase256};

int ModeCodeOf(int modeIndex) {
    // An index outside the table is not an error; it selects the default ASCII code.
    if (modeIndex < 0 || modeIndex >= kModeCount)
        return ecc200::kEncodeAsciiDefault;
    return kModeCodes[static_cast<size_t>(modeIndex)];
}

int RowBytes(int width) {
    // Rounds up to a multiple of 4: 41 becomes 44, and 40 stays 40.
    return (width + 3) / 4 * 4;
}

// One light module of quiet zone on every side; picture row 0 is the bottom of the symbol.
void DrawSymbol(const ecc200::MODULE_MATRIX& symbol, int s, lisomat::IMG& picture) {
    const int rows = symbol.Rows;
    const int columns = symbol.Columns;
    picture.Width = s * (columns + 2);
    picture.Height = s * (rows + 2);
    picture.LineBytes = RowBytes(picture.Width);
    // The whole buffer, row padding included, turns white first, so only dark modules need
    // painting below.
    std::memset(picture.Data, 255, static_cast<size_t>(picture.LineBytes) * picture.Height);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            if (symbol.At(i, j) == 0)
                continue;
            // Flips the symbol and skips the quiet zone. With 10 rows and s = 5, row i = 0 covers
            // picture rows 50 to 54 and i = 9 covers 5 to 9, leaving 0 to 4 and 55 to 59 white.
            for (int y = s * (rows - i); y < s * (rows - i) + s; ++y)
                std::memset(picture.Data + static_cast<size_t>(y) * picture.LineBytes + s * (j + 1),
                            0, static_cast<size_t>(s));
        }
    }
}

int EncodeChecked(const char* text, lisomat::IMG* symbol, int moduleSize, int codeIndex,
                  int modeIndex, int sizeIndex) {
    if (codeIndex != 0)
        return kBadCodeIndex;
    // Keeps the table lookup below in range; an index equal to kSizeEntries is the last valid one.
    if (sizeIndex > kSizeEntries)
        return contract::kEncodeErrorBase + ecc200::kEncodeBadSize;
    ecc200::ENCODE_REQUEST request;
    request.ModeCode = ModeCodeOf(modeIndex);
    // Zero and negative indexes leave Rows and Columns as ENCODE_REQUEST initialises them.
    if (sizeIndex > 0) {
        request.Rows = ecc200::ECC200_SIZES[static_cast<size_t>(sizeIndex - 1)].SymbolRows;
        request.Columns = ecc200::ECC200_SIZES[static_cast<size_t>(sizeIndex - 1)].SymbolColumns;
    }
    int error = 0;
    // A string_view must not be built from a null pointer, so null text is encoded as an empty
    // message.
    const std::string_view message = text != nullptr ? std::string_view(text) : std::string_view();
    auto result = ecc200::EncodeSymbol(request, message, error);
    if (!result)
        return contract::kEncodeErrorBase + error;
    // Tested after encoding, so an encoding error is reported ahead of a bad module size or a null
    // buffer.
    if (moduleSize < 1 || symbol == nullptr || symbol->Data == nullptr)
        return contract::kInternalError;
    // The program's buffer holds the largest symbol at the largest module size; a larger
    // picture would run past it.
    const long width = static_cast<long>(moduleSize) * (result->Symbol.Columns + 2);
    const long height = static_cast<long>(moduleSize) * (result->Symbol.Rows + 2);
    // This repeats the size arithmetic of RowBytes and DrawSymbol, and has to change along with
    // them.
    if ((width + 3) / 4 * 4 * height > ecc200::kMaxEncodedPictureBytes)
        return contract::kInternalError;
    DrawSymbol(result->Symbol, moduleSize, *symbol);
    return contract::kSuccess;
}

} // namespace

MODULE_EXPORT int Encode(const char* text, lisomat::IMG* symbol, int moduleSize, int codeIndex,
                         int modeIndex, int sizeIndex) {
    // No C++ exception leaves the export; it becomes kInternalError.
    try {
        return EncodeChecked(text, symbol, moduleSize, codeIndex, modeIndex, sizeIndex);
    } catch (...) {
        return contract::kInternalError;
    }
}

MODULE_EXPORT void TestEncode(int* counts) {
    if (counts == nullptr)
        return;
    // The caller's array must have room for three ints.
    counts[0] = kCodeCount;
    counts[1] = kModeCount;
    counts[2] = kSizeEntries;
}

MODULE_EXPORT void QueryCode(int index, char* name) {
    contract::WriteText(name, contract::kMessageSize, index == 0 ? "DataMatrix" : "");
}

MODULE_EXPORT void QueryMode(int index, char* name) {
    // The range test guards the table lookup; an unknown index yields an empty name.
    const bool known = index >= 0 && index < kModeCount;
    contract::WriteText(name, contract::kMessageSize,
                        known ? kModeNames[static_cast<size_t>(index)] : "");
}

MODULE_EXPORT void QuerySize(int index, int* size) {
    if (size == nullptr)
        return;
    // size[0] tells the cases apart: -1 for index 0, which names no fixed size, and 0 for an index
    // out of range. size[1] is written only for a table entry, so the caller must look at size[0]
    // first.
    if (index == 0) {
        size[0] = -1;
    } else if (index >= 1 && index <= kSizeEntries) {
        size[0] = ecc200::ECC200_SIZES[static_cast<size_t>(index - 1)].SymbolRows;
        size[1] = ecc200::ECC200_SIZES[static_cast<size_t>(index - 1)].SymbolColumns;
    } else {
        size[0] = 0;
    }
}
