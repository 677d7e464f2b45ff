// SPDX-License-Identifier: Apache-2.0
#include "tavlin/picture_loading.h"

#include <string>

#include "tavlin/exif_orientation.h"
#include "tavlin/recognize_all.h"

namespace tavlin {
namespace {

// Gray levels (top row first) as a 24-bit picture, held bottom row first.
Picture24 PictureOfGray(const std::vector<uint8_t>& gray, int width, int height) {
    Picture24 picture = Picture24::Blank(width, height);
    for (int y = 0; y < height; ++y) {
        // The top gray row goes to the last stored row: with height 3, row 0 lands in row 2.
        unsigned char* out = picture.Pixel(0, height - 1 - y);
        for (int x = 0; x < width; ++x, out += 3)
            out[0] = out[1] = out[2] = gray[static_cast<std::size_t>(y) * width + x];
    }
    return picture;
}

} // namespace

// Turns the gray levels at once but leaves the colour picture to Colour, which needs the document,
// page and orientation kept here. The sizes are stored after the turn, so keep that order.
LoadedPicture::LoadedPicture(PictureDocument document, int page, int orientation,
                             std::vector<uint8_t> gray, int width, int height)
    : document_(std::move(document)), page_(page), orientation_(orientation) {
    gray_ = OrientedGray(std::move(gray), width, height, orientation);
    width_ = width;
    height_ = height;
}

// For gray levels with no document behind them: document_ stays empty, which makes Colour build
// its picture from the levels.
LoadedPicture::LoadedPicture(std::vector<uint8_t> gray, int width, int height)
    : gray_(std::move(gray)), width_(width), height_(height) {}

// Makes the colour picture on the first call and keeps it for later ones. A page from a document
// gets the same orientation as the gray levels, so positions agree in both.
const Picture24& LoadedPicture::Colour() {
    if (!colour_ && !document_) {
        colour_ = PictureOfGray(gray_, width_, height_);
    } else if (!colour_) {
        // The empty picture is stored first, so a page that cannot be decoded yields it and is not
        // decoded again on the next call.
        colour_.emplace();
        lisomat::HBITMAP bitmap = lisomat::LoadDocumentPage(document_.get(), page_);
        if (bitmap != nullptr) {
            *colour_ = Oriented(Picture24::FromBitmap(*bitmap), orientation_);
            lisomat::DeletePictureFile(bitmap);
        }
    }
    return *colour_;
}

// The document is closed when the last copy of the handle goes, and a LoadedPicture made from it
// holds one. On failure the handle is empty and cause says why.
PictureDocument OpenPictureFile(const std::string& path, int& pageCount, std::string& cause,
                                const TextLookup& text) {
    pageCount = 0;
    PictureDocument document(lisomat::OpenPictureDocument(path.c_str(), &pageCount),
                             lisomat::ClosePictureDocument);
    cause = document ? std::string() : LastPictureLoadCause(text);
    return document;
}

// The pixels come from the document; path serves to read the EXIF orientation.
std::optional<LoadedPicture> LoadPicture(const PictureDocument& document, const std::string& path,
                                         int page, std::string& cause, const TextLookup& text) {
    cause.clear();
    lisomat::IMG gray = lisomat::LoadGrayDocumentPage(document.get(), page);
    if (gray.Valid != 1 || gray.Data == nullptr || gray.Width <= 0 || gray.Height <= 0) {
        // The cause is fetched before the clean-up, while the failed load is still the library's
        // latest one.
        cause = LastPictureLoadCause(text);
        lisomat::DeleteImg(gray);
        return std::nullopt;
    }
    std::vector<uint8_t> levels = GrayTopDown(gray);
    const int width = gray.Width, height = gray.Height;
    lisomat::DeleteImg(gray);
    // A photograph shows as the camera was held: corners then match what the user sees.
    return LoadedPicture(document, page, ExifOrientationOfFile(path), std::move(levels), width,
                         height);
}

} // namespace tavlin
