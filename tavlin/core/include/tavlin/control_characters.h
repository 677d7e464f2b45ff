// SPDX-License-Identifier: Apache-2.0
// Control characters in decoded text (the GS1 group separator, line breaks, ...) made visible:
// escaped for one-line output, shown as pictures in a text box and taken back when copied.
#pragma once

#include <string>
#include <string_view>

namespace tavlin {

// UTF-8 text on one line: a backslash becomes "\\", line feed, carriage return and tab
// "\n", "\r" and "\t", every other C0 control and DEL "\xHH" (GS: "\x1d"), C1 controls and
// the line and paragraph separators U+2028 and U+2029 "\uHHHH". Bytes that are not UTF-8
// pass unchanged.
std::string EscapeControls(std::string_view utf8);

// UTF-8 text for a text box: line feeds and tabs stay, every other C0 control becomes its
// picture of the Control Pictures block (U+2400 + code: GS shows as U+241D) and DEL U+2421.
std::string ShowControls(std::string_view utf8);

// ShowControls undone: the control pictures become the control characters they show.
std::string ControlsFromPictures(std::string_view utf8);

} // namespace tavlin
