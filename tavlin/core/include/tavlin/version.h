// SPDX-License-Identifier: Apache-2.0
// The program's version, one number for the desktop program, the command line and the build.
#pragma once

#include <string_view>

namespace tavlin {

// "1.010": the project version of the build (CMakeLists.txt), given to the core at compile time.
inline constexpr std::string_view kProgramVersionText = TAVLIN_VERSION_TEXT;

// The version times 1000 (1010 for 1.010), the form the About box prints and modules use.
constexpr int VersionNumber(std::string_view text) {
    int whole = 0, thousandths = 0, digits = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '.'; ++i)
        whole = whole * 10 + (text[i] - '0');
    for (++i; i < text.size() && digits < 3; ++i, ++digits)
        thousandths = thousandths * 10 + (text[i] - '0');
    for (; digits < 3; ++digits)
        thousandths *= 10;
    return whole * 1000 + thousandths;
}
inline constexpr int kProgramVersion = VersionNumber(kProgramVersionText);

} // namespace tavlin
