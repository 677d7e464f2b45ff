// SPDX-License-Identifier: Apache-2.0
// Decoded symbol data under its Extended Channel Interpretation designators, as UTF-8.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavlin {

// From byte Offset of the decoded data on, the character set of ECI designator Eci applies.
struct EciMark {
    int Eci = 0;
    int Offset = 0;
};

// Bytes before the first mark are ISO/IEC 8859-1, the symbologies' default; each later
// stretch is read in its designator's character set. A stretch whose set is unknown here, or
// that is not valid in it, is read as ISO/IEC 8859-1 (so no byte is lost); the text is always
// valid UTF-8.
std::string EciBytesToUtf8(std::string_view bytes, std::span<const EciMark> marks);

} // namespace tavlin
