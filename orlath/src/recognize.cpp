// The Recognize export: the chain of recognition stages over one working record, with the
// picture released on every path.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "ecc200_symbol_info.h"
#include "module_contract.h"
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

// A picture the library can walk without leaving its buffer.
bool UsablePicture(const lisomat::IMG& p) {
    return p.Valid == 1 && p.Gray == 1 && p.Data != nullptr && p.Width > 0 && p.Height > 0 &&
           p.LineBytes >= p.Width;
}

// The picture given to Recognize belongs to the call: released however the call ends.
class PictureRelease {
  public:
    explicit PictureRelease(const lisomat::IMG& picture) : owned(picture) {}
    PictureRelease(const PictureRelease&) = delete;
    PictureRelease& operator=(const PictureRelease&) = delete;
    ~PictureRelease() {
        if (owned.Valid == 1 && owned.Data != nullptr)
            lisomat::DeleteByte(owned.Data);
    }

  private:
    lisomat::IMG owned;
};

void WriteResult(const RECOGNITION& record, int* points, char* text) {
    if (points != nullptr) {
        for (int i = 0; i < 4; ++i) {
            points[2 * i] = record.corners[i].x;
            points[2 * i + 1] = record.corners[i].y;
        }
    }
    if (text != nullptr) {
        const size_t length =
            std::min(record.text.size(), static_cast<size_t>(contract::kRecognizeTextSize - 1));
        std::memcpy(text, record.text.data(), length);
        text[length] = '\0';
    }
}

} // namespace

RECOGNITION MakeRecognition(lisomat::IMG picture, int left, int top, int right, int bottom) {
    RECOGNITION record;
    record.picture = picture;
    record.contours = std::make_unique<lisomat::CONTOUR>();
    if (UsablePicture(picture)) {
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
    const PictureRelease release(picture);
    try {
        RECOGNITION record = MakeRecognition(picture, left, top, right, bottom);
        const int code = RecognizeSymbol(record);
        if (code == kDecoded) {
            WriteResult(record, points, text);
            const size_t length =
                std::min(record.text.size(), static_cast<size_t>(contract::kRecognizeTextSize - 1));
            ecc200::FillSymbolInfo(record.facts, static_cast<int>(length), info);
        }
        return code;
    } catch (...) {
        return kInternalError;
    }
}

} // namespace orlath

MODULE_EXPORT int Recognize(lisomat::IMG picture, int left, int top, int right, int bottom,
                            int* points, char* text) {
    return orlath::RecognizeExported(picture, left, top, right, bottom, points, text, nullptr);
}
