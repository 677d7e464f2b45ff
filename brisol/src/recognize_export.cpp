// SPDX-License-Identifier: Apache-2.0
// The reading exports' shared body: takes the prepared picture over (module_support.h),
// reads one Aztec symbol and copies the reading out.
#include "recognize_export.h"

#include <algorithm>

#include "module_support.h"
#include "recognize_aztec.h"

namespace brisol {

namespace {

// The search rectangle kept inside the picture (the library traces up to right and bottom).
lisomat::tagRECT ClampRect(const lisomat::IMG& img, int left, int top, int right, int bottom) {
    lisomat::tagRECT r;
    r.left = std::clamp(left, 0, img.Width - 1);
    r.top = std::clamp(top, 0, img.Height - 1);
    r.right = std::clamp(right, r.left, img.Width - 1);
    r.bottom = std::clamp(bottom, r.top, img.Height - 1);
    return r;
}

} // namespace

int RecognizeExported(lisomat::IMG img, int left, int top, int right, int bottom, int* points,
                      char* text, SYMBOL_INFO* info, bool readsCompact) {
    return contract::ReadHandedOverPicture(img, [&] {
        if (!contract::UsableGrayPicture(img))
            return static_cast<int>(kNoCentre);
        AZTEC_CONTEXT context;
        context.image = img;
        const lisomat::tagRECT rect = ClampRect(img, left, top, right, bottom);
        const int result = RunRecognition(context, rect, readsCompact);
        if (result == kAztecOk) {
            contract::CopyCorners(context.points, points);
            const int held = std::clamp(context.decoded.textLength, 0,
                                        static_cast<int>(context.decoded.text.size()));
            const int length = contract::CopyText(
                std::string_view(context.decoded.text.data(), static_cast<size_t>(held)), text,
                contract::kRecognizeTextSize);
            contract::FillSymbolInfo(context.decoded.facts, length, info);
        }
        return result;
    });
}

} // namespace brisol
