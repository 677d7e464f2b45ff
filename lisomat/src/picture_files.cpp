// Picture files in any format the decoders know (PNG, JPEG, BMP, GIF, PNM, TIFF and WebP
// among others), turned into 24-bit bottom-up bitmaps and IMG records.
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "image_layout.h"
#include "lisomat.h"
#include "picture_codecs.h"
#include "picture_limits.h"

namespace lisomat {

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

// Page page (from 0) of the file's bytes, by the format its first bytes name: 24-bit, or
// gray levels.
IMG DecodePage(FileBytes bytes, int page, bool gray) {
    if (IsPngFile(bytes))
        return page == 0 ? DecodePng(bytes, gray) : IMG{};
    if (IsJpegFile(bytes))
        return page == 0 ? DecodeJpeg(bytes, gray) : IMG{};
    IMG colour = DecodeWithLeptonica(bytes, page);
    return gray ? GrayFromColour(colour) : colour;
}

// The decoded page of the file and the file's page count (0 when it cannot be read).
IMG DecodeFilePage(const char* path, int page, int* pageCount, bool gray) {
    if (pageCount != nullptr)
        *pageCount = 0;
    if (path == nullptr || *path == '\0' || page < 0)
        return IMG{};
    try {
        const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
        if (!bytes)
            return IMG{};
        const bool ownDecoder = IsPngFile(*bytes) || IsJpegFile(*bytes);
        const int pages = ownDecoder ? 1 : LeptonicaPageCount(*bytes);
        if (pageCount != nullptr)
            *pageCount = pages;
        if (page >= pages)
            return IMG{};
        return DecodePage(*bytes, page, gray);
    } catch (const std::bad_alloc&) {
        return IMG{}; // a file too large for the memory left
    }
}

HBITMAP BitmapFromImage(IMG rows) {
    if (rows.Data == nullptr)
        return nullptr;
    HBITMAP bitmap =
        new (std::nothrow) BITMAP_PICTURE{rows.Width, rows.Height, rows.LineBytes, rows.Data};
    if (bitmap == nullptr)
        FreePixels(rows.Data);
    return bitmap;
}

// Width and height from the file's header; false when no decoder knows it.
bool ReadSize(const char* path, std::FILE* file, PictureSize& size) {
    uint8_t head[8] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    const FileBytes start(head, got);
    if (IsPngFile(start))
        return ReadPngSize(file, size);
    if (IsJpegFile(start))
        return ReadJpegSize(file, size);
    return LeptonicaSize(path, size);
}

} // namespace

HBITMAP LoadPicturePage(const char* path, int page, int* pageCount) {
    return BitmapFromImage(DecodeFilePage(path, page, pageCount, false));
}

IMG LoadGrayPicturePage(const char* path, int page, int* pageCount) {
    IMG gray = DecodeFilePage(path, page, pageCount, true);
    gray.Valid = gray.Data != nullptr ? 1 : 0;
    return gray;
}

HBITMAP LoadPictureFile(const char* path) {
    return LoadPicturePage(path, 0, nullptr);
}

int CheckPictureFile(const char* path, int* width, int* height) {
    constexpr int kKnown = 0, kUnknown = 1, kTooLarge = 2;
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = 0;
    if (path == nullptr || *path == '\0')
        return kUnknown;
    FileHandle file(std::fopen(path, "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return kUnknown;
    const long size = std::ftell(file.get());
    if (size > kMaxPictureFileBytes)
        return kTooLarge;
    PictureSize header;
    if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0 ||
        !ReadSize(path, file.get(), header))
        return kUnknown;
    if (width != nullptr)
        *width = header.Width;
    if (height != nullptr)
        *height = header.Height;
    return PictureSizeAllowed(header.Width, header.Height) ? kKnown : kTooLarge;
}

void DeletePictureFile(HBITMAP bitmap) {
    if (bitmap == nullptr)
        return;
    FreePixels(bitmap->Bits);
    delete bitmap;
}

// The decoded bitmap's rows already have the IMG layout; the record takes them over.
IMG OpenGraphFile(const char* path) {
    IMG img;
    HBITMAP bitmap = LoadPictureFile(path);
    if (bitmap == nullptr)
        return img;
    img.Data = bitmap->Bits;
    img.Width = bitmap->Width;
    img.Height = bitmap->Height;
    img.LineBytes = bitmap->LineBytes;
    img.Gray = 0;
    img.Valid = 1;
    delete bitmap;
    return img;
}

} // namespace lisomat
