// SPDX-License-Identifier: Apache-2.0
// The reading exports of quendil: Recognize (symbol search in a prepared picture) and Decode
// (clean pictures as the encoder draws them). Both take the caller's picture over and release
// it through the image library on every path.
#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "clean_reader.h"
#include "code_search.h"
#include "ecc200.h"
#include "module_contract.h"
#include "module_support.h"
#include "reading_result.h"
#include "recognize_exported.h"

namespace quendil {

namespace {

// Releases the module's own working copy as soon as the search is done with it.
class WorkCopy {
  public:
    // The copy has three bytes per pixel and belongs to this object, so the search can overwrite
    // pixels without changing the caller's picture.
    explicit WorkCopy(const IMG& picture) : work_(lisomat::Img8To24(picture)) {}
    // A second owner would hand the same Data to DeleteByte again, so copying is ruled out.
    WorkCopy(const WorkCopy&) = delete;
    WorkCopy& operator=(const WorkCopy&) = delete;
    ~WorkCopy() { Release(); }
    const IMG& Picture() const { return work_; }
    bool Made() const { return work_.Valid == 1 && work_.Data != nullptr; }
    void Release() {
        if (work_.Data != nullptr)
            lisomat::DeleteByte(work_.Data);
        // Emptying the descriptor turns a repeated Release into a no-op, so the early call and the
        // destructor can both run.
        work_ = IMG{};
    }

  private:
    IMG work_;
};

// Length is held to the size of Text before the view is built: a negative length gives an empty
// text, and one that is too large stops at the end of the buffer.
int CopyText(const ecc200::DECODE_RESULT& decoded, char* text, int size) {
    const int held = std::clamp(decoded.Length, 0, static_cast<int>(sizeof decoded.Text));
    return contract::CopyText(std::string_view(decoded.Text, static_cast<size_t>(held)), text,
                              size);
}

// points must have room for eight ints. Corners, text and facts are written only when the code is
// kReadOk, so a failed read leaves them untouched here.
int RecognizePicture(IMG picture, int* points, char* text, SYMBOL_INFO* info) {
    if (!contract::UsableGrayPicture(picture))
        return kReadBadImage;
    WorkCopy work(picture);
    if (!work.Made())
        return kReadBadImage;
    auto search = std::make_unique<CODE_SEARCH>();
    // This copies the descriptor alone: both now refer to one pixel buffer, which work still owns.
    search->Work = work.Picture();
    const int found = SearchCode(*search, 0, "", "", 0);
    work.Release();
    // The pixels have just been freed, so the second descriptor is cleared as well and no dangling
    // pointer stays behind.
    search->Work = IMG{};
    if (found != 1)
        return kReadNotFound;
    // Grid rows lie kGridSide values apart however narrow the symbol is. With the default
    // argument, undecided modules become 255 and count as erasures.
    const std::vector<uint8_t> modules =
        GridModules(search->Grid, kGridSide, search->GridColumns, search->GridRows);
    const ecc200::DECODE_RESULT decoded =
        ecc200::DecodeSymbolMatrix(search->GridColumns, search->GridRows, modules);
    const int code = ResultCodeOf(decoded.Status);
    if (code == kReadOk) {
        std::copy(search->Corners, search->Corners + 8, points);
        const int length = CopyText(decoded, text, contract::kRecognizeTextSize);
        contract::FillSymbolInfo(decoded.Facts, length, info);
    }
    return code;
}

// Takes the same course as RecognizePicture, but the clean reader fills the grid, and neither
// corners nor facts are reported.
int DecodePicture(IMG picture, char* text) {
    if (!contract::UsableGrayPicture(picture))
        return kReadBadImage;
    WorkCopy work(picture);
    if (!work.Made())
        return kReadBadImage;
    auto grid = std::make_unique<CLEAN_GRID>();
    const bool read = ReadCleanSymbol(work.Picture(), *grid);
    work.Release();
    if (!read)
        return kReadNotFound;
    const std::vector<uint8_t> modules =
        GridModules(grid->Cells, kCleanGridSide, grid->Columns, grid->Rows);
    const ecc200::DECODE_RESULT decoded =
        ecc200::DecodeSymbolMatrix(grid->Columns, grid->Rows, modules);
    const int code = ResultCodeOf(decoded.Status);
    if (code == kReadOk)
        CopyText(decoded, text, contract::kDecodeTextSize);
    return code;
}

} // namespace

int RecognizeExported(IMG picture, int* points, char* text, SYMBOL_INFO* info) {
    return contract::ReadHandedOverPicture(picture, [&] {
        // The null check sits inside the callback so that even a call with bad pointers goes
        // through the code that releases the picture.
        if (points == nullptr || text == nullptr)
            return contract::kInternalError;
        return RecognizePicture(picture, points, text, info);
    });
}

} // namespace quendil

MODULE_EXPORT int Recognize(lisomat::IMG picture, int /*left*/, int /*top*/, int /*right*/,
                            int /*bottom*/, int* points, char* text) {
    return quendil::RecognizeExported(picture, points, text, nullptr);
}

MODULE_EXPORT int Decode(lisomat::IMG picture, char* text) {
    return contract::ReadHandedOverPicture(picture, [&] {
        if (text == nullptr)
            return contract::kInternalError;
        return quendil::DecodePicture(picture, text);
    });
}
