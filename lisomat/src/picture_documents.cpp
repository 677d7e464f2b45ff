// SPDX-License-Identifier: Apache-2.0
// Picture files held in memory while their pages are read: the file is read and its pages
// found once, when it is opened, so that reading every page of a document of thousands costs
// each page its own decoding only.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "image_layout.h"
#include "lisomat.h"
#include "lisomat_documents.h"
#include "load_failure.h"
#include "picture_codecs.h"
#include "picture_file_reading.h"
#include "picture_limits.h"

namespace lisomat {

struct PICTURE_DOCUMENT {
    std::vector<uint8_t> Bytes;
    std::vector<uint32_t> TiffDirectories; // empty but for a TIFF file
    int PageCount = 1;
    std::mutex Decoding; // a TIFF page is decoded from the bytes changed in place
};

namespace {

// The gray levels of a 24-bit picture, which it takes over (and frees).
IMG GrayFromColour(IMG colour) {
    if (colour.Data == nullptr)
        return IMG{};
    IMG gray = NewImage(colour.Width, colour.Height, true);
    if (gray.Data != nullptr)
        for (int y = 0; y < colour.Height; ++y) {
            const unsigned char* in = RowOf(colour, y);
            unsigned char* out = RowOf(gray, y);
            for (int x = 0; x < colour.Width; ++x)
                out[x] = GrayLevelOf(in + 3 * x);
            ClearRowPadding(gray, y);
        }
    FreePixels(colour.Data);
    return gray;
}

// Page page (from 0) of the document, by the format its first bytes name: 24-bit, or gray
// levels.
IMG DecodePage(PICTURE_DOCUMENT& document, int page, bool gray) {
    const FileBytes bytes(document.Bytes);
    if (IsPngFile(bytes))
        return DecodePng(bytes, gray);
    if (IsJpegFile(bytes))
        return DecodeJpeg(bytes, gray);
    IMG colour;
    if (IsBitfieldsBmp(bytes)) {
        colour = DecodeBitfieldsBmp(bytes);
    } else if (IsTiffFile(bytes)) {
        if (document.TiffDirectories.empty())
            return IMG{};
        const std::lock_guard<std::mutex> lock(document.Decoding);
        colour = DecodeTiffPage(document.Bytes,
                                DescribeTiffPage(bytes, document.TiffDirectories[size_t(page)]));
    } else {
        colour = DecodeWithLeptonica(bytes);
    }
    return gray ? GrayFromColour(colour) : colour;
}

// The size the page's header claims; 0 x 0 when it tells none.
std::pair<int64_t, int64_t> ClaimedSize(const PICTURE_DOCUMENT& document, int page) {
    const FileBytes bytes(document.Bytes);
    if (IsTiffFile(bytes) && size_t(page) < document.TiffDirectories.size()) {
        const TiffPage described = DescribeTiffPage(bytes, document.TiffDirectories[size_t(page)]);
        return {described.Width, described.Height};
    }
    PictureSize size;
    if (IsPngFile(bytes) || IsJpegFile(bytes)) {
        std::FILE* memory = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
        const FileHandle file(memory);
        if (!file ||
            !(IsPngFile(bytes) ? ReadPngSize(file.get(), size) : ReadJpegSize(file.get(), size)))
            size = PictureSize{};
    } else if (!(IsBitfieldsBmp(bytes) ? ReadBitfieldsBmpSize(bytes, size)
                                       : LeptonicaSizeOfBytes(bytes, size))) {
        size = PictureSize{};
    }
    return {size.Width, size.Height};
}

// The page, or no Data with the cause noted.
IMG DecodeNotedPage(PICTURE_DOCUMENT& document, int page, bool gray) {
    ClearLoadFailure();
    if (page < 0 || page >= document.PageCount) {
        NoteNoSuchPage(document.PageCount);
        return IMG{};
    }
    IMG img = DecodePage(document, page, gray);
    if (img.Data == nullptr) {
        const auto [width, height] = ClaimedSize(document, page);
        NoteDecodeFailure(FileBytes(document.Bytes), width, height);
    }
    return img;
}

// A failed allocation (a file too large for the memory left) gives no picture.
template <class Decode> auto Guarded(Decode decode) -> decltype(decode()) {
    try {
        return decode();
    } catch (const std::bad_alloc&) {
        NoteLoadFailure(kPictureOutOfMemory);
        return {};
    }
}

} // namespace

HDOCUMENT OpenPictureDocument(const char* path, int* pageCount) {
    ClearLoadFailure();
    if (pageCount != nullptr)
        *pageCount = 0;
    if (path == nullptr || *path == '\0') {
        NoteOpenFailure(ENOENT);
        return nullptr;
    }
    return Guarded([&]() -> HDOCUMENT {
        std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
        if (!bytes)
            return nullptr;
        auto document = std::make_unique<PICTURE_DOCUMENT>();
        document->Bytes = std::move(*bytes);
        document->TiffDirectories = TiffDirectories(document->Bytes);
        document->PageCount = std::max(1, static_cast<int>(document->TiffDirectories.size()));
        if (pageCount != nullptr)
            *pageCount = document->PageCount;
        return document.release();
    });
}

IMG LoadGrayDocumentPage(HDOCUMENT document, int page) {
    if (document == nullptr)
        return IMG{};
    IMG gray = Guarded([&] { return DecodeNotedPage(*document, page, true); });
    gray.Valid = gray.Data != nullptr ? 1 : 0;
    return gray;
}

HBITMAP LoadDocumentPage(HDOCUMENT document, int page) {
    if (document == nullptr)
        return nullptr;
    const IMG rows = Guarded([&] { return DecodeNotedPage(*document, page, false); });
    if (rows.Data == nullptr)
        return nullptr;
    HBITMAP bitmap =
        new (std::nothrow) BITMAP_PICTURE{rows.Width, rows.Height, rows.LineBytes, rows.Data};
    if (bitmap == nullptr)
        FreePixels(rows.Data);
    return bitmap;
}

void ClosePictureDocument(HDOCUMENT document) {
    delete document;
}

} // namespace lisomat
