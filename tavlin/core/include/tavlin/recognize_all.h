// SPDX-License-Identifier: Apache-2.0
// Every symbol of a picture through a module's RecognizeAll: the module gets the 8-bit gray
// picture as loaded, at full size (no threshold, filter, zoom or size limit), and answers
// with corners in the file's pixels.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "module_contract.h"
#include "tavlin/module_table.h"
#include "tavlin/picture.h"

namespace tavlin {

struct FoundSymbol {
    int Symbology = contract::kSymbologyDataMatrix;
    std::string Text; // decoded bytes (may hold NUL)
    // Pixels of the picture file, origin top left: top left, top right, bottom right and
    // bottom left of the symbol as read.
    std::array<int, contract::kCornerCount> Corners{};
    SYMBOL_INFO Info{}; // the symbol's facts; for DisplayText
};

struct AllSymbolsReport {
    int Result = contract::kInternalError; // 0: at least one symbol; else the module's code or -1
    std::vector<FoundSymbol> Symbols;      // in reading order
    std::optional<std::string> ModuleMessage; // ErrorsInfo bytes after a failure
};

// True when the module of entry index exports RecognizeAll.
bool ReadsAllSymbols(const ModuleTable& modules, int index);

// The symbols of the picture in reading order (ReadingOrder: rows top to bottom, left to right
// by the symbols' centres), the first maxSymbols of them (0: no limit but the module's answer
// room), through the RecognizeAll of entry index.
AllSymbolsReport RecognizeAllSymbols(const ModuleTable& modules, int index,
                                     const Picture24& picture, const std::string& lang,
                                     bool tryHarder = false, int maxSymbols = 0);

// As RecognizeAllSymbols on a gray picture the caller already holds (top row first), for
// callers whose pixels never were a Picture24; symbologies as RECOGNIZE_OPTIONS (0: every one),
// effort as its TryHarder (1 harder, 0 the module's default, -1 one pass).
AllSymbolsReport RecognizeAllSymbols(const ModuleTable& modules, int index,
                                     const GRAY_PICTURE& gray, const std::string& lang, int effort,
                                     int maxSymbols, int symbologies);

// The picture as the module reads it: one gray byte per pixel, top row first, weighing blue,
// green and red as the image library's gray conversion does.
std::vector<uint8_t> GrayTopDown(const Picture24& picture);
// The levels of a gray image of the image library (bottom row first, rows padded), top row
// first and unpadded.
std::vector<uint8_t> GrayTopDown(const lisomat::IMG& gray);

// The gray level of one pixel by the same weights (ITU-R BT.709 luma).
constexpr uint8_t GrayLevel(unsigned blue, unsigned green, unsigned red) {
    return static_cast<uint8_t>((71 * blue + 707 * green + 222 * red + 500) / 1000);
}

} // namespace tavlin
