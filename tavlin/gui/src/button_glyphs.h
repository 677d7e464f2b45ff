// SPDX-License-Identifier: Apache-2.0
// The pictures of the three speed buttons, drawn at start.
#pragma once

#include <QIcon>

namespace tavlin {

QIcon RecognizeGlyph(); // a symbol under a magnifying glass
QIcon DecodeGlyph();    // a symbol and an arrow to text lines
QIcon EncodeGlyph();    // text lines and an arrow to a symbol

} // namespace tavlin
