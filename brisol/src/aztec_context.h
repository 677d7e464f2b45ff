// SPDX-License-Identifier: Apache-2.0
// The working record of one Aztec recognition and the module's result codes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "decoded_text.h"
#include "lisomat.h"

namespace brisol {

// Result codes of Recognize (messages in module_info.cpp).
enum AztecResult : int {
    kAztecOk = 0,
    kNoCentre = 1,             // no single deepest bullseye contour
    kPointsApart = 2,          // transition points on different contours
    kNoDistantPoints = 3,      // the reference contour gives no four corners
    kOrientationCells = 4,     // an orientation block cannot be sampled
    kOrientationCounts = 5,    // orientation blocks are not 1, 2, 3 and 4 dark cells
    kOrientationDirection = 6, // corners turn the wrong way (mirrored symbol)
    kModeMessageCells = 7,     // the mode-message ring cannot be sampled
    kModeMessageCheck = 8,     // the mode message cannot be corrected
    kDataCheck = 9,            // the data codewords cannot be corrected
    kInternal = -1,
};

// The bit buffer holds every module of a 151 x 151 symbol (32 full-range layers).
inline constexpr int kBitBufferSize = 22801;
inline constexpr int kMaxSampledLayers = 11;
inline constexpr int kMaxCompactLayers = 4;
inline constexpr int kMaxDeclaredLayers = 22; // the largest with a codeword size we read

enum class ReadingMode : uint8_t { FullRange = 0, Compact = 1 };

// The shared contour search of one call (found once; both readings start from it).
struct ContourSearch {
    std::unique_ptr<lisomat::CONTOUR> contours = std::make_unique<lisomat::CONTOUR>();
    int deepestLevel = -1;
    int deepestIndex = -1;
    lisomat::C_POINT centre{};
};

struct AZTEC_CONTEXT {
    ReadingMode mode = ReadingMode::FullRange;
    std::vector<uint8_t> bits = std::vector<uint8_t>(kBitBufferSize, 0); // 1 = dark module
    int bitCount = 0;
    DecodedText decoded;
    std::array<lisomat::C_POINT, 4> points{}; // TL, TR, BR, BL of the symbol
    lisomat::IMG image{};                     // the caller's record; pixels not copied
    ContourSearch search;
};

// One corner of the reference square with its orientation block (P0 the refined reference
// corner, P1 the block's outer corner, P2 and P3 its remaining corners).
struct CornerRecord {
    lisomat::C_POINTd P0, P1, P2, P3;
    int blackCount = 0;
};

} // namespace brisol
