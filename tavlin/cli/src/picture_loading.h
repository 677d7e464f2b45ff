// Reading picture files for the batch.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lisomat.h"
#include "tavlin/picture.h"

namespace tavlin::cli {

// A picture file as loaded. A module reading every symbol takes only its gray levels; the
// 24-bit picture the other modules take is made from the loaded bitmap when first asked for,
// so that a reading the first module settles never copies the picture twice.
class LoadedPicture {
  public:
    LoadedPicture(lisomat::HBITMAP bitmap, int orientation);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // One gray byte per pixel, top row first, as shown (EXIF orientation applied).
    const std::vector<uint8_t>& Gray();
    // The picture as the program holds it: 24-bit, bottom row first, as shown.
    const Picture24& Colour();

  private:
    struct BitmapDeleter {
        void operator()(lisomat::BITMAP_PICTURE* bitmap) const {
            lisomat::DeletePictureFile(bitmap);
        }
    };
    std::unique_ptr<lisomat::BITMAP_PICTURE, BitmapDeleter> bitmap_;
    int orientation_ = 1;
    int width_ = 0, height_ = 0;
    std::optional<Picture24> colour_;
    std::optional<std::vector<uint8_t>> gray_;
};

// Page page (0 first; only a multi-page TIFF has more) of a file, and the file's page count
// (0 when it cannot be read); nothing, with the cause, when the file cannot be opened or the
// page is not a picture the image library can decode.
std::optional<LoadedPicture> LoadPicture(const std::string& path, int page, int& pageCount,
                                         std::string& cause);

} // namespace tavlin::cli
