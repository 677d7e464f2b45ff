// SPDX-License-Identifier: Apache-2.0
// Picture files in any format the decoders know (PNG, JPEG, BMP, GIF, PNM, TIFF and WebP
// among others), turned into 24-bit bottom-up bitmaps and IMG records.
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "image_layout.h"
#include "lisomat.h"
#include "lisomat_documents.h"
#include "picture_codecs.h"
#include "picture_file_reading.h"
#include "picture_limits.h"

namespace lisomat {

namespace {

// The file's one page (or TIFF page page) and its page count, read through a document.
template <class Load> auto LoadPage(const char* path, int page, int* pageCount, Load load) {
    const HDOCUMENT document = OpenPictureDocument(path, pageCount);
    auto picture = load(document, page);
    ClosePictureDocument(document);
    return picture;
}

// Width and height from the file's header; false when no decoder knows it.
bool ReadSize(const char* path, std::FILE* file, PictureSize& size) {
    uint8_t head[128] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    const FileBytes start(head, got);
    if (IsPngFile(start))
        return ReadPngSize(file, size);
    if (IsJpegFile(start))
        return ReadJpegSize(file, size);
    if (IsBitfieldsBmp(start))
        return ReadBitfieldsBmpSize(start, size);
    return LeptonicaSize(path, size);
}

} // namespace

HBITMAP LoadPicturePage(const char* path, int page, int* pageCount) {
    return LoadPage(path, page, pageCount, LoadDocumentPage);
}

IMG LoadGrayPicturePage(const char* path, int page, int* pageCount) {
    return LoadPage(path, page, pageCount, LoadGrayDocumentPage);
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
    int64_t size = 0;
    const FileHandle file = OpenRegularFile(path, size);
    if (!file)
        return kUnknown;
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
