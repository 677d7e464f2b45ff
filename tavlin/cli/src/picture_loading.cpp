#include "picture_loading.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "output_lock.h"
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

LoadedPicture::LoadedPicture(lisomat::HBITMAP bitmap, int orientation)
    : bitmap_(bitmap), orientation_(orientation) {
    if (bitmap_ && bitmap_->Bits != nullptr && bitmap_->Width > 0 && bitmap_->Height > 0 &&
        bitmap_->LineBytes / 3 >= bitmap_->Width) {
        // Orientations 5 to 8 turn the picture a quarter.
        const bool swapped = orientation_ >= 5 && orientation_ <= 8;
        width_ = swapped ? bitmap_->Height : bitmap_->Width;
        height_ = swapped ? bitmap_->Width : bitmap_->Height;
    }
}

const Picture24& LoadedPicture::Colour() {
    if (!colour_) {
        colour_ = bitmap_ ? Oriented(Picture24::FromBitmap(*bitmap_), orientation_) : Picture24{};
        bitmap_.reset(); // the colour picture holds everything the bitmap did
    }
    return *colour_;
}

const std::vector<uint8_t>& LoadedPicture::Gray() {
    if (!gray_) {
        if (bitmap_ && (orientation_ < 2 || orientation_ > 8))
            gray_ = GrayTopDown(bitmap_->Bits, bitmap_->Width, bitmap_->Height, bitmap_->LineBytes);
        else
            gray_ = GrayTopDown(Colour());
    }
    return *gray_;
}

std::optional<LoadedPicture> LoadPicture(const std::string& path, int page, int& pageCount,
                                         std::string& cause) {
    pageCount = 0;
    cause = page == 0 ? OpenFailure(path) : std::string();
    if (!cause.empty())
        return std::nullopt;
    lisomat::HBITMAP bitmap = nullptr;
    {
        const std::lock_guard<std::mutex> lock(OutputLock());
        bitmap = lisomat::LoadPicturePage(path.c_str(), page, &pageCount);
    }
    if (bitmap == nullptr) {
        cause = page == 0 ? WhyNotLoaded(path) : "the page cannot be loaded";
        return std::nullopt;
    }
    // A photograph shows as the camera was held: corners then match what the user sees.
    LoadedPicture picture(bitmap, ExifOrientationOfFile(path));
    if (picture.Width() <= 0 || picture.Height() <= 0) {
        cause = "the picture is empty";
        return std::nullopt;
    }
    return picture;
}

} // namespace tavlin::cli
