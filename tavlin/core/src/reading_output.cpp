// SPDX-License-Identifier: Apache-2.0
#include "tavlin/reading_output.h"

#include <algorithm>
#include <vector>

#include "tavlin/eci_text.h"
#include "tavlin/text_encoding.h"
#include "tavlin/workflows.h"

namespace tavlin {
namespace {

// Floor division: a corner left of or above the picture (negative) stays outside it.
int FloorDiv(int value, int divisor) {
    const int quotient = value / divisor;
    // C++ division truncates towards zero, so a nonzero remainder with differing signs needs one
    // less: -5 / 2 gives -2 and becomes -3.
    return value % divisor != 0 && (value < 0) != (divisor < 0) ? quotient - 1 : quotient;
}

} // namespace

std::string DisplayText(std::string_view bytes, const SYMBOL_INFO* info) {
    if (info == nullptr || info->EciCount <= 0)
        return SymbolBytesToUtf8(bytes);
    std::vector<EciMark> marks;
    // EciCount comes from the module and may exceed the arrays, so only the marks that fit are
    // read.
    const int listed = std::min(info->EciCount, contract::kMaxEciMarks);
    marks.reserve(static_cast<std::size_t>(std::max(listed, 0)));
    for (int i = 0; i < listed; ++i)
        marks.push_back({info->Eci[i], info->EciOffset[i]});
    return EciBytesToUtf8(bytes, marks);
}

std::string DisplayText(const ReadingReport& report) {
    return DisplayText(report.Text, report.Info ? &*report.Info : nullptr);
}

std::array<int, contract::kCornerCount>
CornersInFile(std::span<const int, contract::kCornerCount> corners, int scale, int fileHeight) {
    // A scale of zero or less becomes 1, which also keeps FloorDiv from dividing by zero.
    scale = std::max(scale, 1);
    std::array<int, contract::kCornerCount> inFile{};
    for (int k = 0; k < contract::kCornerCount / 2; ++k) {
        inFile[2 * k] = FloorDiv(corners[2 * k], scale);
        // Scales down first, then flips from bottom row first to top row first. With scale 2 and
        // fileHeight 100, y = 11 becomes 5 and then 94.
        inFile[2 * k + 1] = fileHeight - 1 - FloorDiv(corners[2 * k + 1], scale);
    }
    return inFile;
}

} // namespace tavlin
