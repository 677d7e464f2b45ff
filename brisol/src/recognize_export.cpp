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

// Symbology identifier ]z0 ... ]zB (ISO/IEC 24778, symbology identifier modifiers): FNC1 in
// first position adds 1, ECIs 3, a structured-append header 6.
char SymbologyModifier(const brisol::DecodedText& d) {
    const int value =
        (d.fnc1First ? 1 : 0) + (d.ecis.empty() ? 0 : 3) + (d.sequencePosition > 0 ? 6 : 0);
    return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10);
}

// The caller's record filled up to its Size; nothing when info is null or Size not positive.
void FillSymbolInfo(const brisol::DecodedText& d, SYMBOL_INFO* info) {
    if (info == nullptr || info->Size <= 0)
        return;
    SYMBOL_INFO full{};
    full.Size = info->Size;
    full.TextLength = std::min(d.textLength, contract::kRecognizeTextSize - 1);
    const char symbology[4] = {']', 'z', SymbologyModifier(d), '\0'};
    std::memcpy(full.Symbology, symbology, sizeof symbology);
    full.Gs1 = d.fnc1First ? 1 : 0;
    full.ReaderProgramming = d.readerInitialisation ? 1 : 0;
    full.SequencePosition = d.sequencePosition;
    full.SequenceCount = d.sequenceCount;
    full.EciCount = static_cast<int32_t>(d.ecis.size());
    const size_t listed = std::min(d.ecis.size(), static_cast<size_t>(contract::kMaxEciMarks));
    for (size_t i = 0; i < listed; ++i) {
        full.Eci[i] = d.ecis[i].first;
        full.EciOffset[i] = d.ecis[i].second;
    }
    std::memcpy(info, &full, std::min(static_cast<size_t>(info->Size), sizeof full));
}

int RecognizeExported(lisomat::IMG img, int left, int top, int right, int bottom, int* points,
                      char* text, SYMBOL_INFO* info) {
    PictureRelease release(img);
    try {
        if (!UsablePicture(img))
            return brisol::kNoCentre;
        brisol::AZTEC_CONTEXT context;
        context.image = img;
        const lisomat::tagRECT rect = ClampRect(img, left, top, right, bottom);
        const int result = brisol::RunRecognition(context, rect, BRISOL_READS_COMPACT != 0);
        if (result == brisol::kAztecOk) {
            CopyResult(context, points, text);
            FillSymbolInfo(context.decoded, info);
        }
        return result;
    } catch (...) {
        return brisol::kInternal;
    }
}

} // namespace

MODULE_EXPORT int Recognize(lisomat::IMG img, int left, int top, int right, int bottom, int* points,
                            char* text) {
    return RecognizeExported(img, left, top, right, bottom, points, text, nullptr);
}

// Recognize that also reports the symbol's facts (text length, GS1, ECIs, structured append,
// symbology identifier) in the caller's SYMBOL_INFO.
MODULE_EXPORT int RecognizeEx(lisomat::IMG img, int left, int top, int right, int bottom,
                              int* points, char* text, SYMBOL_INFO* info) {
    return RecognizeExported(img, left, top, right, bottom, points, text, info);
}
