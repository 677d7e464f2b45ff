// Picture files held in memory while their pages are read: the file is read and its pages
// found once, when it is opened, so that reading every page of a document of thousands costs
// each page its own decoding only.
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "image_layout.h"
#include "lisomat.h"
#include "lisomat_documents.h"
#include "picture_codecs.h"
#include "picture_limits.h"

namespace lisomat {

struct PICTURE_DOCUMENT {
    std::vector<uint8_t> Bytes;
    std::vector<uint32_t> TiffDirectories; // empty but for a TIFF file
    int PageCount = 1;
    std::mutex Decoding; // a TIFF page is decoded from the bytes changed in place
};

namespace {

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileClose>;

std::optional<std::vector<uint8_t>> ReadWholeFile(const char* path) {
    FileHandle file(std::fopen(path, "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return std::nullopt;
    const long size = std::ftell(file.get());
    if (size <= 0 || size > kMaxPictureFileBytes || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return std::nullopt;
    return bytes;
}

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
    if (page < 0 || page >= document.PageCount)
        return IMG{};
    const FileBytes bytes(document.Bytes);
    if (IsPngFile(bytes))
        return DecodePng(bytes, gray);
    if (IsJpegFile(bytes))
        return DecodeJpeg(bytes, gray);
    IMG colour;
    if (IsTiffFile(bytes)) {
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

// A failed allocation (a file too large for the memory left) gives no picture.
template <class Decode> auto Guarded(Decode decode) -> decltype(decode()) {
    try {
        return decode();
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace

HDOCUMENT OpenPictureDocument(const char* path, int* pageCount) {
    if (pageCount != nullptr)
        *pageCount = 0;
    if (path == nullptr || *path == '\0')
        return nullptr;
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
    IMG gray = Guarded([&] { return DecodePage(*document, page, true); });
    gray.Valid = gray.Data != nullptr ? 1 : 0;
    return gray;
}

HBITMAP LoadDocumentPage(HDOCUMENT document, int page) {
    if (document == nullptr)
        return nullptr;
    const IMG rows = Guarded([&] { return DecodePage(*document, page, false); });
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
