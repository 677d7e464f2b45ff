#include "picture_loading.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output_lock.h"
#include "tavlin/exif_orientation.h"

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

} // namespace

std::optional<Picture24> LoadPicture(const std::string& path, std::string& cause) {
    cause = OpenFailure(path);
    if (!cause.empty())
        return std::nullopt;
    lisomat::HBITMAP bitmap = nullptr;
    {
        const std::lock_guard<std::mutex> lock(OutputLock());
        bitmap = lisomat::LoadPictureFile(path.c_str());
    }
    if (bitmap == nullptr) {
        cause = "not a picture that can be loaded";
        return std::nullopt;
    }
    // A photograph shows as the camera was held: corners then match what the user sees.
    Picture24 picture = Oriented(Picture24::FromBitmap(*bitmap), ExifOrientationOfFile(path));
    lisomat::DeletePictureFile(bitmap);
    if (picture.Empty()) {
        cause = "the picture is empty";
        return std::nullopt;
    }
    return picture;
}

} // namespace tavlin::cli
