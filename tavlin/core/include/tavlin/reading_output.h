// SPDX-License-Identifier: Apache-2.0
// The one rule by which both front ends turn a reading into what they show: the display text
// of the decoded bytes and the corners in the picture file's pixels.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "module_contract.h"

namespace tavlin {

struct ReadingReport;

// Decoded bytes as UTF-8 text to show. With ECI designators in info, each stretch in its
// designator's character set (EciBytesToUtf8). Without any: the bytes themselves when they
// form valid UTF-8 (a symbol written from UTF-8 text without an ECI, as many writers do),
// else ISO/IEC 8859-1, the symbologies' default character set (ISO/IEC 16022, 24778). info
// may be null (a module without RecognizeEx).
std::string DisplayText(std::string_view bytes, const SYMBOL_INFO* info);

// The display text of a successful reading (its bytes and, when reported, its facts).
std::string DisplayText(const ReadingReport& report);

// Corners a module gave in the buffer coordinates of the picture it was handed (rows bottom
// first, enlarged by scale) as pixels of the picture file: origin top left, x to the right,
// y down. fileHeight is the height of the picture as loaded.
std::array<int, contract::kCornerCount>
CornersInFile(std::span<const int, contract::kCornerCount> corners, int scale, int fileHeight);

} // namespace tavlin
