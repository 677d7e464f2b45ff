// SPDX-License-Identifier: Apache-2.0
// Symbology and mode names as people type them: any letter case.
#include <array>
#include <cctype>

#include "write_symbol.h"

namespace symbol_writer {
namespace {

// Turns typed names into Symbology and Mode values, and a Mode back into its lower-case name. Both
// directions use a mode's numeric value as the index into one table, so the table must keep the
// order of the enum's values. A name that matches nothing gives nullopt.
constexpr std::array<const char*, 7> kModeNames = {"smallest", "ascii",   "c40",    "text",
                                                   "x12",      "edifact", "base256"};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // The casts matter: std::tolower is undefined for negative values other than EOF, and char may
    // be signed.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::optional<Symbology> SymbologyNamed(std::string_view name) {
    if (SameIgnoringCase(name, "datamatrix"))
        return Symbology::DataMatrix;
    if (SameIgnoringCase(name, "aztec"))
        return Symbology::Aztec;
    return std::nullopt;
}

std::optional<Mode> ModeNamed(std::string_view name) {
    for (size_t i = 0; i < kModeNames.size(); ++i)
        if (SameIgnoringCase(name, kModeNames[i]))
            return static_cast<Mode>(i);
    // A second spelling for input only: ModeName still answers "base256".
    if (SameIgnoringCase(name, "b256"))
        return Mode::Base256;
    return std::nullopt;
}

const char* ModeName(Mode mode) {
    return kModeNames[static_cast<size_t>(mode)];
}

} // namespace symbol_writer
