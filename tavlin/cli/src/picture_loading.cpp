#include "picture_loading.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tavlin/exif_orientation.h"
#include "tavlin/recognize_all.h"

namespace tavlin::cli {
namespace {

// Why the file cannot be read at all, or empty when it can be opened for reading.
std::string OpenFailure(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "is a folder";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return std::strerror(errno);
    std::fclose(file);
    return {};
}

// The loader refuses without saying why; its header check tells a picture beyond the size
// limit from a file that is no picture at all.
std::string WhyNotLoaded(const std::string& path) {
    int width = 0, height = 0;
    if (lisomat::CheckPictureFile(path.c_str(), &width, &height) != 2)
        return "not a picture that can be loaded";
    if (width <= 0 || height <= 0)
        return "too large: the file is larger than 1 GiB";
    return "too large: " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than the 200 megapixels a picture may have";
}

} // namespace

LoadedPicture::LoadedPicture(PictureDocument document, int page, int orientation,
                             std::vector<uint8_t> gray, int width, int height)
    : document_(std::move(document)), page_(page), orientation_(orientation) {
    gray_ = OrientedGray(std::move(gray), width, height, orientation);
    width_ = width;
    height_ = height;
}

const Picture24& LoadedPicture::Colour() {
    if (!colour_) {
        colour_.emplace();
        lisomat::HBITMAP bitmap = lisomat::LoadDocumentPage(document_.get(), page_);
        if (bitmap != nullptr) {
            *colour_ = Oriented(Picture24::FromBitmap(*bitmap), orientation_);
            lisomat::DeletePictureFile(bitmap);
        }
    }
    return *colour_;
}

PictureDocument OpenPictureFile(const std::string& path, int& pageCount, std::string& cause) {
    pageCount = 0;
    cause = OpenFailure(path);
    if (!cause.empty())
        return nullptr;
    PictureDocument document(lisomat::OpenPictureDocument(path.c_str(), &pageCount),
                             lisomat::ClosePictureDocument);
    if (!document)
        cause = WhyNotLoaded(path);
    return document;
}

std::optional<LoadedPicture> LoadPicture(const PictureDocument& document, const std::string& path,
                                         int page, std::string& cause) {
    cause.clear();
    lisomat::IMG gray = lisomat::LoadGrayDocumentPage(document.get(), page);
    if (gray.Valid != 1 || gray.Data == nullptr || gray.Width <= 0 || gray.Height <= 0) {
        lisomat::DeleteImg(gray);
        cause = page == 0 ? WhyNotLoaded(path) : "the page cannot be loaded";
        return std::nullopt;
    }
    std::vector<uint8_t> levels = GrayTopDown(gray);
    const int width = gray.Width, height = gray.Height;
    lisomat::DeleteImg(gray);
    // A photograph shows as the camera was held: corners then match what the user sees.
    return LoadedPicture(document, page, ExifOrientationOfFile(path), std::move(levels), width,
                         height);
}

} // namespace tavlin::cli
