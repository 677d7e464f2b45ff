// The character sets of the Extended Channel Interpretation designators (AIM ECI
// assignments), for reading a symbol's data and for writing a text under a designator.
#pragma once

#include <string_view>

namespace symbol_writer {

// Character set name (for iconv) of an ECI designator, or an empty view when the designator
// names no character set this program converts.
std::string_view EciCharset(int eci);

} // namespace symbol_writer
