// SPDX-License-Identifier: Apache-2.0
// The reader: every symbol of a gray picture, whatever its symbology, found by the finders
// of the symbologies over several binarisations of the picture (local thresholds, one global
// threshold, each dark on light and light on dark), each symbol reported once, in reading
// order. A finder reads its symbols from one binarisation; mirror images are the finders'
// own business, since only they know which way round a symbol reads.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "binarise.h"
#include "geometry.h"
#include "gray_view.h"
#include "symbol_facts.h"

namespace tessel {

enum SYMBOLOGY : int { kDataMatrix = 1, kAztec = 2 };

struct FOUND_SYMBOL {
    int Symbology = kDataMatrix;
    std::string Text;                // decoded bytes
    std::array<POINT, 4> Corners;    // top left, top right, bottom right, bottom left as read
    symbol_facts::SymbolFacts Facts; // as the symbology's decoder states them
    bool Mirrored = false;
};

// How much work a picture gets: one pass, cheap passes then dearer ones while nothing is
// read, or every pass whatever was read.
enum class EFFORT { Fast, Full, Harder };

struct READ_OPTIONS {
    int Symbologies = kDataMatrix | kAztec;
    EFFORT Effort = EFFORT::Full;
    int MaxSymbols = 0; // 0: no limit
};

// What a finder gets: one binarisation of the (possibly reduced) working picture, the full
// picture to sample from, and the scale between the two (full = Scale x working).
struct FINDER_INPUT {
    const GRAY_VIEW& Full;
    const GRAY_VIEW& Working;
    const BIT_MATRIX& Bits;
    int Scale = 1;
    bool TryHarder = false;
    int* Undecoded = nullptr;  // counts symbols found whose data could not be read
    int* Candidates = nullptr; // counts candidates (finder patterns) found, read or not
    int* Unread = nullptr;     // counts finder patterns found whose symbol was not read
};

// Appends the symbols found to found; a finder skips regions that found already covers.
using FINDER = void (*)(const FINDER_INPUT& input, std::vector<FOUND_SYMBOL>& found);

struct READ_OUTCOME {
    std::vector<FOUND_SYMBOL> Symbols; // in reading order
    int Undecoded = 0; // symbols found but not read (their errors beyond correction, say)
};

READ_OUTCOME ReadSymbols(const GRAY_VIEW& picture, const READ_OPTIONS& options);

// True when p lies inside the symbol's outline (used to skip regions already read).
bool Covers(const FOUND_SYMBOL& symbol, POINT p);

} // namespace tessel
