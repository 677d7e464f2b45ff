// The reading exports of quendil: Recognize (symbol search in a prepared picture) and Decode
// (clean pictures as the encoder draws them). Both take the caller's picture over and release
// it through the image library on every path.
#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "clean_reader.h"
#include "code_search.h"
#include "ecc200.h"
#include "ecc200_symbol_info.h"
#include "module_contract.h"
#include "reading_result.h"
#include "recognize_exported.h"

namespace quendil {

namespace {

// Releases a picture buffer through the image library exactly once, when it goes out of scope.
class PictureGuard {
  public:
    explicit PictureGuard(unsigned char* data) : data_(data) {}
    PictureGuard(const PictureGuard&) = delete;
    PictureGuard& operator=(const PictureGuard&) = delete;
    ~PictureGuard() { Release(); }
    void Release() {
        if (data_ != nullptr)
            lisomat::DeleteByte(data_);
        data_ = nullptr;
    }

  private:
    unsigned char* data_;
};

bool UsablePicture(const IMG& picture) {
    return picture.Valid == 1 && picture.Gray == 1 && picture.Data != nullptr &&
           picture.Width > 0 && picture.Height > 0 && picture.LineBytes >= picture.Width;
}

int CopyText(const ecc200::DECODE_RESULT& decoded, char* text, int size) {
    const int length = std::clamp(decoded.Length, 0, size - 1);
    std::memcpy(text, decoded.Text, static_cast<size_t>(length));
    text[length] = '\0';
    return length;
}

int RecognizePicture(IMG picture, int* points, char* text, SYMBOL_INFO* info) {
    if (!UsablePicture(picture))
        return kReadBadImage;
    const IMG work = lisomat::Img8To24(picture);
    PictureGuard workGuard(work.Data); // whatever Img8To24 allocated
    if (work.Valid != 1 || work.Data == nullptr)
        return kReadBadImage;
    auto search = std::make_unique<CODE_SEARCH>();
    search->Work = work;
    search->OwnsWork = true;
    const int found = SearchCode(*search, 0, "", "", 0);
    workGuard.Release();
    search->Work = IMG{};
    search->OwnsWork = false;
    if (found != 1)
        return kReadNotFound;
    const std::vector<uint8_t> modules =
        GridModules(search->Grid, kGridSide, search->GridColumns, search->GridRows);
    const ecc200::DECODE_RESULT decoded =
        ecc200::DecodeSymbolMatrix(search->GridColumns, search->GridRows, modules);
    const int code = ResultCodeOf(decoded.Status);
    if (code == kReadOk) {
        std::copy(search->Corners, search->Corners + 8, points);
        const int length = CopyText(decoded, text, contract::kRecognizeTextSize);
        ecc200::FillSymbolInfo(decoded.Facts, length, info);
    }
    return code;
}

int DecodePicture(IMG picture, char* text) {
    if (!UsablePicture(picture))
        return kReadBadImage;
    const IMG work = lisomat::Img8To24(picture);
    PictureGuard workGuard(work.Data); // whatever Img8To24 allocated
    if (work.Valid != 1 || work.Data == nullptr)
        return kReadBadImage;
    auto grid = std::make_unique<CLEAN_GRID>();
    const bool read = ReadCleanSymbol(work, *grid);
    workGuard.Release();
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
    PictureGuard pictureGuard(picture.Valid == 1 ? picture.Data : nullptr);
    try {
        if (points == nullptr || text == nullptr)
            return contract::kInternalError;
        return RecognizePicture(picture, points, text, info);
    } catch (...) {
        return contract::kInternalError;
    }
}

} // namespace quendil

MODULE_EXPORT int Recognize(lisomat::IMG picture, int /*left*/, int /*top*/, int /*right*/,
                            int /*bottom*/, int* points, char* text) {
    return quendil::RecognizeExported(picture, points, text, nullptr);
}

MODULE_EXPORT int Decode(lisomat::IMG picture, char* text) {
    quendil::PictureGuard pictureGuard(picture.Valid == 1 ? picture.Data : nullptr);
    try {
        if (text == nullptr)
            return contract::kInternalError;
        return quendil::DecodePicture(picture, text);
    } catch (...) {
        return contract::kInternalError;
    }
}
