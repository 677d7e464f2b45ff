// The module's Recognize export: takes the prepared picture over, reads one Aztec symbol
// and always releases the picture before returning.
#include <algorithm>
#include <cstring>

#include "module_contract.h"
#include "recognize_aztec.h"

namespace {

// Hands the caller's pixel buffer back to the image library exactly once.
class PictureRelease {
  public:
    explicit PictureRelease(const lisomat::IMG& img) : img_(img) {}
    ~PictureRelease() {
        if (img_.Data != nullptr && img_.Valid != 0)
            lisomat::DeleteByte(img_.Data);
    }
    PictureRelease(const PictureRelease&) = delete;
    PictureRelease& operator=(const PictureRelease&) = delete;

  private:
    lisomat::IMG img_;
};

bool UsablePicture(const lisomat::IMG& img) {
    return img.Data != nullptr && img.Gray == 1 && img.Width > 0 && img.Height > 0 &&
           img.LineBytes >= img.Width;
}

// The search rectangle kept inside the picture (the library traces up to right and bottom).
lisomat::tagRECT ClampRect(const lisomat::IMG& img, int left, int top, int right, int bottom) {
    lisomat::tagRECT r;
    r.left = std::clamp(left, 0, img.Width - 1);
    r.top = std::clamp(top, 0, img.Height - 1);
    r.right = std::clamp(right, r.left, img.Width - 1);
    r.bottom = std::clamp(bottom, r.top, img.Height - 1);
    return r;
}

void CopyResult(const brisol::AZTEC_CONTEXT& context, int* points, char* text) {
    if (points != nullptr)
        for (int k = 0; k < 4; ++k) {
            points[2 * k] = context.points[k].x;
            points[2 * k + 1] = context.points[k].y;
        }
    if (text != nullptr) {
        const int length = std::min(context.decoded.textLength, contract::kRecognizeTextSize - 1);
        std::memcpy(text, context.decoded.text.data(), static_cast<size_t>(length));
        text[length] = '\0';
    }
}

} // namespace

MODULE_EXPORT int Recognize(lisomat::IMG img, int left, int top, int right, int bottom, int* points,
                            char* text) {
    PictureRelease release(img);
    try {
        if (!UsablePicture(img))
            return brisol::kNoCentre;
        brisol::AZTEC_CONTEXT context;
        context.image = img;
        const lisomat::tagRECT rect = ClampRect(img, left, top, right, bottom);
        const int result = brisol::RunRecognition(context, rect, BRISOL_READS_COMPACT != 0);
        if (result == brisol::kAztecOk)
            CopyResult(context, points, text);
        return result;
    } catch (...) {
        return brisol::kInternal;
    }
}
