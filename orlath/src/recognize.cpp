// SPDX-License-Identifier: Apache-2.0
// The Recognize export: the chain of recognition stages over one working record, with the
// picture handed over as every module takes it (module_support.h).
#include <algorithm>
#include <cstring>
#include <iterator>

#include "module_contract.h"
#include "module_support.h"
#include "recognition.h"

namespace orlath {
namespace {

using Stage = int (*)(RECOGNITION&);

constexpr Stage kStages[] = {
    TraceOutline,       CheckOutlineSize, FindDistantPoints, FitSides,     ChooseFinderLegs,
    LocateFinderCorner, FindTimingEdges,  OrientCorners,     CountModules, RefineFourthCorner,
    ScaleWidths,        SampleModules,    DecodeModules,
};

// Where the chain starts again for the second attempt.
constexpr size_t kRetryFrom = 5;
static_assert(kStages[kRetryFrom] == LocateFinderCorner);

} // namespace

RECOGNITION MakeRecognition(lisomat::IMG picture, int left, int top, int right, int bottom) {
    RECOGNITION record;
    record.picture = picture;
    record.contours = std::make_unique<lisomat::CONTOUR>();
    if (contract::UsableGrayPicture(picture)) {
        // The contour search reaches the rectangle's right column and bottom row, so both
        // must lie inside the picture.
        record.searchRect.left = std::max(left, 0);
        record.searchRect.top = std::max(top, 0);
        record.searchRect.right = std::min(right, picture.Width - 1);
        record.searchRect.bottom = std::min(bottom, picture.Height - 1);
    }
    return record;
}

int RecognizeSymbol(RECOGNITION& record) {
    for (size_t i = 0; i < std::size(kStages); ++i) {
        const int code = kStages[i](record);
        if (code == kContinue)
            continue;
        // A failure once the L is found may mean the leg ends were pulled past the first
        // module row of a large symbol: once, pull them in less and measure again.
        if (i >= kRetryFrom && !record.shortLegPull && record.shortPullDiffers) {
            record.shortLegPull = true;
            i = kRetryFrom - 1;
            continue;
        }
        return code;
    }
    return kDecoded;
}

int RecognizeExported(lisomat::IMG picture, int left, int top, int right, int bottom, int* points,
                      char* text, SYMBOL_INFO* info) {
    return contract::ReadHandedOverPicture(picture, [&] {
        RECOGNITION record = MakeRecognition(picture, left, top, right, bottom);
        const int code = RecognizeSymbol(record);
        if (code == kDecoded) {
            contract::CopyCorners(record.corners, points);
            const int length = contract::CopyText(record.text, text, contract::kRecognizeTextSize);
            contract::FillSymbolInfo(record.facts, length, info);
        }
        return code;
    });
}

} // namespace orlath

MODULE_EXPORT int Recognize(lisomat::IMG picture, int left, int top, int right, int bottom,
                            int* points, char* text) {
    return orlath::RecognizeExported(picture, left, top, right, bottom, points, text, nullptr);
}
